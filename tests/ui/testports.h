/*
 * Bundles the fakes a test needs. StubExcelAutomation stands in for Excel automation. TestPorts
 * builds a platform::Ports from a given window, fake dialogs, fake settings, a fake shell, the
 * stub and a real file system object. A PrintTo overload lets googletest print QStrings as quoted
 * text in failure messages.
 */
#pragma once

#include "platform/excel.h"
#include "platform/failure.h"
#include "platform/filesystem.h"
#include "platform/ports.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"

#include <memory>

namespace quillbrook::testing {

/// Creates instances that do nothing, or fails every creation when canCreate is false.
class StubExcelAutomation final : public platform::ExcelAutomation {
public:
    // Counts every call, including failing ones, then throws CannotCreateObject when canCreate is
    // false and otherwise returns a new Instance.
    std::shared_ptr<platform::ExcelApplication> create() override {
        ++createCalls;
        if (!canCreate) {
            throw platform::Failure(platform::FailureNumber::CannotCreateObject,
                                    QStringLiteral("ActiveX component can't create object"));
        }
        return std::make_shared<Instance>();
    }
    // attach always throws the same failure, so an instance can only come from create.
    std::shared_ptr<platform::ExcelApplication> attach() override {
        throw platform::Failure(platform::FailureNumber::CannotCreateObject,
                                QStringLiteral("ActiveX component can't create object"));
    }

    bool canCreate = true;
    int createCalls = 0;

private:
    // Every operation does nothing, and the instance reports one sheet named Sheet1.
    class Instance final : public platform::ExcelApplication {
    public:
        QString defaultMember() const override { return QStringLiteral("Microsoft Excel"); }
        void setDisplayAlerts(bool) override {}
        void setVisible(bool) override {}
        void quit() override {}
        void openWorkbook(const QString&) override {}
        void addWorkbook() override {}
        void saveActiveWorkbookAs(const QString&) override {}
        void addSheet() override {}
        int sheetCount() const override { return 1; }
        QString sheetName(int) const override { return QStringLiteral("Sheet1"); }
        void setActiveSheetName(const QString&) override {}
        void copyUsedRange() override {}
        void paste() override {}
        void selectRange(const QString&) override {}
    };
};

/// Fakes for every port but the window and the file system, bundled with the window a test provides.
struct TestPorts {
    // ports is declared last, so fileSystem is already set when it is dereferenced here, and the
    // other members exist before ports refers to them.
    explicit TestPorts(platform::MainWindow& window)
        : ports{window, dialogs, settings, *fileSystem, shell, excel} {}

    FakeDialogs dialogs;
    FakeSettings settings;
    std::unique_ptr<platform::FileSystemObject> fileSystem = platform::CreateFileSystemObject();
    FakeShell shell;
    StubExcelAutomation excel;
    platform::Ports ports;
};

}  // namespace quillbrook::testing

#include <ostream>

/// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}
