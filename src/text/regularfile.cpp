/*
 * Reads regular files and in-memory bytes through the ByteSource interface, and gives helpers that
 * loop over any source. RegularFile checks the path with stat before opening and checks the open
 * descriptor with fstat after, and both checks refuse anything but a regular file. requireRegular
 * turns a folder into an EISDIR failure and any other kind into a PathFileAccess failure that
 * names the kind. ReadFully repeats read until it gets 0, and ReadWholeFile builds on it by
 * doubling its buffer until a round leaves room unfilled.
 */
#include "text/regularfile.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "base/posixfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace quillbrook::text {

namespace {

// Used both by requireRegular and by NotRegularFileText, so the thrown failure and the text built
// elsewhere are worded the same.
base::Failure notRegularFile(const QString& path, const QString& kind) {
    return base::Failure::aboutFile(path, QStringLiteral("Is %1, not a regular file").arg(kind),
                                    base::FailureNumber::PathFileAccess);
}

/// Throws unless status describes a regular file.
void requireRegular(const struct stat& status, const QString& path) {
    if (S_ISREG(status.st_mode)) {
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        // A folder gets the platform's own text for EISDIR rather than the "not a regular file"
        // wording.
        throw base::Failure::fromErrno(EISDIR, path);
    }
    const QString kind = S_ISFIFO(status.st_mode)   ? QStringLiteral("a FIFO")
                         : S_ISCHR(status.st_mode)  ? QStringLiteral("a character device")
                         : S_ISBLK(status.st_mode)  ? QStringLiteral("a block device")
                         : S_ISSOCK(status.st_mode) ? QStringLiteral("a socket")
                                                    : QStringLiteral("something else");
    throw notRegularFile(path, kind);
}

}  // namespace

qsizetype ReadFully(ByteSource& source, char* into, qsizetype size) {
    qsizetype done = 0;
    // Only a read of 0, the end, stops the loop early; a short read is followed by another.
    // Example: a MemoryBytes cut into blocks of 3, asked for 7 bytes, gives 3, then 3, then 1.
    while (done < size) {
        const qsizetype got = source.read(into + done, size - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

qsizetype MemoryBytes::read(char* into, qsizetype size) {
    // The count is bounded by the caller's room, the block size and what is left. At the end it is
    // 0, which is how readers learn that the source has ended.
    const qsizetype count = std::min({size, m_blockBytes, m_bytes.size() - m_position});
    if (count > 0) {
        std::memcpy(into, m_bytes.data() + m_position, static_cast<std::size_t>(count));
    }
    m_position += count;
    return count;
}

QString NotRegularFileText(const QString& path, const QString& kind) {
    return notRegularFile(path, kind).description();
}

RegularFile::RegularFile(const QString& path) : m_path(path) {
    const QByteArray native = base::EncodePath(path);
    struct stat status {};
    // The path is checked before opening, so a folder or a FIFO is refused without ever being
    // opened.
    if (::stat(native.constData(), &status) != 0) {
        throw base::Failure::fromErrno(errno, path);
    }
    requireRegular(status, path);
    // Without blocking: should a FIFO be swapped in after the test above, opening it must not wait.
    m_descriptor = base::OpenWithoutBlocking(AT_FDCWD, native.constData(), O_RDONLY);
    if (m_descriptor < 0) {
        throw base::Failure::fromErrno(errno, path);
    }
    // A constructor that throws gets no destructor call, so the catch below must close the
    // descriptor itself before rethrowing.
    try {
        if (::fstat(m_descriptor, &status) != 0) {
            throw base::Failure::fromErrno(errno, path);
        }
        // This checks what was actually opened, because the path may name something different from
        // what stat saw.
        requireRegular(status, path);
    } catch (...) {
        ::close(m_descriptor);
        throw;
    }
}

RegularFile::~RegularFile() {
    ::close(m_descriptor);
}

qsizetype RegularFile::read(char* into, qsizetype size) {
    for (;;) {
        const ssize_t got = ::read(m_descriptor, into, static_cast<std::size_t>(size));
        if (got >= 0) {
            return got;
        }
        // A read interrupted by a signal is retried, and any other error throws with the path.
        if (errno != EINTR) {
            throw base::Failure::fromErrno(errno, m_path);
        }
    }
}

void RegularFile::rewind() {
    if (::lseek(m_descriptor, 0, SEEK_SET) < 0) {
        throw base::Failure::fromErrno(errno, m_path);
    }
}

QByteArray ReadWholeFile(const QString& path) {
    RegularFile file(path);
    QByteArray bytes;
    qsizetype filled = 0;
    for (;;) {
        // The buffer grows to the larger of twice the bytes filled and 64 KiB: 65536, then 131072,
        // then 262144, and so on.
        bytes.resize(std::max<qsizetype>(filled * 2, 64 * 1024));
        const qsizetype got = ReadFully(file, bytes.data() + filled, bytes.size() - filled);
        filled += got;
        // An unfilled buffer means the file has ended. A file of exactly 65536 bytes fills the
        // first buffer, so it goes one more round at 131072, reads 0 and stops.
        if (filled < bytes.size()) {
            break;
        }
    }
    // This drops the unfilled tail of the last buffer.
    bytes.truncate(filled);
    return bytes;
}

}  // namespace quillbrook::text
