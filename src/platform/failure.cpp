/*
 * Builds Failure objects, keeping the description both as a QString and as the runtime_error
 * message, and maps errno values to failure numbers.
 */
#include "failure.h"

#include "nativepath.h"

#include <cerrno>
#include <cstring>

namespace quillbrook::platform {

Failure::Failure(int number, const QString& description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

// ENOENT with a path gives PathNotFound and the shown path, ": ", then the strerror text. With no
// path, the description is the text alone.
Failure Failure::fromErrno(int errorNumber, const QString& path) {
    int number = FailureNumber::PathFileAccess;
    if (errorNumber == EACCES || errorNumber == EPERM) {
        number = FailureNumber::PermissionDenied;
    } else if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
        number = FailureNumber::PathNotFound;
    }
    const QString text = QString::fromLocal8Bit(std::strerror(errorNumber));
    return Failure(number, path.isEmpty() ? text : ShownPath(path) + QStringLiteral(": ") + text);
}

}  // namespace quillbrook::platform
