#include "scansession.h"

#include <utility>

namespace quillbrook::scan {

namespace {
/// The walk's entries end with "/", the listing's folders do not; both name the same folder.
QString folderKey(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == Separator) {
        --end;
    }
    return path.left(end);
}
}  // namespace

ScanSession::ScanSession(platform::FileSystemObject& fileSystem, const QString& pattern)
    : m_fileSystem(fileSystem), m_pattern(pattern) {}

QStringList ScanSession::subFolders(const platform::Folder& folder) {
    platform::FolderEntries entries = m_fileSystem.folderEntries(folder);
    if (entries.fileNames) {
        // Only matching names are kept, so a walk over a large tree holds no more than the command will add.
        QStringList matching;
        for (const QString& name : *entries.fileNames) {
            if (m_pattern.matches(name)) {
                matching.append(name);
            }
        }
        m_files.insert(folderKey(folder.path), std::move(matching));
    }
    return std::move(entries.subFolders);
}

QStringList ScanSession::fileNames(const QString& folder) {
    const auto kept = m_files.find(folderKey(folder));
    if (kept == m_files.end()) {
        return m_fileSystem.fileNames(folder);
    }
    QStringList names = std::move(*kept);
    m_files.erase(kept);
    return names;
}

}  // namespace quillbrook::scan
