/*
 * Keeps one copied block for the whole process and lays such a block over a target store to make a
 * new store. The block sits in a function-local static shared pointer: put replaces it, block
 * reads it and clear empties it. PasteBlock checks the block's rectangle against the limits before
 * it builds anything. It then either hands the block itself on, or copies every row of the union
 * of both stores into a fresh builder, taking each cell from the block inside its rectangle and
 * from the target elsewhere.
 */
#include "clipboard.h"

#include "base/failure.h"

#include <algorithm>

namespace quillbrook::workbook {

namespace {
// A function-local static is created on its first call, so the clipboard exists before any put or
// block, whatever order statics are set up in.
std::shared_ptr<const CellStore>& clipboardBlock() {
    static std::shared_ptr<const CellStore> block;
    return block;
}
}  // namespace

void Clipboard::put(std::shared_ptr<const CellStore> block) {
    clipboardBlock() = std::move(block);
}

std::shared_ptr<const CellStore> Clipboard::block() {
    return clipboardBlock();
}

void Clipboard::clear() {
    clipboardBlock().reset();
}

std::shared_ptr<const CellStore> PasteBlock(const std::shared_ptr<const CellStore>& target,
                                            const std::shared_ptr<const CellStore>& block, CellPosition at,
                                            const csv::SheetLimits& limits) {
    // The column is widened to qint64 so the sum cannot overflow an int. For example, a 3-row
    // block pasted at row limits.rows - 2 ends at limits.rows + 1 and throws.
    if (at.row + block->rowCount() > limits.rows ||
        qint64{at.column} + block->columnCount() > limits.columns) {
        throw base::Failure(base::FailureNumber::ApplicationDefined,
                            QStringLiteral("The copied block of %1 rows and %2 columns does not fit in the "
                                           "sheet when pasted at %3.")
                                .arg(block->rowCount())
                                .arg(block->columnCount())
                                .arg(CellName(at)));
    }
    // The stores are const behind these pointers, so the block can be shared rather than copied
    // when nothing of the target would show through.
    if (target->rowCount() == 0 && at == CellPosition{}) {
        return block;
    }
    const qint64 blockEnd = at.row + block->rowCount();
    const int blockColumnEnd = at.column + block->columnCount();
    // The result is as long as the longer of the two. For example, a 5-row target with a 3-row
    // block at row 4 gives 7 rows.
    const qint64 rows = std::max(target->rowCount(), blockEnd);
    CellStoreBuilder builder;
    for (qint64 row = 0; row < rows; ++row) {
        const bool inBlock = row >= at.row && row < blockEnd;
        // A row outside the block keeps the target's own width, so no empty cells are added to it.
        // A row inside reaches at least to the block's right edge: a 2-cell target row under a
        // 2-column block at column 3 gets 5 cells.
        const int columns = std::max(target->cellsInRow(row), inBlock ? blockColumnEnd : 0);
        for (int column = 0; column < columns; ++column) {
            // Inside the rectangle the block's cell wins even when it is empty.
            if (inBlock && column >= at.column && column < blockColumnEnd) {
                builder.addCell(block->text(row - at.row, column - at.column),
                                block->kind(row - at.row, column - at.column));
            } else {
                builder.addCell(target->text(row, column), target->kind(row, column));
            }
        }
        builder.endRow();
    }
    return builder.finish();
}

}  // namespace quillbrook::workbook
