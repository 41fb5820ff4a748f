#pragma once

#include <QString>
#include <QStringView>

namespace quillbrook::text {

/**
 * The longest start of text that has at most maxUnits UTF-16 code units and ends between two characters as a
 * reader sees them (grapheme clusters): a cut never leaves half a surrogate pair, a letter without its
 * accent, or part of an emoji sequence. The limits of names are counted in code units, as the spreadsheet
 * counts them.
 */
QString LeftWholeCharacters(QStringView text, qsizetype maxUnits);

}  // namespace quillbrook::text
