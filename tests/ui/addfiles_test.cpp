/*
 * Drives the Add File(s) command through PushButton1_Click with fake ports. Each test queues the
 * dialog's answer, then checks the dialog's title and filters, the entries appended to the
 * window's list, and any message box. SetUp sets the application title, which the
 * overlong-selection test expects as the message box title. SelectionLength is checked directly
 * and then on both sides of the 30000 limit.
 */
#include "ui/addfiles.h"

#include "platform/apptitle.h"
#include "support/testports.h"

#include <gtest/gtest.h>

namespace quillbrook::ui {
namespace {

class AddFiles : public ::testing::Test {
protected:
    void SetUp() override { platform::SetApplicationTitle(QStringLiteral("Quillbrook")); }
    void choose(const QStringList& paths) {
        // The fake dialog answers the next open call with the queued list; an empty list stands
        // for Cancel.
        test.dialogs.openAnswers.push_back(paths);
        PushButton1_Click(test.ports);
    }

    testing::FakeMainWindow window;
    testing::TestPorts test{window};
};

TEST_F(AddFiles, DialogHasItsTitleAndTheThreeFiltersCsvFirst) {
    choose({});
    ASSERT_EQ(test.dialogs.openTitles.size(), 1u);
    EXPECT_EQ(test.dialogs.openTitles[0],
              QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files"));
    EXPECT_EQ(test.dialogs.openFilters[0],
              QStringList({QStringLiteral("CSV Files (*.csv)"), QStringLiteral("Text Files (*.txt)"),
                           QStringLiteral("All Files (*.*)")}));
}

TEST_F(AddFiles, ChosenFilesAreAppendedInTheDialogsOrder) {
    const struct {
        const char* name;
        QStringList chosen;
        QStringList added;
    } cases[] = {
        {"one file as returned", {QStringLiteral("/data/one.csv")}, {QStringLiteral("/data/one.csv")}},
        {"several",
         {QStringLiteral("/data/b.csv"), QStringLiteral("/data/a.csv"), QStringLiteral("/data/c.txt")},
         {QStringLiteral("/data/b.csv"), QStringLiteral("/data/a.csv"), QStringLiteral("/data/c.txt")}},
        {"root folder",
         {QStringLiteral("/x.csv"), QStringLiteral("/y.csv")},
         {QStringLiteral("/x.csv"), QStringLiteral("/y.csv")}},
        {"already listed twice",
         {QStringLiteral("/data/one.csv"), QStringLiteral("/data/one.csv")},
         {QStringLiteral("/data/one.csv"), QStringLiteral("/data/one.csv")}},
    };
    for (const auto& row : cases) {
        // Each case starts from one kept entry, showing that chosen files are appended after
        // existing ones, unsorted and with duplicates kept.
        window.list.entries = {QStringLiteral("/kept.csv")};
        choose(row.chosen);
        EXPECT_EQ(window.list.entries, QStringList{QStringLiteral("/kept.csv")} + row.added) << row.name;
    }
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

TEST_F(AddFiles, CancelAddsAndShowsNothing) {
    choose({});
    EXPECT_TRUE(window.list.entries.isEmpty());
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

/// count files named with nameLength characters each in /data.
QStringList selection(int count, int nameLength) {
    QStringList paths;
    for (int index = 0; index < count; ++index) {
        // The zero-padded index gives every name exactly nameLength characters; for example, index
        // 7 with length 29 is 28 zeros followed by 7.
        QString name = QStringLiteral("%1").arg(index, nameLength, 10, QLatin1Char('0'));
        paths << QStringLiteral("/data/") + name;
    }
    return paths;
}

TEST_F(AddFiles, SelectionLengthIsFolderThenNulAndNamePerFile) {
    // The length is the folder, then a NUL and a name for each file. "/data" is 5, plus one NUL
    // and "one.csv" at 7, giving 13. For files in the root, the folder counts as "/", which is 1.
    EXPECT_EQ(SelectionLength({QStringLiteral("/data/one.csv")}), 13);
    EXPECT_EQ(SelectionLength({QStringLiteral("/data/a.csv"), QStringLiteral("/data/bb.csv")}), 5 + 6 + 7);
    EXPECT_EQ(SelectionLength({QStringLiteral("/a.csv"), QStringLiteral("/b.csv")}), 1 + 6 + 6);
}

TEST_F(AddFiles, SelectionThatFillsTheBufferExactlyIsAdded) {
    // "/data" (5) + 999 * (NUL + 29 characters) = 29975, + one NUL and a 24-character name = 30000.
    QStringList paths = selection(999, 29);
    paths << QStringLiteral("/data/") + QString(24, QLatin1Char('z'));
    ASSERT_EQ(SelectionLength(paths), 30000);
    choose(paths);
    EXPECT_EQ(window.list.count(), 1000);
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

TEST_F(AddFiles, OverlongSelectionShowsItsOwnMessageAndAddsNothing) {
    QStringList paths = selection(999, 29);
    // One more character than in the previous test makes 30001, one past the limit, so nothing is
    // added and the message box is shown instead.
    paths << QStringLiteral("/data/") + QString(25, QLatin1Char('z'));
    ASSERT_EQ(SelectionLength(paths), 30001);
    choose(paths);
    EXPECT_TRUE(window.list.entries.isEmpty());
    ASSERT_EQ(test.dialogs.boxes.size(), 1u);
    // The text uses bare carriage returns as its line breaks.
    EXPECT_EQ(test.dialogs.boxes[0].text,
              QStringLiteral(
                  "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button."));
    EXPECT_EQ(test.dialogs.boxes[0].style, platform::MessageStyle::OkOnly);
    EXPECT_EQ(test.dialogs.boxes[0].title, QStringLiteral("Quillbrook"));
}

}  // namespace
}  // namespace quillbrook::ui
