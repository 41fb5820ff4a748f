#include "csv/csvsplitter.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrook::csv {
namespace {

struct SniffCase {
    const char* name;
    std::string text;
    char delimiter;
};

class DelimiterDecision : public ::testing::TestWithParam<SniffCase> {};

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += line;
    }
    return text;
}

char sniff(const std::string& text, std::size_t piece) {
    DelimiterSniffer sniffer;
    for (std::size_t at = 0; at < text.size(); at += piece) {
        if (sniffer.feed(std::string_view(text).substr(at, piece))) {
            return sniffer.delimiter();
        }
    }
    sniffer.finish();
    return sniffer.delimiter();
}

// Fed whole and a byte at a time, so the answer never depends on where a piece ends.
TEST_P(DelimiterDecision, PicksTheDelimiterThatSplitsTheRowsAlike) {
    EXPECT_EQ(sniff(GetParam().text, GetParam().text.size() + 1), GetParam().delimiter);
    EXPECT_EQ(sniff(GetParam().text, 1), GetParam().delimiter);
}

INSTANTIATE_TEST_SUITE_P(
    Table, DelimiterDecision,
    ::testing::Values(
        SniffCase{"Comma", "a,b,c\n1,2,3\n", ','}, SniffCase{"Tab", "a\tb\n1\t2\n", '\t'},
        SniffCase{"Semicolon", "a;b\n1,5;2,5\n3;4\n", ';'}, SniffCase{"Pipe", "a|b|c\n1|2|3\n", '|'},
        SniffCase{"CommaWinsATie", "a,b\tc\n1,2\t3\n", ','},
        SniffCase{"CommaWhenNothingSplits", "one\ntwo\n", ','}, SniffCase{"EmptyText", "", ','},
        SniffCase{"OneCommaInAWideTabHeader",
                  "name, first\t" + repeated("x\t", 222) + "y\n" + repeated(repeated("1\t", 223) + "2\n", 5),
                  '\t'},
        SniffCase{"HashPreambleDoesNotVote", "# comment, with, commas\n# and, more\nx\ty\n1\t2\n", '\t'},
        SniffCase{"HashPreambleWithCrLf", "#a,b,c\r\n#d,e\r\nx;y\r\n1;2\r\n", ';'},
        SniffCase{"QuotedDelimitersDoNotSplit", "\"a,b\"\tc\n\"1,2\"\t3\n", '\t'},
        SniffCase{"QuotedLineBreakKeepsTheRow", "a;\"b\nc\";d\n1;2;3\n", ';'},
        SniffCase{"RaggedRowsStillDecide", "a\tb\tc\n1\t2\t3\n4\t5\n6\t7\t8\n", '\t'},
        SniffCase{"RowsAgreeingOnNoCountAreSplitByTheDelimiterSplittingMost", "a;b\n1;2;3\n4;5;6;7\nx\n",
                  ';'},
        SniffCase{"ProseWithCommasInFewLines", "first line\nsecond | line\nthird, line\nfourth\n", ','},
        SniffCase{"AQuoteAWrongDelimiterOpensDoesNotWin", "\"a\r\nb\";1;\"c\t\r\"", ';'},
        SniffCase{"MoreFieldsWinBetweenEquals", ";\"x\ty\";\"1\";;2\n", ';'},
        SniffCase{"EmptyLinesDoNotVote", "\n\na;b\n\n1;2\n\n", ';'},
        SniffCase{"OnlyTheSampleDecides",
                  repeated("a;b\n", DelimiterSniffer::SampleRows) + repeated("a,b,c\n", 1000), ';'},
        SniffCase{"OneHugeRowDecidesAlone", repeated("field\t", 300000) + "\n1,2\n", '\t'}),
    [](const ::testing::TestParamInfo<SniffCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbrook::csv
