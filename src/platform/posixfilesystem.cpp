/*
 * Implements the file-system object over POSIX calls. describe turns one lstat, plus a stat only
 * through a link, into an attribute value, and getFolder and attributes build on it. readFolder
 * makes a single pass with readdir, classifies each entry through kindOf and feeds subFolders,
 * fileNames and folderEntries with sorted names. Text streams are handed to
 * OpenTextStreamForReading and OpenTextStreamForWriting, deletion to DeleteFileForced. The root
 * folder's device and inode are read once at construction and compared by every getFolder.
 */
#include "posixfilesystem.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "base/paths.h"
#include "textstreams.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace quillbrook::platform {

namespace {

bool isHiddenName(const QByteArray& encodedPath) {
    // Without a slash lastIndexOf gives -1, so mid(0) takes the whole path; "." and ".."
    // themselves are not hidden.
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

/// One lstat and a stat only for links: the fewest calls that give the whole attribute value.
PathStatus describe(const QString& path) {
    // Without trailing separators, lstat describes a link itself rather than its target.
    const QByteArray encoded = base::EncodePath(base::WithoutTrailingSeparators(path));
    PathStatus status;
    // An empty path is reported as ENOENT without asking the kernel.
    if (encoded.isEmpty() || ::lstat(encoded.constData(), &status.target) != 0) {
        throw base::Failure::fromErrno(encoded.isEmpty() ? ENOENT : errno, path);
    }
    status.attributes = isHiddenName(encoded) ? Attribute::Hidden : 0;
    if (S_ISLNK(status.target.st_mode)) {
        status.attributes |= Attribute::ReparsePoint;
        // stat follows the link into the same buffer, so target now describes the link's target.
        // When that fails, the type and ReadOnly flags are never added, leaving ReparsePoint and
        // perhaps Hidden.
        if (::stat(encoded.constData(), &status.target) != 0) {
            status.targetError = errno;
            return status;
        }
    }
    status.attributes |= typeFlags(status.target);
    if (HasNoWriteBit(status.target.st_mode)) {
        status.attributes |= Attribute::ReadOnly;
    }
    return status;
}

enum class EntryKind { Folder, RegularFile, Other };

/// The kind of one entry, from readdir's type where it is given; links and unknown types cost an fstatat.
EntryKind kindOf(int folderFd, const dirent& entry) {
    unsigned char type = entry.d_type;
    // fstatat with flags 0 follows the link relative to the open folder, so a link to a folder is
    // listed as a folder and a link to a file as a file.
    if (type == DT_LNK || type == DT_UNKNOWN) {
        struct stat status {};
        if (::fstatat(folderFd, entry.d_name, &status, 0) != 0) {
            return EntryKind::Other;  // a broken link, or one that vanished while we looked
        }
        type = S_ISDIR(status.st_mode) ? DT_DIR : S_ISREG(status.st_mode) ? DT_REG : DT_UNKNOWN;
    }
    return type == DT_DIR ? EntryKind::Folder : type == DT_REG ? EntryKind::RegularFile : EntryKind::Other;
}

/// One read of a folder: the sorted bare names of its subfolders and, when asked for, of its regular files.
/// Never "." or "..".
FolderEntries readFolder(const QString& folder, bool wantFolders, bool wantFiles) {
    DIR* const dir = ::opendir(base::EncodePath(folder).constData());
    if (dir == nullptr) {
        throw base::Failure::fromErrno(errno, folder);
    }
    const int fd = ::dirfd(dir);
    QStringList folders;
    QStringList files;
    for (;;) {
        // readdir returns null both at the end and on an error, so errno is cleared before each
        // call and read after the loop to tell the two apart.
        errno = 0;
        const dirent* const entry = ::readdir(dir);
        if (entry == nullptr) {
            break;
        }
        const char* const name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) {
            continue;
        }
        const EntryKind kind = kindOf(fd, *entry);
        if (kind == EntryKind::Folder && wantFolders) {
            folders.append(base::DecodePath(name));
        } else if (kind == EntryKind::RegularFile && wantFiles) {
            files.append(base::DecodePath(name));
        }
    }
    // Kept before closedir, which may change errno.
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
        throw base::Failure::fromErrno(readError, folder);
    }
    SortLikeWindowsListing(folders);
    SortLikeWindowsListing(files);
    FolderEntries entries{std::move(folders), std::nullopt};
    // fileNames stays absent unless files were asked for, as FolderEntries promises; fileNames()
    // dereferences it only after a read with wantFiles set.
    if (wantFiles) {
        entries.fileNames = std::move(files);
    }
    return entries;
}

}  // namespace

bool HasNoWriteBit(mode_t mode) {
    // Example: mode 0444 holds no write bit and gives true; 0644 has S_IWUSR and gives false.
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

void SortLikeWindowsListing(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& left, const QString& right) {
        const int folded = QString::compare(left, right, Qt::CaseInsensitive);
        // Example: "a" and "B" differ ignoring case, so "a" comes first; "B" and "b" fold equal,
        // so the exact comparison puts "B" first.
        return folded != 0 ? folded < 0 : left < right;
    });
}

PosixFileSystem::PosixFileSystem() {
    struct stat root {};
    // When stat of "/" fails, both stay 0 and getFolder matches only a folder with device 0 and
    // inode 0.
    if (::stat("/", &root) == 0) {
        m_rootDevice = root.st_dev;
        m_rootInode = root.st_ino;
    }
}

Folder PosixFileSystem::getFolder(const QString& path) {
    const PathStatus status = describe(path);
    // A broken link fails here with the errno of following it, rather than as "not a folder".
    if (status.targetError != 0) {
        throw base::Failure::fromErrno(status.targetError, path);
    }
    if (!S_ISDIR(status.target.st_mode)) {
        throw base::Failure::fromErrno(ENOTDIR, path);
    }
    Folder folder;
    folder.path = path;
    folder.attributes = status.attributes;
    // The root is recognised by device and inode, not by its spelling, so any path that resolves
    // to it counts.
    folder.isRootFolder = status.target.st_dev == m_rootDevice && status.target.st_ino == m_rootInode;
    folder.device = status.target.st_dev;
    folder.inode = status.target.st_ino;
    return folder;
}

QStringList PosixFileSystem::subFolders(const Folder& folder) {
    return readFolder(folder.path, true, false).subFolders;
}

int PosixFileSystem::attributes(const QString& path) {
    return describe(path).attributes;
}

bool PosixFileSystem::isFolder(const QString& path) {
    // stat follows links, so a link to a folder is a folder; an empty path is false without a
    // call.
    struct stat status {};
    return !path.isEmpty() && ::stat(base::EncodePath(path).constData(), &status) == 0 &&
           S_ISDIR(status.st_mode);
}

QStringList PosixFileSystem::fileNames(const QString& folder) {
    // wantFiles is true, so the optional is always set.
    return *readFolder(folder, false, true).fileNames;
}

FolderEntries PosixFileSystem::folderEntries(const Folder& folder) {
    return readFolder(folder.path, true, true);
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

bool FileSystemObject::isFolder(const QString& path) {
    try {
        // Any failure of attributes, such as a missing path, becomes false; a broken link has no
        // Directory flag and is false too.
        return (attributes(path) & Attribute::Directory) != 0;
    } catch (const std::exception&) {
        return false;
    }
}

bool PathExists(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    struct stat status {};
    // stat follows links, so a broken link counts as absent.
    return ::stat(base::EncodePath(path).constData(), &status) == 0;
}

void DeleteFileForced(const QString& path, bool force) {
    const QByteArray native = base::EncodePath(path);
    struct stat status {};
    // lstat rather than stat, so a link is removed itself, never its target, and a broken link can
    // still be deleted.
    if (::lstat(native.constData(), &status) != 0) {
        throw base::Failure::fromErrno(errno, path).missingAsFileNotFound();
    }
    if (S_ISDIR(status.st_mode)) {
        // A folder is refused whatever force says.
        throw base::Failure::fromErrno(EISDIR, path);
    }
    // Linux lets the folder decide; the read-only protection of a file is the caller's to waive.
    if (!force && S_ISREG(status.st_mode) && HasNoWriteBit(status.st_mode)) {
        // Only regular files are checked for write bits; a link is unlinked even when its target
        // is read-only.
        throw base::Failure::fromErrno(EACCES, path);
    }
    if (::unlink(native.constData()) != 0) {
        throw base::Failure::fromErrno(errno, path).missingAsFileNotFound();
    }
}

}  // namespace quillbrook::platform
