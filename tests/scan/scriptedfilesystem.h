#pragma once

#include "platform/posixfilesystem.h"

#include <QString>

#include <map>
#include <set>
#include <utility>

namespace quillbrook::testing {

/**
 * The real file-system object with a script on top: attribute values and root folders that a Linux tree
 * cannot show (system folders, drive roots), failures on demand (a test runs as root, where permissions stop
 * nothing), and a count of calls. Paths are compared without their trailing "/".
 */
class ScriptedFileSystem final : public platform::FileSystemObject {
public:
    enum class Op { GetFolder, SubFolders, Attributes, FileNames };

    void setAttributes(const QString& path, int value) { m_attributes[key(path)] = value; }
    void setRootFolder(const QString& path) { m_roots.insert(key(path)); }
    /// Calls of op on path fail with the failure number once `succeedFirst` calls have succeeded, `times`
    /// times over (or for good when times is 0).
    void failOn(Op op, const QString& path, int number, int succeedFirst = 0, int times = 0) {
        m_failures[{op, key(path)}] = {number, succeedFirst, times};
    }
    int calls(Op op, const QString& path) const;

    platform::Folder getFolder(const QString& path) override;
    QStringList subFolders(const platform::Folder& folder) override;
    int attributes(const QString& path) override;
    QStringList fileNames(const QString& folder) override;
    /// One read as the real object gives it, counted as SubFolders; a folder whose file listing is scripted
    /// to fail leaves its files unread, so that the listing meets the failure.
    platform::FolderEntries folderEntries(const platform::Folder& folder) override;
    std::unique_ptr<platform::TextStream> openAsTextStream(const QString& path,
                                                           platform::TextFormat format) override {
        return m_real.openAsTextStream(path, format);
    }
    std::unique_ptr<platform::TextStream> openTextFile(const QString& path, platform::IoMode mode,
                                                       platform::TextFormat format) override {
        return m_real.openTextFile(path, mode, format);
    }
    void deleteFile(const QString& path, bool force) override { m_real.deleteFile(path, force); }

private:
    static QString key(const QString& path);
    bool scripted(Op op, const QString& path) const { return m_failures.count({op, key(path)}) > 0; }
    void count(Op op, const QString& path);

    platform::PosixFileSystem m_real;
    std::map<QString, int> m_attributes;
    std::set<QString> m_roots;
    struct ScriptedFailure {
        int number;
        int succeedFirst;
        int times;
    };
    std::map<std::pair<Op, QString>, ScriptedFailure> m_failures;
    std::map<std::pair<Op, QString>, int> m_calls;
};

}  // namespace quillbrook::testing
