/*
 * Table tests for CollapseBackslashes with either separator, plus a check of its '/' default and
 * of WithoutTrailingSeparators.
 */
#include "base/paths.h"

#include <gtest/gtest.h>

#include <utility>

namespace quillbrook::base {
namespace {

// separator is the character whose runs are collapsed; path and expected are UTF-8 text.
struct CollapseCase {
    const char* name;
    char separator;
    const char* path;
    const char* expected;
};

class CollapseBackslashesTest : public ::testing::TestWithParam<CollapseCase> {};

// Each row passes its separator explicitly; the default is tested separately.
TEST_P(CollapseBackslashesTest, Collapses) {
    const CollapseCase& row = GetParam();
    EXPECT_EQ(CollapseBackslashes(QString::fromUtf8(row.path), QLatin1Char(row.separator)),
              QString::fromUtf8(row.expected));
}

// Inside a path a doubled separator becomes one and runs of three or four become two. At the
// start, backslash paths always get exactly two: one or three leading become two and two stay.
// Slash paths keep one leading slash, so "////" ends as "/". With '/', backslashes are left alone.
INSTANTIATE_TEST_SUITE_P(
    Table, CollapseBackslashesTest,
    ::testing::Values(CollapseCase{"DriveDoubled", '\\', R"(C:\\data\a.csv)", R"(C:\data\a.csv)"},
                      CollapseCase{"NetworkUnchanged", '\\', R"(\\server\share\a.csv)",
                                   R"(\\server\share\a.csv)"},
                      CollapseCase{"ThreeLeadingBecomeTwo", '\\', R"(\\\server\share)", R"(\\server\share)"},
                      CollapseCase{"OneLeadingBecomesTwo", '\\', R"(\data\a.csv)", R"(\\data\a.csv)"},
                      CollapseCase{"RunOfThreeBecomesTwo", '\\', R"(C:\a\\\b.csv)", R"(C:\a\\b.csv)"},
                      CollapseCase{"RunOfFourBecomesTwo", '\\', R"(C:\a\\\\b.csv)", R"(C:\a\\b.csv)"},
                      CollapseCase{"OnlyBackslashes", '\\', R"(\\\\\)", R"(\\)"},
                      CollapseCase{"EmptyBackslash", '\\', "", ""},
                      CollapseCase{"SlashDoubledInside", '/', "/home/u//a.csv", "/home/u/a.csv"},
                      CollapseCase{"SlashRunOfThree", '/', "/a///b.csv", "/a//b.csv"},
                      CollapseCase{"SlashLeadingRunBecomesOne", '/', "///home/a.csv", "/home/a.csv"},
                      CollapseCase{"SlashRootJoined", '/', "//a.csv", "/a.csv"},
                      CollapseCase{"SlashOnlySlashes", '/', "////", "/"},
                      CollapseCase{"SlashRelative", '/', "a//b", "a/b"},
                      CollapseCase{"SlashLeavesBackslashes", '/', R"(/data/x\\y.csv)", R"(/data/x\\y.csv)"},
                      CollapseCase{"EmptySlash", '/', "", ""}),
    [](const ::testing::TestParamInfo<CollapseCase>& info) { return std::string(info.param.name); });

// With no separator argument, slashes are collapsed: "//tmp//x" gives "/tmp/x".
TEST(CollapseBackslashes, DefaultsToSlash) {
    EXPECT_EQ(CollapseBackslashes(QStringLiteral("//tmp//x")), QStringLiteral("/tmp/x"));
}

// Trailing slashes go, but an all-slash path keeps one so the root stays the root. A backslash is
// not a separator here, and empty input stays empty.
TEST(WithoutTrailingSeparators, DropsEveryTrailingSlashButKeepsTheRoot) {
    const std::pair<const char*, const char*> cases[] = {
        {"/data/", "/data"}, {"/data///", "/data"}, {"/", "/"}, {"///", "/"},
        {"a\\", "a\\"},      {"/a/b", "/a/b"},      {"", ""},
    };
    // The path is streamed with each failure so the failing row is named.
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(WithoutTrailingSeparators(QString::fromLatin1(path)), QString::fromLatin1(expected))
            << path;
    }
}

}  // namespace
}  // namespace quillbrook::base
