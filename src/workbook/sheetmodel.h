#pragma once

#include <QAbstractTableModel>

namespace quillbrook::workbook {

class Sheet;

/**
 * A read-only table model straight over a sheet's cell store: nothing is copied, so it stays light at a
 * million rows. The grid is padded to a minimum size so that a small or empty sheet still looks like a sheet.
 * Headers are column letters and row numbers; numbers and dates are right-aligned.
 */
class SheetModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    static constexpr int MinimumRows = 100;
    static constexpr int MinimumColumns = 26;

    explicit SheetModel(QObject* parent = nullptr);

    /// Shows another sheet (or the same one after its cells changed); nullptr shows nothing.
    void setSheet(const Sheet* sheet);
    const Sheet* sheet() const { return m_sheet; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const Sheet* m_sheet = nullptr;
};

}  // namespace quillbrook::workbook
