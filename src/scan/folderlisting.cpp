#include "folderlisting.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "base/posixfile.h"
#include "base/utf8.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook::scan {

namespace {

/// A non-blocking open, closed at once, proves we may read the file. Only call it for a name already known
/// to be a regular file, so that a FIFO or a device is never opened.
bool opens(int folderFd, const char* name) {
    const int fd = base::OpenWithoutBlocking(folderFd, name, O_RDONLY);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

bool isOpenableAt(int folderFd, const char* name) {
    struct stat status {};
    return ::fstatat(folderFd, name, &status, 0) == 0 && S_ISREG(status.st_mode) && opens(folderFd, name);
}

bool opensName(int folderFd, const QString& name) {
    return opens(folderFd, base::EncodePath(name).constData());
}

}  // namespace

bool IsOpenableFile(const QString& path) {
    return !path.isEmpty() && isOpenableAt(AT_FDCWD, base::EncodePath(path).constData());
}

QStringList ListFolderFiles(platform::FileSystemObject& fileSystem, const QString& folder,
                            const QString& pattern) {
    QStringList names;
    try {
        names = fileSystem.fileNames(folder);
    } catch (const base::Failure& failure) {
        if (failure.number() == base::FailureNumber::PathNotFound) {
            return {};
        }
        throw;
    }
    // The listing has just read each name's type from the folder (it follows links), which is the stat that
    // IsOpenableFile makes before it opens. So each match is only opened, relative to the folder's own
    // descriptor: no path walk and no second stat for every file.
    const int folderFd = ::open(base::EncodePath(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const WildcardPattern wildcard(pattern);
    const QString prefix = folder.endsWith(Separator) ? folder : folder + Separator;
    const qsizetype prefixLength = base::EncodedPathLength(prefix);
    QStringList result;
    for (const QString& name : names) {
        // Opening relative to the folder would succeed where the whole path, which the import opens, is
        // longer than the kernel takes.
        if (!wildcard.matches(name) || prefixLength + base::EncodedPathLength(name) >= PathLimit) {
            continue;
        }
        const bool openable = folderFd >= 0 ? opensName(folderFd, name) : IsOpenableFile(prefix + name);
        if (openable) {
            result.append(name);
        }
    }
    if (folderFd >= 0) {
        ::close(folderFd);
    }
    return result;
}

bool IsTildeName(const QString& name) {
    return name.startsWith(QLatin1Char('~'));
}

bool IsWritableHiddenFile(int attributes) {
    return attributes == (platform::Attribute::Archive | platform::Attribute::Hidden);
}

}  // namespace quillbrook::scan
