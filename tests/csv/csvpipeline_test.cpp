/*
 * Drives SplitText through a callback that hands out the text in pieces of 1, 5 and 1 << 20 bytes,
 * records the rows in a RecordingSink, and requires every piece size to give the same rows and the
 * same returned delimiter. The cases cover a delimiter taken from the first rows (the default
 * SplitPlan), a delimiter fixed by the plan, a line break at the end of the text, a quote left
 * open and empty text.
 */
#include "csv/csvpipeline.h"

#include "csv/recordingsink.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace quillbrook::csv {
namespace {

// Pairs the rows the sink recorded with the delimiter SplitText returned.
struct Split {
    Rows rows;
    char delimiter;
};

/// Splits text handed out in pieces of pieceBytes, so no rule may depend on where a piece ends.
Split splitInPieces(std::string_view text, const SplitPlan& plan, std::size_t pieceBytes) {
    RecordingSink sink;
    std::size_t at = 0;
    const char delimiter = SplitText(
        [&]() -> std::string_view {
            // Once at reaches text.size(), substr gives an empty view, and the callback returns
            // empty views from then on.
            const std::string_view piece = text.substr(at, pieceBytes);
            // Advancing by the piece's own size rather than pieceBytes stops at from passing
            // text.size() after a short last piece; substr would throw for a start beyond the end.
            at += piece.size();
            return piece;
        },
        plan, sink);
    return {sink.rows, delimiter};
}

struct PipelineCase {
    const char* name;
    std::string text;
    SplitPlan plan;
    char delimiter;
    Rows rows;
};

class TextSplitting : public ::testing::TestWithParam<PipelineCase> {};

TEST_P(TextSplitting, GivesTheSameRowsAndDelimiterInPiecesOfAnySize) {
    const PipelineCase& test = GetParam();
    // One byte cuts every line end and quote apart, five bytes cuts at other offsets, and 1 << 20
    // hands each case's text over in one piece.
    for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{5}, std::size_t{1} << 20}) {
        const Split split = splitInPieces(test.text, test.plan, pieceBytes);
        EXPECT_EQ(split.delimiter, test.delimiter) << "pieces of " << pieceBytes;
        EXPECT_EQ(split.rows, test.rows) << "pieces of " << pieceBytes;
    }
}

// In the first case a tab is chosen, so "b,c" stays one field, and "# export" comes out as a
// one-field row. With SplitPlan{',', true}, "a,b\r\n" ends with an extra empty row, but a text
// ending inside an open quote keeps its last break in the field and adds no row.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextSplitting,
    ::testing::Values(
        // The rows held while the first rows decide are split too, the comment before the table included.
        PipelineCase{"DecidedDelimiterSplitsTheHeldRows", "# export\na\tb,c\n1\t2\n", SplitPlan{}, '\t',
                     Rows{{"# export"}, {"a", "b,c"}, {"1", "2"}}},
        PipelineCase{"GivenDelimiterIsNotSecondGuessed", "a;b,c\n1;2,3\n", SplitPlan{',', false}, ',',
                     Rows{{"a;b", "c"}, {"1;2", "3"}}},
        PipelineCase{"BreakAfterAJoinedTextIsAnEmptyRowAfterItsLastLineBreak", "a,b\r\n",
                     SplitPlan{',', true}, ',', Rows{{"a", "b"}, {}}},
        PipelineCase{"QuoteLeftOpenEndsWithItsTextNotWithTheBreakAfterIt", "a,\"b\n", SplitPlan{',', true},
                     ',', Rows{{"a", "b\n"}}},
        PipelineCase{"EmptyTextHasNoRows", "", SplitPlan{}, ',', Rows{}}),
    [](const ::testing::TestParamInfo<PipelineCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbrook::csv
