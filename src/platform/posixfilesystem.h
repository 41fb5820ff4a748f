#pragma once

#include "filesystem.h"

#include <sys/types.h>

namespace quillbrook::platform {

/**
 * The file-system object over POSIX calls.
 *
 * Attribute values: Directory for a folder, Archive for every regular file, Hidden when the last name starts
 * with ".", ReadOnly when the mode holds no write bit at all (the same
 * for every user, root included), ReparsePoint for a symbolic link together
 * with its target's flags. A broken link reports ReparsePoint (plus Hidden for a dot name) and nothing else:
 * it exists as an entry, but there is no target to describe. System is never set.
 *
 * Listings take the entry type from readdir, so only symbolic links and entries of unknown type cost a stat
 * call; folderEntries gives subfolders and files from one read.
 */
class PosixFileSystem final : public FileSystemObject {
public:
    PosixFileSystem();

    Folder getFolder(const QString& path) override;
    QStringList subFolders(const Folder& folder) override;
    int attributes(const QString& path) override;
    bool isFolder(const QString& path) override;
    QStringList fileNames(const QString& folder) override;
    FolderEntries folderEntries(const Folder& folder) override;

    std::unique_ptr<TextStream> openAsTextStream(const QString& path, TextFormat format) override;
    std::unique_ptr<TextStream> openTextFile(const QString& path, IoMode mode, TextFormat format) override;
    void deleteFile(const QString& path, bool force) override;

private:
    dev_t m_rootDevice = 0;
    ino_t m_rootInode = 0;
};

/// True when the mode holds no write bit for anyone, as `chmod a-w` leaves it: what read-only means here, for
/// every user alike (root may write anything, so asking the kernel would make the answer depend on who asks).
bool HasNoWriteBit(mode_t mode);

/// DeleteFile: removes one file. Without force a read-only file is refused; a missing one is a Failure (53).
void DeleteFileForced(const QString& path, bool force);

/// Sorts names as Windows' file system returns them: ignoring letter case, ties broken by the exact name.
void SortLikeWindowsListing(QStringList& names);

}  // namespace quillbrook::platform
