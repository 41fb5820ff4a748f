#include "folderwalk.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "folderlisting.h"
#include "platform/errorbox.h"

#include <QList>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quillbrook::scan {

namespace {

const platform::Folder& requireFolder(const std::optional<platform::Folder>& folder) {
    if (!folder) {
        throw base::Failure(base::KnownFailure::ObjectNotSet);
    }
    return *folder;
}

/// One folder entry of a walk, with what the walk has already learnt about it. The existence tests ask the
/// file system every time (a folder may vanish, and a path the kernel refuses, such as one longer than
/// PATH_MAX, must fail them), but the folder object of a successful look is kept for the merges that follow.
struct Entry {
    QString path;
    std::optional<platform::Folder> folder;
    bool reported = false;  ///< an error box has named this folder; it never gets a second one
};

using Level = QList<Entry>;

/// The failure rule's removal: the first entry equal to path, searched from the start.
/// @return the position removed, or -1.
qsizetype removeFirstEqual(Level& level, const QString& path) {
    for (qsizetype position = 0; position < level.size(); ++position) {
        if (level[position].path == path) {
            level.removeAt(position);
            return position;
        }
    }
    return -1;
}

/// Shows a failure of an entry in the error box the first time that entry fails, and never again: a folder
/// that cannot be looked at would otherwise fail once at every step and every level it passes through.
void ReportOnce(platform::Trap& trap, Entry& entry, int line, const std::exception_ptr& failed) {
    if (!entry.reported) {
        entry.reported = true;
        trap.step(line, [&] { std::rethrow_exception(failed); });
    }
}

/// One walk: the folders entered so far, so that no folder is entered twice.
class Walk final {
public:
    explicit Walk(const WalkContext& context) : m_context(context) {}

    /// Collects the subfolders of a level's entries, in order, as the next level down. Entries whose
    /// subfolders cannot be read, and folders entered before, are removed from level.
    Level scanLevel(Level& level);

    /// Folds a scanned level back into its parent: appends the entries of child that still exist on disk and
    /// are eligible folders, asking the file system afresh rather than trusting what the scan saw.
    void merge(Level& level, Level&& child);

private:
    /// How one level handles a failure: the error box until its first enumeration begins, silently after.
    class LevelGuard;

    /// @return whether the entry was removed from its level.
    bool scanEntry(LevelGuard& guard, Entry& entry, Level& next);
    void enumerate(const Entry& entry, const platform::Folder& folder, Level& next);
    const platform::Folder& folderObject(Entry& entry);

    const WalkContext& m_context;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_entered;
};

class Walk::LevelGuard final {
public:
    explicit LevelGuard(const WalkContext& context)
        : m_trap(context.reporter, platform::HandlerLocation::GetSubDirectories2016()) {}

    /// Runs one action of an entry; false when the entry is to be abandoned, and then `dropped` tells
    /// whether the failure rule removes it. Until the level's first enumeration a failure is reported, once
    /// per folder: a folder that cannot be looked at is abandoned then, rather than failing each later step.
    template <typename Action>
    bool run(Entry& entry, int line, bool& dropped, Action&& action) {
        std::exception_ptr failed;
        try {
            std::forward<Action>(action)();
            return true;
        } catch (const base::Failure& failure) {
            dropped = failure.number() == base::FailureNumber::PermissionDenied ||
                      failure.number() == base::FailureNumber::PathNotFound;
            failed = std::current_exception();
        } catch (const std::exception&) {
            // Any other failure leaves the entry in place, as unreadable folders are the only ones dropped.
            failed = std::current_exception();
        }
        if (!m_silent) {
            ReportOnce(m_trap, entry, line, failed);
        }
        return false;
    }

    void beginEnumeration() { m_silent = true; }

private:
    platform::Trap m_trap;
    bool m_silent = false;
};

Level Walk::scanLevel(Level& level) {
    LevelGuard guard(m_context);
    Level next;
    // The level may lose entries while it is scanned; each entry present at the start is visited once.
    for (qsizetype position = 0; position < level.size(); ++position) {
        Entry& entry = level[position];
        const QString path = entry.path;
        if (scanEntry(guard, entry, next)) {
            const qsizetype removed = removeFirstEqual(level, path);
            if (removed >= 0 && removed <= position) {
                --position;
            }
        }
    }
    return next;
}

const platform::Folder& Walk::folderObject(Entry& entry) {
    if (!entry.folder) {
        entry.folder = m_context.fileSystem.getFolder(entry.path);
    }
    return *entry.folder;
}

bool Walk::scanEntry(LevelGuard& guard, Entry& entry, Level& next) {
    if (!IsFolderPath(m_context.fileSystem, entry.path)) {
        return false;
    }
    if (base::EncodedPathLength(entry.path) >= PathLimit) {
        return false;
    }
    bool dropped = false;
    std::optional<platform::Folder> folder;  // a failed look leaves none, never the previous entry's
    if (!guard.run(entry, WalkLine::FolderObject, dropped, [&] { folder = folderObject(entry); })) {
        return dropped;
    }
    if (!guard.run(entry, WalkLine::FolderYield, dropped, [&] { m_context.shell.yield(); })) {
        return dropped;
    }
    bool eligible = true;
    if (!guard.run(entry, WalkLine::EligibilityTest, dropped,
                   [&] { eligible = IsScanEligible(requireFolder(folder)); })) {
        return dropped;
    }
    if (!eligible) {
        return false;
    }
    if (folder && !m_entered.emplace(folder->device, folder->inode).second) {
        return true;
    }
    guard.beginEnumeration();
    guard.run(entry, WalkLine::EnumerationStart, dropped,
              [&] { enumerate(entry, requireFolder(folder), next); });
    return dropped;
}

void Walk::enumerate(const Entry& entry, const platform::Folder& folder, Level& next) {
    const QStringList names = m_context.fileSystem.subFolders(folder);
    for (const QString& name : names) {
        m_context.shell.yield();
        if (base::EncodedPathLength(name) > NameLimit || HasUnsafeNameChars(name) ||
            name.contains(QLatin1Char('?')) || name == QStringLiteral(".") || name == QStringLiteral("..")) {
            continue;
        }
        next.append(Entry{entry.path + name + Separator, std::nullopt, false});
    }
}

void Walk::merge(Level& level, Level&& child) {
    platform::Trap trap(m_context.reporter, platform::HandlerLocation::GetSubDirectories2016());
    for (Entry& entry : child) {
        if (!IsFolderPath(m_context.fileSystem, entry.path)) {
            continue;
        }
        trap.step(WalkLine::MergeYield, [&] { m_context.shell.yield(); });
        // A folder that exists but cannot be looked at is left out, with one box at most over all the levels
        // it would pass through.
        bool eligible = false;
        try {
            eligible = IsScanEligible(folderObject(entry));
        } catch (const std::exception&) {
            ReportOnce(trap, entry, WalkLine::MergeEligibilityTest, std::current_exception());
        }
        if (eligible) {
            trap.step(WalkLine::MergeAppend, [&] { level.append(std::move(entry)); });
        }
    }
}

}  // namespace

void GetSubDirectories2016(QStringList& folders, bool recurse, const WalkContext& context) {
    Walk walk(context);
    Level seeds;
    seeds.reserve(folders.size());
    for (const QString& folder : folders) {
        seeds.append(Entry{folder, std::nullopt, false});
    }
    Level next = walk.scanLevel(seeds);
    if (recurse) {
        // Each level is scanned before the one below it, and merged back after it, exactly as one call per
        // level would do, but without nesting a call for every level of a deep tree.
        std::vector<Level> levels;
        while (!next.isEmpty()) {
            Level deeper = walk.scanLevel(next);
            levels.push_back(std::move(next));
            next = std::move(deeper);
        }
        while (!levels.empty()) {
            Level child = std::move(levels.back());
            levels.pop_back();
            walk.merge(levels.empty() ? seeds : levels.back(), std::move(child));
        }
    } else {
        walk.merge(seeds, std::move(next));
    }
    folders.clear();
    folders.reserve(seeds.size());
    for (const Entry& entry : seeds) {
        folders.append(entry.path);
    }
}

bool IsFolderPath(platform::FileSystemObject& fileSystem, const QString& path) {
    return fileSystem.isFolder(path);
}

bool HasUnsafeNameChars(const QString& name) {
    for (const QChar character : name) {
        const char16_t code = character.unicode();
        if (code < 32 || (code >= 127 && code <= 159) || code == u'?') {
            return true;
        }
    }
    return false;
}

bool IsScanEligible(const platform::Folder& folder) {
    return folder.isRootFolder || (folder.attributes != 22 && folder.attributes != 1046);
}

}  // namespace quillbrook::scan
