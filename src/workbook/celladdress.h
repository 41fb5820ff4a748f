#pragma once

#include "csv/sheetlimits.h"

#include <QString>

#include <optional>

namespace quillbrook::workbook {

/// A cell counted from 0 (row 0, column 0 is A1).
struct CellPosition {
    qint64 row = 0;
    int column = 0;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

using csv::ColumnName;
using csv::GroupedNumber;

/// The A1-style name of a cell: "B3".
QString CellName(CellPosition cell);

/// The top left cell of an A1-style address ("B3", "$B$3", "A1:C9"); nullopt when it is none or lies
/// beyond the given sheet size.
std::optional<CellPosition> ParseCellAddress(const QString& address, qint64 maxRows, int maxColumns);

}  // namespace quillbrook::workbook
