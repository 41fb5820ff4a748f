/*
 * Packs sheet cells into row blocks, each with one text arena, and builds them row by row. The
 * builder appends text to the last block, records each cell's end offset and kind in endCell, and
 * in endRow drops trailing empty cells. It holds all-empty rows back until a later row is used.
 * finish trims the last block and hands the store out as const. Readers find a row's block by
 * binary search on firstRow. The previous row end and the previous cell end give where a row and a
 * cell begin.
 */
#include "cellstore.h"

#include <algorithm>

namespace quillbrook::workbook {

namespace {
// Small blocks keep the over-allocation of the block being filled small; large enough that the per-block
// bookkeeping does not matter.
constexpr std::size_t BlockRows = 4096;
constexpr std::size_t BlockTextBytes = std::size_t{4} << 20;
}  // namespace

const CellStore::Block* CellStore::blockOf(qint64 row) const {
    if (row < 0 || row >= m_rowCount) {
        return nullptr;
    }
    // upper_bound finds the first block starting after row, so the one before it holds the row;
    // the first block starts at 0, so after is never begin() for a row in range.
    const auto after =
        std::upper_bound(m_blocks.begin(), m_blocks.end(), row,
                         [](qint64 value, const Block& block) { return value < block.firstRow; });
    return &*(after - 1);
}

int CellStore::cellsInRow(qint64 row) const {
    const Block* block = blockOf(row);
    if (block == nullptr) {
        return 0;
    }
    const auto local = static_cast<std::size_t>(row - block->firstRow);
    // A row's cells run from the previous row's end index to its own: with rowEnds {3, 3, 5},
    // local row 1 has 0 cells and row 2 has 2.
    const std::uint32_t first = local == 0 ? 0 : block->rowEnds[local - 1];
    return static_cast<int>(block->rowEnds[local] - first);
}

std::string_view CellStore::text(qint64 row, int column) const {
    const Block* block = blockOf(row);
    if (block == nullptr || column < 0) {
        return {};
    }
    const auto local = static_cast<std::size_t>(row - block->firstRow);
    const std::uint32_t first = local == 0 ? 0 : block->rowEnds[local - 1];
    const std::size_t index = first + static_cast<std::size_t>(column);
    // A column past the row's stored cells reads as empty, like a trailing empty cell that was
    // dropped.
    if (index >= block->rowEnds[local]) {
        return {};
    }
    // Offsets are per block, and each block starts a fresh arena, so the block's first cell begins
    // at 0.
    const std::uint32_t start = index == 0 ? 0 : block->cellEnds[index - 1];
    return std::string_view(block->text).substr(start, block->cellEnds[index] - start);
}

CellKind CellStore::kind(qint64 row, int column) const {
    const Block* block = blockOf(row);
    if (block == nullptr || column < 0) {
        return CellKind::Empty;
    }
    const auto local = static_cast<std::size_t>(row - block->firstRow);
    const std::uint32_t first = local == 0 ? 0 : block->rowEnds[local - 1];
    const std::size_t index = first + static_cast<std::size_t>(column);
    return index < block->rowEnds[local] ? block->kinds[index] : CellKind::Empty;
}

std::size_t CellStore::memoryBytes() const {
    // Capacities rather than sizes, so spare room in the vectors is counted.
    std::size_t total = m_blocks.capacity() * sizeof(Block);
    for (const Block& block : m_blocks) {
        total += block.rowEnds.capacity() * sizeof(std::uint32_t) +
                 block.cellEnds.capacity() * sizeof(std::uint32_t) + block.kinds.capacity() +
                 block.text.capacity();
    }
    return total;
}

CellStoreBuilder::CellStoreBuilder() : m_store(std::make_shared<CellStore>()) {
    m_store->m_blocks.emplace_back();
}

void CellStoreBuilder::truncateOpenCell(std::size_t bytes) {
    // A bytes value beyond the open cell's length leaves it unchanged.
    current().text.resize(m_openCellStart + std::min(bytes, current().text.size() - m_openCellStart));
}

void CellStoreBuilder::endCell(CellKind kind) {
    CellStore::Block& block = current();
    const std::size_t end = block.text.size();
    // Empty text makes the cell Empty whatever kind was passed, and non-empty text passed as Empty
    // becomes Text.
    if (end == m_openCellStart) {
        kind = CellKind::Empty;
    } else if (kind == CellKind::Empty) {
        kind = CellKind::Text;
    }
    block.cellEnds.push_back(static_cast<std::uint32_t>(end));
    block.kinds.push_back(kind);
    // Only non-empty cells extend the row's used part, which endRow keeps.
    if (kind != CellKind::Empty) {
        m_rowUsedCells = block.cellEnds.size() - m_rowFirstCell;
        m_rowUsedText = end;
    }
    m_openCellStart = end;
}

void CellStoreBuilder::addCell(std::string_view text, CellKind kind) {
    append(text);
    endCell(kind);
}

void CellStoreBuilder::endRow() {
    CellStore::Block& block = current();
    ++m_rowsEnded;
    // Trailing empty cells carry no text, so dropping them leaves the arena as it is.
    block.cellEnds.resize(m_rowFirstCell + m_rowUsedCells);
    block.kinds.resize(m_rowFirstCell + m_rowUsedCells);
    block.text.resize(m_rowUsedCells == 0 ? block.text.size() : m_rowUsedText);
    m_openCellStart = block.text.size();
    // An all-empty row is only counted here; it is stored in front of the next used row, or never
    // if none follows.
    if (m_rowUsedCells == 0) {
        ++m_pendingEmptyRows;
    } else {
        storePendingEmptyRows();
        block.rowEnds.push_back(static_cast<std::uint32_t>(block.cellEnds.size()));
        ++m_store->m_rowCount;
        m_store->m_columnCount = std::max(m_store->m_columnCount, static_cast<int>(m_rowUsedCells));
        // Checked only after the row's end is stored, so a row never spans two blocks.
        closeBlockIfFull();
    }
    // current() is read again because closeBlockIfFull may have added a block, which can also
    // leave the reference block stale.
    m_rowFirstCell = current().cellEnds.size();
    m_rowUsedCells = 0;
    m_rowUsedText = current().text.size();
}

void CellStoreBuilder::storePendingEmptyRows() {
    // Empty rows are only stored once a later row holds something, so the store never ends in empty rows.
    CellStore::Block& block = current();
    // Each deferred row gets the previous row's end index as its own, so it spans zero cells.
    block.rowEnds.insert(block.rowEnds.end(), static_cast<std::size_t>(m_pendingEmptyRows),
                         static_cast<std::uint32_t>(m_rowFirstCell));
    m_store->m_rowCount += m_pendingEmptyRows;
    m_pendingEmptyRows = 0;
}

// A block closes once it holds 4096 rows or 4 MiB of text.
void CellStoreBuilder::closeBlockIfFull() {
    CellStore::Block& block = current();
    if (block.rowEnds.size() < BlockRows && block.text.size() < BlockTextBytes) {
        return;
    }
    block.rowEnds.shrink_to_fit();
    block.cellEnds.shrink_to_fit();
    block.kinds.shrink_to_fit();
    block.text.shrink_to_fit();
    CellStore::Block next;
    next.firstRow = m_store->m_rowCount;
    m_store->m_blocks.push_back(std::move(next));
    m_openCellStart = 0;
}

std::shared_ptr<const CellStore> CellStoreBuilder::finish() {
    CellStore::Block& block = current();
    // Anything of an unfinished row, and the empty rows after the last used one, hold nothing to keep.
    block.cellEnds.resize(block.rowEnds.empty() ? 0 : block.rowEnds.back());
    block.kinds.resize(block.cellEnds.size());
    block.text.resize(block.cellEnds.empty() ? 0 : block.cellEnds.back());
    // A block with no stored rows, a fresh one after a full block or the only one of an empty
    // sheet, is removed.
    if (block.rowEnds.empty()) {
        m_store->m_blocks.pop_back();
    } else {
        block.rowEnds.shrink_to_fit();
        block.cellEnds.shrink_to_fit();
        block.kinds.shrink_to_fit();
        block.text.shrink_to_fit();
    }
    m_store->m_blocks.shrink_to_fit();
    std::shared_ptr<const CellStore> built = std::move(m_store);
    // The builder restarts on a new store, so it can build another sheet without touching the one
    // returned.
    m_store = std::make_shared<CellStore>();
    m_store->m_blocks.emplace_back();
    m_openCellStart = m_rowFirstCell = m_rowUsedCells = m_rowUsedText = 0;
    m_rowsEnded = m_pendingEmptyRows = 0;
    return built;
}

}  // namespace quillbrook::workbook
