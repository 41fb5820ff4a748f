/*
 * Scans FileList entries by their 1-based positions, comparing each exactly with the path.
 */
#include "window.h"

namespace quillbrook::platform {

bool FileList::isInList(const QString& path) const {
    const int total = count();
    for (int position = 1; position <= total; ++position) {
        if (item(position) == path) {
            return true;
        }
    }
    return false;
}

}  // namespace quillbrook::platform
