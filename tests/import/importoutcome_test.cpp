/*
 * Tests what an import run reports: per-file and total failure counts, the failure events sent to
 * the reporter, progress values and texts, and which workbook the run names. ImportOutcomeTest
 * builds ImportParts from a real file system plus the spreadsheet, progress and reporter fakes,
 * and each test checks the returned ImportOutcome against what those fakes recorded. Parameterised
 * suites repeat the checks in both ImportMode values and over tables of codec rows and RowShape
 * options. The same fakes are shared by every run() call in a test, so a nested run sees the outer
 * run's state.
 */
#include "import/encoding.h"
#include "import/importrun.h"
#include "import/joinedrows.h"

#include "recordingprogress.h"
#include "support/fakeexcel.h"
#include "support/fakes.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <optional>

#include <gtest/gtest.h>

namespace quillbrook::import {
namespace {

// Fixture whose fakes stay alive for the whole test, so their recordings cover every run made
// within it.
class ImportOutcomeTest : public ::testing::Test {
protected:
    // Writes the bytes under the fixture's temporary folder and returns the path that
    // WriteTestFile gives back, which the tests then pass to run().
    QString file(const QString& name, const QByteArray& bytes) {
        return testing::WriteTestFile(m_files.filePath(name), bytes);
    }
    // Each call hands the same fakes to RunImport by reference, so instances, progress values and
    // events build up across calls in one test.
    ImportOutcome run(const QStringList& files, const ImportOptions& options) {
        return RunImport(files, options,
                         ImportParts{*m_fileSystem, m_excel, m_progress, m_reporter, Location});
    }
    // Only the mode differs from a default ImportOptions; tests that need more, such as
    // sourceColumn, change the copy afterwards.
    static ImportOptions Mode(ImportMode mode) {
        ImportOptions options;
        options.mode = mode;
        return options;
    }

    // Tests compare each event's location with this string, so it is the label the run stamps on
    // every failure it reports.
    const QString Location = QStringLiteral("in test.Import ");
    QTemporaryDir m_files;
    std::unique_ptr<platform::FileSystemObject> m_fileSystem = platform::CreateFileSystemObject();
    testing::FakeExcel m_excel;
    testing::RecordingProgress m_progress;
    testing::RecordingReporter m_reporter;
};

// A missing file in the middle must fail on its own: the files before and after it still import,
// and exactly one event is raised.
TEST_F(ImportOutcomeTest, EachFileKeepsItsOwnFailuresAndTheEventNamesFileStepAndCause) {
    // Never written, so loading it fails with the system's no-such-file reason.
    const QString missing = m_files.filePath(QStringLiteral("gone.csv"));
    const ImportOutcome outcome =
        run({file(QStringLiteral("a.csv"), "a\r\n"), missing, file(QStringLiteral("c.csv"), "c\r\n")},
            Mode(ImportMode::SeparateSheets));

    EXPECT_TRUE(outcome.ran);
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_EQ(outcome.failures, 1);
    // A failed file still gets its own entry in outcome.files, in list order.
    ASSERT_EQ(outcome.files.size(), 3u);
    EXPECT_EQ(outcome.files[0].failures, 0);
    EXPECT_EQ(outcome.files[1].path, missing);
    EXPECT_EQ(outcome.files[1].failures, 1);
    EXPECT_EQ(outcome.files[2].failures, 0);

    ASSERT_EQ(m_reporter.events.size(), 1u);
    const base::FailureEvent& event = m_reporter.events[0];
    EXPECT_EQ(event.file, missing);
    EXPECT_EQ(event.path, missing);
    EXPECT_EQ(event.reason, QStringLiteral("No such file or directory"));
    EXPECT_EQ(event.description, missing + QStringLiteral(": No such file or directory"));
    EXPECT_EQ(event.location, Location);
    // The event points at the load step of separate-sheet mode, not at the run as a whole.
    EXPECT_EQ(event.line, ImportLine::SeparateSheetFile.load);
    // The target sheets follow the default first sheet and skip the missing file.
    EXPECT_EQ(m_excel.sheetNames(2), QStringList({"Sheet1", "a.csv", "c.csv"}));
}

// Runs each TEST_P below once per ImportMode, as listed in the instantiation that follows.
class ImportOutcomeModes : public ImportOutcomeTest, public ::testing::WithParamInterface<ImportMode> {};

TEST_P(ImportOutcomeModes, CleanRunSucceedsNamesItsWorkbookAndTellsItsProgress) {
    const ImportOutcome outcome = run(
        {file(QStringLiteral("a.csv"), "a\r\n"), file(QStringLiteral("b.csv"), "b\r\n")}, Mode(GetParam()));
    EXPECT_TRUE(outcome.succeeded());
    ASSERT_EQ(outcome.files.size(), 2u);
    EXPECT_TRUE(m_reporter.events.empty());
    // The source of the first file is instance 1; the workbook is made in instance 2.
    EXPECT_EQ(outcome.workbook.get(), &m_excel.instance(2));
    EXPECT_TRUE(m_excel.instance(2).visible());
    // Progress is each finished file's share of the list: file 1 of 2 gives 50, file 2 of 2 gives
    // 100.
    EXPECT_EQ(m_progress.values, std::vector<double>({50.0, 100.0}));
    EXPECT_EQ(m_progress.texts, std::vector<QString>({"Processing: a.csv", "Processing: b.csv"}));
}

TEST_P(ImportOutcomeModes, RunWhileAnotherRunsDoesNotStart) {
    const QString path = file(QStringLiteral("a.csv"), "a\r\n");
    std::optional<ImportOutcome> nested;
    // The callback fires at every yield of the outer run; the guard makes the nested call happen
    // only once.
    m_progress.onYield = [&] {
        if (!nested) {
            nested = run({path}, Mode(GetParam()));
        }
    };
    // The outer run must still succeed even though it is re-entered mid-way.
    EXPECT_TRUE(run({path}, Mode(GetParam())).succeeded());
    ASSERT_TRUE(nested.has_value());
    // The nested run is refused: it does not run and names no workbook.
    EXPECT_FALSE(nested->ran);
    EXPECT_EQ(nested->workbook, nullptr);
}

TEST_P(ImportOutcomeModes, RunWhoseEveryFileFailsNamesNoWorkbookOfItsOwn) {
    // The only file in the list does not exist, so no file is ever read.
    const ImportOutcome outcome = run({m_files.filePath(QStringLiteral("gone.csv"))}, Mode(GetParam()));
    EXPECT_FALSE(outcome.succeeded());
    // One-sheet mode still shows its (empty) sheet, as the window's run always has.
    EXPECT_EQ(outcome.workbook != nullptr, GetParam() == ImportMode::OneSheet);
}

INSTANTIATE_TEST_SUITE_P(Modes, ImportOutcomeModes,
                         ::testing::Values(ImportMode::OneSheet, ImportMode::SeparateSheets),
                         [](const ::testing::TestParamInfo<ImportMode>& info) {
                             // The lambda turns each parameter into a readable suite name made of
                             // letters only.
                             return info.param == ImportMode::OneSheet ? "OneSheet" : "SeparateSheets";
                         });

// One codec row: the bytes are written to a file and read back with the named fallback encoding.
struct FallbackCase {
    // Also used as the test name by the instantiation's name lambda.
    const char* name;
    const char* encoding;
    QByteArray bytes;
    // Expected text after all the loaded pieces are joined.
    QString text;
    /// False for text the fallback leaves alone. Valid UTF-8 read byte for byte stays as it is, for the
    /// spreadsheet to decode, so such a row is read in the other mode only.
    bool fallbackApplies = true;
};

class FallbackEncoding : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(FallbackEncoding, DecodesUnmarkedTextThatIsNotUtf8AndKeepsItWhole) {
    const FallbackCase& row = GetParam();
    QTemporaryDir folder;
    const QString path = testing::WriteTestFile(folder.filePath(QStringLiteral("f.csv")), row.bytes);
    const auto fileSystem = platform::CreateFileSystemObject();
    // Each row is read in both UnmarkedText modes, except that a row whose fallbackApplies is
    // false is read in Utf8WhenValid only.
    for (const UnmarkedText unmarked : {UnmarkedText::Utf8WhenValid, UnmarkedText::Bytes}) {
        if (unmarked == UnmarkedText::Bytes && !row.fallbackApplies) {
            continue;
        }
        // Built from the file system, the unmarked-text mode and the fallback encoding name taken
        // from the row.
        Rftsfso text(*fileSystem, unmarked, QString::fromLatin1(row.encoding));
        // The pieces are compared only once joined, so where LoadFileText splits the text does not
        // matter to this check.
        std::vector<QString> pieces = text.LoadFileText(path);
        QString whole;
        for (const QString& piece : pieces) {
            whole += piece;
        }
        EXPECT_EQ(whole, row.text);
        // Written back, the text must keep every character, so it goes out as UTF-8 (or as it came).
        EXPECT_TRUE(!row.fallbackApplies || text.IsUtf8File() || text.IsUnicodeFile());
    }
}

// The marked UTF-16 row passes its length of 6 explicitly, because its bytes contain zeros and a
// bare literal would end at the first one.
INSTANTIATE_TEST_SUITE_P(
    Codecs, FallbackEncoding,
    ::testing::Values(
        FallbackCase{"Windows1251", "windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2,1", QStringLiteral("Привет,1")},
        FallbackCase{"Iso88592", "iso-8859-2",
                     "\xA3\xF3"
                     "d\xBC",
                     QStringLiteral("Łódź")},
        FallbackCase{"ShiftJis", "shift_jis", "\x93\xFA\x96\x7B", QStringLiteral("日本")},
        FallbackCase{"Gb18030", "gb18030", "\xD6\xD0\xCE\xC4", QStringLiteral("中文")},
        FallbackCase{"ValidUtf8IsNotRedecoded", "windows-1251", "Zo\xC3\xAB", QStringLiteral("Zoë"), false},
        FallbackCase{"MarkedUtf16IsNotRedecoded", "windows-1251",
                     QByteArray("\xFF\xFE"
                                "A\0B\0",
                                6),
                     QStringLiteral("AB")}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return info.param.name; });

// Both the windows-1251 name and GB18030 are accepted, while an invented name and an empty string
// are both rejected.
TEST(KnownEncodings, QtConverterNamesAreKnownAndOthersAreNot) {
    EXPECT_TRUE(IsKnownEncoding(QStringLiteral("windows-1251")));
    EXPECT_TRUE(IsKnownEncoding(QStringLiteral("GB18030")));
    EXPECT_FALSE(IsKnownEncoding(QStringLiteral("klingon-8")));
    EXPECT_FALSE(IsKnownEncoding(QString()));
}

// One shaping case: the sources are appended in order into one joined file, and the result is
// compared as text.
struct ShapeCase {
    const char* name;
    // The cases use the first flag for header-once and the second for the source column.
    RowShape shape;
    std::vector<std::pair<QString, QString>> sources;  ///< what the source column names, and the text
    QString joined;                                    ///< the joined file after its mark
};

class RowShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(RowShapes, ShapeTheJoinedRows) {
    const ShapeCase& row = GetParam();
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("joined.csv"));
    const auto fileSystem = platform::CreateFileSystemObject();
    {
        const auto out =
            fileSystem->openTextFile(path, platform::IoMode::ForWriting, platform::TextFormat::Utf8);
        JoinedRows rows(csv::SheetLimits{}, row.shape);
        for (const auto& [source, text] : row.sources) {
            // Each append must report nothing, as any() is false for every source in these cases.
            EXPECT_FALSE(rows.append({text}, *out, source).any());
        }
        out->close();
    }
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // mid(3) skips the three-byte mark that the Utf8 text format writes at the start, leaving only
    // the rows.
    EXPECT_EQ(QString::fromUtf8(written.readAll().mid(3)), row.joined);
}

// The output is always comma-delimited with CRLF endings. The header-once case drops b's and c's
// first rows, since they equal id,name once the semicolons and quotes are parsed. The
// source-column case quotes a path that contains a comma. The blank line inside b stays as an
// empty row with no source, and an empty file adds no row.
INSTANTIATE_TEST_SUITE_P(
    Options, RowShapes,
    ::testing::Values(
        ShapeCase{"HeaderOnceDropsEqualFirstRowsWhateverTheirDelimiter",
                  RowShape{true, false},
                  {{"a", "id,name\r\n1,x\r\n"}, {"b", "id;name\n2;y"}, {"c", "\"id\",\"name\"\r\n3,z"}},
                  "id,name\r\n1,x\r\n2,y\r\n3,z\r\n"},
        ShapeCase{"HeaderOnceKeepsADifferentFirstRow",
                  RowShape{true, false},
                  {{"a", "id,name\n1,x"}, {"b", "id,title\n2,y"}},
                  "id,name\r\n1,x\r\nid,title\r\n2,y\r\n"},
        ShapeCase{"SourceColumnHeadsEachFirstRowAndNamesTheRest",
                  RowShape{false, true},
                  {{"/d/a.csv", "id\n1\n"}, {"/d/b,c.csv", "id\n2"}},
                  "Source,id\r\n/d/a.csv,1\r\nSource,id\r\n\"/d/b,c.csv\",2\r\n"},
        ShapeCase{"BothGiveOneHeaderAndEveryRowItsSource",
                  RowShape{true, true},
                  {{"a", "id\n1"}, {"b", "id\n2\n\n3"}},
                  "Source,id\r\na,1\r\nb,2\r\n\r\nb,3\r\n"},
        ShapeCase{"OneTableGetsNoRowForAnEmptyFile",
                  RowShape{true, false},
                  {{"a", "id\n1\n"}, {"empty", ""}, {"b", "id\n2\n"}},
                  "id\r\n1\r\n2\r\n"}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

// In separate-sheet mode the source column holds the file's full path on the header row's left and
// on every data row.
TEST_F(ImportOutcomeTest, SourceColumnInSeparateSheetsNamesTheFileOnEveryRowOfItsSheet) {
    // Semicolon-delimited with UTF-8 text, so the sheet shows split columns and the decoded
    // characters.
    const QString path = file(QStringLiteral("a.csv"), "id;n\r\n1;Zo\xC3\xAB\r\n");
    ImportOptions options = Mode(ImportMode::SeparateSheets);
    options.sourceColumn = true;
    EXPECT_TRUE(run({path}, options).succeeded());
    // Instance 2 is the target, and sheet 1 is the imported one because index 0 is the default
    // first sheet.
    const auto& target = m_excel.instance(2);
    EXPECT_EQ(target.workbooks.at(0).sheets.at(1).cells,
              testing::Cells({{"Source", "id", "n"}, {path, "1", "Zoë"}}));
}

}  // namespace
}  // namespace quillbrook::import
