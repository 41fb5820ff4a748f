#include "folderlisting.h"

#include "platform/failure.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook::scan {

namespace {

/// Glob matching with "*" backtracking; both sides arrive case-folded.
bool matchesFolded(QStringView name, QStringView pattern) {
    qsizetype n = 0;
    qsizetype p = 0;
    qsizetype starAt = -1;
    qsizetype resumeAt = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            starAt = p++;
            resumeAt = n;
        } else if (starAt >= 0) {
            p = starAt + 1;
            n = ++resumeAt;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') {
        ++p;
    }
    return p == pattern.size();
}

/// A non-blocking open, closed at once, proves we may read the file. Only call it for a name already known
/// to be a regular file, so that a FIFO or a device is never opened.
bool opens(int folderFd, const char* name) {
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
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

bool matchesFoldedPattern(const QString& name, const QString& foldedPattern) {
    const QString foldedName = name.toCaseFolded();
    if (matchesFolded(foldedName, foldedPattern)) {
        return true;
    }
    // A trailing ".*" may also match the end of a name that has no such part, as in "report.*" for "report".
    return foldedPattern.endsWith(QStringLiteral(".*")) &&
           matchesFolded(foldedName, QStringView(foldedPattern).chopped(2));
}

}  // namespace

bool MatchesWildcard(const QString& name, const QString& pattern) {
    return matchesFoldedPattern(name, pattern.toCaseFolded());
}

bool IsOpenableFile(const QString& path) {
    return !path.isEmpty() && isOpenableAt(AT_FDCWD, QFile::encodeName(path).constData());
}

QStringList ListFolderFiles(platform::FileSystemObject& fileSystem, const QString& folder,
                            const QString& pattern) {
    QStringList names;
    try {
        names = fileSystem.fileNames(folder);
    } catch (const platform::Failure& failure) {
        if (failure.number() == platform::FailureNumber::PathNotFound) {
            return {};
        }
        throw;
    }
    // The listing has just read each name's type from the folder (it follows links), which is the stat that
    // IsOpenableFile makes before it opens. So each match is only opened, relative to the folder's own
    // descriptor: no path walk and no second stat for every file.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    const QString foldedPattern = pattern.toCaseFolded();
    const QString prefix = folder.endsWith(Separator) ? folder : folder + Separator;
    QStringList result;
    for (const QString& name : names) {
        if (!matchesFoldedPattern(name, foldedPattern)) {
            continue;
        }
        const bool openable =
            folderFd >= 0 ? opens(folderFd, name.toUtf8().constData()) : IsOpenableFile(prefix + name);
        if (openable) {
            result.append(name);
        }
    }
    if (folderFd >= 0) {
        ::close(folderFd);
    }
    return result;
}

}  // namespace quillbrook::scan
