/*
 * Each file-system call first counts itself under its operation and normalized path, then may
 * throw a scripted failure, and only then forwards to the real POSIX object. getFolder and
 * attributes lay scripted attribute values and root flags over the real answer. Tests script with
 * failOn, setAttributes and setRootFolder before the scan and read calls() after it.
 */
#include "scriptedfilesystem.h"

#include "base/failure.h"

namespace quillbrook::testing {

// Strips trailing slashes but keeps a lone "/", so "a/b//" and "a/b" share one key while the root
// stays "/".
QString ScriptedFileSystem::key(const QString& path) {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) {
        trimmed.chop(1);
    }
    return trimmed;
}

int ScriptedFileSystem::calls(Op op, const QString& path) const {
    const auto found = m_calls.find({op, key(path)});
    return found == m_calls.end() ? 0 : found->second;
}

// The count rises before the failure check, so a failing call is counted too. Example:
// succeedFirst 2 and times 1 let calls 1 and 2 through, throw on call 3 and let call 4 through;
// with times 0 every call from 3 on throws.
void ScriptedFileSystem::count(Op op, const QString& path) {
    const int made = ++m_calls[{op, key(path)}];
    const auto failure = m_failures.find({op, key(path)});
    if (failure == m_failures.end()) {
        return;
    }
    const ScriptedFailure& scripted = failure->second;
    if (made > scripted.succeedFirst &&
        (scripted.times == 0 || made <= scripted.succeedFirst + scripted.times)) {
        throw base::Failure(scripted.number,
                            QStringLiteral("Scripted failure %1 on ").arg(scripted.number) + path);
    }
}

platform::Folder ScriptedFileSystem::getFolder(const QString& path) {
    count(Op::GetFolder, path);
    const auto scripted = m_attributes.find(key(path));
    platform::Folder folder = m_real.getFolder(path);
    if (scripted != m_attributes.end()) {
        folder.attributes = scripted->second;
    }
    // A scripted root only adds to the real root flag and never clears it.
    folder.isRootFolder = folder.isRootFolder || m_roots.count(key(path)) > 0;
    return folder;
}

QStringList ScriptedFileSystem::subFolders(const platform::Folder& folder) {
    count(Op::SubFolders, folder.path);
    return m_real.subFolders(folder);
}

platform::FolderEntries ScriptedFileSystem::folderEntries(const platform::Folder& folder) {
    // Counted under SubFolders only. When a FileNames failure is scripted for this folder, the
    // files are returned as nullopt instead of read, so the later fileNames call is the one that
    // meets the failure.
    count(Op::SubFolders, folder.path);
    if (scripted(Op::FileNames, folder.path)) {
        return {m_real.subFolders(folder), std::nullopt};
    }
    return m_real.folderEntries(folder);
}

int ScriptedFileSystem::attributes(const QString& path) {
    count(Op::Attributes, path);
    const auto scripted = m_attributes.find(key(path));
    return scripted != m_attributes.end() ? scripted->second : m_real.attributes(path);
}

QStringList ScriptedFileSystem::fileNames(const QString& folder) {
    count(Op::FileNames, folder);
    return m_real.fileNames(folder);
}

}  // namespace quillbrook::testing
