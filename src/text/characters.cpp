/*
 * Cuts text to a UTF-16 length without splitting a grapheme cluster.
 */
#include "text/characters.h"

#include <QTextBoundaryFinder>

namespace quillbrook::text {

QString LeftWholeCharacters(QStringView text, qsizetype maxUnits) {
    if (text.size() <= maxUnits) {
        return text.toString();
    }
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    boundaries.setPosition(maxUnits);
    // Inside a cluster the cut moves back to its start; max turns toPreviousBoundary's -1 into an
    // empty result.
    const qsizetype end = boundaries.isAtBoundary() ? maxUnits : boundaries.toPreviousBoundary();
    return text.left(std::max<qsizetype>(end, 0)).toString();
}

}  // namespace quillbrook::text
