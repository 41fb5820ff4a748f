#pragma once

#include "folderlisting.h"

#include "platform/filesystem.h"

#include <QHash>
#include <QString>

namespace quillbrook::scan {

/**
 * One command's view of the file system for a walk followed by listings of the walked folders.
 *
 * While the walk enumerates a folder's subfolders, the session keeps, from the same read, the names of the
 * folder's files that match the command's pattern; listing that folder afterwards takes them instead of
 * reading it again. A folder is read once however the command uses it, which halves the cost of a scan. The
 * kept names are those the walk saw; the listing still opens each one, so a file removed since is left out,
 * while one created after its folder was walked is not seen. Every other call goes to the wrapped object.
 *
 * Typical use:
 *     ScanSession session(ports.fileSystem, pattern);
 *     GetSubDirectories2016(folders, true, WalkContext{session, ports.shell, reporter});
 *     for (...) names = ListFolderFiles(session, folder, pattern);
 */
class ScanSession final : public platform::FileSystemObject {
public:
    ScanSession(platform::FileSystemObject& fileSystem, const QString& pattern);

    platform::Folder getFolder(const QString& path) override { return m_fileSystem.getFolder(path); }
    QStringList subFolders(const platform::Folder& folder) override;
    int attributes(const QString& path) override { return m_fileSystem.attributes(path); }
    bool isFolder(const QString& path) override { return m_fileSystem.isFolder(path); }
    /// The names kept for this folder (handed out once), or a fresh read.
    QStringList fileNames(const QString& folder) override;

    std::unique_ptr<platform::TextStream> openAsTextStream(const QString& path,
                                                           platform::TextFormat format) override {
        return m_fileSystem.openAsTextStream(path, format);
    }
    std::unique_ptr<platform::TextStream> openTextFile(const QString& path, platform::IoMode mode,
                                                       platform::TextFormat format) override {
        return m_fileSystem.openTextFile(path, mode, format);
    }
    void deleteFile(const QString& path, bool force) override { m_fileSystem.deleteFile(path, force); }

private:
    platform::FileSystemObject& m_fileSystem;
    WildcardPattern m_pattern;
    QHash<QString, QStringList> m_files;  ///< by folder path without trailing separators
};

}  // namespace quillbrook::scan
