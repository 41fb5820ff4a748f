#pragma once

#include <QString>
#include <QStringList>

namespace quillbrook::workbook {

/// The longest sheet name, in UTF-16 units as the spreadsheet counts them.
inline constexpr qsizetype MaxSheetNameLength = 31;

/**
 * Why `name` cannot name a sheet beside sheets named `otherNames`, or an empty string when it can. The rules
 * are the spreadsheet's: 1 to 31 characters, none of : \ / ? * [ ], no apostrophe first or last, not
 * "History" in any letter case, and no other sheet of the same name without regard to letter case.
 */
QString SheetNameProblem(const QString& name, const QStringList& otherNames);

/// Why `name` cannot name any sheet whatever the other sheets are called, or an empty string when it can.
QString SheetNameFormProblem(const QString& name);

/// The refusal of `name` because the sheet `other` already has it without regard to letter case.
QString SheetNameTakenText(const QString& name, const QString& other);

/// The key under which two names that differ only in letter case are the same name.
QString SheetNameKey(const QString& name);

}  // namespace quillbrook::workbook
