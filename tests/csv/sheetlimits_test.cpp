/*
 * Tests LimitedFields, which sits between a CsvSplitter and a cell store and applies SheetLimits,
 * plus the helpers that describe what was dropped. load splits comma text into LimitedFields
 * wrapping KeptCells and returns the kept cells with the CsvLosses counted. The CsvLimits tests
 * check the row, column and cell-length limits in brace order; the LossDescription tests check the
 * message, the column letters and the number grouping.
 */
#include "csv/sheetlimits.h"

#include "csv/csvsplitter.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrook::csv {
namespace {

/// The cells LimitedFields keeps, row by row.
struct KeptCells {
    // Starts with one empty row so endCell always has a rows.back() to add to; endRow then opens
    // the next row.
    std::vector<std::vector<std::string>> rows{{}};
    // The cell being built. Its size and truncateOpenCell let a cell longer than the limit be
    // shortened where it is.
    std::string open;

    void append(std::string_view text) { open.append(text); }
    std::string_view openCell() const { return open; }
    std::size_t openCellSize() const { return open.size(); }
    void truncateOpenCell(std::size_t bytes) { open.resize(bytes); }
    void endCell() { rows.back().push_back(std::exchange(open, {})); }
    void endRow() { rows.emplace_back(); }
};

struct Loaded {
    KeptCells cells;
    CsvLosses losses;
};

Loaded load(std::string_view text, const SheetLimits& limits) {
    Loaded loaded;
    LimitedFields<KeptCells> fields(limits, loaded.cells);
    // The splitter's events go to LimitedFields, which passes on only what fits to KeptCells.
    CsvSplitter<LimitedFields<KeptCells>> splitter(",", fields);
    splitter.feed(text);
    splitter.finish();
    loaded.cells.rows.pop_back();  // the row opened after the last one ended
    loaded.losses = fields.losses();
    return loaded;
}

TEST(CsvLimits, RowsBeyondTheLastAreCountedNotStored) {
    // Rows count from 1: a limit of 2 keeps "1" and "2", so row 3 is the first row left out and
    // row 4 the last.
    const Loaded loaded = load("1\n2\n3\n4\n\n\n", {2, 5, 10});  // empty rows at the end leave nothing out
    EXPECT_EQ(loaded.cells.rows.size(), 2u);
    EXPECT_EQ(loaded.losses.firstRowLeftOut, 3);
    EXPECT_EQ(loaded.losses.lastRowLeftOut, 4);
}

TEST(CsvLimits, ExactlyTheLastRowFits) {
    // Two rows against a limit of two; the final \r\n must not count as a third row.
    const Loaded loaded = load("1\r\n2\r\n", {2, 5, 10});
    EXPECT_EQ(loaded.cells.rows.size(), 2u);
    EXPECT_FALSE(loaded.losses.any());
}

TEST(CsvLimits, FieldsBeyondTheLastColumnAreCountedPerRow) {
    // Only empty fields beyond the last column leave nothing out.
    const Loaded loaded = load("a,b,,,\na,b,lost\nx\na,b,lost\n", {10, 2, 10});
    EXPECT_EQ(loaded.cells.rows[1], (std::vector<std::string>{"a", "b"}));
    // Row 1 loses only empty fields, and row 3 has one field; rows 2 and 4 each lose "lost", which
    // gives a count of 2, the first being row 2.
    EXPECT_EQ(loaded.losses.rowsWithColumnsLeftOut, 2);
    EXPECT_EQ(loaded.losses.firstRowWithColumnsLeftOut, 2);
}

TEST(CsvLimits, LongCellIsCutAtTheLastWholeCharacter) {
    // Two letters and one character outside the basic plane (two units) make four units.
    const Loaded loaded = load("ok,aa\xF0\x9F\x98\x80\nbbb,x", {10, 5, 3});
    // With a limit of 3 units, cutting at 3 would split the two-unit character, so the cell keeps
    // 2 units, "aa"; "bbb" is exactly 3 units, so it is kept whole and not counted.
    EXPECT_EQ(loaded.cells.rows[0][1], "aa");
    EXPECT_EQ(loaded.cells.rows[1][0], "bbb");
    EXPECT_EQ(loaded.losses.cellsCut, 1);
    EXPECT_EQ(loaded.losses.firstCutRow, 1);
    // The cut cell's row and column count from 1, so row 1, column 2 is the cell reported as B1
    // below.
    EXPECT_EQ(loaded.losses.firstCutColumn, 2);
}

// 1,048,577 is the first row past the 1,048,576 the message names as the limit, and column 16,384
// is written as XFD.
TEST(LossDescription, NamesEveryPartLeftOutWithTheSheetsOwnLimits) {
    CsvLosses losses;
    losses.firstRowLeftOut = 1048577;
    losses.lastRowLeftOut = 1048578;
    losses.rowsWithColumnsLeftOut = 2;
    losses.firstRowWithColumnsLeftOut = 2;
    losses.cellsCut = 1;
    losses.firstCutRow = 1;
    losses.firstCutColumn = 2;
    EXPECT_EQ(
        LossDescription(QStringLiteral("/data/big.csv"), losses, {}),
        QStringLiteral("'/data/big.csv' does not fit in one worksheet (at most 1,048,576 rows, 16,384 "
                       "columns and 32,767 characters a cell), so only what fits was loaded. Left out: "
                       "rows 1,048,577 to 1,048,578 (2 rows); the fields after column XFD (16,384) in 2 "
                       "rows, the first of them row 2; the characters after the first 32,767 of 1 cell, "
                       "the first of them B1."));
}

TEST(LossDescription, ShowsAnUndecodableNameWithReplacementCharacters) {
    CsvLosses losses;
    losses.firstRowLeftOut = losses.lastRowLeftOut = 1048577;
    // QChar 0xDCE9 is a lone low surrogate, so the name is not valid UTF-16, and the message must
    // show a U+FFFD replacement character in its place.
    const QString name = QStringLiteral("caf") + QChar(0xDCE9) + QStringLiteral(".csv");
    EXPECT_TRUE(
        LossDescription(name, losses, {}).startsWith(QStringLiteral(u"'caf\uFFFD.csv' does not fit")));
}

TEST(LossDescription, CountsColumnsInLettersAndGroupsThousands) {
    // ColumnName counts from 0 with letters as digits 1 to 26: Z is 25, 26 becomes AA, and XFD is
    // (24 × 26 + 6) × 26 + 4 = 16,384, giving index 16,383.
    EXPECT_EQ(ColumnName(0), QStringLiteral("A"));
    EXPECT_EQ(ColumnName(25), QStringLiteral("Z"));
    EXPECT_EQ(ColumnName(26), QStringLiteral("AA"));
    EXPECT_EQ(ColumnName(16383), QStringLiteral("XFD"));
    // Commas go between groups of three digits, the minus sign stays in front, and numbers under
    // 1,000 get no comma.
    EXPECT_EQ(GroupedNumber(1048576), QStringLiteral("1,048,576"));
    EXPECT_EQ(GroupedNumber(-1000), QStringLiteral("-1,000"));
    EXPECT_EQ(GroupedNumber(999), QStringLiteral("999"));
}

}  // namespace
}  // namespace quillbrook::csv
