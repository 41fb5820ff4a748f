/*
 * Validates sheet names in two layers. SheetNameFormProblem judges a name on its own, and
 * SheetNameProblem adds the clash with other names compared through SheetNameKey. Each check
 * returns refusal text ready to show or throw, or an empty string when the name passes. Checks run
 * in a fixed order and the first failing one decides the message.
 */
#include "sheetname.h"

#include "base/nativepath.h"

#include <optional>

namespace quillbrook::workbook {

namespace {
constexpr char16_t ForbiddenCharacters[] = u":\\/?*[]";

/// The first code unit that no saved workbook can hold in a name, or none: half a surrogate pair, a control
/// character (XML 1.0 forbids most of them and the spreadsheet refuses them all), U+FFFE and U+FFFF.
std::optional<char16_t> firstInvalidUnit(QStringView name) {
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        // A well-formed surrogate pair is skipped whole. A lone high or low surrogate falls to the
        // next branch through isSurrogate.
        if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            ++i;
        } else if (QChar::isSurrogate(unit) || unit < 0x20 || unit == 0xFFFE || unit == 0xFFFF) {
            return unit;
        }
    }
    return std::nullopt;
}
}  // namespace

QString SheetNameProblem(const QString& name, const QStringList& otherNames) {
    const QString problem = SheetNameFormProblem(name);
    if (!problem.isEmpty()) {
        return problem;
    }
    const QString key = SheetNameKey(name);
    for (const QString& other : otherNames) {
        if (SheetNameKey(other) == key) {
            // The first clash in otherNames order is reported. A caller renaming a sheet must
            // leave that sheet's own name out of otherNames, or an unchanged name is refused.
            return SheetNameTakenText(name, other);
        }
    }
    return QString();
}

QString SheetNameKey(const QString& name) {
    // Uses Unicode case folding, so "Data" and "DATA" share one key.
    return name.toCaseFolded();
}

QString SheetNameTakenText(const QString& name, const QString& other) {
    return QStringLiteral(
               "The sheet name '%1' is already taken by the sheet '%2' (letter case does not tell sheet "
               "names "
               "apart).")
        .arg(name, other);
}

QString SheetNameFormProblem(const QString& name) {
    if (name.isEmpty()) {
        return QStringLiteral("A sheet name cannot be empty.");
    }
    // This runs before the length check so an unprintable unit is named exactly. For example, a
    // tab (0x09) is written in upper-case hex padded to four digits: U+0009.
    if (const auto invalid = firstInvalidUnit(name)) {
        return QStringLiteral("The sheet name '%1' contains U+%2, which is not text a sheet name can hold.")
            .arg(base::ShownPath(name))
            .arg(QString::number(*invalid, 16).toUpper().rightJustified(4, QLatin1Char('0')));
    }
    // Length counts UTF-16 units, so a character outside the Basic Multilingual Plane uses two of
    // the 31.
    if (name.size() > MaxSheetNameLength) {
        return QStringLiteral("The sheet name '%1' has %2 characters; a sheet name has at most %3.")
            .arg(name)
            .arg(name.size())
            .arg(MaxSheetNameLength);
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
    // The reserved name is compared without regard to case, so "history" is refused too.
    if (name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0) {
        return QStringLiteral("'%1' is reserved by the spreadsheet and cannot name a sheet.").arg(name);
    }
    return QString();
}

}  // namespace quillbrook::workbook
