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
    const QByteArray encoded = QFile::encodeName(folder);
    const int fd = ::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw Failure::fromErrno(errno, folder);
    }
    DIR* const dir = ::fdopendir(fd);
    if (dir == nullptr) {
        const int error = errno;
        ::close(fd);
        throw Failure::fromErrno(error, folder);
    }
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
            names.append(QFile::decodeName(name));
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
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0) {
        throw Failure::fromErrno(errno, path);
    }
    if (!S_ISDIR(status.st_mode)) {
        throw Failure::fromErrno(ENOTDIR, path);
    }
    Folder folder;
    folder.path = path;
    folder.attributes = attributes(path);
    folder.isRootFolder = status.st_dev == m_rootDevice && status.st_ino == m_rootInode;
    folder.device = status.st_dev;
    folder.inode = status.st_ino;
    return folder;
}

QStringList PosixFileSystem::subFolders(const Folder& folder) {
    return listEntries(folder.path, EntryKind::Folder);
}

int PosixFileSystem::attributes(const QString& path) {
    const QByteArray encoded = withoutTrailingSeparators(path);
    struct stat status {};
    if (encoded.isEmpty() || ::lstat(encoded.constData(), &status) != 0) {
        throw Failure::fromErrno(encoded.isEmpty() ? ENOENT : errno, path);
    }
    int value = isHiddenName(encoded) ? Attribute::Hidden : 0;
    if (S_ISLNK(status.st_mode)) {
        value |= Attribute::ReparsePoint;
        if (::stat(encoded.constData(), &status) != 0) {
            return value;
        }
    }
    value |= typeFlags(status);
    if (::access(encoded.constData(), W_OK) != 0) {
        value |= Attribute::ReadOnly;
    }
    return value;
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
