/*
 * Table-driven checks that LeftWholeCharacters keeps at most maxUnits UTF-16 units without
 * splitting a surrogate pair, parting an accent from its letter, or breaking a flag. Each row
 * carries its own name, which the lambda at the end turns into the gtest case name.
 */
#include "text/characters.h"

#include <gtest/gtest.h>

namespace quillbrook::text {
namespace {

struct CutCase {
    const char* name;
    QString text;
    qsizetype maxUnits;
    QString expected;
};

class LeftWholeCharactersTest : public ::testing::TestWithParam<CutCase> {};

TEST_P(LeftWholeCharactersTest, NeverSplitsACharacter) {
    const CutCase& row = GetParam();
    EXPECT_EQ(LeftWholeCharacters(row.text, row.maxUnits), row.expected);
}

// In the flag row, a limit of 3 units would fit "a" and the first of the two pairs, but the flag
// counts as one character, so only "a" remains.
INSTANTIATE_TEST_SUITE_P(
    Table, LeftWholeCharactersTest,
    ::testing::Values(
        CutCase{"ShortTextStays", QStringLiteral("abc"), 30, QStringLiteral("abc")},
        CutCase{"AsciiCutAtLimit", QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        CutCase{"PairEndingAtLimitStays", QStringLiteral(u"ab\U0001F600c"), 4,
                QStringLiteral(u"ab\U0001F600")},
        CutCase{"PairAcrossLimitGoesWhole", QStringLiteral(u"abc\U0001F600"), 4, QStringLiteral("abc")},
        CutCase{"AccentStaysWithLetter", QStringLiteral(u"abe\u0301x"), 3, QStringLiteral("ab")},
        CutCase{"FlagIsOneCharacter", QStringLiteral(u"a\U0001F1E9\U0001F1EAb"), 3, QStringLiteral("a")},
        CutCase{"NothingFits", QStringLiteral(u"\U0001F600"), 1, QString()}),
    [](const ::testing::TestParamInfo<CutCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbrook::text
