/*
 * Presents a Sheet to Qt views as a read-only table, reading counts, text and alignment from the
 * sheet on each call. setSheet wraps the pointer swap in a model reset, so attached views drop
 * their indexes and query again. A null sheet gives zero rows and columns.
 */
#include "sheetmodel.h"

#include "celladdress.h"
#include "sheet.h"

#include <algorithm>

namespace quillbrook::workbook {

SheetModel::SheetModel(QObject* parent) : QAbstractTableModel(parent) {}

void SheetModel::setSheet(const Sheet* sheet) {
    beginResetModel();
    m_sheet = sheet;
    endResetModel();
}

// Padding example: a 3-row sheet reports 100 rows and a 5,000-row sheet reports 5,000. So data()
// is also asked for cells past the sheet's own extent.
int SheetModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || m_sheet == nullptr) {
        return 0;
    }
    // A sheet holds at most 1,048,576 rows, well inside int.
    return std::max(static_cast<int>(m_sheet->rowCount()), MinimumRows);
}

int SheetModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid() || m_sheet == nullptr) {
        return 0;
    }
    // Columns are padded the same way, to at least 26.
    return std::max(m_sheet->columnCount(), MinimumColumns);
}

QVariant SheetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || m_sheet == nullptr) {
        return {};
    }
    switch (role) {
        case Qt::DisplayRole:
        case Qt::EditRole:
            return m_sheet->text(index.row(), index.column());
        case Qt::TextAlignmentRole: {
            const CellKind kind = m_sheet->kind(index.row(), index.column());
            // Empty cells and text kinds align left, everything else right. The flags are returned
            // as an int, the form views read for this role.
            const Qt::Alignment horizontal =
                kind == CellKind::Empty || IsTextKind(kind) ? Qt::AlignLeft : Qt::AlignRight;
            return static_cast<int>(horizontal | Qt::AlignVCenter);
        }
        default:
            return {};
    }
}

QVariant SheetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    // Columns take their labels from ColumnName and rows count from 1, so section 0 reads "1".
    return orientation == Qt::Horizontal ? ColumnName(section) : QString::number(section + 1);
}

Qt::ItemFlags SheetModel::flags(const QModelIndex& index) const {
    // There is no ItemIsEditable flag, so views offer no in-place editing even though EditRole
    // answers with the cell text.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

}  // namespace quillbrook::workbook
