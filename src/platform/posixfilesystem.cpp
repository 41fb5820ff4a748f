#include "posixfilesystem.h"

#include "failure.h"
#include "textstreams.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillbrook::platform {

namespace {

/// The path without trailing separators, so that lstat describes a link itself rather than its target.
QByteArray withoutTrailingSeparators(const QString& path) {
    QByteArray encoded = QFile::encodeName(path);
    while (encoded.size() > 1 && encoded.endsWith('/')) {
        encoded.chop(1);
    }
    return encoded;
}

bool isHiddenName(const QByteArray& encodedPath) {
    const qsizetype slash = encodedPath.lastIndexOf('/');
    const QByteArray name = encodedPath.mid(slash + 1);
    return name.startsWith('.') && name != "." && name != "..";
}

int typeFlags(const struct stat& status) {
    if (S_ISDIR(status.st_mode)) {
        return Attribute::Directory;
    }
    if (S_ISREG(status.st_mode)) {
        return Attribute::Archive;
    }
    return 0;
}

/// What one path is: its attribute value and, through a link, what the link points at.
struct PathStatus {
    int attributes = 0;
    struct stat target {};
    int targetError = 0;  ///< errno of following a broken link, else 0
};

/// One lstat, a stat only for links, one access: the fewest calls that give the whole attribute value.
PathStatus describe(const QString& path) {
    const QByteArray encoded = withoutTrailingSeparators(path);
    PathStatus status;
    if (encoded.isEmpty() || ::lstat(encoded.constData(), &status.target) != 0) {
        throw Failure::fromErrno(encoded.isEmpty() ? ENOENT : errno, path);
    }
    status.attributes = isHiddenName(encoded) ? Attribute::Hidden : 0;
    if (S_ISLNK(status.target.st_mode)) {
        status.attributes |= Attribute::ReparsePoint;
        if (::stat(encoded.constData(), &status.target) != 0) {
            status.targetError = errno;
            return status;
        }
    }
    status.attributes |= typeFlags(status.target);
    if (::access(encoded.constData(), W_OK) != 0) {
        status.attributes |= Attribute::ReadOnly;
    }
    return status;
}

enum class EntryKind { Folder, RegularFile };

/// True when the entry is of the wanted kind; links and entries of unknown type are resolved with fstatat.
bool entryIs(int folderFd, const dirent& entry, EntryKind kind) {
    const unsigned char wantedType = kind == EntryKind::Folder ? DT_DIR : DT_REG;
    if (entry.d_type == wantedType) {
        return true;
    }
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
        return false;
    }
    struct stat status {};
    if (::fstatat(folderFd, entry.d_name, &status, 0) != 0) {
        return false;  // a broken link, or one that vanished while we looked
    }
    return kind == EntryKind::Folder ? S_ISDIR(status.st_mode) : S_ISREG(status.st_mode);
}

/// The sorted bare names of one folder's entries of one kind; never "." or "..".
QStringList listEntries(const QString& folder, EntryKind kind) {
    DIR* const dir = ::opendir(QFile::encodeName(folder).constData());
    if (dir == nullptr) {
        throw Failure::fromErrno(errno, folder);
    }
    const int fd = ::dirfd(dir);
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent* const entry = ::readdir(dir);
        if (entry == nullptr) {
            break;
        }
        const char* const name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        if (entryIs(fd, *entry, kind)) {
            // What QFile::decodeName does on Linux in Qt 6, without its detour through the system codec.
            names.append(QString::fromUtf8(name));
        }
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        throw Failure::fromErrno(readError, folder);
    }
    SortLikeWindowsListing(names);
    return names;
}

}  // namespace

void SortLikeWindowsListing(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& left, const QString& right) {
        const int folded = QString::compare(left, right, Qt::CaseInsensitive);
        return folded != 0 ? folded < 0 : left < right;
    });
}

PosixFileSystem::PosixFileSystem() {
    struct stat root {};
    if (::stat("/", &root) == 0) {
        m_rootDevice = root.st_dev;
        m_rootInode = root.st_ino;
    }
}

Folder PosixFileSystem::getFolder(const QString& path) {
    const PathStatus status = describe(path);
    if (status.targetError != 0) {
        throw Failure::fromErrno(status.targetError, path);
    }
    if (!S_ISDIR(status.target.st_mode)) {
        throw Failure::fromErrno(ENOTDIR, path);
    }
    Folder folder;
    folder.path = path;
    folder.attributes = status.attributes;
    folder.isRootFolder = status.target.st_dev == m_rootDevice && status.target.st_ino == m_rootInode;
    folder.device = status.target.st_dev;
    folder.inode = status.target.st_ino;
    return folder;
}

QStringList PosixFileSystem::subFolders(const Folder& folder) {
    return listEntries(folder.path, EntryKind::Folder);
}

int PosixFileSystem::attributes(const QString& path) {
    return describe(path).attributes;
}

QStringList PosixFileSystem::fileNames(const QString& folder) {
    return listEntries(folder, EntryKind::RegularFile);
}

std::unique_ptr<TextStream> PosixFileSystem::openAsTextStream(const QString& path, TextFormat format) {
    return OpenTextStreamForReading(path, format);
}

std::unique_ptr<TextStream> PosixFileSystem::openTextFile(const QString& path, IoMode mode,
                                                          TextFormat format) {
    return OpenTextStreamForWriting(path, mode, format);
}

void PosixFileSystem::deleteFile(const QString& path, bool force) {
    DeleteFileForced(path, force);
}

std::unique_ptr<FileSystemObject> CreateFileSystemObject() {
    return std::make_unique<PosixFileSystem>();
}

bool PathExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0;
}

}  // namespace quillbrook::platform
