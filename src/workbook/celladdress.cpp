#include "celladdress.h"

namespace quillbrook::workbook {

QString ColumnName(int column) {
    QString name;
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26) {
        name.prepend(QChar(u'A' + (rest - 1) % 26));
    }
    return name;
}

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
    if (at >= topLeft.size() || !topLeft[at].isDigit() || !isNumber || row < 1 || row > maxRows ||
        column > maxColumns) {
        return std::nullopt;
    }
    return CellPosition{row - 1, static_cast<int>(column - 1)};
}

QString GroupedNumber(qint64 value) {
    QString digits = QString::number(value < 0 ? -value : value);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace quillbrook::workbook
