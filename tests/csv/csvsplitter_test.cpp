/*
 * Tests CsvSplitter and DelimiterSniffer, feeding each table case in pieces of 1, 3 and 1 << 20
 * bytes and requiring the same result for every size. split drives a CsvSplitter with a fixed
 * comma into a RecordingSink that collects fields row by row, calling finish after the last piece.
 * sniff feeds a DelimiterSniffer until feed reports a decision and calls finish only if the text
 * ran out first. The splitter table covers quoting, doubled quotes, every line-end form, empty
 * fields and rows, and NUL bytes. The sniffer table covers which candidate wins, ties, quotes,
 * lines starting with '#', and how much text is sampled.
 */
#include "csv/csvsplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrook::csv {
namespace {

using Rows = std::vector<std::vector<std::string>>;

/// Keeps every field of every row as the splitter hands it over.
struct RecordingSink {
    // Rows already ended; row and field hold the row and field still being built.
    Rows rows;
    std::vector<std::string> row;
    std::string field;

    // Text for one field can arrive in several calls when a piece ends inside it, so it is
    // appended, never assigned.
    void addText(const char* data, std::size_t size) { field.append(data, size); }
    // The char argument is ignored; std::exchange moves the field into the row and leaves field
    // empty for the next one.
    void endField(char) { row.push_back(std::exchange(field, {})); }
    // A row ended without any endField call is recorded as an empty vector, which is how
    // EmptyLineIsARowWithoutFields expects blank lines to look.
    void endRow() { rows.push_back(std::exchange(row, {})); }
};

/// Feeds text in pieces of pieceBytes, so that no rule may depend on where a piece ends.
Rows split(std::string_view text, char delimiter, std::size_t pieceBytes) {
    RecordingSink sink;
    // The delimiter is passed as a one-character view of the local char, which outlives the
    // splitter.
    CsvSplitter<RecordingSink> splitter(std::string_view(&delimiter, 1), sink);
    // Pieces are cut at fixed offsets: with pieceBytes 3, "a,b,c\r\n" arrives as "a,b", ",c\r" and
    // "\n", so a \r\n pair is split across two feeds.
    for (std::size_t at = 0; at < text.size(); at += pieceBytes) {
        splitter.feed(text.substr(at, pieceBytes));
    }
    // Without finish the last row of a text with no line end, as in NoTrailingLineEnd, would not
    // reach the sink.
    splitter.finish();
    return sink.rows;
}

// Feeding stops as soon as feed returns true, so text after the deciding point is never seen.
// finish is called only when the whole text went in without a decision.
char sniff(std::string_view text, std::size_t pieceBytes) {
    DelimiterSniffer sniffer;
    bool decided = false;
    for (std::size_t at = 0; at < text.size() && !decided; at += pieceBytes) {
        decided = sniffer.feed(text.substr(at, pieceBytes));
    }
    if (!decided) {
        sniffer.finish();
    }
    return sniffer.delimiter();
}

// OneHugeRowDecidesAlone is over 1 << 20 bytes, so even the largest size hands that case over in
// two pieces; the other cases fit in one.
constexpr std::size_t PieceSizes[] = {1, 3, 1 << 20};

struct SplitCase {
    const char* name;
    std::string text;
    Rows rows;
};

class CsvSplitting : public ::testing::TestWithParam<SplitCase> {};

TEST_P(CsvSplitting, SplitsIntoTheExpectedFieldsInPiecesOfAnySize) {
    for (const std::size_t piece : PieceSizes) {
        EXPECT_EQ(split(GetParam().text, ',', piece), GetParam().rows) << "pieces of " << piece;
    }
}

// A quote opens a quoted field only as the field's first byte: after a space or other text it
// stays literal, while text after a closing quote is appended to the field. A line end inside
// quotes is kept byte for byte, and "\r", "\n" and "\r\n" each end a row.
INSTANTIATE_TEST_SUITE_P(
    Table, CsvSplitting,
    ::testing::Values(
        SplitCase{"PlainCrLf", "a,b,c\r\n1,2,3\r\n", {{"a", "b", "c"}, {"1", "2", "3"}}},
        SplitCase{"QuotedDelimiter", "\"a,b\",c\n", {{"a,b", "c"}}},
        SplitCase{"DoubledQuotes", "\"say \"\"hi\"\"\",x", {{"say \"hi\"", "x"}}},
        SplitCase{"EmbeddedLineEndsKeptAsTheyAre", "\"x\r\ny\nz\",w\n", {{"x\r\ny\nz", "w"}}},
        SplitCase{"QuotedEmptyField", "\"\",b", {{"", "b"}}},
        SplitCase{"CarriageReturnOnly", "a,b\rc,d\r", {{"a", "b"}, {"c", "d"}}},
        SplitCase{"LineFeedOnly", "a\nb", {{"a"}, {"b"}}},
        SplitCase{"MixedLineEnds", "a\r\nb\rc\nd", {{"a"}, {"b"}, {"c"}, {"d"}}},
        SplitCase{"UnterminatedQuoteRunsToTheEnd", "a,\"b,c\nd", {{"a", "b,c\nd"}}},
        SplitCase{"TextAfterClosingQuoteIsAppended", "\"ab\"cd,e\n", {{"abcd", "e"}}},
        SplitCase{"QuoteInsideUnquotedFieldIsLiteral", "ab\"c,d\"\n", {{"ab\"c", "d\""}}},
        SplitCase{"SpaceBeforeQuoteMakesItLiteral", " \"a\",b", {{" \"a\"", "b"}}},
        SplitCase{"EmptyFieldsAreFields", "a,,c\n,,\nx,", {{"a", "", "c"}, {"", "", ""}, {"x", ""}}},
        SplitCase{"EmptyLineIsARowWithoutFields", "a\n\n\r\n\rb\n", {{"a"}, {}, {}, {}, {"b"}}},
        SplitCase{"NoTrailingLineEnd", "a,b", {{"a", "b"}}}, SplitCase{"EmptyText", "", {}},
        SplitCase{"NulBytesAreKept", std::string("a\0b,c\n", 6), {{std::string("a\0b", 3), "c"}}}),
    [](const auto& info) { return std::string(info.param.name); });

struct SniffCase {
    const char* name;
    std::string text;
    char delimiter;
};

class DelimiterDecision : public ::testing::TestWithParam<SniffCase> {};

// Concatenates times copies of line; a times of zero or less gives an empty string.
std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

TEST_P(DelimiterDecision, PicksTheDelimiterThatSplitsTheRowsAlikeInPiecesOfAnySize) {
    for (const std::size_t piece : PieceSizes) {
        EXPECT_EQ(sniff(GetParam().text, piece), GetParam().delimiter) << "pieces of " << piece;
    }
}

// In Semicolon, the comma shows up only in the row "1,5;2,5", while ';' splits all three rows into
// two fields. In OneCommaInAWideTabHeader the header and each of the five rows hold 223 tabs
// against a single comma. In OnlyTheSampleDecides, SampleRows rows of "a;b" come before 1000 comma
// rows, and ';' still wins.
INSTANTIATE_TEST_SUITE_P(
    Table, DelimiterDecision,
    ::testing::Values(
        SniffCase{"Comma", "a,b,c\n1,2,3\n", ','}, SniffCase{"Tab", "a\tb\n1\t2", '\t'},
        SniffCase{"Semicolon", "a;b\n1,5;2,5\n3;4\n", ';'}, SniffCase{"Pipe", "a|b|c\n1|2|3\n", '|'},
        SniffCase{"CommaWinsATie", "a,b\tc\n1,2\t3\n", ','},
        SniffCase{"CommaBeatsTabInOneRow", "a\tb,c\n", ','},
        SniffCase{"TabBeatsSemicolonInOneRow", "a;b\tc", '\t'}, SniffCase{"NoneIsAComma", "abc\n", ','},
        SniffCase{"EmptyTextIsAComma", "", ','},
        SniffCase{"QuotedCommaDoesNotCount", "\"x,y\"\tz\n1\t2", '\t'},
        SniffCase{"QuoteOpenedAfterATabHidesItsComma", "a\t\"b,c\"\n1\t2\n", '\t'},
        SniffCase{"DoubledQuotesKeepTheFieldQuoted", "\"He said \"\"hi\"\", then left\";2024-01-01;x\n1;2",
                  ';'},
        SniffCase{"OneCommaInAWideTabHeader",
                  "name, first\t" + repeated("x\t", 222) + "y\n" + repeated(repeated("1\t", 223) + "2\n", 5),
                  '\t'},
        SniffCase{"HashPreambleDoesNotVote", "# comment, with, commas\n# and, more\nx\ty\n1\t2\n", '\t'},
        SniffCase{"HashPreambleWithCrLf", "#a,b,c\r\n#d,e\r\nx;y\r\n1;2\r\n", ';'},
        SniffCase{"QuotedLineBreakKeepsTheRow", "a;\"b\nc\";d\n1;2;3\n", ';'},
        SniffCase{"RaggedRowsStillDecide", "a\tb\tc\n1\t2\t3\n4\t5\n6\t7\t8\n", '\t'},
        SniffCase{"RowsAgreeingOnNoCountAreSplitByTheDelimiterSplittingMost", "a;b\n1;2;3\n4;5;6;7\nx\n",
                  ';'},
        SniffCase{"AQuoteAWrongDelimiterOpensDoesNotWin", "\"a\r\nb\";1;\"c\t\r\"", ';'},
        SniffCase{"MoreFieldsWinBetweenEquals", ";\"x\ty\";\"1\";;2\n", ';'},
        SniffCase{"ProseWithCommasInFewLines", "first line\nsecond | line\nthird, line\nfourth\n", ','},
        SniffCase{"EmptyLinesDoNotVote", "\n\na;b\n\n1;2\n\n", ';'},
        SniffCase{"OnlyTheSampleDecides",
                  repeated("a;b\n", DelimiterSniffer::SampleRows) + repeated("a,b,c\n", 1000), ';'},
        SniffCase{"OneHugeRowDecidesAlone", repeated("field\t", 300000) + "\n1,2\n", '\t'}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbrook::csv
