/*
 * End-to-end tests of the import handler PushButton2_Click. They use a fake window, dialogs,
 * settings and shell but the real file system and workbook automation, then attach to the workbook
 * instance the run left and compare its cells. They cover both modes for every encoding case,
 * sheet naming, archive and gzip sources, files longer than a piece, per-file delimiters and
 * quoting, names that are not UTF-8, worksheet limits, real stop signals, FIFOs and devices, a
 * matrix of bad inputs, a growing file, ten thousand files and a full temporary folder. Each test
 * points TEMP at its own folder, and most check that folder is empty after a run, so the import
 * must remove its temporary files on every path.
 */
#include "import/importrun.h"
#include "import/startimporting.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "encodingcases.h"
#include "platform/apptitle.h"
#include "platform/errorbox.h"
#include "platform/qtshell.h"
#include "platform/settings.h"
#include "platform/stopsignals.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"
#include "support/limitedfolder.h"
#include "support/testfiles.h"
#include "text/regularfile.h"
#include "workbook/workbookautomation.h"
#include "workbook/workbookfile.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook::import {
namespace {

using testing::SourceCase;
using workbook::Workbook;
using workbook::WorkbookApplication;

/// The rows and fields of a CSV text without quoting, as the component splits it.
std::vector<QStringList> Grid(const QString& text) {
    std::vector<QStringList> rows;
    // Any of the three line ends splits a line, and CR LF counts as one break because the
    // alternation tries it first. A line with no text still splits into one empty field, so a
    // blank line gives {""} just as cells() does.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // Empty lines at the end hold no cells, so they are no part of the used range.
    while (!lines.isEmpty() && lines.back().isEmpty()) {
        lines.removeLast();
    }
    for (const QString& line : lines) {
        // A plain comma split with no quote handling, which is enough because the encoding cases
        // hold no quote.
        rows.push_back(line.split(QLatin1Char(',')));
    }
    return rows;
}

/// Imports through the real spreadsheet component, headless, and reads back the cells that arrived.
class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_files.isValid() && m_temp.isValid());
        // The import's temporary files land in this folder, so tests can check that nothing is
        // left behind.
        qputenv("TEMP", QFile::encodeName(m_temp.path()));
        platform::SetApplicationTitle(QStringLiteral("Quillbrook"));
    }
    // TEMP is removed after each test so that no later test inherits this folder.
    void TearDown() override { qunsetenv("TEMP"); }

    QString file(const QString& name, const QByteArray& bytes) {
        return testing::WriteTestFile(m_files.filePath(name), bytes);
    }
    void list(const QString& name, const QByteArray& bytes) { m_window.list.add(file(name, bytes)); }

    /// Runs the import; the shown target is then the instance that attach finds.
    Workbook& run(bool oneSheet) {
        // The import runs to its end inside PushButton2_Click. attach then finds the instance it
        // showed, and m_target keeps that instance so the test can call quit on it before a
        // further run.
        m_window.oneSheetMode = oneSheet;
        PushButton2_Click(m_ports);
        m_target = m_excel.attach();
        Workbook* book = static_cast<WorkbookApplication*>(m_target.get())->activeWorkbook();
        // A missing workbook fails the test, but the dereference that follows still happens.
        EXPECT_NE(book, nullptr);
        return *book;
    }
    std::vector<QStringList> cells(const Workbook& book, int sheet) {
        // Reads the sheet's whole row and column range as text.
        const auto& grid = book.sheet(sheet);
        std::vector<QStringList> rows;
        for (qint64 row = 0; row < grid.rowCount(); ++row) {
            QStringList fields;
            for (int column = 0; column < grid.columnCount(); ++column) {
                fields << grid.text(row, column);
            }
            // Trailing empty fields are dropped but each row keeps one field, so an empty line
            // compares as {""}, as in Grid.
            while (fields.size() > 1 && fields.back().isEmpty()) {
                fields.removeLast();
            }
            rows.push_back(fields);
        }
        // An empty sheet and a sheet of one empty row look alike to the user.
        if (rows.empty()) {
            rows.push_back({QString()});
        }
        return rows;
    }
    QString errorTexts() const {
        // Joins every error box's text, one per line, so a test can compare against an empty
        // string and print all the boxes when it fails.
        QString texts;
        for (const auto& box : m_dialogs.boxes) {
            texts += box.text + QLatin1Char('\n');
        }
        return texts;
    }

    QTemporaryDir m_files;
    QTemporaryDir m_temp;
    testing::FakeMainWindow m_window;
    testing::FakeDialogs m_dialogs;
    testing::FakeSettings m_settings;
    std::unique_ptr<platform::FileSystemObject> m_fileSystem = platform::CreateFileSystemObject();
    testing::FakeShell m_shell;
    workbook::WorkbookAutomation m_excel;
    // Ports refers to the members declared above it, which declaration order builds first. It
    // bundles the fakes with the real file system and automation.
    platform::Ports m_ports{m_window, m_dialogs, m_settings, *m_fileSystem, m_shell, m_excel};
    // The instance the last run showed. Tests that run twice call quit on it before the next run.
    std::shared_ptr<platform::ExcelApplication> m_target;
};

/// The sheet's non-empty cells as openpyxl reads them from the saved .xlsx, numbers as the component shows
/// them; absent when openpyxl is not installed.
std::optional<std::vector<QStringList>> ReadBackWithOpenpyxl(const Workbook& book, int sheet,
                                                             const QString& folder) {
    // Saves the workbook as .xlsx and reads it with the Python script named by
    // QUILLBROOK_READ_XLSX. Its JSON holds, for each sheet, cells whose items 0, 1 and 3 are the
    // row, column and value.
    const QString path = folder + QStringLiteral("/readback.xlsx");
    workbook::SaveWorkbookAs(book, path);
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLBROOK_READ_XLSX), path});
    EXPECT_TRUE(reader.waitForFinished(60000));
    // Only a failure that names the missing openpyxl module becomes a skip. Any other failing exit
    // fails the test through the next check.
    if (reader.exitCode() != 0 && reader.readAllStandardError().contains("No module named 'openpyxl'")) {
        return std::nullopt;
    }
    EXPECT_EQ(reader.exitCode(), 0);
    const QJsonArray sheets =
        QJsonDocument::fromJson(reader.readAllStandardOutput()).object()[QStringLiteral("sheets")].toArray();
    std::vector<QStringList> rows;
    for (const QJsonValue cellValue : sheets.at(sheet).toObject()[QStringLiteral("cells")].toArray()) {
        const QJsonArray cell = cellValue.toArray();
        const auto row = static_cast<std::size_t>(cell[0].toInt());
        const auto column = cell[1].toInt();
        // Rows and fields grow as cells arrive, so the gaps left by unlisted empty cells become
        // empty fields.
        rows.resize(std::max(rows.size(), row + 1));
        while (rows[row].size() <= column) {
            rows[row].append(QString());
        }
        const QJsonValue value = cell[3];
        // A number is shown as the component displays it, and it must equal that text read as a
        // double; for example, 31969.0 from openpyxl matches the cell text 31969.
        rows[row][column] =
            value.isDouble() ? book.sheet(sheet).text(static_cast<qint64>(row), column) : value.toString();
        EXPECT_TRUE(!value.isDouble() || value.toDouble() == rows[row][column].toDouble())
            << rows[row][column].toStdString();
    }
    for (QStringList& fields : rows) {
        // A row with no cells becomes {""}, and no rows at all becomes one such row, matching
        // cells() and Grid.
        if (fields.isEmpty()) {
            fields.append(QString());
        }
    }
    if (rows.empty()) {
        rows.push_back({QString()});
    }
    return rows;
}

class EncodingEndToEnd : public EndToEnd,
                         public ::testing::WithParamInterface<std::tuple<SourceCase, bool>> {};

TEST_P(EncodingEndToEnd, CellsShowEveryCharacterOfTheSource) {
    const auto& [source, oneSheet] = GetParam();
    list(QStringLiteral("in.csv"), source.bytes);
    Workbook& book = run(oneSheet);
    EXPECT_EQ(errorTexts(), QString());
    // In separate-sheet mode the file's sheet follows the workbook's own Sheet1, so it is at index
    // 1.
    const int sheet = oneSheet ? 0 : 1;
    std::vector<QStringList> expected = Grid(source.text);
    // An empty source gives no rows in Grid but one empty row from cells().
    if (expected.empty()) {
        expected = {{QString()}};
    }
    EXPECT_EQ(cells(book, sheet), expected);
    const auto saved = ReadBackWithOpenpyxl(book, sheet, m_files.path());
    // The in-memory cells are checked before this skip, so a machine without openpyxl still tests
    // them.
    if (!saved) {
        GTEST_SKIP() << "needs Debian python3-openpyxl";
    }
    EXPECT_EQ(*saved, expected) << "read back by openpyxl";
}

// Every SourceCase runs in both modes, named by the case's name plus OneSheet or SeparateSheets.
INSTANTIATE_TEST_SUITE_P(Sources, EncodingEndToEnd,
                         ::testing::Combine(::testing::ValuesIn(testing::SourceCases()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OneSheet" : "SeparateSheets");
                         });

TEST_F(EndToEnd, OneSheetModeStacksFilesInOrderWithEveryHeader) {
    list(QStringLiteral("a.csv"), "id,name\r\n1,x\r\n");
    list(QStringLiteral("b.csv"), "id,name\n2,y");
    list(QStringLiteral("empty.csv"), "");
    list(QStringLiteral("c.csv"), "id,name\r\n3,z\r\n");
    Workbook& book = run(true);
    EXPECT_EQ(errorTexts(), QString());
    ASSERT_EQ(book.sheetCount(), 1);
    // Every file's header is kept and the files stack in list order. The empty rows lie after
    // a.csv, which ends with a line break, and between b.csv and c.csv where the empty file lies.
    EXPECT_EQ(cells(book, 0), std::vector<QStringList>({{"id", "name"},
                                                        {"1", "x"},
                                                        {""},
                                                        {"id", "name"},
                                                        {"2", "y"},
                                                        {""},
                                                        {"id", "name"},
                                                        {"3", "z"}}));
}

TEST_F(EndToEnd, SeparateSheetModeNamesSheetsAfterTheirFiles) {
    // 26 letters plus ".csv" make a 30-character name.
    const QString thirty = QStringLiteral("abcdefghijklmnopqrstuvwxyz.csv");
    list(QStringLiteral("one/a.csv"), "a,1\r\n");
    list(QStringLiteral("two/a.csv"), "a,2");
    list(QStringLiteral("one/b.csv"), "b,1\r\n");
    list(QStringLiteral("two/b.csv"), "b,2\r\n");
    list(QStringLiteral("empty.csv"), "");
    list(QStringLiteral("one/") + thirty, "t,1\r\n");
    list(QStringLiteral("two/") + thirty, "t,2\r\n");
    Workbook& book = run(false);
    EXPECT_EQ(errorTexts(), QString());
    // Each sheet is named after its file. A name already taken gets a number appended, and the
    // numbers 1, 2 and 3 count up across the run rather than per name. Sheet1 is the workbook's
    // own first sheet.
    EXPECT_EQ(book.sheetNames(), QStringList({"Sheet1", "a.csv", "a.csv1", "b.csv", "b.csv2", "empty.csv",
                                              thirty, thirty + QStringLiteral("3")}));
    // Index 2 is the duplicate named a.csv1, so it must hold two/a.csv's cells, not one/a.csv's.
    EXPECT_EQ(cells(book, 2), std::vector<QStringList>({{"a", "2"}}));
    EXPECT_EQ(cells(book, 4), std::vector<QStringList>({{"b", "2"}}));
    EXPECT_EQ(cells(book, 5), std::vector<QStringList>({{""}}));
    EXPECT_EQ(cells(book, 7), std::vector<QStringList>({{"t", "2"}}));
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty());
}

/// A zip archive of the members in this order, each deflated.
QString WriteZip(const QString& path, const std::vector<std::pair<QByteArray, QByteArray>>& members) {
    // Every minizip call is checked on its own, so a broken archive shows which step failed.
    // Members go in the given order, each deflated.
    zipFile zip = zipOpen64(base::EncodePath(path).constData(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const auto& [name, bytes] : members) {
        EXPECT_EQ(zipOpenNewFileInZip64(zip, name.constData(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0),
                  ZIP_OK);
        EXPECT_EQ(zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
    return path;
}

TEST_F(EndToEnd, WindowTakesArchiveMembersByTheFolderCommandsExtension) {
    m_settings.set(platform::SettingKey::Extension, QStringLiteral("txt"));
    // With the extension setting txt, only members ending in .txt in either case are taken, from
    // any folder, and named by their base name, so skipped.csv and the logs folder leave no trace.
    m_window.list.add(WriteZip(m_files.filePath(QStringLiteral("in.zip")),
                               {{"skipped.csv", "s,1\n"}, {"logs/x.txt", "x,1\n"}, {"y.TXT", "y,2\n"}}));
    const QString gzip = m_files.filePath(QStringLiteral("z.csv.gz"));
    gzFile out = gzopen(base::EncodePath(gzip).constData(), "wb");
    ASSERT_NE(out, nullptr);
    gzputs(out, "z,3\n");
    gzclose(out);
    // A gzip file is taken as well, and its sheet is named without the .gz ending.
    m_window.list.add(gzip);
    Workbook& book = run(false);
    EXPECT_EQ(errorTexts(), QString());
    EXPECT_EQ(book.sheetNames(), QStringList({"Sheet1", "x.txt", "y.TXT", "z.csv"}));
    EXPECT_EQ(cells(book, 3), std::vector<QStringList>({{"z", "3"}}));
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty());
}

TEST_F(EndToEnd, FileLongerThanOnePieceArrivesWhole) {
    QByteArray bytes;
    for (int row = 0; row < 9000; ++row) {
        // Each row carries Windows-1252 é bytes, and row r's third field is 7r; for example, row
        // 4567 gives 31969. The file is longer than two pieces, so rows that cross a cut must
        // still arrive whole.
        bytes += "row" + QByteArray::number(row) + ",\xE9t\xE9," + QByteArray::number(row * 7) + "\r\n";
    }
    ASSERT_GT(bytes.size(), 2 * 65536);
    // Both modes run in one test. m_target->quit ends the first run's instance before the list is
    // rebuilt for the second.
    for (const bool oneSheet : {true, false}) {
        m_window.list.clear();
        list(QStringLiteral("long.csv"), bytes);
        Workbook& book = run(oneSheet);
        const auto rows = cells(book, oneSheet ? 0 : 1);
        ASSERT_EQ(rows.size(), 9000u);
        EXPECT_EQ(rows[4567], QStringList({"row4567", QStringLiteral("\u00e9t\u00e9"), "31969"}));
        EXPECT_EQ(rows[8999], QStringList({"row8999", QStringLiteral("\u00e9t\u00e9"), "62993"}));
        m_target->quit();
    }
    EXPECT_EQ(errorTexts(), QString());
}

TEST_F(EndToEnd, FailingFilesAndRefusedNamesLeaveTheRestIntact) {
    list(QStringLiteral("a.csv"), "a\r\n");
    // A listed file that is never written fails to open, and odd:name.csv has a name a sheet
    // cannot take. Each gives one error box, in list order, while the import goes on.
    m_window.list.add(m_files.filePath(QStringLiteral("vanished.csv")));
    list(QStringLiteral("odd:name.csv"), "c\r\n");
    Workbook& book = run(false);
    ASSERT_EQ(m_dialogs.boxes.size(), 2u) << errorTexts().toStdString();
    // The two boxes name different places in PushButton2_Click, after which a pair of CRs
    // separates the rest of the text.
    EXPECT_TRUE(m_dialogs.boxes[0].text.contains(QStringLiteral("PushButton2_Click at line 184\r\r")));
    EXPECT_TRUE(m_dialogs.boxes[1].text.contains(QStringLiteral("PushButton2_Click at line 232\r\r")));
    // The refused name does not lose the file: its sheet exists under another name and still holds
    // c.
    ASSERT_EQ(book.sheetCount(), 3);
    EXPECT_EQ(book.sheetNames().at(1), QStringLiteral("a.csv"));
    EXPECT_NE(book.sheetNames().at(2), QStringLiteral("odd:name.csv"));
    EXPECT_EQ(cells(book, 2), std::vector<QStringList>({{"c"}}));
}

TEST_F(EndToEnd, EachFileIsSplitByItsOwnRulesInBothModes) {
    struct Source {
        const char* name;
        QByteArray bytes;
        std::vector<QStringList> rows;
    };
    // Each file picks its own delimiter and quoting. The comma inside quotes does not make tab.csv
    // comma-separated, a quote never closed runs to the end of the file keeping its line break,
    // and doubled quotes give one quote. after.csv splits on commas although its quoted field
    // holds a semicolon and a tab.
    const Source sources[] = {
        {"semicolon.csv", "a;b\n1;2", {{"a", "b"}, {"1", "2"}}},
        {"tab.csv", "\"x,y\"\tz\n3\t4", {{"x,y", "z"}, {"3", "4"}}},
        {"open.csv", "q,\"never closed\nstill", {{"q", "never closed\nstill"}}},
        {"doubled.csv", "\"He said \"\"hi\"\", then left\";7;x", {{"He said \"hi\", then left", "7", "x"}}},
        {"after.csv", "z,\"1;\t2\",\"\"\"\"", {{"z", "1;\t2", "\""}}},
    };
    // None of these files ends with a line break, so in one sheet their rows stack with no empty
    // rows between.
    std::vector<QStringList> stacked;
    for (const Source& source : sources) {
        list(QString::fromLatin1(source.name), source.bytes);
        stacked.insert(stacked.end(), source.rows.begin(), source.rows.end());
    }
    for (const bool oneSheet : {true, false}) {
        SCOPED_TRACE(oneSheet ? "one sheet" : "separate sheets");
        Workbook& book = run(oneSheet);
        EXPECT_EQ(errorTexts(), QString());
        if (oneSheet) {
            EXPECT_EQ(cells(book, 0), stacked);
        } else {
            // Sheet 0 is Sheet1, so source i lands on sheet i + 1.
            for (int sheet = 1; sheet <= static_cast<int>(std::size(sources)); ++sheet) {
                EXPECT_EQ(cells(book, sheet), sources[sheet - 1].rows) << sources[sheet - 1].name;
            }
        }
        m_target->quit();
    }
}

/// Writes a file under a name given as bytes, as an old archive may hold them; returns its path as text.
QString WriteNativeFile(const QByteArray& path, const QByteArray& bytes) {
    // The path goes to open() as raw bytes, so names that are not valid UTF-8 can be created.
    // DecodePath gives the text form that the window list holds.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    EXPECT_GE(fd, 0) << path.toHex().constData();
    EXPECT_EQ(::write(fd, bytes.constData(), static_cast<std::size_t>(bytes.size())), bytes.size());
    ::close(fd);
    return base::DecodePath(path);
}

TEST_F(EndToEnd, NamesThatAreNotUtf8OrLongArriveInBothModesNamedReadably) {
    const QByteArray folder = base::EncodePath(m_files.path()) + "/d\xE9j\xE0";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // The temporary folder's own name is not UTF-8 either.
    const QByteArray temp = base::EncodePath(m_temp.path()) + "/t\xE9mp";
    ASSERT_EQ(::mkdir(temp.constData(), 0700), 0);
    qputenv("TEMP", temp);
    // The name's 0xE9 is not UTF-8, and neither is the cell's.
    m_window.list.add(WriteNativeFile(folder + "/caf\xE9.csv", "a,\xE9\r\n"));
    // Cut at 30 characters, the name would end inside the emoji.
    const QByteArray longName = QByteArray(29, 'n') + "\xF0\x9F\x98\x80.csv";
    m_window.list.add(WriteNativeFile(folder + '/' + longName, "b\r\n"));
    for (const bool oneSheet : {true, false}) {
        SCOPED_TRACE(oneSheet ? "one sheet" : "separate sheets");
        Workbook& book = run(oneSheet);
        EXPECT_EQ(errorTexts(), QString());
        if (oneSheet) {
            EXPECT_EQ(cells(book, 0),
                      std::vector<QStringList>({{"a", QStringLiteral(u"\u00e9")}, {""}, {"b"}}));
        } else {
            // The byte that is not UTF-8 shows as U+FFFD in the sheet name. The long name keeps
            // its 29 n's and drops the whole emoji and the .csv after it.
            EXPECT_EQ(book.sheetNames(),
                      QStringList({"Sheet1", QStringLiteral(u"caf\uFFFD.csv"), QString(29, u'n')}));
            EXPECT_EQ(cells(book, 2), std::vector<QStringList>({{"b"}}));
        }
        m_target->quit();
    }
    // The folder must be empty after both runs, whatever its name.
    EXPECT_TRUE(QDir(base::DecodePath(temp)).isEmpty());
}

TEST_F(EndToEnd, WhatDoesNotFitIsNamedByItsSourceAndTheRestArrives) {
    constexpr qint64 sheetRows = 1048576;
    QByteArray manyRows;
    manyRows.reserve(2 * (sheetRows + 1));
    for (qint64 row = 0; row <= sheetRows; ++row) {
        manyRows += "1\n";
    }
    // 16,384 x fields and then lost make 16,385 fields, one past the last column.
    const QByteArray wide = QByteArray("x,").repeated(16384) + "lost";
    // The second field has 32,768 characters, one over the cell limit.
    const QByteArray longCell = "a," + QByteArray(32768, 'c');
    list(QStringLiteral("first.csv"), "f");
    list(QStringLiteral("wide.csv"), wide);
    list(QStringLiteral("long.csv"), longCell);
    list(QStringLiteral("many.csv"), manyRows);
    list(QStringLiteral("after.csv"), "z");
    const QString fit = QStringLiteral(
        "' does not fit in one worksheet (at most 1,048,576 rows, 16,384 columns and 32,767 characters a "
        "cell), so only what fits was loaded. Left out: ");
    const QString columns =
        QStringLiteral("the fields after column XFD (16,384) in 1 row, the first of them row 1.");
    const QString characters =
        QStringLiteral("the characters after the first 32,767 of 1 cell, the first of them B1.");
    for (const bool oneSheet : {true, false}) {
        SCOPED_TRACE(oneSheet ? "one sheet" : "separate sheets");
        m_dialogs.boxes.clear();
        Workbook& book = run(oneSheet);
        QStringList expected = {QStringLiteral("'wide.csv") + fit + columns,
                                QStringLiteral("'long.csv") + fit + characters};
        if (oneSheet) {
            // first, wide and long take a row each; many.csv fills the sheet and after.csv finds no room.
            expected
                << QStringLiteral("'many.csv") + fit + QStringLiteral("rows 1,048,574 to 1,048,577 (4 rows).")
                << QStringLiteral(
                       "'after.csv' does not fit in one worksheet (at most 1,048,576 rows, 16,384 columns "
                       "and 32,767 characters a cell), so nothing of 'after.csv' was loaded. Left out: row "
                       "1.");
        } else {
            // On its own sheet many.csv loses only its last row, and after.csv gets its own sheet.
            expected << QStringLiteral("'many.csv") + fit + QStringLiteral("row 1,048,577.");
        }
        QStringList descriptions;
        for (const auto& box : m_dialogs.boxes) {
            // Only each box's text up to the first CR LF is compared.
            descriptions << box.text.left(box.text.indexOf(QStringLiteral("\r\n")));
        }
        EXPECT_EQ(descriptions, expected);
        // In separate mode the sheets are Sheet1, first, wide, long, many and after, so many.csv
        // is at index 4, wide.csv at 2 and long.csv at 3.
        const auto& sheet = book.sheet(oneSheet ? 0 : 4);
        EXPECT_EQ(sheet.rowCount(), sheetRows);
        EXPECT_EQ(sheet.text(sheetRows - 1, 0), QStringLiteral("1"));
        const auto& wideSheet = book.sheet(oneSheet ? 0 : 2);
        // Column index 16383 is XFD, the last column that fits, and it still holds x; only the
        // field after it is lost.
        EXPECT_EQ(wideSheet.text(oneSheet ? 1 : 0, 16383), QStringLiteral("x"));
        const auto& longSheet = book.sheet(oneSheet ? 0 : 3);
        EXPECT_EQ(longSheet.text(oneSheet ? 2 : 0, 1), QString(32767, QLatin1Char('c')));
        if (!oneSheet) {
            EXPECT_EQ(cells(book, 5), std::vector<QStringList>({{"z"}}));
        }
        m_target->quit();
    }
}

class StopSignalEndToEnd : public EndToEnd, public ::testing::WithParamInterface<std::tuple<int, bool>> {
protected:
    /// Runs the import with the window's shell and sends the signal once the temporary folder exists; ends
    /// the process as the programs do, or normally when the run was not stopped.
    [[noreturn]] void runUntilStopped(int stopSignal) {
        platform::QtShell shell;
        platform::Ports ports{m_window, m_dialogs, m_settings, *m_fileSystem, shell, m_excel};
        // Stop signals are caught before the run starts, so a signal lets the run unwind rather
        // than end the process at once.
        platform::CatchStopSignals();
        QTimer watch;
        // The zero-interval timer checks the temporary folder each time it fires and sends the
        // signal only once the import has written there, so the stop lands mid-run.
        QObject::connect(&watch, &QTimer::timeout, [this, stopSignal] {
            if (!QDir(m_temp.path()).isEmpty()) {
                ::kill(::getpid(), stopSignal);
            }
        });
        watch.start(0);
        try {
            PushButton2_Click(ports);
            std::_Exit(0);  // the run went on to its end despite the signal
        } catch (const base::Abandoned&) {
        }
        // After unwinding, EndIfStopSignalled ends the process by the caught signal. The exit
        // below is reached only when no signal was caught, and its status 0 fails the
        // KilledBySignal check.
        platform::EndIfStopSignalled();
        std::_Exit(0);
    }
};

// The signal is real, sent to a child process of the test in the middle of its run.
TEST_P(StopSignalEndToEnd, RunUnwindsAndTheProcessEndsByTheSignalWithoutItsTemporaryFolder) {
    const auto [stopSignal, oneSheet] = GetParam();
    for (const char* name : {"a.csv", "b.csv", "c.csv"}) {
        list(QString::fromLatin1(name), "x,y\r\n");
    }
    m_window.oneSheetMode = oneSheet;
    // EXPECT_EXIT runs runUntilStopped in a child process. The parent then checks that the child
    // emptied the shared temporary folder before it died.
    EXPECT_EXIT(runUntilStopped(stopSignal), ::testing::KilledBySignal(stopSignal), "");
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty());
}

// Each of SIGINT, SIGTERM and SIGHUP runs in both modes.
INSTANTIATE_TEST_SUITE_P(Signals, StopSignalEndToEnd,
                         ::testing::Combine(::testing::Values(SIGINT, SIGTERM, SIGHUP), ::testing::Bool()),
                         [](const auto& info) {
                             const int stopSignal = std::get<0>(info.param);
                             return std::string(stopSignal == SIGINT    ? "Interrupt"
                                                : stopSignal == SIGTERM ? "Terminate"
                                                                        : "HangUp") +
                                    (std::get<1>(info.param) ? "OneSheet" : "SeparateSheets");
                         });

TEST_F(EndToEnd, FifoAndDeviceInTheListAreRefusedAtOnceAndTheRestImported) {
    const QString fifo = m_files.filePath(QStringLiteral("pipe.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = m_files.filePath(QStringLiteral("zero.csv"));
    // A symlink to /dev/zero stands for a character device that would never end if read.
    ASSERT_EQ(::symlink("/dev/zero", QFile::encodeName(zero).constData()), 0);
    const QString fifoText = text::NotRegularFileText(fifo, QStringLiteral("a FIFO"));
    const QString zeroText = text::NotRegularFileText(zero, QStringLiteral("a character device"));
    for (const bool oneSheet : {true, false}) {
        m_window.list.clear();
        m_dialogs.boxes.clear();
        list(QStringLiteral("a.csv"), "a\r\n");
        m_window.list.add(fifo);
        m_window.list.add(zero);
        list(QStringLiteral("b.csv"), "b\r\n");
        Workbook& book = run(oneSheet);
        ASSERT_EQ(m_dialogs.boxes.size(), 2u) << errorTexts().toStdString();
        // Each refusal gives one box, whose full text ErrorBoxText builds from the file's
        // description and the handler's location, and the location differs by mode. Neither file
        // is read, so the run does not block on the FIFO or read forever.
        const int line = oneSheet ? 128 : 184;
        EXPECT_EQ(m_dialogs.boxes[0].text,
                  platform::ErrorBoxText(fifoText, platform::HandlerLocation::PushButton2_Click(), line));
        EXPECT_EQ(m_dialogs.boxes[1].text,
                  platform::ErrorBoxText(zeroText, platform::HandlerLocation::PushButton2_Click(), line));
        if (oneSheet) {
            // a.csv's line break leaves the empty row before b.csv's row.
            EXPECT_EQ(cells(book, 0), std::vector<QStringList>({{"a"}, {""}, {"b"}}));
        } else {
            EXPECT_EQ(book.sheetNames(), QStringList({"Sheet1", "a.csv", "b.csv"}));
        }
        m_target->quit();
    }
}
/// A cell of a bad input's rows and the text it must show.
struct Probe {
    qint64 row;
    int column;
    QString text;
};

/// How one mode ends with a bad input between two good files.
struct Outcome {
    qint64 rows;        ///< rows of the bad input on the sheet; -1 when it contributes nothing
    QStringList boxes;  ///< what each error box's description holds, in order
    bool afterArrives;  ///< the good file after it still fits
};

// One row of the bad-input matrix: how to create the input, which of its cells to probe, and how
// each mode must end.
struct BadInput {
    const char* name;
    /// Writes the input into the folder and gives the path to list.
    std::function<QString(const QTemporaryDir&)> make;
    std::vector<Probe> probes;
    Outcome oneSheet;
    Outcome separateSheets;
    // Set for inputs that root would read anyway, and the test skips them when run as root.
    bool needsUnprivilegedUser = false;
};

const QString FitText = QStringLiteral(
    "' does not fit in one worksheet (at most 1,048,576 rows, 16,384 columns and 32,767 characters a cell), "
    "so only what fits was loaded. Left out: ");

QString Written(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    return testing::WriteTestFile(folder.filePath(name), bytes);
}

QString Emoji(int count) {
    // count copies of U+1F600, each two UTF-16 units, so Emoji(16383) is 32,766 units.
    const std::u32string faces(static_cast<std::size_t>(count), U'\U0001F600');
    return QString::fromUcs4(faces.data(), count);
}

QByteArray Lines(qint64 count) {
    // count lines of 1 without a final line end, so no empty row follows; Lines(1048577) holds
    // 1,048,577 rows.
    QByteArray text = QByteArray("1\n").repeated(count);
    text.chop(1);
    return text;
}

// gtest finds this by argument lookup and prints a parameter by its name instead of its bytes.
void PrintTo(const BadInput& input, std::ostream* out) {
    *out << input.name;
}

std::vector<BadInput> BadInputs() {
    const QString cut = QStringLiteral("the characters after the first 32,767 of 1 cell, the first of them ");
    return {
        {"Png",
         [](const QTemporaryDir& folder) {
             // A binary file is read as text. Its line ends start rows, and its NUL bytes stay as
             // U+0000 characters, three of them in row 2.
             return Written(folder, QStringLiteral("pic.png"),
                            QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16));
         },
         {{0, 0, QStringLiteral(u"\u2030PNG")},
          {1, 0, QStringLiteral("\x1A")},
          {2, 0, QString(3, QChar())},
          {3, 0, QStringLiteral("IHDR")}},
         {4, {}, true},
         {4, {}, true}},
        {"NulBytes",
         [](const QTemporaryDir& folder) {
             // An embedded NUL stays inside the first field and does not end it.
             return Written(folder, QStringLiteral("nul.csv"), QByteArray("a\0b,c", 5));
         },
         {{0, 0, QStringLiteral("a") + QChar() + QStringLiteral("b")}, {0, 1, QStringLiteral("c")}},
         {1, {}, true},
         {1, {}, true}},
        {"InvalidUtf8",
         [](const QTemporaryDir& folder) {
             return Written(folder, QStringLiteral("latin.csv"), "\xE9t\xE9,\xFC");
         },
         {{0, 0, QStringLiteral(u"\u00e9t\u00e9")}, {0, 1, QStringLiteral(u"\u00fc")}},
         {1, {}, true},
         {1, {}, true}},
        {"LoneUtf16Surrogate",
         [](const QTemporaryDir& folder) {
             // A mark followed by a high surrogate with no low one: the lone unit becomes U+FFFD
             // before the a.
             return Written(folder, QStringLiteral("lone.csv"),
                            QByteArray("\xFF\xFE\x00\xD8"
                                       "a\0,\0b\0",
                                       10));
         },
         {{0, 0, QStringLiteral(u"\ufffda")}, {0, 1, QStringLiteral("b")}},
         {1, {}, true},
         {1, {}, true}},
        {"TwoHundredMegabyteLine",
         [](const QTemporaryDir& folder) {
             // 200 MiB in one line with no delimiter give one cell of 32,767 x's and one box
             // naming A1, and the files around it still arrive.
             return Written(folder, QStringLiteral("huge.csv"), QByteArray(200 << 20, 'x'));
         },
         {{0, 0, QString(32767, QLatin1Char('x'))}},
         {1, {QStringLiteral("'huge.csv") + FitText + cut + QStringLiteral("A1.")}, true},
         {1, {QStringLiteral("'huge.csv") + FitText + cut + QStringLiteral("A1.")}, true}},
        {"FieldOverTheCellLimit",
         [](const QTemporaryDir& folder) {
             return Written(folder, QStringLiteral("long.csv"), "a," + Emoji(40000).toUtf8());
         },
         // A character outside the basic plane counts two, so 16,383 of them fit and never half of one.
         {{0, 1, Emoji(16383)}},
         {1, {QStringLiteral("'long.csv") + FitText + cut + QStringLiteral("B1.")}, true},
         {1, {QStringLiteral("'long.csv") + FitText + cut + QStringLiteral("B1.")}, true}},
        {"TwentyThousandColumns",
         [](const QTemporaryDir& folder) {
             // 20,000 fields; column index 16383 is the last one kept.
             return Written(folder, QStringLiteral("wide.csv"), QByteArray("c,").repeated(19999) + "c");
         },
         {{0, 16383, QStringLiteral("c")}},
         {1,
          {QStringLiteral("'wide.csv") + FitText +
           QStringLiteral("the fields after column XFD (16,384) in 1 row, the first of them row 1.")},
          true},
         {1,
          {QStringLiteral("'wide.csv") + FitText +
           QStringLiteral("the fields after column XFD (16,384) in 1 row, the first of them row 1.")},
          true}},
        {"MoreRowsThanASheetHolds",
         [](const QTemporaryDir& folder) {
             return Written(folder, QStringLiteral("many.csv"), Lines(1048577));
         },
         {{1048574, 0, QStringLiteral("1")}},
         // The file before takes the first row; the file after finds the sheet full.
         {1048575,
          {QStringLiteral("'many.csv") + FitText + QStringLiteral("rows 1,048,576 to 1,048,577 (2 rows)."),
           QStringLiteral("so nothing of 'after.csv' was loaded. Left out: row 1.")},
          false},
         {1048576, {QStringLiteral("'many.csv") + FitText + QStringLiteral("row 1,048,577.")}, true}},
        {"DeletedAfterAdding",
         [](const QTemporaryDir& folder) {
             // The file exists when written and is removed before the list is read, so the run
             // finds it gone: no rows, marked -1, and one box.
             const QString path = Written(folder, QStringLiteral("gone.csv"), "g,1");
             QFile::remove(path);
             return path;
         },
         {},
         {-1, {QStringLiteral("gone.csv: No such file or directory")}, true},
         {-1, {QStringLiteral("gone.csv: No such file or directory")}, true}},
        {"WithoutReadPermission",
         [](const QTemporaryDir& folder) {
             const QString path = Written(folder, QStringLiteral("locked.csv"), "secret,1");
             // All permission bits are cleared, so an unprivileged reader is refused.
             QFile::setPermissions(path, QFileDevice::Permissions());
             return path;
         },
         {},
         {-1, {QStringLiteral("locked.csv: Permission denied")}, true},
         {-1, {QStringLiteral("locked.csv: Permission denied")}, true},
         true},
        {"NameWithANewline",
         [](const QTemporaryDir& folder) { return Written(folder, QStringLiteral("new\nline.csv"), "x,1"); },
         {{0, 0, QStringLiteral("x")}, {0, 1, QStringLiteral("1")}},
         {1, {}, true},
         // A sheet name cannot hold a line break: the sheet keeps the name the workbook gave it.
         {1, {QStringLiteral("The sheet name 'new\nline.csv' contains U+000A")}, true}},
    };
}

class BadInputMatrix : public EndToEnd, public ::testing::WithParamInterface<std::tuple<BadInput, bool>> {};

TEST_P(BadInputMatrix, ProgramStaysUpNamesTheFileAndKeepsWhatFits) {
    const auto& [input, oneSheet] = GetParam();
    if (input.needsUnprivilegedUser && ::geteuid() == 0) {
        // The input would be readable, so the expected box would never come.
        GTEST_SKIP()
            << "root reads every file; the batch command's test runs this case as an unprivileged user";
    }
    const Outcome& outcome = oneSheet ? input.oneSheet : input.separateSheets;
    // before.csv and after.csv have no final line end, so in one sheet each takes exactly one row
    // around the bad input.
    list(QStringLiteral("before.csv"), "a,1");
    m_window.list.add(input.make(m_files));
    list(QStringLiteral("after.csv"), "z,9");
    Workbook& book = run(oneSheet);

    QStringList descriptions;
    for (const auto& box : m_dialogs.boxes) {
        descriptions << box.text.left(box.text.indexOf(QStringLiteral("\r\n")));
    }
    // The count of boxes must match before each description is checked to contain its expected
    // text.
    ASSERT_EQ(descriptions.size(), outcome.boxes.size()) << errorTexts().toStdString();
    for (qsizetype index = 0; index < descriptions.size(); ++index) {
        EXPECT_TRUE(descriptions[index].contains(outcome.boxes[index])) << descriptions[index].toStdString();
    }

    // A row count of -1 means the input adds no rows and, in separate mode, no sheet, so the
    // counts treat it as 0.
    const qint64 badRows = qMax<qint64>(outcome.rows, 0);
    const int badSheet = oneSheet ? 0 : 2;
    const qint64 firstBadRow = oneSheet ? 1 : 0;
    if (oneSheet) {
        EXPECT_EQ(book.sheetCount(), 1);
        // For example, MoreRowsThanASheetHolds gives 1 + 1,048,575 + 0 = 1,048,576, a full sheet.
        EXPECT_EQ(book.sheet(0).rowCount(), 1 + badRows + (outcome.afterArrives ? 1 : 0));
    } else {
        // The sheets are Sheet1, before, the bad input and after; without a sheet for the bad
        // input, after.csv is the last of three.
        EXPECT_EQ(book.sheetCount(), outcome.rows < 0 ? 3 : 4);
        if (outcome.rows >= 0) {
            EXPECT_EQ(book.sheet(badSheet).rowCount(), badRows);
        }
    }
    EXPECT_EQ(cells(book, oneSheet ? 0 : 1).front(), QStringList({"a", "1"}));
    if (outcome.afterArrives) {
        const int afterSheet = oneSheet ? 0 : book.sheetCount() - 1;
        EXPECT_EQ(cells(book, afterSheet).back(), QStringList({"z", "9"}));
    }
    for (const Probe& probe : input.probes) {
        // In one sheet the bad input's rows start below before.csv's single row.
        EXPECT_EQ(book.sheet(badSheet).text(firstBadRow + probe.row, probe.column), probe.text)
            << "row " << probe.row << ", column " << probe.column;
    }
    EXPECT_TRUE(QDir(m_temp.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadInputMatrix,
                         ::testing::Combine(::testing::ValuesIn(BadInputs()), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) ? "OneSheet" : "SeparateSheets");
                         });

TEST_F(EndToEnd, FileThatGrowsWhileItIsReadGivesWholeRowsOfWhatWasRead) {
    // 200,000 rows of 0,0 are written before the run starts.
    const QString path = file(QStringLiteral("grows.csv"), QByteArray("0,0\n").repeated(200000));
    for (const bool oneSheet : {true, false}) {
        SCOPED_TRACE(oneSheet ? "one sheet" : "separate sheets");
        m_window.list.clear();
        m_dialogs.boxes.clear();
        list(QStringLiteral("before.csv"), "a,1");
        m_window.list.add(path);
        list(QStringLiteral("after.csv"), "z,9");
        std::atomic<bool> stop = false;
        // The thread keeps appending 1,1 lines while the import reads, so the file's length
        // changes under the reader.
        std::thread writer([&] {
            QFile grows(path);
            if (!grows.open(QIODevice::Append)) {
                return;
            }
            while (!stop) {
                grows.write("1,1\n");
                grows.flush();
            }
        });
        Workbook& book = run(oneSheet);
        // stop is set only after the run returns, so the file grows throughout the read; join
        // waits for the last append.
        stop = true;
        writer.join();
        EXPECT_EQ(errorTexts(), QString());
        const std::vector<QStringList> rows = cells(book, oneSheet ? 0 : 2);
        ASSERT_GE(rows.size(), 200000u);
        const std::size_t first = oneSheet ? 1 : 0;
        // In one sheet the last row is after.csv's, so it is left out of the scan.
        const std::size_t end = oneSheet ? rows.size() - 1 : rows.size();
        for (std::size_t row = first; row < end; ++row) {
            const QStringList& fields = rows[row];
            // Only the last row read may be cut by the end of the read; a blank row follows in one sheet.
            const bool last = row + 1 == end || (oneSheet && row + 2 == end);
            // Every row before the last read one must be a whole 0,0 or 1,1, or in one sheet the
            // empty row after the file. The first bad row fails the test and ends the scan.
            if (!last && fields != QStringList({"0", "0"}) && fields != QStringList({"1", "1"}) &&
                !(oneSheet && fields == QStringList({""}))) {
                ADD_FAILURE() << "row " << row << ": " << fields.join(QLatin1Char('|')).toStdString();
                break;
            }
        }
        EXPECT_EQ(cells(book, oneSheet ? 0 : 1).front(), QStringList({"a", "1"}));
        EXPECT_EQ(cells(book, oneSheet ? 0 : 3).back(), QStringList({"z", "9"}));
        m_target->quit();
    }
}

TEST_F(EndToEnd, TenThousandFilesArriveInBothModes) {
    constexpr int count = 10000;
    for (int number = 0; number < count; ++number) {
        // Zero-padded names keep list order and name order alike, so f09999.csv is the last sheet.
        list(QStringLiteral("f%1.csv").arg(number, 5, 10, QLatin1Char('0')),
             QByteArray::number(number) + ",x");
    }
    for (const bool oneSheet : {true, false}) {
        SCOPED_TRACE(oneSheet ? "one sheet" : "separate sheets");
        Workbook& book = run(oneSheet);
        EXPECT_EQ(errorTexts(), QString());
        if (oneSheet) {
            // No file ends with a line break, so in one sheet the 10,000 files take exactly 10,000
            // rows.
            ASSERT_EQ(book.sheet(0).rowCount(), count);
            EXPECT_EQ(book.sheet(0).text(count - 1, 0), QString::number(count - 1));
        } else {
            // In separate mode each file gets a sheet after Sheet1, so the last is at index
            // 10,000.
            ASSERT_EQ(book.sheetCount(), count + 1);
            EXPECT_EQ(book.sheetNames().at(count), QStringLiteral("f09999.csv"));
            EXPECT_EQ(book.sheet(count).text(0, 0), QString::number(count - 1));
        }
        EXPECT_TRUE(QDir(m_temp.path()).isEmpty());
        m_target->quit();
    }
}

/// The fallback where no size-limited file system can be mounted: every text file written under the folder
/// fails as a full disk does.
class FullFolderFileSystem final : public platform::FileSystemObject {
public:
    // Forwards every call to the real file system, except that openTextFile for a file inside the
    // folder throws the error a full disk gives.
    FullFolderFileSystem(platform::FileSystemObject& real, QString folder)
        : m_real(real), m_folder(std::move(folder)) {}

    platform::Folder getFolder(const QString& path) override { return m_real.getFolder(path); }
    QStringList subFolders(const platform::Folder& folder) override { return m_real.subFolders(folder); }
    int attributes(const QString& path) override { return m_real.attributes(path); }
    QStringList fileNames(const QString& folder) override { return m_real.fileNames(folder); }
    std::unique_ptr<platform::TextStream> openAsTextStream(const QString& path,
                                                           platform::TextFormat format) override {
        return m_real.openAsTextStream(path, format);
    }
    std::unique_ptr<platform::TextStream> openTextFile(const QString& path, platform::IoMode mode,
                                                       platform::TextFormat format) override {
        // The slash makes the check match files inside the folder only, not a sibling whose name
        // starts the same way.
        if (path.startsWith(m_folder + QLatin1Char('/'))) {
            throw base::Failure::fromErrno(ENOSPC, path);
        }
        return m_real.openTextFile(path, mode, format);
    }
    void deleteFile(const QString& path, bool force) override { m_real.deleteFile(path, force); }

private:
    platform::FileSystemObject& m_real;
    QString m_folder;
};

TEST_F(EndToEnd, FullTemporaryFolderIsReportedAndLeavesNothingBehind) {
    // LimitedFolder gives a 64 KiB folder where a size-limited file system can be mounted.
    // Otherwise the fallback folder and FullFolderFileSystem make every temporary file fail.
    testing::LimitedFolder full(64 * 1024);
    QTemporaryDir fallback;
    const QString temp = full.isValid() ? full.path() : fallback.path();
    qputenv("TEMP", QFile::encodeName(temp));
    FullFolderFileSystem failing(*m_fileSystem, temp);
    // The ports are built here so that the failing file system replaces the real one only in the
    // fallback.
    platform::Ports ports{m_window, m_dialogs, m_settings, full.isValid() ? *m_fileSystem : failing,
                          m_shell,  m_excel};
    list(QStringLiteral("small.csv"), "s,1");
    // 80 × 1024 lines of 4 bytes make 320 KiB, well over the 64 KiB the limited folder holds.
    list(QStringLiteral("big.csv"), QByteArray("b,1\n").repeated(80 * 1024));
    list(QStringLiteral("last.csv"), "l,2");
    for (const bool oneSheet : {true, false}) {
        SCOPED_TRACE(oneSheet ? "one sheet" : "separate sheets");
        m_dialogs.boxes.clear();
        m_window.oneSheetMode = oneSheet;
        PushButton2_Click(ports);
        const QString noSpace = QStringLiteral(": No space left on device");
        ASSERT_FALSE(m_dialogs.boxes.empty());
        EXPECT_TRUE(m_dialogs.boxes.front().text.contains(noSpace)) << errorTexts().toStdString();
        // Only with the real limited folder do small.csv and last.csv fit. In the fallback every
        // temporary file fails, so the sheets are checked only in the first case.
        if (!oneSheet && full.isValid()) {
            // Only the file that does not fit is lost; the others have their sheets.
            auto target = m_excel.attach();
            Workbook* book = static_cast<WorkbookApplication*>(target.get())->activeWorkbook();
            ASSERT_NE(book, nullptr);
            EXPECT_EQ(book->sheetNames(), QStringList({"Sheet1", "small.csv", "last.csv"}));
            EXPECT_EQ(m_dialogs.boxes.size(), 1u) << errorTexts().toStdString();
            // The one box starts with the path of the temporary file, which lies in the full
            // folder.
            EXPECT_TRUE(m_dialogs.boxes.front().text.startsWith(temp)) << errorTexts().toStdString();
        }
        // Nothing may be left in the folder even after the failed write.
        EXPECT_TRUE(QDir(temp).isEmpty());
        // The run must have ended, although it failed.
        EXPECT_FALSE(IsImportRunning());
        try {
            // Each run may leave an instance running. attach and quit until attach throws, so the
            // next mode starts with none.
            for (;;) {
                m_excel.attach()->quit();
            }
        } catch (const std::exception&) {
            // no instance left running
        }
    }
}

}  // namespace
}  // namespace quillbrook::import
