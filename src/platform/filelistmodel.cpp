/*
 * Implements the file list as a flat table model over a QStringList. FileList calls take 1-based
 * positions, check them with checkPosition, then use the 0-based row methods. Each change is
 * bracketed by the model's begin/end notifications so attached views stay in step. Column headers
 * live in a separate list, and only column 0 carries data.
 */
#include "filelistmodel.h"

#include "base/failure.h"
#include "base/nativepath.h"

namespace quillbrook::platform {

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: any valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_texts.size());
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_headers.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // Only the first column carries the entry; further headers would show empty cells.
    if (!index.isValid() || index.column() != 0 || index.row() >= m_texts.size()) {
        return {};
    }
    // No tool tip per row: the list's own tool tip explains how to use it.
    if (role == Qt::DisplayRole) {
        return base::ShownPath(m_texts.at(index.row()));
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_headers.size()) {
        return m_headers.at(section);
    }
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    // Selectable but never editable and never dragged by the view itself.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void FileListModel::append(const QString& text) {
    const int row = static_cast<int>(m_texts.size());
    // The begin/end pair must bracket the append so views insert the new row at the right place.
    beginInsertRows(QModelIndex(), row, row);
    m_texts.append(text);
    endInsertRows();
}

void FileListModel::checkPosition(int position) const {
    // With three entries, positions 1 to 3 pass, while 0 or 4 throw.
    if (position < 1 || position > count()) {
        throw base::Failure(base::KnownFailure::IndexOutOfBounds);
    }
}

void FileListModel::remove(int position) {
    checkPosition(position);
    removeAt(position - 1);
}

QString FileListModel::item(int position) const {
    checkPosition(position);
    return m_texts.at(position - 1);
}

// The row is not checked here. remove() validates the 1-based position first and then subtracts
// one.
void FileListModel::removeAt(int row) {
    beginRemoveRows(QModelIndex(), row, row);
    m_texts.removeAt(row);
    endRemoveRows();
}

void FileListModel::clear() {
    // A reset makes views rebuild at once instead of removing rows one by one.
    beginResetModel();
    m_texts.clear();
    endResetModel();
}

void FileListModel::setTextAt(int row, const QString& text) {
    // The row must already exist, and only DisplayRole is announced as changed.
    m_texts[row] = text;
    const QModelIndex changed = index(row, 0);
    Q_EMIT dataChanged(changed, changed, {Qt::DisplayRole});
}

void FileListModel::addHeader(const QString& text) {
    // Until the first header is added, columnCount is 0 and views show no column.
    const int column = static_cast<int>(m_headers.size());
    beginInsertColumns(QModelIndex(), column, column);
    m_headers.append(text);
    endInsertColumns();
}

}  // namespace quillbrook::platform
