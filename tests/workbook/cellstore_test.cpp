/*
 * Tests CellStore, filled through CellStoreBuilder, and PasteBlock, which lays a copied store over
 * a target at a position. storeOf turns literal rows into a store, marking empty strings Empty and
 * the rest Text, and ends a row for every inner vector, even an empty one. The checks cover cells
 * kept across many rows, trailing empties dropped, a kind the text contradicts, the block handed
 * on unchanged, and a paste past the row limit.
 */
#include "workbook/cellstore.h"

#include "workbook/clipboard.h"

#include "base/failure.h"

#include <gtest/gtest.h>

#include <string>

namespace quillbrook::workbook {
namespace {

std::shared_ptr<const CellStore> storeOf(const std::vector<std::vector<std::string>>& rows) {
    CellStoreBuilder builder;
    for (const auto& row : rows) {
        for (const auto& text : row) {
            builder.addCell(text, text.empty() ? CellKind::Empty : CellKind::Text);
        }
        builder.endRow();
    }
    return builder.finish();
}

TEST(CellStore, ManyBlocksKeepEveryCellInPlace) {
    // Enough rows and text for several blocks, with rows of varying width and empty rows between.
    CellStoreBuilder builder;
    const qint64 rows = 20000;
    for (qint64 row = 0; row < rows; ++row) {
        // Rows with row % 7 == 3 (3, 10, 17, ...) stay empty, and the rest hold row % 5 + 1 cells,
        // so the widest rows have 5 cells and set columnCount to 5.
        if (row % 7 != 3) {
            for (int column = 0; column <= row % 5; ++column) {
                builder.addCell(std::to_string(row) + ":" +
                                    std::string(static_cast<std::size_t>(row % 300), 'x') +
                                    std::to_string(column),
                                CellKind::Text);
            }
        }
        builder.endRow();
    }
    const auto store = builder.finish();
    ASSERT_EQ(store->rowCount(), rows);
    EXPECT_EQ(store->columnCount(), 5);
    for (qint64 row = 0; row < store->rowCount(); row += 37) {
        const int expected = row % 7 == 3 ? 0 : static_cast<int>(row % 5) + 1;
        ASSERT_EQ(store->cellsInRow(row), expected) << row;
        if (expected > 0) {
            EXPECT_EQ(store->text(row, expected - 1),
                      std::to_string(row) + ":" + std::string(static_cast<std::size_t>(row % 300), 'x') +
                          std::to_string(expected - 1));
        }
    }
    // Reading past the last row or the widest column gives empty text and the Empty kind rather
    // than a failure.
    EXPECT_EQ(store->text(store->rowCount(), 0), "");
    EXPECT_EQ(store->kind(0, 5), CellKind::Empty);
}

TEST(CellStore, TrailingEmptyCellsAndRowsAreNotStored) {
    // Row 0 keeps only 'a' and row 2 keeps cells up to 'b'. Rows 3 and 4 hold nothing and are
    // dropped, while the empty row 1 stays because a later row is stored.
    const auto store = storeOf({{"a", "", ""}, {}, {"", "b", ""}, {"", ""}, {}});
    EXPECT_EQ(store->rowCount(), 3);
    EXPECT_EQ(store->columnCount(), 2);
    EXPECT_EQ(store->cellsInRow(0), 1);
    EXPECT_EQ(store->cellsInRow(1), 0);
    EXPECT_EQ(store->text(2, 1), "b");
    EXPECT_EQ(store->kind(2, 0), CellKind::Empty);
}

TEST(CellStore, KindFollowsTheTextWhenItContradictsIt) {
    CellStoreBuilder builder;
    builder.addCell("", CellKind::Number);
    builder.addCell("x", CellKind::Empty);
    builder.endRow();
    const auto store = builder.finish();
    EXPECT_EQ(store->kind(0, 0), CellKind::Empty);
    EXPECT_EQ(store->kind(0, 1), CellKind::Text);
}

TEST(PasteBlock, AtTopLeftOfAnEmptySheetHandsOnTheSameStore) {
    const auto block = storeOf({{"a", "b"}});
    const auto empty = storeOf({});
    EXPECT_EQ(PasteBlock(empty, block, {}).get(), block.get());
}

TEST(PasteBlock, OverExistingCellsReplacesTheWholeRectangle) {
    const auto target = storeOf({{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}});
    // The block is 3 rows by 2 columns (its widest row), so at {1, 1} it covers rows 1 to 3 and
    // columns 1 to 2. Its empty cells blank '6' and '8', and its third row adds row 3.
    const auto block = storeOf({{"a", ""}, {"", "d"}, {"e"}});
    const auto pasted = PasteBlock(target, block, {1, 1});
    EXPECT_EQ(pasted->rowCount(), 4);
    const std::vector<std::vector<std::string>> expected = {
        {"1", "2", "3"}, {"4", "a", ""}, {"7", "", "d"}, {"", "e", ""}};
    for (qint64 row = 0; row < 4; ++row) {
        for (int column = 0; column < 3; ++column) {
            EXPECT_EQ(pasted->text(row, column),
                      expected[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)])
                << row << "," << column;
        }
    }
}

TEST(PasteBlock, BeyondTheLastRowFailsAndChangesNothing) {
    const auto target = storeOf({{"keep"}});
    const auto block = storeOf({{"a"}, {"b"}});
    // A limit of 3 rows allows indexes 0 to 2, so a 2-row block at row 2 would need row 3.
    csv::SheetLimits limits;
    limits.rows = 3;
    EXPECT_THROW(PasteBlock(target, block, {2, 0}, limits), base::Failure);
    EXPECT_EQ(target->text(0, 0), "keep");
}

}  // namespace
}  // namespace quillbrook::workbook
