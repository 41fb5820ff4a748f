#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace quillbrook::ui {

/**
 * The rows of ListView1: one text per entry, in list order, and the report view's column headers.
 *
 * Entries are plain texts with no further data, so the model is a string list. Columns appear only once a
 * header has been added (the list is created without any, as the window is designed).
 */
class FileListModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    /// Appends one row at the end.
    void append(const QString& text);
    /// Removes one row; row counts from 0.
    void removeAt(int row);
    void clear();
    const QString& textAt(int row) const { return m_texts.at(row); }
    /// Replaces the text of one row (the pointer exchange of two entries).
    void setTextAt(int row, const QString& text);
    void addHeader(const QString& text);

private:
    QStringList m_texts;
    QStringList m_headers;
};

}  // namespace quillbrook::ui
