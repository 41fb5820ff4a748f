#pragma once

#include "support/testports.h"
#include "ui/form1.h"

#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrook::testing {

/// A shown main window with the list's column, on fakes and an empty program folder of its own, for tests
/// that drive the list.
class ShownForm : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(programFolder.isValid());
        form.attach(test.ports);
        form.listView1()->addColumnHeader(QStringLiteral("CSV Files"));
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    void fill(const QStringList& texts) {
        for (const QString& text : texts) {
            list().add(text);
        }
    }
    QStringList entries() const {
        QStringList texts;
        for (int position = 1; position <= list().count(); ++position) {
            texts << list().item(position);
        }
        return texts;
    }
    ui::FileListView& list() const { return *form.listView1(); }
    QPoint rowCentre(int position) const {
        return list().visualRect(list().model().index(position - 1, 0)).center();
    }

    QTemporaryDir programFolder;
    ui::Form1 form{programFolder.path()};
    TestPorts test{form};
};

}  // namespace quillbrook::testing
