/*
 * Table tests for ParseBatchArguments. Accepted lines must give an empty error and the expected
 * mode, output, extension and paths; refused lines are checked only by the start of their error
 * text. Separate tests cover the values --delimiter accepts and --help taking precedence over any
 * mistake on the line.
 */
#include "cli/batchoptions.h"

#include <optional>

#include <gtest/gtest.h>

namespace quillbrook::cli {
namespace {

using import::ImportMode;

// mode is optional because --list needs none. extension defaults to "csv", matching what the
// parser gives when --ext is absent.
struct ParseCase {
    const char* name;
    QStringList arguments;
    QString error;  ///< the start of the expected error, empty when the line is usable
    std::optional<ImportMode> mode;
    QString output;
    QString extension = QStringLiteral("csv");
    QStringList paths;
};

// A refused row fills only name, arguments and error, because the test returns right after the
// error check.
ParseCase Refused(const char* name, const QStringList& arguments, const QString& error) {
    return ParseCase{name, arguments, error, std::nullopt, QString(), QString(), {}};
}

class BatchArguments : public ::testing::TestWithParam<ParseCase> {};

TEST_P(BatchArguments, ParseAsDocumented) {
    const ParseCase& expected = GetParam();
    const BatchParse parse = ParseBatchArguments(expected.arguments);
    // A prefix match lets rows skip the rest of a message, such as the value or path appended
    // after it.
    if (!expected.error.isEmpty()) {
        EXPECT_TRUE(parse.error.startsWith(expected.error)) << parse.error.toStdString();
        return;
    }
    // An accepted line must produce no error text at all.
    EXPECT_EQ(parse.error, QString());
    EXPECT_EQ(parse.options.mode, expected.mode);
    EXPECT_EQ(parse.options.output, expected.output);
    EXPECT_EQ(parse.options.extension, expected.extension);
    EXPECT_EQ(parse.options.paths, expected.paths);
}

// Options and paths may be mixed, and paths keep their order. "o.XLSX" is accepted while "o.xls"
// is refused. After "--", words starting with dashes such as "--list" are paths. --list needs
// neither a mode nor -o. A missing value, a repeated -o, an empty --ext and a line with no path
// are each refused.
INSTANTIATE_TEST_SUITE_P(
    Lines, BatchArguments,
    ::testing::Values(
        ParseCase{"OneSheet",
                  {"--one-sheet", "-o", "out.xlsx", "a.csv", "dir"},
                  "",
                  ImportMode::OneSheet,
                  "out.xlsx",
                  "csv",
                  {"a.csv", "dir"}},
        ParseCase{"SeparateWithExtension",
                  {"b.txt", "--separate-sheets", "--ext", "txt", "-o", "o.XLSX", "a.txt"},
                  "",
                  ImportMode::SeparateSheets,
                  "o.XLSX",
                  "txt",
                  {"b.txt", "a.txt"}},
        ParseCase{"EqualsForms",
                  {"--one-sheet", "--output=x.xlsx", "--ext=*", "d"},
                  "",
                  ImportMode::OneSheet,
                  "x.xlsx",
                  "*",
                  {"d"}},
        ParseCase{"ListNeedsNeitherModeNorOutput", {"--list", "d"}, "", std::nullopt, "", "csv", {"d"}},
        ParseCase{"DoubleDashEndsOptions",
                  {"--one-sheet", "-o", "o.xlsx", "--", "-a.csv", "--list"},
                  "",
                  ImportMode::OneSheet,
                  "o.xlsx",
                  "csv",
                  {"-a.csv", "--list"}},
        Refused("BothModes", {"--one-sheet", "--separate-sheets", "-o", "o.xlsx", "a"}, "--one-sheet and"),
        Refused("NoMode", {"-o", "o.xlsx", "a"}, "choose"),
        Refused("NoOutput", {"--one-sheet", "a"}, "-o OUTPUT"),
        Refused("OutputOfAnotherKind", {"--one-sheet", "-o", "o.xls", "a"}, "OUTPUT must end"),
        Refused("OutputTwice", {"--one-sheet", "-o", "a.xlsx", "-o", "b.xlsx", "a"}, "-o given twice"),
        Refused("OutputWithoutValue", {"--one-sheet", "a", "-o"}, "-o needs a value"),
        Refused("EmptyExtension", {"--one-sheet", "-o", "o.xlsx", "--ext=", "a"}, "--ext needs"),
        Refused("NoPath", {"--one-sheet", "-o", "o.xlsx"}, "no PATH"),
        Refused("SeparateSheetsIntoOneCsvSheet", {"--separate-sheets", "-o", "o.CSV", "a"},
                "--separate-sheets needs an .xlsx OUTPUT: o.CSV"),
        Refused("DelimiterOfTwoCharacters", {"--one-sheet", "-o", "o.xlsx", "--delimiter", ";;", "a"},
                "--delimiter takes one character, tab or auto: ;;"),
        Refused("DelimiterQuote", {"--one-sheet", "-o", "o.xlsx", "--delimiter=\"", "a"},
                "--delimiter takes"),
        Refused("UnknownOption", {"--one-sheet", "-o", "o.xlsx", "--fast", "a"}, "unknown option --fast")),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return info.param.name; });

// "tab" and a literal tab both give '\t', and "auto" gives 0, meaning no fixed delimiter was
// given.
TEST(BatchArguments, DelimiterIsACharacterTabOrAuto) {
    const std::vector<std::pair<QString, char>> cases = {{QStringLiteral(";"), ';'},
                                                         {QStringLiteral("|"), '|'},
                                                         {QStringLiteral("tab"), '\t'},
                                                         {QStringLiteral("\t"), '\t'},
                                                         {QStringLiteral("auto"), 0}};
    for (const auto& [value, delimiter] : cases) {
        const BatchParse parse = ParseBatchArguments({QStringLiteral("--one-sheet"), QStringLiteral("-o"),
                                                      QStringLiteral("o.xlsx"), QStringLiteral("--delimiter"),
                                                      value, QStringLiteral("a")});
        EXPECT_TRUE(parse.error.isEmpty()) << parse.error.toStdString();
        EXPECT_EQ(parse.options.delimiter, delimiter) << value.toStdString();
    }
}

// --help after an unknown option still sets help and leaves error empty, so help wins wherever it
// appears.
TEST(BatchArguments, HelpWinsOverAnyMistake) {
    const BatchParse parse = ParseBatchArguments({QStringLiteral("--bogus"), QStringLiteral("--help")});
    EXPECT_TRUE(parse.options.help);
    EXPECT_TRUE(parse.error.isEmpty());
    EXPECT_TRUE(BatchUsageText().startsWith(QStringLiteral("Usage: quillbrook-import (--one-sheet | ")));
}

}  // namespace
}  // namespace quillbrook::cli
