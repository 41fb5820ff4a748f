/*
 * Drives the import button handler, PushButton2_Click, end to end against fakes for the window,
 * dialogs, settings, shell and spreadsheet component, with a real file system. TEMP is pointed at
 * a private folder for each test, so tests can check that a run leaves no temporary files behind.
 * Each test fills the fake list, picks a mode, optionally installs fault hooks through onCall or
 * onYield, runs the handler, and then inspects the boxes shown, the call log, sheet names and
 * cells, and the progress and pointer history. FileNameOf and DeleteTempFile are also tested on
 * their own.
 */
#include "import/importrun.h"
#include "import/startimporting.h"

#include "base/failure.h"
#include "platform/apptitle.h"
#include "recordingprogress.h"
#include "support/fakedialogs.h"
#include "support/fakeexcel.h"
#include "support/fakes.h"
#include "support/limitedfolder.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace quillbrook::import {
namespace {

using platform::MessageAnswer;
using testing::Cells;
using testing::FakeDialogs;
using testing::FakeExcel;

/// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment final {
public:
    // Reads the old value and whether the variable was set at all before overwriting it, so the
    // destructor can tell unset from empty.
    ScopedEnvironment(const char* name, const QByteArray& value) : m_name(name), m_old(qgetenv(name)) {
        m_had = qEnvironmentVariableIsSet(name);
        qputenv(name, value);
    }
    // Puts back the old value, or removes the variable if it was unset before.
    ~ScopedEnvironment() {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    // Only the pointer is kept, so the name must outlive this object; the tests pass string
    // literals.
    const char* m_name;
    QByteArray m_old;
    bool m_had = false;
};

class ImportRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An ASSERT in SetUp ends the test before its body runs if either folder could not be
        // made.
        ASSERT_TRUE(m_files.isValid() && m_temp.isValid());
        // The plain message-box test expects this title.
        platform::SetApplicationTitle(QStringLiteral("Quillbrook"));
    }

    QString file(const QString& name, const QByteArray& bytes) {
        return testing::WriteTestFile(m_files.filePath(name), bytes);
    }
    void list(const QString& name, const QByteArray& bytes) { m_window.list.add(file(name, bytes)); }

    // Calls the handler just as the button would, with every port built by the fixture.
    void run() { PushButton2_Click(m_ports); }

    /// Line labels of the error boxes shown, in order.
    std::vector<int> boxLines() const {
        std::vector<int> lines;
        for (const auto& box : m_dialogs.boxes) {
            if (box.style == platform::MessageStyle::Exclamation) {
                const qsizetype at = box.text.indexOf(QStringLiteral("at line "));
                lines.push_back(box.text.mid(at + 8).section(QLatin1Char('\r'), 0, 0).toInt());
            }
        }
        return lines;
    }
    bool tempFolderIsEmpty() const {
        // Hidden entries are counted too, so a leftover dot-file would also fail the check.
        return QDir(m_temp.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    }
    // Reads from the instance's active workbook, not always its first.
    Cells sheetCells(int instance, int sheet) {
        auto& application = m_excel.instance(instance);
        return application.workbooks.at(static_cast<std::size_t>(application.activeWorkbook))
            .sheets.at(static_cast<std::size_t>(sheet))
            .cells;
    }

    QTemporaryDir m_files;
    QTemporaryDir m_temp;
    // Members are built in declaration order, so m_temp already exists here; they are destroyed in
    // reverse, so TEMP is restored before m_temp's folder is removed.
    ScopedEnvironment m_tempVariable{"TEMP", QFile::encodeName(m_temp.path())};
    testing::FakeMainWindow m_window;
    FakeDialogs m_dialogs;
    testing::FakeSettings m_settings;
    std::unique_ptr<platform::FileSystemObject> m_fileSystem = platform::CreateFileSystemObject();
    testing::FakeShell m_shell;
    FakeExcel m_excel;
    // Declared last because it refers to every member above it.
    platform::Ports m_ports{m_window, m_dialogs, m_settings, *m_fileSystem, m_shell, m_excel};
};

// With nothing listed, the run shows one plain box and neither changes the pointer nor touches the
// spreadsheet component.
TEST_F(ImportRunTest, EmptyListShowsNoFilesAddedAndChangesNothing) {
    run();
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].text, QStringLiteral("No files added."));
    EXPECT_EQ(m_dialogs.boxes[0].style, platform::MessageStyle::OkOnly);
    EXPECT_EQ(m_dialogs.boxes[0].title, QStringLiteral("Quillbrook"));
    EXPECT_TRUE(m_window.pointerHistory.empty());
    EXPECT_TRUE(m_excel.calls.isEmpty());
}

TEST_F(ImportRunTest, AnsweringNoToTheRunningInstanceEndsBeforeThePointerChanges) {
    // An instance that is already running makes the run ask a Yes/No question first; the queued No
    // answers it.
    m_excel.create();
    list(QStringLiteral("a.csv"), "x\r\n");
    m_dialogs.answers.push_back(MessageAnswer::No);
    run();
    ASSERT_EQ(m_dialogs.boxes.size(), 1u);
    EXPECT_EQ(m_dialogs.boxes[0].style, platform::MessageStyle::YesNo);
    EXPECT_TRUE(m_window.pointerHistory.empty());
    EXPECT_EQ(m_excel.instances.size(), 1u);
}

// Every file is joined into one temporary file that instance 1 opens and copies; instance 2 gets a
// new workbook, the paste, the A1 selection and is shown. After that, instance 1 quits and its
// alerts are turned back on.
TEST_F(ImportRunTest, OneSheetModeJoinsEveryFileInListOrderAtA1OfANewInstance) {
    list(QStringLiteral("a.csv"), "h1,h2\r\n1,2\r\n");
    list(QStringLiteral("b.csv"), "h1,h2\n3,4");
    list(QStringLiteral("c.csv"), "");
    list(QStringLiteral("d.csv"), "h1,h2\r\n5,6\r\n");
    run();

    EXPECT_TRUE(m_dialogs.boxes.empty());
    // Each non-empty file adds its rows plus one blank row; the empty c.csv adds nothing.
    const Cells expected = {{"h1", "h2"}, {"1", "2"},   {""},       {"h1", "h2"}, {"3", "4"},
                            {""},         {"h1", "h2"}, {"5", "6"}, {""}};
    EXPECT_EQ(sheetCells(2, 0), expected);
    EXPECT_EQ(m_excel.calls,
              QStringList({"1:create", "1:setDisplayAlerts false", "1:openWorkbook", "1:copyUsedRange",
                           "2:create", "2:addWorkbook", "2:paste", "2:selectRange A1", "2:setVisible",
                           "1:quit", "1:setDisplayAlerts true"}));
    EXPECT_TRUE(m_excel.instance(2).visible());
    EXPECT_TRUE(tempFolderIsEmpty());
}

TEST_F(ImportRunTest, EntriesAddedDuringTheRunCountInTheDivisorButAreNotImported) {
    m_window.oneSheetMode = false;
    list(QStringLiteral("a.csv"), "a\r\n");
    list(QStringLiteral("b.csv"), "b\r\n");
    m_shell.onYield = [&] {
        // At the third yield the list still holds its two entries, so two more are added once
        // while the run is going.
        if (m_window.list.entries.size() == 2 && m_shell.yields == 3) {
            m_window.list.add(m_files.filePath(QStringLiteral("a.csv")));
            m_window.list.add(m_files.filePath(QStringLiteral("a.csv")));
        }
    };
    run();
    // The divisor follows the list's current size: file 1 of 2 gives 50, then file 2 of the list's
    // 4 entries gives 50, then the bar resets to 0. Only the two original entries are imported.
    EXPECT_EQ(m_window.progressValues, std::vector<double>({50.0, 50.0, 0.0}));
    EXPECT_EQ(m_excel.sheetNames(2), QStringList({"Sheet1", "a.csv", "b.csv"}));
}

// Duplicate names take a suffix from one counter that grows over the whole run (a.csv1, then
// b.csv2), and brackets are removed from the name.
TEST_F(ImportRunTest, SeparateSheetModeGivesEachFileItsOwnSheetWithGrowingSuffix) {
    m_window.oneSheetMode = false;
    list(QStringLiteral("one/a.csv"), "a1\r\n");
    list(QStringLiteral("two/a.csv"), "a2\r\n");
    list(QStringLiteral("one/b.csv"), "b1\r\n");
    list(QStringLiteral("two/b.csv"), "b2\r\n");
    list(QStringLiteral("[Q1] report.csv"), "");
    run();

    EXPECT_TRUE(m_dialogs.boxes.empty());
    // Source 1, target 2 (created for the first file), then one short-lived source per later file.
    ASSERT_EQ(m_excel.instances.size(), 6u);
    EXPECT_EQ(m_excel.sheetNames(2),
              QStringList({"Sheet1", "a.csv", "a.csv1", "b.csv", "b.csv2", "Q1 report.csv"}));
    EXPECT_EQ(sheetCells(2, 2), Cells({{"a2"}}));
    EXPECT_EQ(sheetCells(2, 4), Cells({{"b2"}}));
    // An empty file still gets its sheet, holding a single empty cell.
    EXPECT_EQ(sheetCells(2, 5), Cells({{""}}));
    for (int source : {1, 3, 4, 5, 6}) {
        EXPECT_TRUE(m_excel.instance(source).hasQuit()) << source;
    }
    EXPECT_TRUE(m_excel.instance(2).visible());
    EXPECT_FALSE(m_excel.instance(2).hasQuit());
    EXPECT_TRUE(tempFolderIsEmpty());
}

// A 30-character name with a suffix reaches 31 characters and is kept whole, not cut to make room.
TEST_F(ImportRunTest, TakenThirtyCharacterNameGrowsTo31AndIsNeverShortened) {
    m_window.oneSheetMode = false;
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz.csv");
    list(QStringLiteral("one/") + thirty, "1\r\n");
    list(QStringLiteral("two/") + thirty, "2\r\n");
    run();
    EXPECT_EQ(m_excel.sheetNames(2), QStringList({"Sheet1", thirty, thirty + QStringLiteral("1")}));
}

// Answering Yes sends the sheets into the running instance's workbook instead of a new instance.
TEST_F(ImportRunTest, RunningInstanceReceivesTheSheetsWhenTheUserProceeds) {
    auto own = m_excel.create();
    own->addWorkbook();
    m_window.oneSheetMode = false;
    list(QStringLiteral("a.csv"), "1\r\n");
    m_dialogs.answers.push_back(MessageAnswer::Yes);
    run();
    EXPECT_EQ(m_excel.sheetNames(1), QStringList({"Sheet1", "a.csv"}));
}

class ImportRunModes : public ImportRunTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        ImportRunTest::SetUp();
        // true selects one-sheet mode and false selects separate sheets.
        m_window.oneSheetMode = GetParam();
    }
    /// What each file contributed: the pasted rows in one-sheet mode, the sheet names otherwise.
    QStringList imported() {
        // Either way the target is the second instance: the first reads the first (or only) file.
        QStringList result;
        // Flattens every sheet of the target's first workbook into comma-joined row strings.
        for (const auto& sheet : m_excel.instance(2).workbooks.at(0).sheets) {
            for (const QStringList& row : sheet.cells) {
                result << row.join(QLatin1Char(','));
            }
        }
        return result;
    }
};

// The pointer goes to 11 for the run and back to 0; texts name only the file part of each path,
// then reset to the resting text.
TEST_P(ImportRunModes, ProgressShowsEachFileAndReturnsToRest) {
    list(QStringLiteral("sub/first.csv"), "a");
    list(QStringLiteral("second.csv"), "b");
    run();
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_EQ(m_window.pointerHistory, std::vector<int>({11, 0}));
    EXPECT_EQ(m_window.progressValues, std::vector<double>({50.0, 100.0, 0.0}));
    EXPECT_EQ(m_window.progressTexts,
              std::vector<QString>({"Processing: first.csv", "Processing: second.csv", "Progress Bar"}));
}

// The missing file gives one error box whose text starts with its path, labelled with a different
// line in each mode; the files on either side are still imported.
TEST_P(ImportRunModes, UnreadableFileInTheMiddleContributesNothing) {
    list(QStringLiteral("a.csv"), "a");
    m_window.list.add(m_files.filePath(QStringLiteral("gone.csv")));
    list(QStringLiteral("c.csv"), "c");
    run();
    EXPECT_EQ(boxLines(), std::vector<int>({GetParam() ? 128 : 184}));
    EXPECT_TRUE(m_dialogs.boxes[0].text.startsWith(m_files.filePath(QStringLiteral("gone.csv"))));
    EXPECT_EQ(imported(), QStringList({"a", "c"}));
    if (!GetParam()) {
        EXPECT_EQ(m_excel.sheetNames(2), QStringList({"Sheet1", "a.csv", "c.csv"}));
    }
}

TEST_P(ImportRunModes, FileTheComponentCannotOpenNeverGetsEarlierCells) {
    list(QStringLiteral("a.csv"), "a\r\n");
    list(QStringLiteral("b.csv"), "b\r\n");
    // A previous import left its block on the clipboard.
    m_excel.clipboard = Cells{{"stale"}};
    int opens = 0;
    m_excel.onCall = [&](const QString& call) {
        // In one-sheet mode the single joined open fails; in separate mode || skips the counter,
        // so only the second file's open (b.csv) throws.
        if (call.endsWith(QStringLiteral(":openWorkbook")) && (GetParam() || ++opens == 2)) {
            throw base::Failure(1004, QStringLiteral("cannot open"));
        }
    };
    run();
    if (GetParam()) {
        // Two boxes come out of one failed open; the target stays empty, so the stale block is
        // never pasted.
        EXPECT_EQ(boxLines(), std::vector<int>({152, 154}));
        EXPECT_EQ(sheetCells(2, 0), Cells());
    } else {
        EXPECT_EQ(boxLines(), std::vector<int>({206, 208}));
        EXPECT_EQ(m_excel.sheetNames(2), QStringList({"Sheet1", "a.csv"}));
        EXPECT_EQ(imported(), QStringList({"a"}));
    }
    // The target is shown even when the run had failures.
    EXPECT_FALSE(m_excel.calls.filter(QStringLiteral(":setVisible")).isEmpty());
    EXPECT_TRUE(tempFolderIsEmpty());
}

TEST_P(ImportRunModes, TemporaryFolderThatCannotBeMadeGivesBoxesAndTheRunEnds) {
    struct Case {
        const char* name;
        QByteArray temp;
        bool needsNonRoot;
    };
    const QString readOnly = m_files.filePath(QStringLiteral("read-only"));
    QDir().mkpath(readOnly);
    // Owner may read and list but not write, so creating the run's temporary folder inside it
    // fails for users other than root.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner);
    // Root writes into read-only folders, but not into a read-only file system.
    const testing::LimitedFolder readOnlyDisk(64 * 1024, testing::LimitedFolder::Access::ReadOnly);
    const Case cases[] = {
        {"missing folder", QFile::encodeName(m_files.filePath(QStringLiteral("missing"))), false},
        {"a file", QFile::encodeName(file(QStringLiteral("plain"), "x")), false},
        {"read-only folder", QFile::encodeName(readOnly), true},
        {"read-only file system",
         readOnlyDisk.isValid() ? QFile::encodeName(readOnlyDisk.path()) : QByteArray(), false},
    };
    list(QStringLiteral("a.csv"), "a\r\n");
    for (const Case& source : cases) {
        // The read-only folder case is skipped for root; the file-system case is skipped when no
        // read-only mount could be made.
        if ((source.needsNonRoot && ::geteuid() == 0) || source.temp.isEmpty()) {
            continue;  // root writes into read-only folders; not every machine lets a test mount
        }
        SCOPED_TRACE(source.name);
        for (const auto& instance : m_excel.instances) {
            instance->quit();  // so that the next run does not ask about a running instance
        }
        // Overrides the fixture's TEMP for this pass only and restores the fixture's value when
        // the pass ends.
        ScopedEnvironment temp("TEMP", source.temp);
        m_dialogs.boxes.clear();
        m_window.pointerHistory.clear();
        run();
        const std::vector<int> lines = boxLines();
        ASSERT_FALSE(lines.empty());
        // The first box carries the temporary-folder step's label for the mode, and its text
        // starts with the TEMP path followed by ": ".
        EXPECT_EQ(lines.front(), GetParam() ? 112 : 196);
        EXPECT_TRUE(
            m_dialogs.boxes[0].text.startsWith(QString::fromLatin1(source.temp) + QStringLiteral(": ")));
        // The pointer is restored and the running flag cleared even though the run ends early, so
        // the next pass can start.
        EXPECT_EQ(m_window.pointerHistory, std::vector<int>({11, 0}));
        EXPECT_FALSE(IsImportRunning());
    }
    // Write access is given back so QTemporaryDir can delete the folder at teardown.
    EXPECT_TRUE(QDir(readOnly).isEmpty());
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_P(ImportRunModes, ClosingTheWindowUnwindsAndRemovesTheTemporaryFolder) {
    list(QStringLiteral("a.csv"), "a\r\n");
    list(QStringLiteral("b.csv"), "b\r\n");
    // One-sheet mode: at the yield before the delete, with the target shown. Separate-sheet mode: at the
    // second file, with the target made but not yet shown.
    const int closingYield = GetParam() ? 5 : 4;
    m_shell.onYield = [&] {
        if (m_shell.yields == closingYield) {
            // Abandoned stands for the window closing; it must unwind through the handler rather
            // than become an error box.
            throw base::Abandoned{};
        }
    };
    EXPECT_THROW(run(), base::Abandoned);
    // Unwinding still clears the running flag and removes the temporary files, and shows no box.
    EXPECT_FALSE(IsImportRunning());
    EXPECT_TRUE(tempFolderIsEmpty());
    EXPECT_TRUE(m_dialogs.boxes.empty());
    ASSERT_EQ(m_excel.instances.size(), 2u);
    EXPECT_TRUE(m_excel.instance(1).hasQuit());
    EXPECT_EQ(m_excel.instance(2).hasQuit(), !GetParam()) << "only a target nobody has seen is discarded";
}

// Each yield re-enters the handler; the nested call must make no spreadsheet calls and show no
// box.
TEST_P(ImportRunModes, SecondStartDuringARunIsRefusedWithoutAMessage) {
    list(QStringLiteral("a.csv"), "a");
    int nestedCalls = 0;
    m_shell.onYield = [&] {
        const auto before = m_excel.calls.size();
        run();
        nestedCalls += static_cast<int>(m_excel.calls.size() - before);
    };
    run();
    EXPECT_EQ(nestedCalls, 0);
    EXPECT_TRUE(m_dialogs.boxes.empty());
    EXPECT_EQ(imported(), QStringList({"a"}));
}

INSTANTIATE_TEST_SUITE_P(Modes, ImportRunModes, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "OneSheet" : "SeparateSheets";
                         });

// A name the component refuses gives one box, leaves the component's own default name on the sheet
// and still pastes the data.
TEST_F(ImportRunTest, RefusedSheetNameKeepsTheComponentsNameAndStillPastes) {
    m_window.oneSheetMode = false;
    list(QStringLiteral("this name is far too long for any sheet.csv"), "x\r\n");
    m_excel.onCall = [](const QString& call) {
        if (call.contains(QStringLiteral("setActiveSheetName"))) {
            throw base::Failure(1004, QStringLiteral("You typed an invalid name for a sheet."));
        }
    };
    run();
    EXPECT_EQ(boxLines(), std::vector<int>({232}));
    EXPECT_TRUE(
        m_dialogs.boxes[0].text.startsWith(QStringLiteral("You typed an invalid name for a sheet.\r\n")));
    EXPECT_EQ(m_excel.sheetNames(2), QStringList({"Sheet1", "Sheet2"}));
    EXPECT_EQ(sheetCells(2, 1), Cells({{"x"}}));
}

// Every sheetCount call throws, so the name-existence check fails on each try; the test expects
// two boxes with the same label and the sheet named a.csv1.
TEST_F(ImportRunTest, NameSearchEndsWhenTheExistenceTestKeepsFailing) {
    m_window.oneSheetMode = false;
    list(QStringLiteral("a.csv"), "x\r\n");
    m_excel.onCall = [](const QString& call) {
        if (call.endsWith(QStringLiteral(":sheetCount"))) {
            throw base::Failure(1004, QStringLiteral("busy"));
        }
    };
    run();
    EXPECT_EQ(boxLines(), std::vector<int>({226, 226}));
    EXPECT_EQ(m_excel.sheetNames(2), QStringList({"Sheet1", "a.csv1"}));
    // The pointer still goes back to rest after those failures.
    EXPECT_EQ(m_window.pointerHistory, std::vector<int>({11, 0}));
}

// Only '/' separates: a backslash stays part of the name, and a trailing slash leaves an empty
// name.
TEST(FileNameOf, TakesTheTextAfterTheLastSlash) {
    EXPECT_EQ(FileNameOf(QStringLiteral("/home/u/data/sales.csv")), QStringLiteral("sales.csv"));
    EXPECT_EQ(FileNameOf(QStringLiteral("sales.csv")), QStringLiteral("sales.csv"));
    EXPECT_EQ(FileNameOf(QStringLiteral("/data/a\\b.csv")), QStringLiteral("a\\b.csv"));
    EXPECT_EQ(FileNameOf(QStringLiteral("/data/")), QString());
}

// A read-only file is removed with one yield; a second call on the now-missing path and a call
// with an empty path both finish without throwing.
TEST(DeleteTempFile, RemovesReadOnlyFilesAndNeverReports) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("1.csv"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.close();
    QFile::setPermissions(path, QFile::ReadOwner);
    testing::RecordingProgress progress;
    const auto fileSystem = platform::CreateFileSystemObject();
    DeleteTempFile(progress, *fileSystem, path);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(progress.yields, 1);
    EXPECT_NO_THROW(DeleteTempFile(progress, *fileSystem, path));
    EXPECT_NO_THROW(DeleteTempFile(progress, *fileSystem, QString()));
}

}  // namespace
}  // namespace quillbrook::import
