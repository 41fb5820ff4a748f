/*
 * Tests how workbooks are saved. SaveXlsx output is read back by python3 running the script named
 * by QUILLBROOK_READ_XLSX, and what it prints as JSON is compared with what expectedCells derives
 * from each sheet's stored cell kinds. Other tests check that saves are byte-for-byte repeatable,
 * that progress and cancellation work, and that failed saves leave the old file and no leftovers.
 * They also check that permissions are kept, how the active sheet is written as CSV, that other
 * extensions are refused, and where temporary copies go. Reader-based tests skip when python3 is
 * absent and return early when openpyxl is missing.
 */
#include "workbook/workbookfile.h"

#include "workbook/celltyping.h"
#include "workbook/workbook.h"

#include "base/failure.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTime>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <random>

namespace quillbrook::workbook {
namespace {

// Builds an immutable store row by row, letting ClassifyField choose each cell's kind from its
// text, so tests get the typing the application itself applies; an empty inner vector still ends a
// row, leaving an empty row at that index.
std::shared_ptr<const CellStore> typedStore(const std::vector<std::vector<std::string>>& rows) {
    CellStoreBuilder builder;
    for (const auto& row : rows) {
        for (const auto& text : row) {
            builder.addCell(text, ClassifyField(text));
        }
        builder.endRow();
    }
    return builder.finish();
}

/// A workbook of three sheets covering every kind of cell, ragged rows and gaps.
std::unique_ptr<Workbook> sampleWorkbook() {
    auto workbook = std::make_unique<Workbook>(QStringLiteral("Book1"));
    workbook->renameSheet(0, QStringLiteral("Data"));
    // Every string goes through ClassifyField, so which of these become numbers, dates or text is
    // decided there. Expectations are later derived from the stored kinds, not from these
    // literals. Row 2 is empty and row 4 is one cell longer than the rest.
    workbook->setSheetCells(0,
                            typedStore({{"007", "1.50", "-0.5", "123456789012345", "2024-01-31"},
                                        {"=1+2", "+1", "@x", "", "1e5"},
                                        {},
                                        {"é€😀", "line\nbreak", " spaced ", "_x0041_", "0"},
                                        {"", "", "", "", "", "far"},
                                        {".097", " 42 ", "3.22E-07", "10.970438003540039", "02124"},
                                        {"2024-03-01T12:30", "2024-03-01 12:30:05", "1899-12-31", "-.5"}}));
    workbook->addSheet();
    // The name carries non-ASCII letters, a comma and a space, so it must survive both the
    // workbook's XML and the reader's JSON.
    workbook->renameSheet(1, QStringLiteral("Ünïcode, sheet"));
    workbook->setSheetCells(1, typedStore({{"a", "b,c", "quote\"d"}}));
    // The third sheet is never filled, so the writer must cope with a sheet that has no cells.
    workbook->addSheet();
    return workbook;
}

/// The file as openpyxl reads it (see readxlsx.py), or null when no reader is installed.
QJsonObject readBack(const QString& path) {
    // Passes the saved file's path to the script and parses the JSON the script prints on standard
    // output.
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLBROOK_READ_XLSX), path});
    // Waits at most 60000 ms. On timeout it records a non-fatal failure and returns an empty
    // object, which callers take as nothing to compare.
    if (!reader.waitForFinished(60000)) {
        ADD_FAILURE() << "the reader did not finish";
        return {};
    }
    const QByteArray errors = reader.readAllStandardError();
    // A non-zero exit caused only by the missing openpyxl module is not a failure: the empty
    // object makes the caller skip its checks. Any other error text is reported.
    if (reader.exitCode() != 0) {
        if (!errors.contains("No module named 'openpyxl'")) {
            ADD_FAILURE() << "the reader refused the file: " << errors.toStdString();
        }
        return {};
    }
    // If the output is not a JSON object, object() yields an empty one and callers return early.
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

bool haveReader() {
    // Only checks for the interpreter; whether openpyxl is installed is discovered later, in
    // readBack.
    return QFile::exists(QStringLiteral("/usr/bin/python3"));
}

QJsonArray cellRead(qint64 row, int column, const QString& type, const QJsonValue& value,
                    const QString& format) {
    // One cell in the reader's layout: zero-based row and column, type letter, value, number
    // format, in the order the array comparison needs.
    return QJsonArray{row, column, type, value, format};
}

QString units(std::u16string text) {
    // Builds a QString from raw UTF-16 code units, so a test can hold a lone surrogate such as
    // 0xD800 that no valid literal can carry.
    return QString::fromStdU16String(text);
}

// decimals 0 gives "0" and 3 gives "0.000". The exponent flag appends "E+00", so numberFormat(2,
// true) is "0.00E+00".
QString numberFormat(int decimals, bool exponent = false) {
    return (decimals == 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(decimals, u'0')) +
           (exponent ? QStringLiteral("E+00") : QString());
}

/// What a reader must see of a sheet: every non-empty cell with its type, value and number format.
QJsonArray expectedCells(const Sheet& sheet) {
    // Walks rows in order and, within each, only the cells that row holds (cellsInRow), so ragged
    // rows add no trailing entries and the order matches the reader's row-major listing.
    QJsonArray expected;
    for (qint64 row = 0; row < sheet.rowCount(); ++row) {
        for (int column = 0; column < sheet.cells().cellsInRow(row); ++column) {
            const QString text = sheet.text(row, column);
            switch (sheet.kind(row, column)) {
                case CellKind::Empty:
                    break;
                case CellKind::Number:
                    // The value is the text parsed as a double, and the format's decimals and
                    // exponent are read from the UTF-8 text. The hard-cell case "2.50" accordingly
                    // expects 2.5 with "0.00".
                    expected.append(cellRead(row, column, QStringLiteral("n"), text.toDouble(),
                                             numberFormat(NumberDecimals(sheet.utf8(row, column)),
                                                          InExponentForm(sheet.utf8(row, column)))));
                    break;
                case CellKind::Date:
                    // A plain date is expected back as its own text with a day-only format.
                    expected.append(
                        cellRead(row, column, QStringLiteral("d"), text, QStringLiteral("yyyy-mm-dd")));
                    break;
                case CellKind::DateTime: {
                    // The expected value is the first 10 characters plus the time rebuilt from
                    // at.seconds, counted from midnight. 12:30 is 45000 seconds, giving
                    // "2024-03-01 12:30:00". At midnight (0 seconds) only the date is expected,
                    // while showsSeconds alone picks the format.
                    const IsoDateTime at = ParseIsoDateTime(sheet.utf8(row, column));
                    const QString shown = at.seconds == 0
                                              ? text.left(10)
                                              : text.left(10) + QLatin1Char(' ') +
                                                    QTime(0, 0).addSecs(at.seconds).toString(u"HH:mm:ss");
                    expected.append(cellRead(row, column, QStringLiteral("d"), shown,
                                             at.showsSeconds ? QStringLiteral("yyyy-mm-dd hh:mm:ss")
                                                             : QStringLiteral("yyyy-mm-dd hh:mm")));
                    break;
                }
                case CellKind::Text:
                // Both text kinds, including text that merely looks numeric, must come back as
                // strings in General format.
                case CellKind::NumberText:
                    expected.append(
                        cellRead(row, column, QStringLiteral("s"), text, QStringLiteral("General")));
                    break;
            }
        }
    }
    return expected;
}

/// Saves the workbook and checks that a reader sees its sheets in order, their names, every cell and the
/// active sheet.
void expectReadBackExactly(const Workbook& workbook) {
    // The temporary folder and the saved file are removed when the function returns.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.xlsx"));
    SaveXlsx(workbook, path);
    const QJsonObject read = readBack(path);
    // Empty means openpyxl is missing or a failure was already recorded, so there is nothing to
    // compare.
    if (read.isEmpty()) {
        return;
    }
    EXPECT_EQ(read[QStringLiteral("active")].toInt(), workbook.activeSheetIndex());
    const QJsonArray sheets = read[QStringLiteral("sheets")].toArray();
    // ASSERT rather than EXPECT, so the loop below never indexes past the reader's list.
    ASSERT_EQ(sheets.size(), workbook.sheetCount());
    for (int index = 0; index < workbook.sheetCount(); ++index) {
        const QJsonObject sheet = sheets[index].toObject();
        EXPECT_EQ(sheet[QStringLiteral("name")].toString(), workbook.sheet(index).name());
        const QJsonArray cells = sheet[QStringLiteral("cells")].toArray();
        // On a mismatch, the reader's own cells are printed as JSON next to the failure.
        EXPECT_EQ(cells, expectedCells(workbook.sheet(index))) << QJsonDocument(cells).toJson().toStdString();
    }
}

TEST(SaveXlsx, IndependentReaderSeesEverySheetAndCell) {
    if (!haveReader()) {
        GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl (Debian python3-openpyxl)";
    }
    auto workbook = sampleWorkbook();
    // A non-default active sheet shows that the active index is really written and not just left
    // at its default.
    workbook->setActiveSheetIndex(1);
    expectReadBackExactly(*workbook);
}

/// Cells that writers get wrong, each read back by an independent reader exactly as it was.
TEST(SaveXlsx, HardCellsReadBackExactly) {
    if (!haveReader()) {
        GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl (Debian python3-openpyxl)";
    }
    // Each case pairs the raw UTF-8 text put into the cell with the type, value and format the
    // reader must report.
    struct HardCell {
        std::string name;
        std::string text;
        QJsonArray read;  ///< type, value, number format
    };
    const auto text = [](const QString& value) {
        return QJsonArray{QStringLiteral("s"), value, QStringLiteral("General")};
    };
    const auto number = [](double value, int decimals) {
        return QJsonArray{QStringLiteral("n"), value, numberFormat(decimals)};
    };
    const auto date = [](const QString& value) {
        return QJsonArray{QStringLiteral("d"), value, QStringLiteral("yyyy-mm-dd")};
    };
    // Covers whitespace and line breaks at the ends, _xHHHH_ lookalikes, XML markup,
    // noncharacters, an ill-formed surrogate sequence, 4-byte UTF-8, texts at 32,767 characters,
    // and numbers and dates at the edges the case names state.
    std::vector<HardCell> cases = {
        {"spaces at the ends", "  both ends ", text(QStringLiteral("  both ends "))},
        {"line breaks at the ends", "\nmiddle\r\n", text(QStringLiteral("\nmiddle\r\n"))},
        {"escape lookalike", "_x0041_", text(QStringLiteral("_x0041_"))},
        {"escape lookalike before a control", "_x0041\x05", text(QStringLiteral("_x0041\x05"))},
        {"lower-case lookalike", "_xabcd_", text(QStringLiteral("_xabcd_"))},
        {"markup", "<&>\"'", text(QStringLiteral("<&>\"'"))},
        {"U+FFFE and U+FFFF",
         "a\xEF\xBF\xBE\xEF\xBF\xBF"
         "b",
         text(QStringLiteral("a\uFFFE\uFFFFb"))},
        {"lone surrogate",
         "a\xED\xA0\x80"
         "b",
         text(units({u'a', 0xD800, u'b'}))},
        {"4-byte UTF-8", "\xF0\x9F\x98\x80\xF0\x90\x8D\x88", text(QStringLiteral("\U0001F600\U00010348"))},
        {"32,767 characters", std::string(32767, 'w'), text(QString(32767, u'w'))},
        {"32,767 escaped characters", std::string(32767, '\x01'), text(QString(32767, QChar(1)))},
        {"negative zero, which a spreadsheet holds as zero", "-0", number(0.0, 0)},
        {"number without decimals", "-123456789012345", number(-123456789012345.0, 0)},
        {"number with 15 decimals", "0.123456789012345", number(0.123456789012345, 15)},
        {"number with trailing zeros", "2.50", number(2.5, 2)},
        {"first date", "1900-01-01", date(QStringLiteral("1900-01-01"))},
        {"day before the missing leap day", "1900-02-28", date(QStringLiteral("1900-02-28"))},
        {"day after the missing leap day", "1900-03-01", date(QStringLiteral("1900-03-01"))},
        {"last date", "9999-12-31", date(QStringLiteral("9999-12-31"))},
    };
    // Adds one case per decimal count from 1 to 14. The text is "1." followed by decimals-1 zeros
    // and a final 1, so 3 gives "1.001", expected as 1.001 with "0.000".
    for (int decimals = 1; decimals <= 14; ++decimals) {
        const std::string decimal = "1." + std::string(static_cast<std::size_t>(decimals - 1), '0') + "1";
        cases.push_back({"number with " + std::to_string(decimals) + " decimals", decimal,
                         number(std::stod(decimal), decimals)});
    }
    for (int control = 0; control < 0x20; ++control) {
        // Each C0 control code, 0 to 31, sits between angle brackets. The initializer list sets
        // the length to 3, so code 0 stays as an embedded NUL byte.
        const std::string bytes = {'<', static_cast<char>(control), '>'};
        cases.push_back({"control character " + std::to_string(control), bytes,
                         text(units({u'<', static_cast<char16_t>(control), u'>'}))});
    }
    cases.push_back({"delete", "\x7F", text(QStringLiteral("\x7F"))});

    // Column A names the case, column B holds it; an empty row sits between cases.
    CellStoreBuilder builder;
    QJsonArray expected;
    for (std::size_t index = 0; index < cases.size(); ++index) {
        // Each case takes two builder rows, putting case i on row 2i. The second endRow makes the
        // empty gap row, which yields no expected entries.
        const qint64 row = static_cast<qint64>(2 * index);
        // Names are forced to Text, so column A never depends on ClassifyField.
        builder.addCell(cases[index].name, CellKind::Text);
        builder.addCell(cases[index].text, ClassifyField(cases[index].text));
        builder.endRow();
        builder.endRow();
        expected.append(cellRead(row, 0, QStringLiteral("s"), QString::fromStdString(cases[index].name),
                                 QStringLiteral("General")));
        const QJsonArray& read = cases[index].read;
        // The value column's expectation comes straight from the case's type, value and format.
        expected.append(cellRead(row, 1, read[0].toString(), read[1], read[2].toString()));
    }
    Workbook workbook(QStringLiteral("Book1"));
    // Markup and a non-ASCII letter in the sheet name must be escaped in the workbook's XML.
    workbook.renameSheet(0, QStringLiteral("<&>\"é"));
    workbook.setSheetCells(0, builder.finish());

    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("hard.xlsx"));
    SaveXlsx(workbook, path);
    const QJsonObject read = readBack(path);
    if (read.isEmpty()) {
        return;
    }
    const QJsonObject sheet = read[QStringLiteral("sheets")].toArray().at(0).toObject();
    EXPECT_EQ(sheet[QStringLiteral("name")].toString(), workbook.sheet(0).name());
    const QJsonArray cells = sheet[QStringLiteral("cells")].toArray();
    // ASSERT so that expected[index] and the case lookup below stay in range.
    ASSERT_EQ(cells.size(), expected.size());
    for (qsizetype index = 0; index < cells.size(); ++index) {
        const QJsonArray cell = cells[index].toArray();
        // index / 2 maps a cell back to its case, since each case yields exactly two cells: its
        // name and its value.
        EXPECT_EQ(cell, expected[index].toArray()) << cases[static_cast<std::size_t>(index / 2)].name << ": "
                                                   << QJsonDocument(cell).toJson().toStdString();
    }
    // The names and the long cells widen their columns, up to a limit.
    const QJsonObject widths = sheet[QStringLiteral("widths")].toObject();
    // The reader reports widths keyed by column letter.
    EXPECT_GT(widths[QStringLiteral("A")].toDouble(), 20);
    EXPECT_LE(widths[QStringLiteral("B")].toDouble(), 60);
}

/// Random workbooks of several sheets built from pieces that writers get wrong, read back exactly.
TEST(SaveXlsx, GeneratedWorkbooksReadBackExactly) {
    if (!haveReader()) {
        GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl (Debian python3-openpyxl)";
    }
    // Fragments are chosen so that random joins form _x escape lookalikes ("_x", hex digits, "_"),
    // control characters, NUL, markup, multibyte UTF-8, and numeric or date-like text that
    // ClassifyField may type.
    const std::vector<std::string> pieces = {"a",
                                             " ",
                                             "_",
                                             "x",
                                             "0",
                                             "4",
                                             "1",
                                             "F",
                                             "_x",
                                             "\r",
                                             "\n",
                                             "\t",
                                             "\x01",
                                             std::string(1, '\0'),
                                             "<",
                                             "&",
                                             ">",
                                             "\"",
                                             "'",
                                             "é",
                                             "€",
                                             "\xEF\xBF\xBF",
                                             "\xF0\x9F\x98\x80",
                                             "12",
                                             ".5",
                                             "-",
                                             "2024-02-29"};
    // A fixed seed generates the same workbooks on every run, so any failure reproduces.
    std::mt19937 random(20240229);
    // Returns a uniform value in [0, count - 1]. Count must be non-zero, and every call below
    // passes at least 1.
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Workbook workbook(QStringLiteral("Book1"));
        // One to four sheets per round.
        const int sheets = 1 + static_cast<int>(pick(4));
        for (int index = 0; index < sheets; ++index) {
            if (index > 0) {
                workbook.addSheet();
            }
            workbook.renameSheet(workbook.activeSheetIndex(),
                                 QStringLiteral("S%1 <&>\"é%2").arg(index).arg(round));
            CellStoreBuilder builder;
            // Up to 299 rows, each of up to 7 cells built from up to 8 fragments. Zero lengths
            // give empty cells and zero columns give empty rows.
            const std::size_t rows = pick(300);
            for (std::size_t row = 0; row < rows; ++row) {
                const std::size_t columns = pick(8);
                for (std::size_t column = 0; column < columns; ++column) {
                    std::string text;
                    for (std::size_t length = pick(9); length > 0; --length) {
                        text += pieces[pick(pieces.size())];
                    }
                    builder.addCell(text, ClassifyField(text));
                }
                builder.endRow();
            }
            workbook.setSheetCells(workbook.activeSheetIndex(), builder.finish());
        }
        // A random active sheet checks that the active index is written for any position.
        workbook.setActiveSheetIndex(static_cast<int>(pick(static_cast<std::size_t>(sheets))));
        expectReadBackExactly(workbook);
    }
}

// Two saves of one workbook must match byte for byte, so nothing that changes between saves, such
// as the current time, may reach the file.
TEST(SaveXlsx, SameWorkbookGivesTheSameBytes) {
    QTemporaryDir folder;
    const auto workbook = sampleWorkbook();
    const QString first = folder.filePath(QStringLiteral("first.xlsx"));
    const QString second = folder.filePath(QStringLiteral("second.xlsx"));
    SaveXlsx(*workbook, first);
    SaveXlsx(*workbook, second);
    EXPECT_EQ(testing::ReadTestFile(first), testing::ReadTestFile(second));
}

TEST(SaveXlsx, ProgressReachesTheEndAndCancelLeavesTheOldFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.xlsx"));
    testing::WriteTestFile(path, "old contents");
    Workbook workbook(QStringLiteral("Book1"));
    CellStoreBuilder builder;
    // 10000 single-cell rows give the save enough work to report progress more than once.
    for (int row = 0; row < 10000; ++row) {
        builder.addCell("1", CellKind::Number);
        builder.endRow();
    }
    workbook.setSheetCells(0, builder.finish());

    std::vector<std::pair<qint64, qint64>> reports;
    // Returning true lets the save continue. The last report must equal the workbook's 10000 cells
    // in 10000 rows, done as well as total.
    SaveXlsx(workbook, folder.filePath(QStringLiteral("done.xlsx")), [&](qint64 done, qint64 total) {
        reports.emplace_back(done, total);
        return true;
    });
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back(), std::make_pair(qint64{10000}, qint64{10000}));

    // A callback that refuses on its first call makes SaveXlsx throw SaveCancelled. The old file
    // keeps its contents, and the folder holds only the two finished files, with Hidden catching
    // dot-files.
    EXPECT_THROW(SaveXlsx(workbook, path, [](qint64, qint64) { return false; }), SaveCancelled);
    EXPECT_EQ(testing::ReadTestFile(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("done.xlsx"), QStringLiteral("kept.xlsx")}));
}

/// A write that fails half-way (here: past the process's file size limit) names the file with the
/// platform's text and leaves the old file and nothing else.
TEST(SaveXlsx, FailedWriteReportsThePlatformTextAndLeavesTheOldFile) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.xlsx"));
    testing::WriteTestFile(path, "old contents");
    Workbook workbook(QStringLiteral("Book1"));
    CellStoreBuilder builder;
    std::mt19937 random(7);
    for (int row = 0; row < 20000; ++row) {
        // Random digits keep the zipped output from shrinking below the 64 KiB limit set below.
        builder.addCell(std::to_string(random()) + "x" + std::to_string(random()), CellKind::Text);
        builder.endRow();
    }
    workbook.setSheetCells(0, builder.finish());

    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // SIGXFSZ is ignored, so passing the size limit makes the write fail with EFBIG instead of
    // killing the test process.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = previous;
    // Only the soft limit is lowered, so restoring the previous value later is allowed.
    limited.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    QString description;
    try {
        // If nothing is thrown, description stays empty and the check below fails.
        SaveXlsx(workbook, path);
    } catch (const base::Failure& failure) {
        description = failure.description();
    }
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);

    // The expected text is the path, ": " and strerror(EFBIG) decoded from the local 8-bit
    // encoding.
    EXPECT_EQ(description, path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(testing::ReadTestFile(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kept.xlsx")});
}

TEST(SaveXlsx, MissingFolderIsReportedWithThePlatformText) {
    QTemporaryDir folder;
    // The subfolder does not exist and must not be created.
    const QString path = folder.filePath(QStringLiteral("missing/out.xlsx"));
    try {
        SaveXlsx(*sampleWorkbook(), path);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.description(),
                  path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
    // AllEntries also counts folders, so neither the missing folder nor a temporary file may
    // appear.
    EXPECT_TRUE(
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
}

TEST(SaveXlsx, FailedSaveLeavesTheOldFileAndNoTemporary) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keep.xlsx"));
    testing::WriteTestFile(path, "old contents");
    // Names set past the component's checks, so that only the writer stands between them and the file.
    for (const QString& name : {QString(40, u'n'), QStringLiteral("tab\there"), QStringLiteral("a\x01"),
                                QStringLiteral("x\uFFFF"), QString()}) {
        // Each name starts from a fresh sample workbook with only sheet 1 renamed. After every
        // failure the old file and its sole folder entry must remain.
        SCOPED_TRACE(name.toStdString());
        auto workbook = sampleWorkbook();
        workbook->sheet(1).setName(name);
        EXPECT_THROW(SaveXlsx(*workbook, path), base::Failure);
        EXPECT_EQ(testing::ReadTestFile(path), QByteArray("old contents"));
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("keep.xlsx")});
    }
}

TEST(SaveXlsx, ReplacedFileKeepsItsPermissions) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shared.xlsx"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    ::chmod(QFile::encodeName(path).constData(), 0640);
    // Saving replaces the file yet must keep its 0640 mode. The 07777 mask keeps permission,
    // setuid, setgid and sticky bits and drops the file-type bits.
    SaveXlsx(*sampleWorkbook(), path);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    // "PK" opens a zip archive, showing the empty file was really replaced.
    EXPECT_TRUE(testing::ReadTestFile(path).startsWith("PK"));
}

TEST(SaveCsv, ActiveSheetIsWrittenAsQuotedUtf8Rows) {
    QTemporaryDir folder;
    auto workbook = sampleWorkbook();
    workbook->setActiveSheetIndex(1);
    // The middle row is empty and the last row holds a line break and a non-ASCII letter.
    workbook->setSheetCells(1, typedStore({{"a", "b,c", "quote\"d"}, {}, {"line\nend", "é"}}));
    // The upper-case extension shows that CSV is recognised regardless of letter case.
    const QString path = folder.filePath(QStringLiteral("out.CSV"));
    SaveWorkbookAs(*workbook, path);
    // A UTF-8 byte-order mark comes first and rows end in CRLF. Fields holding a comma, quote or
    // line break are quoted with inner quotes doubled, and each row is padded to the widest row's
    // three fields, so the empty row becomes ",,".
    EXPECT_EQ(testing::ReadTestFile(path), QByteArray("\xEF\xBB\xBF"
                                                      "a,\"b,c\",\"quote\"\"d\"\r\n"
                                                      ",,\r\n"
                                                      "\"line\nend\",é,\r\n"));
}

TEST(SaveWorkbookAs, OtherExtensionsAreRefused) {
    QTemporaryDir folder;
    // The refusal happens before anything is created at the path.
    EXPECT_THROW(SaveWorkbookAs(*sampleWorkbook(), folder.filePath(QStringLiteral("out.txt"))),
                 base::Failure);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("out.txt"))));
}

TEST(SaveTemporaryCopy, GoesIntoAPrivateFolderInsideTemp) {
    QTemporaryDir temp;
    // Any existing TEMP is kept so it can be restored, and it is put back before the checks so a
    // failure cannot leave it changed.
    const std::optional<QByteArray> saved =
        qEnvironmentVariableIsSet("TEMP") ? std::optional(qgetenv("TEMP")) : std::nullopt;
    qputenv("TEMP", QFile::encodeName(temp.path()));
    const QString path = SaveTemporaryCopy(*sampleWorkbook());
    saved ? qputenv("TEMP", *saved) : qunsetenv("TEMP");

    const QFileInfo copy(path);
    EXPECT_TRUE(copy.isFile());
    // The copy sits in a folder of its own directly inside TEMP.
    EXPECT_EQ(QFileInfo(copy.absolutePath()).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
    // That folder grants no read access to group or others.
    EXPECT_EQ(QFile::permissions(copy.absolutePath()) & (QFile::ReadGroup | QFile::ReadOther), 0);
}

}  // namespace
}  // namespace quillbrook::workbook
