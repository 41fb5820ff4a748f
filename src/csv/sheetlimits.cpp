/*
 * Turns the counts a LimitedFields sink gathered into the text of one failure. ColumnName and
 * GroupedNumber format the numbers, and LossDescription joins the parts about rows left out,
 * columns left out and cut cells into one paragraph. ThrowOnLosses raises that paragraph only when
 * CsvLosses::any() holds.
 */
#include "csv/sheetlimits.h"

#include "base/failure.h"
#include "base/nativepath.h"

#include <QStringList>

namespace quillbrook::csv {

QString ColumnName(int column) {
    QString name;
    // Counts in base 26 without a zero digit: rest starts at column + 1, so Z follows Y and AA
    // follows Z. For column 27, rest 28 gives 'B', then rest (27 / 26) = 1 gives 'A', so "AB".
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26) {
        name.prepend(QChar(u'A' + (rest - 1) % 26));
    }
    return name;
}

QString GroupedNumber(qint64 value) {
    // Groups the magnitude and adds the sign back afterwards, so the minus never counts as a
    // digit.
    QString digits = QString::number(value < 0 ? -value : value);
    // Commas are inserted from the right, so each insertion leaves the earlier positions valid.
    // For 1234567 (7 digits), they go in at 4 and then at 1, giving "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, QLatin1Char(','));
    }
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

QString LossDescription(const QString& fileName, const CsvLosses& losses, const SheetLimits& limits) {
    QStringList parts;
    if (losses.firstRowLeftOut != 0) {
        // The count is the span from the first row left out to the last: rows 1048577 to 1048580
        // give 4.
        const qint64 count = losses.lastRowLeftOut - losses.firstRowLeftOut + 1;
        parts << (count == 1 ? QStringLiteral("row %1").arg(GroupedNumber(losses.firstRowLeftOut))
                             : QStringLiteral("rows %1 to %2 (%3 rows)")
                                   .arg(GroupedNumber(losses.firstRowLeftOut),
                                        GroupedNumber(losses.lastRowLeftOut), GroupedNumber(count)));
    }
    if (losses.rowsWithColumnsLeftOut != 0) {
        // limits.columns - 1 turns the count into the 0-based index that ColumnName takes, so
        // 16384 columns name the last kept column XFD.
        parts << QStringLiteral("the fields after column %1 (%2) in %3, the first of them row %4")
                     .arg(ColumnName(limits.columns - 1), GroupedNumber(limits.columns),
                          losses.rowsWithColumnsLeftOut == 1
                              ? QStringLiteral("1 row")
                              : QStringLiteral("%1 rows").arg(GroupedNumber(losses.rowsWithColumnsLeftOut)),
                          GroupedNumber(losses.firstRowWithColumnsLeftOut));
    }
    if (losses.cellsCut != 0) {
        // firstCutColumn is 1-based, hence the - 1: row 3, column 2 gives "B3".
        const QString firstCell = ColumnName(losses.firstCutColumn - 1) + QString::number(losses.firstCutRow);
        parts << QStringLiteral("the characters after the first %1 of %2, the first of them %3")
                     .arg(GroupedNumber(limits.cellCharacters),
                          losses.cellsCut == 1
                              ? QStringLiteral("1 cell")
                              : QStringLiteral("%1 cells").arg(GroupedNumber(losses.cellsCut)),
                          firstCell);
    }
    const QString shown = base::ShownPath(fileName);
    return QStringLiteral(
               "'%1' does not fit in one worksheet (at most %2 rows, %3 columns and %4 characters a "
               "cell), so %5 was loaded. Left out: %6.")
        .arg(shown, GroupedNumber(limits.rows), GroupedNumber(limits.columns),
             GroupedNumber(limits.cellCharacters),
             losses.nothingKept() ? QStringLiteral("nothing of '%1'").arg(shown)
                                  : QStringLiteral("only what fits"),
             parts.join(QStringLiteral("; ")));
}

void ThrowOnLosses(const QString& fileName, const CsvLosses& losses, const SheetLimits& limits) {
    // Nothing happens without losses, so a caller can call this after every load.
    if (losses.any()) {
        throw base::Failure(base::FailureNumber::ApplicationDefined,
                            LossDescription(fileName, losses, limits));
    }
}

}  // namespace quillbrook::csv
