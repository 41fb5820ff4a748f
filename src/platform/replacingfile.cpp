#include "replacingfile.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "base/posixfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace quillbrook::platform {

namespace {

/// The permissions of the file being replaced, or those a newly created file would get.
mode_t permissionsFor(const QByteArray& target) {
    struct stat existing {};
    if (::stat(target.constData(), &existing) == 0) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

/// "folder/.name.XXXXXX" beside the target, as bytes for mkstemp.
QByteArray temporaryPattern(const QByteArray& target) {
    const qsizetype slash = target.lastIndexOf('/');
    const QByteArray folder = slash < 0 ? QByteArray(".") : target.left(slash + 1);
    return (slash < 0 ? folder + '/' : folder) + '.' + target.mid(slash + 1) + ".XXXXXX";
}

}  // namespace

ReplacingFile::ReplacingFile(const QString& target) : m_target(target) {
    QByteArray pattern = temporaryPattern(base::EncodePath(target));
    m_descriptor = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_descriptor < 0) {
        throw base::Failure::fromErrno(errno, target);
    }
    m_path = base::DecodePath(pattern);
}

ReplacingFile::~ReplacingFile() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
    if (!m_committed) {
        ::unlink(base::EncodePath(m_path).constData());
    }
}

void ReplacingFile::write(const char* data, qint64 size) {
    const int error = base::WriteAll(m_descriptor, data, static_cast<std::size_t>(size));
    if (error != 0) {
        throw base::Failure::fromErrno(error, m_target);
    }
}

void ReplacingFile::commit() {
    const QByteArray target = base::EncodePath(m_target);
    // Written data reaches the disk before the name does, so a crash never leaves a short file in its place.
    if (::fchmod(m_descriptor, permissionsFor(target)) != 0 || ::fsync(m_descriptor) != 0) {
        throw base::Failure::fromErrno(errno, m_target);
    }
    const int closeError = ::close(std::exchange(m_descriptor, -1)) != 0 ? errno : 0;
    if (closeError != 0) {
        throw base::Failure::fromErrno(closeError, m_target);
    }
    if (::rename(base::EncodePath(m_path).constData(), target.constData()) != 0) {
        throw base::Failure::fromErrno(errno, m_target);
    }
    m_committed = true;
}

}  // namespace quillbrook::platform
