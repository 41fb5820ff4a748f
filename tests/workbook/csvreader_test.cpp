#include "workbook/csvreader.h"

#include "workbook/celltyping.h"

#include "base/failure.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quillbrook::workbook {
namespace {

using text::TextEncoding;
using Rows = std::vector<std::vector<std::string>>;

QString writeFile(const QTemporaryDir& folder, const QByteArray& bytes,
                  const QString& name = QStringLiteral("in.csv")) {
    return testing::WriteTestFile(folder.filePath(name), bytes);
}

Rows rowsOf(const CellStore& cells) {
    Rows rows;
    for (qint64 row = 0; row < cells.rowCount(); ++row) {
        std::vector<std::string> fields;
        for (int column = 0; column < cells.cellsInRow(row); ++column) {
            fields.emplace_back(cells.text(row, column));
        }
        rows.push_back(fields);
    }
    return rows;
}

QByteArray utf16(const QString& text, bool littleEndian) {
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar unit : text) {
        const char high = static_cast<char>(unit.unicode() >> 8);
        const char low = static_cast<char>(unit.unicode() & 0xFF);
        bytes += littleEndian ? QByteArray{1, low} + high : QByteArray{1, high} + low;
    }
    return bytes;
}

QByteArray utf32(const QString& text, bool littleEndian) {
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE\x00\x00", 4) : QByteArray("\x00\x00\xFE\xFF", 4);
    for (const char32_t code : text.toUcs4()) {
        char unit[4];
        for (int k = 0; k < 4; ++k) {
            unit[littleEndian ? k : 3 - k] = static_cast<char>((code >> (8 * k)) & 0xFF);
        }
        bytes.append(unit, 4);
    }
    return bytes;
}

struct CsvCase {
    const char* name;
    QByteArray bytes;
    Rows rows;
};

class CsvText : public ::testing::TestWithParam<CsvCase> {};

// Each text is read in one piece and in pieces of 1 and 3 bytes, so no rule depends on where a read ends.
TEST_P(CsvText, SplitsIntoTheExpectedCells) {
    QTemporaryDir folder;
    const QString path = writeFile(folder, GetParam().bytes);
    for (const qsizetype chunk : {qsizetype{1} << 20, qsizetype{1}, qsizetype{3}}) {
        const CsvContent content = ReadCsvFile(path, {csv::SheetLimits{}, chunk});
        EXPECT_EQ(rowsOf(*content.cells), GetParam().rows) << "pieces of " << chunk;
        EXPECT_FALSE(content.losses.any());
    }
}

const QString accents = QStringLiteral(u"é,€\n1,😀");
const Rows accentRows = {{"é", "€"}, {"1", "😀"}};

INSTANTIATE_TEST_SUITE_P(
    Table, CsvText,
    ::testing::Values(
        CsvCase{"PlainCrLf", "a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        CsvCase{"EmptyFields", "a,,c\n,,\nx,", {{"a", "", "c"}, {}, {"x"}}},
        CsvCase{"EmptyLinesStay", "a\n\n\r\n\rb\n", {{"a"}, {}, {}, {}, {"b"}}},
        CsvCase{"TrailingEmptyLinesHoldNothing", "a\n\n\n", {{"a"}}}, CsvCase{"EmptyFile", "", {}},
        CsvCase{"TabDelimited", "a\tb\n1\t2", {{"a", "b"}, {"1", "2"}}},
        CsvCase{"Utf8Mark", QByteArray("\xEF\xBB\xBF") + accents.toUtf8(), accentRows},
        CsvCase{"OnlyAMark", "\xEF\xBB\xBF", {}},
        CsvCase{"Utf16LittleEndianMark", utf16(accents, true), accentRows},
        CsvCase{"Utf16BigEndianMark", utf16(accents, false), accentRows},
        CsvCase{"Utf32LittleEndianMark", utf32(accents, true), accentRows},
        CsvCase{"Utf32BigEndianMark", utf32(accents, false), accentRows},
        CsvCase{"UnmarkedValidUtf8", accents.toUtf8(), accentRows},
        CsvCase{"InvalidUtf8IsWindows1252", "\xE9t\xE9,\x80\n", {{"été", "€"}}},
        CsvCase{"InvalidUtf8LateInTheFileStillDecidesTheWhole", "é,x\nc,\xFC", {{"Ã©", "x"}, {"c", "ü"}}},
        CsvCase{"BrokenSequenceInMarkedUtf8IsReplaced",
                "\xEF\xBB\xBF"
                "a\xFF,b",
                {{"a\xEF\xBF\xBD", "b"}}},
        CsvCase{"NulBytesAreKept", QByteArray("a\0b,c\n", 6), {{std::string("a\0b", 3), "c"}}},
        CsvCase{
            "Utf16CutUnitAtTheEndIsReplaced", utf16(QStringLiteral("a,b"), true) + "c", {{"a", "b\uFFFD"}}},
        CsvCase{"Utf32CutUnitAtTheEndIsReplaced", utf32(QStringLiteral("a"), false) + "b", {{"a\uFFFD"}}},
        CsvCase{"Utf32BeyondTheLastCodePointIsReplaced",
                QByteArray("\0\0\xFE\xFF\0\0\0a\0\x11\0\0", 12),
                {{"a\uFFFD"}}},
        CsvCase{
            "Utf16StartingWithNulIsNotUtf32", QByteArray("\xFF\xFE\0\0a\0", 6), {{std::string("\0a", 2)}}},
        CsvCase{"SecondMarkIsText",
                "\xEF\xBB\xBF\xEF\xBB\xBF"
                "a,b",
                {{"\uFEFFa", "b"}}},
        CsvCase{"MarkAfterRepairedUtf8IsText", "\xEF\xBB\xBF\xFF\xEF\xBB\xBFx", {{"\uFFFD\uFEFFx"}}},
        CsvCase{"Utf16SecondMarkIsText", utf16(QStringLiteral(u"\uFEFFa"), true), {{"\uFEFFa"}}}),
    [](const ::testing::TestParamInfo<CsvCase>& info) { return std::string(info.param.name); });

TEST(CsvReader, DelimiterAndEncodingAreReported) {
    QTemporaryDir folder;
    const CsvContent tabs = ReadCsvFile(writeFile(folder, utf16(QStringLiteral("a\tb"), false)));
    EXPECT_EQ(tabs.delimiter, '\t');
    EXPECT_EQ(tabs.encoding, text::TextEncoding::Utf16BE);
    const CsvContent latin = ReadCsvFile(writeFile(folder, "a;\xE9"));
    EXPECT_EQ(latin.delimiter, ';');
    EXPECT_EQ(latin.encoding, text::TextEncoding::Windows1252);
}

TEST(CsvReader, FieldsAreTypedWithoutLosingTheirText) {
    QTemporaryDir folder;
    const CsvContent content = ReadCsvFile(writeFile(folder, "007,1.50,2024-01-31,=1+2,"));
    const CellStore& cells = *content.cells;
    EXPECT_EQ(cells.kind(0, 0), CellKind::Text);
    EXPECT_EQ(cells.kind(0, 1), CellKind::Number);
    EXPECT_EQ(cells.text(0, 1), "1.50");
    EXPECT_EQ(cells.kind(0, 2), CellKind::Date);
    EXPECT_EQ(cells.kind(0, 3), CellKind::Text);
    EXPECT_EQ(cells.cellsInRow(0), 4);
}

TEST(CsvReader, MissingFileFailsWithThePlatformText) {
    QTemporaryDir folder;
    try {
        ReadCsvFile(folder.filePath(QStringLiteral("absent.csv")));
        FAIL() << "no failure";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::PathNotFound);
        EXPECT_TRUE(failure.description().endsWith(QStringLiteral("absent.csv: No such file or directory")))
            << failure.description().toStdString();
    }
}

TEST(CsvReader, FolderIsRefusedRatherThanRead) {
    QTemporaryDir folder;
    EXPECT_THROW(ReadCsvFile(folder.path()), base::Failure);
}

TEST(CsvReader, BinaryFileLoadsAsSingleByteText) {
    QTemporaryDir folder;
    std::mt19937 random(20240131);
    QByteArray bytes(1 << 16, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    const CsvContent content = ReadCsvFile(writeFile(folder, bytes));
    EXPECT_EQ(content.encoding, text::TextEncoding::Windows1252);
    EXPECT_GT(content.cells->rowCount(), 0);
}

struct TypingCase {
    const char* name;
    const char* text;
    CellKind kind;
};

class FieldTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(FieldTyping, BecomesANumberOrDateOnlyWhenNothingIsLost) {
    EXPECT_EQ(ClassifyField(GetParam().text), GetParam().kind);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FieldTyping,
    ::testing::Values(
        TypingCase{"LeadingZero", "007", CellKind::Text},
        TypingCase{"NineteenDigits", "1234567890123456789", CellKind::Text},
        TypingCase{"FifteenDigits", "123456789012345", CellKind::Number},
        TypingCase{"SixteenDigits", "1234567890123456", CellKind::Text},
        TypingCase{"SixteenDigitsWithAFraction", "1234567890.123456", CellKind::Text},
        TypingCase{"TrailingZeroDecimals", "1.50", CellKind::Number},
        TypingCase{"NegativeFraction", "-0.5", CellKind::Number},
        TypingCase{"LoneZero", "0", CellKind::Number},
        TypingCase{"LeadingZerosOfAFractionAreNotSignificant", "0.000000000000001", CellKind::Number},
        TypingCase{"NegativeZero", "-0", CellKind::Text}, TypingCase{"Exponent", "1e5", CellKind::Text},
        TypingCase{"MonthLikeText", "SEPT2", CellKind::Text}, TypingCase{"Range", "1-2", CellKind::Text},
        TypingCase{"BarePoint", "1.", CellKind::Text}, TypingCase{"NoIntegerPart", ".5", CellKind::Text},
        TypingCase{"ThousandsSeparator", "1,000", CellKind::Text},
        TypingCase{"LeadingSpace", " 1", CellKind::Text}, TypingCase{"LoneMinus", "-", CellKind::Text},
        TypingCase{"IsoDate", "2024-01-31", CellKind::Date},
        TypingCase{"LeapDay", "2024-02-29", CellKind::Date},
        TypingCase{"NoSuchLeapDay", "2023-02-29", CellKind::Text},
        TypingCase{"CenturyIsNoLeapYear", "1900-02-29", CellKind::Text},
        TypingCase{"BeforeTheCalendar", "1899-12-31", CellKind::Text},
        TypingCase{"MonthThirteen", "2024-13-01", CellKind::Text},
        TypingCase{"Formula", "=1+2", CellKind::Text}, TypingCase{"PlusSign", "+1", CellKind::Text},
        TypingCase{"AtSign", "@x", CellKind::Text}, TypingCase{"MinusText", "-x", CellKind::Text}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

TEST(FieldTyping, NumberFormatKeepsTheDecimalsOfTheText) {
    EXPECT_EQ(NumberDecimals("1.50"), 2);
    EXPECT_EQ(NumberDecimals("-12"), 0);
    EXPECT_EQ(NumberDecimals("0.000"), 3);
}

// The limits are the real ones; the files stay small because their fields are short.
TEST(CsvLimits, RowsBeyondTheLastAreCountedNotStored) {
    QTemporaryDir folder;
    QByteArray bytes;
    bytes.reserve(2 * 1048580);
    for (int row = 0; row < 1048578; ++row) {
        bytes += "r\n";
    }
    bytes += "\n\n";  // empty rows at the end leave nothing out
    const CsvContent content = ReadCsvFile(writeFile(folder, bytes));
    EXPECT_EQ(content.cells->rowCount(), 1048576);
    EXPECT_EQ(content.losses.firstRowLeftOut, 1048577);
    EXPECT_EQ(content.losses.lastRowLeftOut, 1048578);
    EXPECT_TRUE(csv::LossDescription(QStringLiteral("big.csv"), content.losses, {})
                    .contains(QStringLiteral("rows 1,048,577 to 1,048,578 (2 rows)")));
}

TEST(CsvLimits, HundredMegabyteLineIsCutWithoutHoldingIt) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("line.csv"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        const QByteArray block(1 << 20, 'x');
        for (int megabyte = 0; megabyte < 100; ++megabyte) {
            file.write(block);
        }
    }
    const CsvContent content = ReadCsvFile(path);
    EXPECT_EQ(content.cells->rowCount(), 1);
    EXPECT_EQ(content.cells->text(0, 0).size(), 32767u);
    EXPECT_LT(content.cells->memoryBytes(), std::size_t{1} << 20);
    EXPECT_EQ(content.losses.cellsCut, 1);
}

}  // namespace
}  // namespace quillbrook::workbook
