#pragma once

#include <QtGlobal>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook::workbook {

/// What a cell holds. The text is always kept exactly; the kind only says how it is shown and saved.
enum class CellKind : std::uint8_t {
    Empty,       ///< nothing
    Text,        ///< shown and saved as a string
    Number,      ///< a decimal number that survives a round trip through a double
    Date,        ///< an ISO date (yyyy-mm-dd)
    NumberText,  ///< text a spreadsheet would take for a number (a code such as 02124), kept as text
    DateTime,    ///< an ISO date and time (yyyy-mm-dd hh:mm[:ss], or with a T)
};

/// Shown and saved as text, whatever it looks like.
inline bool IsTextKind(CellKind kind) {
    return kind == CellKind::Text || kind == CellKind::NumberText;
}

/**
 * The cells of one sheet, read-only once built. Rows may be ragged; a row never ends in an empty cell and
 * the store never ends in an empty row, so rowCount() and columnCount() are the used block from A1.
 *
 * Layout: rows are grouped in blocks; each block holds its cells' UTF-8 text back to back in one arena, a
 * 32-bit end offset and a one-byte kind per cell, and a 32-bit end index per row. There is no heap object per
 * cell, so a cell costs its text plus five bytes. Stores are shared (the clipboard and a pasted sheet hold
 * the same one), which is safe because nothing changes a store after it is built.
 */
class CellStore final {
public:
    qint64 rowCount() const { return m_rowCount; }
    int columnCount() const { return m_columnCount; }
    /// Number of stored cells in a row (0 outside the store).
    int cellsInRow(qint64 row) const;
    /// The cell's UTF-8 text; empty outside the store. Valid as long as the store lives.
    std::string_view text(qint64 row, int column) const;
    CellKind kind(qint64 row, int column) const;

    /// Bytes held by the store, for benchmarks.
    std::size_t memoryBytes() const;

    /// Calls visit(column, text, kind) for each stored cell of a row in column order, finding the row once
    /// rather than once per cell as text() and kind() do.
    template <typename Visit>
    void forEachCellInRow(qint64 row, Visit&& visit) const {
        const Block* block = blockOf(row);
        if (block == nullptr) {
            return;
        }
        const auto local = static_cast<std::size_t>(row - block->firstRow);
        const std::size_t first = local == 0 ? 0 : block->rowEnds[local - 1];
        const std::size_t end = block->rowEnds[local];
        std::uint32_t start = first == 0 ? 0 : block->cellEnds[first - 1];
        for (std::size_t index = first; index < end; ++index) {
            const std::uint32_t cellEnd = block->cellEnds[index];
            visit(static_cast<int>(index - first),
                  std::string_view(block->text.data() + start, cellEnd - start), block->kinds[index]);
            start = cellEnd;
        }
    }

private:
    friend class CellStoreBuilder;

    struct Block {
        qint64 firstRow = 0;
        std::vector<std::uint32_t> rowEnds;   ///< index past the last cell of each row
        std::vector<std::uint32_t> cellEnds;  ///< arena offset past the end of each cell
        std::vector<CellKind> kinds;
        std::string text;
    };

    const Block* blockOf(qint64 row) const;

    std::vector<Block> m_blocks;
    qint64 m_rowCount = 0;
    int m_columnCount = 0;
};

/**
 * Builds a CellStore row by row. The text of the open cell is appended in pieces, then the cell is closed
 * with its kind. Trailing empty cells of a row and trailing empty rows are dropped, since they hold nothing.
 *
 * Typical use:
 *     CellStoreBuilder builder;
 *     builder.append("42"); builder.endCell(CellKind::Number); builder.endRow();
 *     std::shared_ptr<const CellStore> store = builder.finish();
 */
class CellStoreBuilder final {
public:
    CellStoreBuilder();

    void append(std::string_view bytes) { current().text.append(bytes); }
    /// The text of the open cell so far.
    std::string_view openCell() const { return std::string_view(current().text).substr(m_openCellStart); }
    std::size_t openCellSize() const { return current().text.size() - m_openCellStart; }
    /// Cuts the open cell's text to its first `bytes` bytes.
    void truncateOpenCell(std::size_t bytes);
    void endCell(CellKind kind);
    void endRow();
    /// Adds one whole cell (used when copying cells from other stores).
    void addCell(std::string_view text, CellKind kind);

    /// Sets the kind of every cell of the rows ended so far to retype(column, text, kind).
    template <typename Retype>
    void retypeCells(Retype&& retype) {
        for (CellStore::Block& block : m_store->m_blocks) {
            std::size_t first = 0;
            std::uint32_t start = 0;
            for (const std::uint32_t end : block.rowEnds) {
                for (std::size_t index = first; index < end; ++index) {
                    const std::uint32_t cellEnd = block.cellEnds[index];
                    block.kinds[index] = retype(static_cast<int>(index - first),
                                                std::string_view(block.text.data() + start, cellEnd - start),
                                                block.kinds[index]);
                    start = cellEnd;
                }
                first = end;
            }
        }
    }

    /// Rows closed so far, the empty rows not yet stored included.
    qint64 rowsEnded() const { return m_rowsEnded; }

    std::shared_ptr<const CellStore> finish();

private:
    CellStore::Block& current() { return m_store->m_blocks.back(); }
    const CellStore::Block& current() const { return m_store->m_blocks.back(); }
    void storePendingEmptyRows();
    void closeBlockIfFull();

    std::shared_ptr<CellStore> m_store;
    std::size_t m_openCellStart = 0;
    std::size_t m_rowFirstCell = 0;  ///< index in the block of the open row's first cell
    std::size_t m_rowUsedCells = 0;  ///< cells of the open row up to its last non-empty one
    std::size_t m_rowUsedText = 0;   ///< arena end of the open row's last non-empty cell
    qint64 m_rowsEnded = 0;
    qint64 m_pendingEmptyRows = 0;
};

}  // namespace quillbrook::workbook
