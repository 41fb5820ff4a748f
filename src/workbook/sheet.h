#pragma once

#include "celladdress.h"
#include "cellstore.h"

#include <QString>

#include <memory>
#include <string_view>

namespace quillbrook::workbook {

/// One worksheet: a name, its cells and its active cell.
class Sheet final {
public:
    explicit Sheet(QString name);

    QString name() const { return m_name; }
    /// Sets the name without checking it; Workbook::renameSheet checks.
    void setName(const QString& name) { m_name = name; }

    qint64 rowCount() const { return m_cells->rowCount(); }
    int columnCount() const { return m_cells->columnCount(); }
    QString text(qint64 row, int column) const;
    std::string_view utf8(qint64 row, int column) const { return m_cells->text(row, column); }
    CellKind kind(qint64 row, int column) const { return m_cells->kind(row, column); }

    const CellStore& cells() const { return *m_cells; }
    std::shared_ptr<const CellStore> sharedCells() const { return m_cells; }
    void setCells(std::shared_ptr<const CellStore> cells);

    /// A table to filter: the first row is its header, frozen above the rest, with filter buttons over the
    /// used range; saved so and shown so.
    bool isTable() const { return m_table; }
    void setTable(bool table) { m_table = table; }

    CellPosition activeCell() const { return m_activeCell; }
    void setActiveCell(CellPosition cell) { m_activeCell = cell; }

private:
    QString m_name;
    std::shared_ptr<const CellStore> m_cells;
    CellPosition m_activeCell;
    bool m_table = false;
};

}  // namespace quillbrook::workbook
