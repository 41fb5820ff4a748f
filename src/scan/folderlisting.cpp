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

/// stat says a regular file, then a non-blocking open proves we may read it.
bool isOpenableAt(int folderFd, const char* name) {
    struct stat status {};
    if (::fstatat(folderFd, name, &status, 0) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    const int fd = ::openat(folderFd, name, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    return true;
}

}  // namespace

bool MatchesWildcard(const QString& name, const QString& pattern) {
    const QString foldedName = name.toCaseFolded();
    const QString foldedPattern = pattern.toCaseFolded();
    if (matchesFolded(foldedName, foldedPattern)) {
        return true;
    }
    // A trailing ".*" may also match the end of a name that has no such part, as in "report.*" for "report".
    return foldedPattern.endsWith(QStringLiteral(".*")) &&
           matchesFolded(foldedName, QStringView(foldedPattern).chopped(2));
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
    // Each candidate is checked relative to the folder's own descriptor, so the kernel does not walk the
    // whole path again for every file.
    const int folderFd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    QStringList result;
    result.reserve(names.size());
    for (const QString& name : names) {
        if (!MatchesWildcard(name, pattern)) {
            continue;
        }
        const bool openable =
            folderFd >= 0
                ? isOpenableAt(folderFd, QFile::encodeName(name).constData())
                : IsOpenableFile(folder + (folder.endsWith(Separator) ? QString() : QString(Separator)) +
                                 name);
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
