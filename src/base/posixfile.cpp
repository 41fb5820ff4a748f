/*
 * POSIX wrappers that retry a call interrupted by a signal (EINTR) instead of reporting it as a
 * failure.
 */
#include "base/posixfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace quillbrook::base {

int OpenWithoutBlocking(int folder, const char* name, int flags, mode_t mode) {
    int descriptor = -1;
    do {
        descriptor = ::openat(folder, name, flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

int WriteAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        // A short write advances past what was written and loops for the rest.
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace quillbrook::base
