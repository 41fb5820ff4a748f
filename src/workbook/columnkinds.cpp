/*
 * Gathers per-column flags for code columns as cells are noted row by row; noteCell for each cell
 * of a row comes before that row's endRow. Given header rows are matched in order through
 * m_nextHeader and noted nothing from. Without them, the first row's codes are held apart and
 * merged only at its end, once the row is known not to be a header.
 */
#include "columnkinds.h"

#include <algorithm>

namespace quillbrook::workbook {

namespace {

// The vector grows on demand, so a column never flagged reads as false.
void setAt(std::vector<bool>& flags, int column) {
    const auto index = static_cast<std::size_t>(column);
    if (flags.size() <= index) {
        flags.resize(index + 1, false);
    }
    flags[index] = true;
}

}  // namespace

ColumnKinds::ColumnKinds(std::optional<std::vector<qint64>> headerRows)
    : m_headerRows(std::move(headerRows)) {}

bool ColumnKinds::inHeaderRow() const {
    return m_headerRows && m_nextHeader < m_headerRows->size() && (*m_headerRows)[m_nextHeader] == m_row;
}

void ColumnKinds::noteCell(int column, const FieldType& type) {
    if (inHeaderRow()) {
        return;
    }
    if (!m_headerRows && m_row == 0) {
        // Whether the first row is a header is known only at its end.
        m_firstRowHasText = m_firstRowHasText || IsTextKind(type.kind);
        m_firstRowHasValue = m_firstRowHasValue || (type.kind != CellKind::Empty && !IsTextKind(type.kind));
        if (type.code) {
            setAt(m_firstRowCodes, column);
        }
        return;
    }
    if (type.code) {
        setAt(m_codes, column);
    }
}

void ColumnKinds::endRow() {
    if (inHeaderRow()) {
        ++m_nextHeader;
    } else if (!m_headerRows && m_row == 0) {
        // A first row such as `Id`,`Name` has text and no value, so it is a header and its codes
        // are dropped. In `B12`,`3` the number is a value, so the row votes and column 0 becomes a
        // code column.
        const bool header = m_firstRowHasText && !m_firstRowHasValue;
        if (!header) {
            for (std::size_t column = 0; column < m_firstRowCodes.size(); ++column) {
                if (m_firstRowCodes[column]) {
                    setAt(m_codes, static_cast<int>(column));
                }
            }
        }
        m_firstRowCodes.clear();
    }
    ++m_row;
}

bool ColumnKinds::anyCodes() const {
    return std::find(m_codes.begin(), m_codes.end(), true) != m_codes.end();
}

bool ColumnKinds::isCodeColumn(int column) const {
    const auto index = static_cast<std::size_t>(column);
    return index < m_codes.size() && m_codes[index];
}

}  // namespace quillbrook::workbook
