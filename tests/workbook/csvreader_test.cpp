/*
 * Tests ReadCsvFile, which turns a file into CsvContent: the cells, the delimiter and encoding it
 * settled on, and what the sheet limits left out. It also tests the field helpers ClassifyField,
 * NumberDecimals and NumberValue. Files go into a QTemporaryDir through writeFile and are read
 * back, and rowsOf turns the store into nested strings for comparison. utf16 and utf32 build
 * marked files from a QString, so one text can be checked in every encoding. Table tests cover
 * splitting and decoding, per-field typing and per-column typing, and the rest check options,
 * failures and the row and cell-length limits.
 */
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
        // cellsInRow, not columnCount, bounds the loop, so expected rows list no trailing empty
        // fields; for example, 'x,' reads as {"x"}.
        for (int column = 0; column < cells.cellsInRow(row); ++column) {
            fields.emplace_back(cells.text(row, column));
        }
        rows.push_back(fields);
    }
    return rows;
}

QByteArray utf16(const QString& text, bool littleEndian) {
    // The byte order mark comes first in the chosen order, and each 16-bit unit then follows low
    // byte first for little endian.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    for (const QChar unit : text) {
        const char high = static_cast<char>(unit.unicode() >> 8);
        const char low = static_cast<char>(unit.unicode() & 0xFF);
        bytes += littleEndian ? QByteArray{1, low} + high : QByteArray{1, high} + low;
    }
    return bytes;
}

QByteArray utf32(const QString& text, bool littleEndian) {
    // The explicit length 4 is needed because the mark holds NUL bytes that would end a C string
    // early.
    QByteArray bytes = littleEndian ? QByteArray("\xFF\xFE\x00\x00", 4) : QByteArray("\x00\x00\xFE\xFF", 4);
    for (const char32_t code : text.toUcs4()) {
        char unit[4];
        for (int k = 0; k < 4; ++k) {
            // Byte k of the code point, counted from the low end, goes to position k for little
            // endian and to position 3 - k for big endian. For example, U+00E9 in big endian gives
            // 00 00 00 E9.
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
    // A piece of 1 << 20 bytes reads each small file at once, while pieces of 1 and 3 bytes split
    // marks, multi-byte characters and CRLF pairs across reads.
    for (const qsizetype chunk : {qsizetype{1} << 20, qsizetype{1}, qsizetype{3}}) {
        CsvReadOptions options;
        options.chunkBytes = chunk;
        const CsvContent content = ReadCsvFile(path, options);
        EXPECT_EQ(rowsOf(*content.cells), GetParam().rows) << "pieces of " << chunk;
        EXPECT_FALSE(content.losses.any());
    }
}

// One two-byte, one three-byte and one four-byte UTF-8 character across two rows, so each encoding
// case covers every UTF-8 length and, in UTF-16, a surrogate pair.
const QString accents = QStringLiteral(u"é,€\n1,😀");
const Rows accentRows = {{"é", "€"}, {"1", "😀"}};

// The cases set these rules. A trailing empty line holds nothing, while inner empty lines stay as
// rows whether they end in LF, CRLF or CR. A comma inside a tab header, or comment lines before a
// ';' table, do not pick the delimiter. Unmarked bytes that are invalid UTF-8 anywhere, even late,
// make the whole file Windows-1252. After a mark, broken bytes become U+FFFD. A second mark is
// kept as text, NUL bytes stay, and a UTF-16 mark followed by a NUL unit is not taken for UTF-32.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvText,
    ::testing::Values(
        CsvCase{"PlainCrLf", "a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        CsvCase{"EmptyFields", "a,,c\n,,\nx,", {{"a", "", "c"}, {}, {"x"}}},
        CsvCase{"EmptyLinesStay", "a\n\n\r\n\rb\n", {{"a"}, {}, {}, {}, {"b"}}},
        CsvCase{"TrailingEmptyLinesHoldNothing", "a\n\n\n", {{"a"}}}, CsvCase{"EmptyFile", "", {}},
        CsvCase{"TabDelimited", "a\tb\n1\t2", {{"a", "b"}, {"1", "2"}}},
        CsvCase{"CommaInATabHeaderDoesNotDecide",
                "a,x\tb\tc\n1\t2\t3\n4\t5\t6\n",
                {{"a,x", "b", "c"}, {"1", "2", "3"}, {"4", "5", "6"}}},
        CsvCase{"CommentLinesBeforeTheTableDoNotVote",
                "# made by x, y and z\n# 2024\na;b\n1;2\n",
                {{"# made by x, y and z"}, {"# 2024"}, {"a", "b"}, {"1", "2"}}},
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
    // A lone 0xE9 byte is not valid UTF-8, so the file is read as Windows-1252, and ';' is picked
    // as the only candidate delimiter present.
    const CsvContent latin = ReadCsvFile(writeFile(folder, "a;\xE9"));
    EXPECT_EQ(latin.delimiter, ';');
    EXPECT_EQ(latin.encoding, text::TextEncoding::Windows1252);
}

TEST(CsvReader, FieldsAreTypedWithoutLosingTheirText) {
    QTemporaryDir folder;
    // The trailing comma makes an empty fifth field that is not stored, hence 4 cells. '007' keeps
    // its leading zero as NumberText, and '1.50' is typed Number while keeping its text.
    const CsvContent content = ReadCsvFile(writeFile(folder, "007,1.50,2024-01-31,=1+2,"));
    const CellStore& cells = *content.cells;
    EXPECT_EQ(cells.kind(0, 0), CellKind::NumberText);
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
    // The fixed seed gives the same 64 KiB of bytes on every run. The test expects them to fall
    // back to Windows-1252 and still yield at least one row rather than fail.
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

// Digit count alone does not decide: integers of 16 or more digits are NumberText, while some
// longer decimals such as 10.970438003540039 stay Number and 1.23456789012345678 does not. Leading
// zeros, an exponent with neither sign nor point, or a value no double holds (1e-320) give
// NumberText. Spaces around a number are allowed, but '+', '=', '@' or a thousands separator make
// Text. Dates must be real days after 1899-12-31, and a date-time with hour 24 or a zone is Text.
INSTANTIATE_TEST_SUITE_P(
    Table, FieldTyping,
    ::testing::Values(
        TypingCase{"LeadingZero", "007", CellKind::NumberText},
        TypingCase{"NineteenDigits", "1234567890123456789", CellKind::NumberText},
        TypingCase{"FifteenDigits", "123456789012345", CellKind::Number},
        TypingCase{"SixteenDigits", "1234567890123456", CellKind::NumberText},
        TypingCase{"SixteenDigitsThatRoundTrip", "1234567890.123456", CellKind::Number},
        TypingCase{"SeventeenDigitsOfAFloat", "10.970438003540039", CellKind::Number},
        TypingCase{"SeventeenDigitsOfTheDoubleOfATenth", "0.10000000000000001", CellKind::Number},
        TypingCase{"SeventeenDigitsPadded", "  0.94748803176461716     ", CellKind::Number},
        TypingCase{"NineteenDigitsOfAPercentEFormat", "-3.234632000000000063e-01", CellKind::Number},
        TypingCase{"EighteenDigitsNoDoubleHas", "1.23456789012345678", CellKind::NumberText},
        TypingCase{"TrailingZeroDecimals", "1.50", CellKind::Number},
        TypingCase{"NegativeFraction", "-0.5", CellKind::Number},
        TypingCase{"LoneZero", "0", CellKind::Number},
        TypingCase{"LeadingZerosOfAFractionAreNotSignificant", "0.000000000000001", CellKind::Number},
        TypingCase{"NegativeZero", "-0", CellKind::Number},
        TypingCase{"NegativeZeroWithDecimals", "-0.00", CellKind::Number},
        TypingCase{"ExponentWithoutSignOrPointIsACode", "1e5", CellKind::NumberText},
        TypingCase{"SignedExponent", "3.22E-07", CellKind::Number},
        TypingCase{"NumpyExponent", "1e-05", CellKind::Number},
        TypingCase{"BeyondTheSpreadsheetsRange", "1e-320", CellKind::NumberText},
        TypingCase{"MonthLikeText", "SEPT2", CellKind::Text}, TypingCase{"Range", "1-2", CellKind::Text},
        TypingCase{"BarePoint", "1.", CellKind::Text}, TypingCase{"NoIntegerPart", ".097", CellKind::Number},
        TypingCase{"NegativeWithoutIntegerPart", "-.5", CellKind::Number},
        TypingCase{"ThousandsSeparator", "1,000", CellKind::Text},
        TypingCase{"LeadingSpace", " 1", CellKind::Number}, TypingCase{"Padded", "  2.5  ", CellKind::Number},
        TypingCase{"OnlySpaces", "   ", CellKind::Text}, TypingCase{"LoneMinus", "-", CellKind::Text},
        TypingCase{"IsoDate", "2024-01-31", CellKind::Date},
        TypingCase{"LeapDay", "2024-02-29", CellKind::Date},
        TypingCase{"NoSuchLeapDay", "2023-02-29", CellKind::Text},
        TypingCase{"CenturyIsNoLeapYear", "1900-02-29", CellKind::Text},
        TypingCase{"BeforeTheCalendar", "1899-12-31", CellKind::Text},
        TypingCase{"MonthThirteen", "2024-13-01", CellKind::Text},
        TypingCase{"DateTimeWithSeconds", "2024-03-01 12:30:00", CellKind::DateTime},
        TypingCase{"DateTimeWithT", "2024-03-01T12:30", CellKind::DateTime},
        TypingCase{"DateTimeHourTwentyFour", "2024-03-01 24:00", CellKind::Text},
        TypingCase{"DateTimeWithZone", "2024-03-01T12:30Z", CellKind::Text},
        TypingCase{"DateTimeBeforeTheCalendar", "1899-03-01 12:30", CellKind::Text},
        TypingCase{"HexCode", "00A0", CellKind::Text},
        TypingCase{"CodeOfDigitsEDigits", "5885E9", CellKind::NumberText},
        TypingCase{"Formula", "=1+2", CellKind::Text}, TypingCase{"PlusSign", "+1", CellKind::Text},
        TypingCase{"AtSign", "@x", CellKind::Text}, TypingCase{"MinusText", "-x", CellKind::Text},
        TypingCase{"SpaceBeforeAFormula", " =1+2", CellKind::Text}),
    [](const ::testing::TestParamInfo<TypingCase>& info) { return std::string(info.param.name); });

struct ColumnCase {
    const char* name;
    const char* csv;
    std::vector<CellKind> kinds;  ///< of the last row's cells
};

class ColumnTyping : public ::testing::TestWithParam<ColumnCase> {};

// Each column's values in, the kinds of its last value out: a code anywhere below the header makes the
// column's digit-only values text.
TEST_P(ColumnTyping, ColumnIsOfOneKind) {
    QTemporaryDir folder;
    const CsvContent content = ReadCsvFile(writeFile(folder, GetParam().csv));
    const CellStore& cells = *content.cells;
    std::vector<CellKind> kinds;
    for (int column = 0; column < cells.columnCount(); ++column) {
        // Only the last row is checked, and rowCount() - 1 needs every case to store at least one
        // row.
        kinds.push_back(cells.kind(cells.rowCount() - 1, column));
    }
    EXPECT_EQ(kinds, GetParam().kinds);
}

// In the zip column, '02124' with its leading zero turns '38793' into NumberText, while column n
// stays Number. A letter code such as 'A1' leaves decimals as Number, 'NA' and empty fields do not
// count as codes, and without a header the first row votes.
INSTANTIATE_TEST_SUITE_P(
    Table, ColumnTyping,
    ::testing::Values(
        ColumnCase{"ZipCodesWithAndWithoutLeadingZero",
                   "zip,n\n02124,1\n38793,2\n",
                   {CellKind::NumberText, CellKind::Number}},
        ColumnCase{"LongIdentifierMakesACodeColumn", "id\n12345678901234567\n42\n", {CellKind::NumberText}},
        ColumnCase{"HexCodePoints",
                   "code,name\n00A0,NBSP\n1F600,GRIN\n10000,LINEAR B\n",
                   {CellKind::NumberText, CellKind::Text}},
        ColumnCase{"DigitsEDigitsCode", "prefix\n5885E9\n123456\n", {CellKind::NumberText}},
        ColumnCase{"MeasurementsStayNumbers",
                   "rate,x,y\n.097,3.22E-07,  1.5\n0.5,10.970438003540039,2\n",
                   {CellKind::Number, CellKind::Number, CellKind::Number}},
        ColumnCase{"MissingValuesDoNotMakeCodes", "v\nNA\n1\n\n3\n", {CellKind::Number}},
        ColumnCase{"HeaderDoesNotVote", "V1,X2024\n1,2\n3,4\n", {CellKind::Number, CellKind::Number}},
        ColumnCase{"FirstRowOfValuesVotes", "0123,5\n456,6\n", {CellKind::NumberText, CellKind::Number}},
        ColumnCase{"DecimalsInACodeColumnStayNumbers", "c\nA1\n1.5\n", {CellKind::Number}},
        ColumnCase{"DatesStayDates",
                   "d,t\n1899-12-31,2024-03-01 12:30:00\n2024-03-01,2024-03-01T12:30\n",
                   {CellKind::Date, CellKind::DateTime}}),
    [](const ::testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

TEST(ColumnTyping, GivenHeaderRowsDoNotVote) {
    QTemporaryDir folder;
    const QString path = writeFile(folder, "h\n1\nA1\n2\n");
    CsvReadOptions options;
    // Declaring rows 0 and 2 as headers keeps 'A1' out of the vote, so '2' in row 3 stays Number.
    // With only row 0 declared, 'A1' votes and turns the column's digits into NumberText.
    options.headerRows = std::vector<qint64>{0, 2};
    EXPECT_EQ(ReadCsvFile(path, options).cells->kind(3, 0), CellKind::Number);
    options.headerRows = std::vector<qint64>{0};
    EXPECT_EQ(ReadCsvFile(path, options).cells->kind(3, 0), CellKind::NumberText);
}

TEST(CsvReader, GivenDelimiterIsUsed) {
    QTemporaryDir folder;
    CsvReadOptions options;
    // A given delimiter replaces detection, so the comma stays inside the first field.
    options.delimiter = '|';
    const CsvContent content = ReadCsvFile(writeFile(folder, "a,b|c\n"), options);
    EXPECT_EQ(content.delimiter, '|');
    EXPECT_EQ(rowsOf(*content.cells), (Rows{{"a,b", "c"}}));
}

TEST(FieldTyping, NumberFormatKeepsTheDecimalsOfTheText) {
    // Only digits after the point in the mantissa count, with spaces and the exponent ignored, so
    // '3.22E-07' gives 2 and '-12' gives 0.
    EXPECT_EQ(NumberDecimals("1.50"), 2);
    EXPECT_EQ(NumberDecimals("-12"), 0);
    EXPECT_EQ(NumberDecimals("0.000"), 3);
    EXPECT_EQ(NumberDecimals(" .097 "), 3);
    EXPECT_EQ(NumberDecimals("10.970438003540039"), 13);
    EXPECT_EQ(NumberDecimals("3.22E-07"), 2);
    EXPECT_TRUE(InExponentForm("3.22E-07"));
}

TEST(FieldTyping, NumberValueIsThePlainDecimal) {
    // A missing integer part gains a 0, negative zero becomes '0', and trailing zeros go, so
    // '-3.234632000000000063e-01' becomes '-0.3234632'. A value already in exponent form such as
    // '3.22E-07' keeps its text.
    EXPECT_EQ(NumberValue(" .097 "), "0.097");
    EXPECT_EQ(NumberValue("-.5"), "-0.5");
    EXPECT_EQ(NumberValue("3.22E-07"), "3.22E-07");
    EXPECT_EQ(NumberValue("-0.00"), "0");
    EXPECT_EQ(NumberValue("-3.234632000000000063e-01"), "-0.3234632");
}

// The limits are the real ones; the files stay small because their fields are short.
TEST(CsvLimits, RowsBeyondTheLastAreCountedNotStored) {
    QTemporaryDir folder;
    QByteArray bytes;
    bytes.reserve(2 * 1048580);
    // 1048578 rows of 'r' are two more than the 1048576 kept, so the losses name rows 1048577 and
    // 1048578, counted from 1. The two empty lines after them are neither stored nor counted.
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
        // The file is written 1 MiB at a time, 100 times, with no line break, so it is one field
        // of about 100 MiB.
        const QByteArray block(1 << 20, 'x');
        for (int megabyte = 0; megabyte < 100; ++megabyte) {
            file.write(block);
        }
    }
    const CsvContent content = ReadCsvFile(path);
    EXPECT_EQ(content.cells->rowCount(), 1);
    // The field is cut to 32767 characters and counted once in cellsCut, and the resulting store
    // stays under 1 MiB.
    EXPECT_EQ(content.cells->text(0, 0).size(), 32767u);
    EXPECT_LT(content.cells->memoryBytes(), std::size_t{1} << 20);
    EXPECT_EQ(content.losses.cellsCut, 1);
}

}  // namespace
}  // namespace quillbrook::workbook
