/*
 * Appends each table field after an existing "x," and checks the result: empty and plain fields
 * stay as they are, while a field holding a quote, a line break, a comma, tab, semicolon or pipe
 * is wrapped in quotes with inner quotes doubled.
 */
#include "csv/csvfield.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrook::csv {
namespace {

TEST(CsvField, QuotesOnlyWhatAReaderCouldSplitOrMistakeForASeparator) {
    const struct {
        std::string field;
        std::string written;
    } table[] = {
        {"", ""},
        {"plain text", "plain text"},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"a,b", "\"a,b\""},
        {"a\tb", "\"a\tb\""},
        {"a;b", "\"a;b\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"cr\ronly", "\"cr\ronly\""},
        {"a|b", "\"a|b\""},
    };
    for (const auto& row : table) {
        // The prefix shows that AppendCsvField adds to the end of what the string already holds.
        std::string out = "x,";
        AppendCsvField(out, row.field);
        EXPECT_EQ(out, "x," + row.written) << row.field;
    }
}

}  // namespace
}  // namespace quillbrook::csv
