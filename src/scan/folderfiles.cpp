/*
 * Gathers the matching files of a folder tree: the folder is seeded as a one-entry list, walked
 * through a ScanSession so the walk keeps each folder's matching names, and then each walked
 * folder is listed from that same session and its names filtered. Every step goes through Steps,
 * which hands it to the trap under its AddFolderLine label or, with no trap, runs it bare so that
 * a failure propagates. The walk must finish before any listing, because the kept names come from
 * the walk's reads and each folder's are handed out once.
 */
#include "folderfiles.h"

#include "addfolderlines.h"
#include "folderlisting.h"
#include "scansession.h"

#include "base/paths.h"

#include <utility>

namespace quillbrook::scan {

namespace {

/// The steps of one collection: trapped under their line labels, or plain so that a failure is thrown.
class Steps final {
public:
    explicit Steps(platform::Trap* trap) : m_trap(trap) {}

    // With no trap the action runs directly and a throw leaves the call, so the true returned then
    // only means the action finished.
    template <typename Action>
    bool step(int line, Action&& action) {
        if (m_trap != nullptr) {
            return m_trap->step(line, std::forward<Action>(action));
        }
        std::forward<Action>(action)();
        return true;
    }

    // With no trap the condition's value is converted to bool and returned, and a throw propagates
    // to the caller.
    template <typename Condition>
    bool test(int line, Condition&& condition) {
        if (m_trap != nullptr) {
            return m_trap->test(line, std::forward<Condition>(condition));
        }
        return static_cast<bool>(std::forward<Condition>(condition)());
    }

private:
    platform::Trap* m_trap;
};

void addFilesOfFolders(Steps& steps, platform::FileSystemObject& fileSystem, const QStringList& folders,
                       const QString& pattern, const std::function<void(const QString&)>& add) {
    for (const QString& entry : folders) {
        QString folder;
        // Walk entries end with one separator, so "/data/in/" becomes "/data/in" here.
        steps.step(AddFolderLine::FolderPath, [&] { folder = entry.chopped(1); });
        // A folder whose listing fails contributes nothing, rather than another folder's names.
        QStringList names;
        steps.step(AddFolderLine::ListFiles, [&] { names = ListFolderFiles(fileSystem, folder, pattern); });
        for (const QString& name : names) {
            if (steps.test(AddFolderLine::TildeTest, [&] { return IsTildeName(name); })) {
                continue;
            }
            QString path;
            steps.step(AddFolderLine::FormPath, [&] { path = folder + Separator + name; });
            // Both filters below share the AddFile label with the add itself, so a failure in any
            // of the three is reported under that one label.
            if (steps.test(AddFolderLine::AddFile, [&] { return !IsOpenableFile(path); })) {
                continue;
            }
            if (steps.test(AddFolderLine::AddFile,
                           [&] { return IsWritableHiddenFile(fileSystem.attributes(path)); })) {
                continue;
            }
            steps.step(AddFolderLine::AddFile, [&] { add(base::CollapseBackslashes(path)); });
        }
    }
}

}  // namespace

void CollectFolderFiles(const WalkContext& context, const QString& folder, const QString& pattern,
                        platform::Trap* trap, const std::function<void(const QString&)>& add) {
    Steps steps(trap);
    QStringList folders;
    // The walk appends children as parent + name + "/", so the seed needs the trailing separator
    // too.
    steps.step(AddFolderLine::Seed, [&] { folders = QStringList{folder + Separator}; });
    // One session for the walk and the listings, so each folder is read once.
    ScanSession session(context.fileSystem, pattern);
    const WalkContext walk{session, context.shell, context.reporter};
    steps.step(AddFolderLine::Walk, [&] { GetSubDirectories2016(folders, true, walk); });
    // Listing through the session rather than context.fileSystem is what reuses the walk's reads;
    // folders now holds the seed and every folder the walk kept.
    addFilesOfFolders(steps, session, folders, pattern, add);
}

}  // namespace quillbrook::scan
