/*
 * Tests the Excel import helpers against a scripted automation double and fake dialogs, so no real
 * Excel is needed. ScriptedAutomation decides for each call whether create or attach yields an
 * instance, yields null, or throws, and the instance reports a configurable name. Each test sets
 * these fields before calling the helper. FakeDialogs records every message box shown and replays
 * queued answers in order. The tests check return values, which boxes appeared, and, for the
 * install check, whether the end callback ran.
 */
#include "import/excelhelpers.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "platform/apptitle.h"
#include "support/fakedialogs.h"
#include "support/stubexcel.h"

#include <gtest/gtest.h>

#include <memory>

namespace quillbrook::import {
namespace {

using testing::FakeDialogs;

// Three scripted results for create and attach: a live instance, a null pointer, or a thrown
// failure.
enum class Outcome { Instance, Nothing, Failure };

// Automation double whose behaviour is set through public fields; each test builds a fresh one, so
// the creation count starts at zero.
class ScriptedAutomation final : public platform::ExcelAutomation {
public:
    std::shared_ptr<platform::ExcelApplication> create() override {
        ++creations;
        return answer(createOutcome);
    }
    std::shared_ptr<platform::ExcelApplication> attach() override { return answer(attachOutcome); }

    Outcome createOutcome = Outcome::Instance;
    // Attach defaults to throwing, so an untouched double looks as if no Excel is running; the
    // first WarnExcelOpen check relies on this.
    Outcome attachOutcome = Outcome::Failure;
    // Name the returned instance reports; the IsExcelRunning cases vary it to check that only an
    // exact match counts.
    QString member = QStringLiteral("Microsoft Excel");
    // Counts create calls only, so the install test can confirm that exactly one creation was
    // attempted.
    int creations = 0;

private:
    // Shared by create and attach: Failure throws, Nothing returns null, and Instance returns an
    // InertInstance carrying member.
    std::shared_ptr<platform::ExcelApplication> answer(Outcome outcome) const {
        if (outcome == Outcome::Failure) {
            throw testing::NoSpreadsheetFailure();
        }
        return outcome == Outcome::Nothing ? nullptr : std::make_shared<testing::InertInstance>(member);
    }
};

// Expected body of the not-installed box, compared whole, so any change to its wording or line
// endings fails the test.
const QString NotInstalledText = QStringLiteral(
    "Error 842001. A normal instance of Excel could not be created.\r\n\r\n"
    "1. Please make sure Excel is installed on this computer.\r\n\r\n"
    "2. Please open Excel normally and make sure a blank spreadsheet opens immediately without any "
    "interrupting "
    "window (such as an Excel file recovery window).\r\n\r\n"
    "3. Please make sure that when you double-click on a XLS or XLSX file that Excel opens normally without "
    "any "
    "interrupting messages.\r\n\r\n"
    "4. All versions of Excel are supported by this software except for the rare Excel Starter and Student "
    "editions.");

// A successful creation must return true, show no box and never call the end callback.
TEST(CheckExcelInstalled, ACreatedInstanceIsReleasedSilently) {
    ScriptedAutomation excel;
    FakeDialogs dialogs;
    int ends = 0;
    EXPECT_TRUE(CheckExcelInstalled(excel, dialogs, [&] { ++ends; }));
    EXPECT_EQ(excel.creations, 1);
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(ends, 0);
}

TEST(CheckExcelInstalled, NoInstanceShowsTheNumberedMessageOnceAndEndsTheProgram) {
    // The title is set first because the box's title is expected to equal this application title.
    platform::SetApplicationTitle(QStringLiteral("Quillbrook"));
    // A throw and a null result both count as not installed and must give the same single box and
    // exactly one end call.
    for (Outcome outcome : {Outcome::Failure, Outcome::Nothing}) {
        ScriptedAutomation excel;
        excel.createOutcome = outcome;
        FakeDialogs dialogs;
        int ends = 0;
        EXPECT_FALSE(CheckExcelInstalled(excel, dialogs, [&] { ++ends; }));
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].text, NotInstalledText);
        EXPECT_EQ(dialogs.boxes[0].style, platform::MessageStyle::OkOnly);
        EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Quillbrook"));
        EXPECT_EQ(ends, 1);
    }
}

// Letter case and a trailing space both matter; an attach failure or a null instance counts as not
// running.
TEST(IsExcelRunning, OnlyAnInstanceAnsweringMicrosoftExcelExactlyCounts) {
    const struct {
        Outcome attach;
        QString member;
        bool running;
    } cases[] = {
        {Outcome::Instance, QStringLiteral("Microsoft Excel"), true},
        {Outcome::Instance, QStringLiteral("microsoft excel"), false},
        {Outcome::Instance, QStringLiteral("Microsoft Excel "), false},
        {Outcome::Failure, QStringLiteral("Microsoft Excel"), false},
        {Outcome::Nothing, QStringLiteral("Microsoft Excel"), false},
    };
    for (const auto& row : cases) {
        ScriptedAutomation excel;
        excel.attachOutcome = row.attach;
        excel.member = row.member;
        EXPECT_EQ(IsExcelRunning(excel), row.running) << row.member.toStdString();
    }
}

TEST(WarnExcelOpen, AsksOnlyWhenRunningAndNoMeansCancel) {
    ScriptedAutomation excel;
    FakeDialogs dialogs;
    // Attach still throws here, so no prompt appears and the result is false.
    EXPECT_FALSE(WarnExcelOpen(excel, dialogs));
    EXPECT_TRUE(dialogs.boxes.empty());

    excel.attachOutcome = Outcome::Instance;
    // Answers are consumed in order: the first call gets Yes and returns false, the second gets No
    // and returns true.
    dialogs.answers = {platform::MessageAnswer::Yes, platform::MessageAnswer::No};
    EXPECT_FALSE(WarnExcelOpen(excel, dialogs));
    EXPECT_TRUE(WarnExcelOpen(excel, dialogs));
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral("Excel may be open. It is recommended that you close Excel first.\r"
                             "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
                             "Would you like to proceed anyway?"));
    EXPECT_EQ(dialogs.boxes[0].style, platform::MessageStyle::YesNo);
}

// Worked example: "[[a]]b:c?.csv" loses every bracket and becomes "ab:c?.csv", while the colon and
// question mark are kept.
TEST(SheetNameFromFile, DropsBracketsThenKeepsThirtyCharacters) {
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("[Q1] report.csv"), QStringLiteral("Q1 report.csv")},
        {QStringLiteral("sales.csv"), QStringLiteral("sales.csv")},
        {QStringLiteral("abcdefghijklmnopqrstuvwxyz0123456789.csv"),
         QStringLiteral("abcdefghijklmnopqrstuvwxyz0123")},
        {QStringLiteral("[[a]]b:c?.csv"), QStringLiteral("ab:c?.csv")},
        // The cut at 30 falls inside the emoji: it goes whole rather than leave half a surrogate pair.
        {QString(29, u'a') + QStringLiteral(u"\U0001F600.csv"), QString(29, u'a')},
        {QString(28, u'a') + QStringLiteral(u"\U0001F600.csv"),
         QString(28, u'a') + QStringLiteral(u"\U0001F600")},
        // A name that is not UTF-8 on disk shows its undecodable byte as U+FFFD.
        {base::DecodePath("caf\xE9.csv"), QStringLiteral(u"caf\uFFFD.csv")},
        {QString(), QString()},
    };
    for (const auto& [file, sheet] : cases) {
        EXPECT_EQ(SheetNameFromFile(file), sheet) << file.toStdString();
    }
}

// The workbook refuses a name that differs from a sheet's only in letter case, so the test ignores case too.
TEST(SheetExists, ComparesEveryNameWithoutLetterCase) {
    // The instance name is empty; only the sheet list matters here.
    const testing::InertInstance workbook(QString(), {QStringLiteral("Sheet1"), QStringLiteral("data.csv")});
    EXPECT_TRUE(SheetExists(workbook, QStringLiteral("data.csv")));
    EXPECT_TRUE(SheetExists(workbook, QStringLiteral("Data.CSV")));
    EXPECT_TRUE(SheetExists(workbook, QStringLiteral(u"SHEET1")));
    EXPECT_FALSE(SheetExists(workbook, QStringLiteral("data.csv1")));
    // A workbook with no sheets matches no name.
    EXPECT_FALSE(SheetExists(testing::InertInstance(QString()), QStringLiteral("Sheet1")));
}

}  // namespace
}  // namespace quillbrook::import
