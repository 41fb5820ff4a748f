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

}  // namespace quillbrook::workbook
