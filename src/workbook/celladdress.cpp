/*
 * Converts between zero-based cell positions and A1-style names; parsing reads only the part
 * before any ':' and checks it against the sheet size.
 */
#include "celladdress.h"

namespace quillbrook::workbook {

QString CellName(CellPosition cell) {
    return ColumnName(cell.column) + QString::number(cell.row + 1);
}

std::optional<CellPosition> ParseCellAddress(const QString& address, qint64 maxRows, int maxColumns) {
    const QString topLeft = address.section(QLatin1Char(':'), 0, 0).trimmed().toUpper();
    qsizetype at = 0;
    if (at < topLeft.size() && topLeft[at] == u'$') {
        ++at;
    }
    qint64 column = 0;
    const qsizetype lettersStart = at;
    // At most three letters are read: "AB" gives 1*26+2 = 28, column index 27, while "ABCD1" stops
    // at 'D' and fails below.
    while (at < topLeft.size() && topLeft[at] >= u'A' && topLeft[at] <= u'Z' && at - lettersStart < 3) {
        column = column * 26 + (topLeft[at].unicode() - u'A' + 1);
        ++at;
    }
    if (at == lettersStart) {
        return std::nullopt;
    }
    if (at < topLeft.size() && topLeft[at] == u'$') {
        ++at;
    }
    bool isNumber = false;
    const qint64 row = topLeft.mid(at).toLongLong(&isNumber);
    // A digit must directly follow the letters, so a sign or space that toLongLong might accept is
    // refused.
    if (at >= topLeft.size() || !topLeft[at].isDigit() || !isNumber || row < 1 || row > maxRows ||
        column > maxColumns) {
        return std::nullopt;
    }
    return CellPosition{row - 1, static_cast<int>(column - 1)};
}

}  // namespace quillbrook::workbook
