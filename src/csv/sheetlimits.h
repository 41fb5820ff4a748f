#pragma once

#include "base/utf8.h"

#include <QString>
#include <QtGlobal>

#include <string_view>

namespace quillbrook::csv {

/// What one worksheet holds at most.
struct SheetLimits {
    qint64 rows = 1048576;
    int columns = 16384;
    int cellCharacters = 32767;  ///< counted in UTF-16 units, as the spreadsheet counts them
};

/// What did not fit into the sheet; all zero when everything did. Rows count from 1.
struct CsvLosses {
    qint64 firstRowLeftOut = 0;  ///< 0 when no row was left out
    qint64 lastRowLeftOut = 0;
    qint64 rowsWithColumnsLeftOut = 0;
    qint64 firstRowWithColumnsLeftOut = 0;
    qint64 cellsCut = 0;
    qint64 firstCutRow = 0;
    int firstCutColumn = 0;  ///< 1-based

    bool any() const { return firstRowLeftOut != 0 || rowsWithColumnsLeftOut != 0 || cellsCut != 0; }
    /// Not even the first row was kept: the sheet had no room left.
    bool nothingKept() const { return firstRowLeftOut == 1; }
};

/// The letters of a column counted from 0: A ... Z, AA ... XFD.
QString ColumnName(int column);

/// A count with thousands separators: 1048576 gives "1,048,576".
QString GroupedNumber(qint64 value);

/// The description of what a file lost to the limits, as one paragraph: it names the file (as ShownPath shows
/// it), says whether only what fits or nothing of it was loaded, and each part that was left out.
QString LossDescription(const QString& fileName, const CsvLosses& losses, const SheetLimits& limits);

/// Throws a Failure (1004, LossDescription) when anything was lost: what did not fit is never dropped in
/// silence.
void ThrowOnLosses(const QString& fileName, const CsvLosses& losses, const SheetLimits& limits);

/**
 * A CsvSplitter sink that keeps what fits the limits and counts what does not: rows beyond the last, fields
 * beyond the last column (when they hold text) and the characters of a cell beyond its limit. Reading never
 * stops early for it, so the losses are complete.
 *
 * Cells receives the kept text: `append(std::string_view)`, `openCell()` and `openCellSize()` for the open
 * cell's text, `truncateOpenCell(bytes)`, `endCell()` and `endRow()`. Rows beyond the last reach it no more.
 */
template <class Cells>
class LimitedFields final {
public:
    LimitedFields(const SheetLimits& limits, Cells& cells)
        : m_limits(limits),
          m_cells(cells),
          // The longest UTF-8 form of a cell that fits; beyond it the cell is cut anyway, so a single huge
          // field never grows the store.
          m_cellByteCap(static_cast<std::size_t>(qMax(limits.cellCharacters, 0)) * 3 + 4) {}

    void addText(const char* data, std::size_t size) {
        if (!storing()) {
            m_discardedText = m_discardedText || size > 0;
            return;
        }
        const std::size_t held = m_cells.openCellSize();
        if (held + size > m_cellByteCap) {
            size = held < m_cellByteCap ? m_cellByteCap - held : 0;
        }
        m_cells.append(std::string_view(data, size));
    }

    void endField(char) {
        if (storing()) {
            cutOpenCellToLimit();
            m_cells.endCell();
        } else if (m_discardedText) {
            if (m_row >= m_limits.rows) {
                m_rowLeftOut = true;
            } else {
                m_rowLostColumns = true;
            }
        }
        m_discardedText = false;
        ++m_column;
    }

    void endRow() {
        if (m_row < m_limits.rows) {
            m_cells.endRow();
            if (m_rowLostColumns) {
                if (m_losses.rowsWithColumnsLeftOut++ == 0) {
                    m_losses.firstRowWithColumnsLeftOut = m_row + 1;
                }
            }
        } else if (m_rowLeftOut) {
            if (m_losses.firstRowLeftOut == 0) {
                m_losses.firstRowLeftOut = m_limits.rows + 1;
            }
            m_losses.lastRowLeftOut = m_row + 1;
        }
        m_rowLostColumns = m_rowLeftOut = false;
        ++m_row;
        m_column = 0;
    }

    const CsvLosses& losses() const { return m_losses; }
    /// Rows ended so far, kept or not.
    qint64 rows() const { return m_row; }

private:
    bool storing() const { return m_row < m_limits.rows && m_column < m_limits.columns; }

    void cutOpenCellToLimit() {
        const std::string_view text = m_cells.openCell();
        const auto limit = static_cast<std::size_t>(qMax(m_limits.cellCharacters, 0));
        if (text.size() <= limit) {
            return;  // a UTF-8 byte never stands for more than one UTF-16 unit
        }
        std::size_t units = 0;
        for (std::size_t at = 0; at < text.size(); ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if (base::IsUtf8Continuation(byte)) {
                continue;
            }
            const std::size_t width = byte >= 0xF0 ? 2 : 1;
            if (units + width > limit) {
                m_cells.truncateOpenCell(at);
                if (m_losses.cellsCut++ == 0) {
                    m_losses.firstCutRow = m_row + 1;
                    m_losses.firstCutColumn = m_column + 1;
                }
                return;
            }
            units += width;
        }
    }

    SheetLimits m_limits;
    Cells& m_cells;
    std::size_t m_cellByteCap;
    CsvLosses m_losses;
    qint64 m_row = 0;
    int m_column = 0;
    bool m_discardedText = false;
    bool m_rowLostColumns = false;
    bool m_rowLeftOut = false;
};

}  // namespace quillbrook::csv
