/*
 * Round-trips sheets through SaveCsv and ReadCsvFile. Each case's rows are typed with
 * ClassifyField into a CellStore, set on a Sheet, saved to a temporary file and read back. The
 * cells must equal the input padded to its widest row, with no losses. padded matches rowsOf,
 * which reads every column up to columnCount, so short rows gain empty strings.
 */
#include "workbook/csvreader.h"
#include "workbook/sheet.h"
#include "workbook/workbookfile.h"

#include "workbook/celltyping.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillbrook::workbook {
namespace {

using Rows = std::vector<std::vector<std::string>>;

struct RoundTripCase {
    const char* name;
    Rows rows;
};

/// The rows as a sheet holds them: padded to the widest row.
Rows padded(Rows rows) {
    std::size_t width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.size());
    }
    for (auto& row : rows) {
        // resize fills added cells with empty strings, so {"last"} beside a 3-wide row becomes
        // {"last", "", ""}.
        row.resize(width);
    }
    return rows;
}

Rows rowsOf(const CellStore& cells) {
    Rows rows;
    for (qint64 row = 0; row < cells.rowCount(); ++row) {
        rows.emplace_back();
        // columnCount rather than cellsInRow bounds the loop, so trailing empty cells come back as
        // empty strings and rows match padded.
        for (int column = 0; column < cells.columnCount(); ++column) {
            rows.back().emplace_back(cells.text(row, column));
        }
    }
    return rows;
}

class SavedCsv : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(SavedCsv, ReadsBackAsTheSameCells) {
    CellStoreBuilder builder;
    for (const auto& row : GetParam().rows) {
        for (const auto& text : row) {
            // Typing with ClassifyField saves '007', '1.50' and dates as typed cells, so the check
            // also shows their text comes back unchanged.
            builder.addCell(text, ClassifyField(text));
        }
        builder.endRow();
    }
    Sheet sheet(QStringLiteral("Sheet1"));
    sheet.setCells(builder.finish());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("saved.csv"));
    SaveCsv(sheet, path);
    const CsvContent content = ReadCsvFile(path);
    EXPECT_FALSE(content.losses.any());
    EXPECT_EQ(rowsOf(*content.cells), padded(GetParam().rows));
}

// The first line decides the separator when read back, so most cases put the tricky field there.
INSTANTIATE_TEST_SUITE_P(
    Table, SavedCsv,
    ::testing::Values(
        RoundTripCase{"SemicolonInTheOnlyColumn", {{"a;b"}, {"c"}}},
        RoundTripCase{"TabInTheOnlyColumn", {{"a\tb"}, {"c\td"}}},
        RoundTripCase{"SemicolonAndTabBesideOtherColumns", {{"x;y", "1\t2", "z"}, {"p", "q;r", ""}}},
        RoundTripCase{"CommaAndQuotes", {{"a,b", "say \"hi\"", "\"", "\"\""}}},
        RoundTripCase{"LineBreaksInside", {{"a\r\nb", "c\rd", "e\nf"}, {"last"}}},
        RoundTripCase{"QuoteFirstThenText", {{"\"quoted\" tail", "x"}}},
        RoundTripCase{"SpacesAndEmptyFields", {{" lead", "trail ", ""}, {"", "", "x"}}},
        RoundTripCase{"UnicodeAndNumbersAsText", {{"é€😀", "007", "1.50", "2024-01-31", "=1+2"}}}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillbrook::workbook
