#include "sheetname.h"

namespace quillbrook::workbook {

namespace {
constexpr qsizetype MaxSheetNameLength = 31;
constexpr char16_t ForbiddenCharacters[] = u":\\/?*[]";
}  // namespace

QString SheetNameProblem(const QString& name, const QStringList& otherNames) {
    if (name.isEmpty()) {
        return QStringLiteral("A sheet name cannot be empty.");
    }
    if (name.size() > MaxSheetNameLength) {
        return QStringLiteral("The sheet name '%1' has %2 characters; a sheet name has at most 31.")
            .arg(name)
            .arg(name.size());
    }
    for (const QChar character : name) {
        if (QStringView(ForbiddenCharacters).contains(character)) {
            return QStringLiteral(
                       "The sheet name '%1' contains '%2'; a sheet name cannot contain any of "
                       ": \\ / ? * [ ].")
                .arg(name, character);
        }
    }
    if (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\''))) {
        return QStringLiteral(
                   "The sheet name '%1' begins or ends with an apostrophe, which a sheet name cannot.")
            .arg(name);
    }
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("'%1' is reserved by the spreadsheet and cannot name a sheet.").arg(name);
    }
    for (const QString& other : otherNames) {
        if (other.compare(name, Qt::CaseInsensitive) == 0) {
            return QStringLiteral(
                       "The sheet name '%1' is already taken by the sheet '%2' (letter case does not "
                       "tell sheet names apart).")
                .arg(name, other);
        }
    }
    return QString();
}

}  // namespace quillbrook::workbook
