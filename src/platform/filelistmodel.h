#pragma once

#include "platform/window.h"

#include <QAbstractTableModel>
#include <QStringList>

namespace quillbrook::platform {

/**
 * The list of files to import, for the window's list view, the batch command and the tests alike: one text
 * per entry, in list order, and the report view's column headers.
 *
 * Entries are plain texts with no further data, so the model is a string list. Columns appear only once a
 * header has been added (the list is created without any, as the window is designed). As a FileList,
 * positions count from 1 and an out-of-range position throws Failure (KnownFailure::IndexOutOfBounds). A
 * list on its own has no selection; a view showing it answers selectedPosition() itself.
 */
class FileListModel final : public QAbstractTableModel, public FileList {
    Q_OBJECT

public:
    explicit FileListModel(QObject* parent = nullptr);

    // FileList
    void add(const QString& path) override { append(path); }
    void remove(int position) override;
    void clear() override;
    int count() const override { return static_cast<int>(m_texts.size()); }
    QString item(int position) const override;
    int selectedPosition() const override { return 0; }

    /// Throws Failure (KnownFailure::IndexOutOfBounds) unless 1 <= position <= count().
    void checkPosition(int position) const;
    /// Every entry, in list order.
    const QStringList& entries() const { return m_texts; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Appends one row at the end.
    void append(const QString& text);
    /// Removes one row; row counts from 0.
    void removeAt(int row);
    const QString& textAt(int row) const { return m_texts.at(row); }
    /// Replaces the text of one row (the pointer exchange of two entries).
    void setTextAt(int row, const QString& text);
    void addHeader(const QString& text);

private:
    QStringList m_texts;
    QStringList m_headers;
};

}  // namespace quillbrook::platform
