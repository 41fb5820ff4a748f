/*
 * Keeps the process-wide title in a function-local static, empty until SetApplicationTitle sets
 * it.
 */
#include "apptitle.h"

namespace quillbrook::platform {

namespace {
QString& title() {
    static QString value;
    return value;
}
}  // namespace

QString ApplicationTitle() {
    return title();
}
void SetApplicationTitle(const QString& newTitle) {
    title() = newTitle;
}

}  // namespace quillbrook::platform
