/*
 * Checks SheetNameProblem, which returns an empty string for an acceptable sheet name, or text
 * naming the broken rule. Every name is checked against two other sheets, Sheet1 and Data.csv.
 */
#include "workbook/sheetname.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrook::workbook {
namespace {

struct NameCase {
    const char* name;
    QString sheetName;
    const char* problemMentions;  ///< nullptr when the name is accepted
};

class SheetNameRules : public ::testing::TestWithParam<NameCase> {};

TEST_P(SheetNameRules, AcceptOrNameTheBrokenRule) {
    // Data.csv among the others lets a name that differs only in letter case be checked as already
    // taken.
    const QStringList others = {QStringLiteral("Sheet1"), QStringLiteral("Data.csv")};
    const QString problem = SheetNameProblem(GetParam().sheetName, others);
    // Rejected names only need to contain a fragment, such as the code point or the rule, not the
    // whole message.
    if (GetParam().problemMentions == nullptr) {
        EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    } else {
        EXPECT_TRUE(problem.contains(QString::fromUtf8(GetParam().problemMentions))) << problem.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, SheetNameRules,
    ::testing::Values(NameCase{"Ordinary", QStringLiteral("sales.csv"), nullptr},
                      NameCase{"OneCharacter", QStringLiteral("x"), nullptr},
                      NameCase{"ThirtyOneCharacters", QString(31, u'a'), nullptr},
                      NameCase{"ApostropheInside", QStringLiteral("O'Brien"), nullptr},
                      NameCase{"HistoryInsideALongerName", QStringLiteral("History2"), nullptr},
                      NameCase{"WholeEmoji", QStringLiteral(u"a\U0001F600"), nullptr},
                      NameCase{"LoneHighSurrogate", QStringLiteral("a") + QChar(0xD83D), "U+D83D"},
                      NameCase{"LoneLowSurrogate", QChar(0xDCE9) + QStringLiteral("a"), "U+DCE9"},
                      NameCase{"NewLine", QStringLiteral("a\nb"), "U+000A"},
                      NameCase{"Nul", QStringLiteral("a") + QChar(0) + QStringLiteral("b"), "U+0000"},
                      NameCase{"NonCharacter", QStringLiteral(u"a\uFFFF"), "U+FFFF"},
                      NameCase{"Empty", QString(), "cannot be empty"},
                      NameCase{"ThirtyTwoCharacters", QString(32, u'a'), "at most 31"},
                      NameCase{"Colon", QStringLiteral("a:b"), "contains ':'"},
                      NameCase{"Backslash", QStringLiteral("a\\b"), "contains '\\'"},
                      NameCase{"Slash", QStringLiteral("a/b"), "contains '/'"},
                      NameCase{"QuestionMark", QStringLiteral("a?"), "contains '?'"},
                      NameCase{"Asterisk", QStringLiteral("*"), "contains '*'"},
                      NameCase{"OpeningBracket", QStringLiteral("[a"), "contains '['"},
                      NameCase{"ClosingBracket", QStringLiteral("a]"), "contains ']'"},
                      NameCase{"LeadingApostrophe", QStringLiteral("'a"), "apostrophe"},
                      NameCase{"TrailingApostrophe", QStringLiteral("a'"), "apostrophe"},
                      NameCase{"History", QStringLiteral("History"), "reserved"},
                      NameCase{"HistoryInCapitals", QStringLiteral("HISTORY"), "reserved"},
                      NameCase{"TakenInOtherLetterCase", QStringLiteral("data.CSV"),
                               "already taken by the sheet "
                               "'Data.csv'"}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbrook::workbook
