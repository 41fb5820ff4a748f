#include "folderwalk.h"

#include "folderlisting.h"
#include "platform/errorbox.h"
#include "platform/failure.h"
#include "platform/ports.h"

#include <QHash>
#include <QSet>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace quillbrook::scan {

namespace {

/// Bytes of the UTF-8 form, the form in which the kernel measures paths and names.
qsizetype encodedLength(QStringView text) {
    qsizetype bytes = 0;
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (unit < 0x80) {
            bytes += 1;
        } else if (unit < 0x800 || character.isSurrogate()) {
            bytes += 2;  // a surrogate pair is four bytes, two per half
        } else {
            bytes += 3;
        }
    }
    return bytes;
}

const platform::Folder& requireFolder(const std::optional<platform::Folder>& folder) {
    if (!folder) {
        throw platform::Failure(platform::FailureNumber::ObjectNotSet,
                                QStringLiteral("Object variable or With block variable not set"));
    }
    return *folder;
}

void removeFirstEqual(QStringList& folders, const QString& entry) {
    const qsizetype position = folders.indexOf(entry);
    if (position >= 0) {
        folders.removeAt(position);
    }
}

/// One walk: the folders entered so far, so that no folder is entered twice.
class Walk final {
public:
    explicit Walk(const WalkContext& context) : m_context(context) {}

    /// Step 2 for one level: the subfolders of the level's entries, in order. Entries whose subfolders
    /// cannot be read, and folders entered before, are removed from level.
    QStringList scanLevel(QStringList& level);

    /// Step 4: appends the entries of child that are still existing, eligible folders.
    void merge(QStringList& level, const QStringList& child);

private:
    /// How one level handles a failure: the error box until its first enumeration begins, silently after.
    class LevelGuard;

    void scanEntry(LevelGuard& guard, QStringList& level, const QString& entry, QStringList& next);
    void enumerate(const QString& entry, const platform::Folder& folder, QStringList& next);

    /// Whether entry is an existing folder, answered from this walk's earlier look where there was one.
    bool isFolder(const QString& entry);
    platform::Folder folderObject(const QString& entry);

    const WalkContext& m_context;
    std::set<std::pair<std::uint64_t, std::uint64_t>> m_entered;
    // What each entry was found to be earlier in this walk: listed as a subfolder by its parent, or looked at
    // when its level was scanned. The merges ask again at every level an entry passes through; answering from
    // here spares the file system a dozen identical queries per folder of a deep tree. Only successful looks
    // are kept, so a failure is met again where it happened.
    QSet<QString> m_knownFolders;
    QSet<QString> m_notFolders;
    QHash<QString, platform::Folder> m_folders;
};

class Walk::LevelGuard final {
public:
    LevelGuard(platform::Dialogs& dialogs, QStringList& level)
        : m_trap(dialogs, platform::HandlerLocation::GetSubDirectories2016()), m_level(level) {}

    /// Runs one action of an entry; false when the entry is to be abandoned.
    template <typename Action>
    bool run(int line, const QString& entry, Action&& action) {
        if (!m_silent) {
            m_trap.step(line, std::forward<Action>(action));
            return true;
        }
        try {
            std::forward<Action>(action)();
            return true;
        } catch (const platform::Failure& failure) {
            dropUnreadable(failure.number(), entry);
        } catch (const std::exception&) {
            // Any other failure leaves the entry in place, as unreadable folders are the only ones dropped.
        }
        return false;
    }

    void beginEnumeration() { m_silent = true; }

    void dropUnreadable(int failureNumber, const QString& entry) {
        if (failureNumber == platform::FailureNumber::PermissionDenied ||
            failureNumber == platform::FailureNumber::PathNotFound) {
            removeFirstEqual(m_level, entry);
        }
    }

private:
    platform::Trap m_trap;
    QStringList& m_level;
    bool m_silent = false;
};

QStringList Walk::scanLevel(QStringList& level) {
    LevelGuard guard(m_context.dialogs, level);
    QStringList next;
    // The level's own list may lose entries while it is scanned; each entry present at the start is visited.
    const QStringList entries = level;
    for (const QString& entry : entries) {
        scanEntry(guard, level, entry, next);
    }
    return next;
}

bool Walk::isFolder(const QString& entry) {
    if (m_knownFolders.contains(entry)) {
        return true;
    }
    if (m_notFolders.contains(entry)) {
        return false;
    }
    const bool folder = IsFolderPath(m_context.fileSystem, entry);
    (folder ? m_knownFolders : m_notFolders).insert(entry);
    return folder;
}

platform::Folder Walk::folderObject(const QString& entry) {
    const auto known = m_folders.constFind(entry);
    if (known != m_folders.cend()) {
        return *known;
    }
    platform::Folder folder = m_context.fileSystem.getFolder(entry);
    m_folders.insert(entry, folder);
    return folder;
}

void Walk::scanEntry(LevelGuard& guard, QStringList& level, const QString& entry, QStringList& next) {
    if (!isFolder(entry)) {
        return;
    }
    if (encodedLength(entry) >= PathLimit) {
        return;
    }
    std::optional<platform::Folder> folder;
    if (!guard.run(WalkLine::FolderObject, entry, [&] { folder = folderObject(entry); })) {
        return;
    }
    if (!guard.run(WalkLine::FolderYield, entry, [&] { m_context.shell.yield(); })) {
        return;
    }
    bool eligible = true;  // a failed test counts as passed
    if (!guard.run(WalkLine::EligibilityTest, entry,
                   [&] { eligible = IsScanEligible(requireFolder(folder)); })) {
        return;
    }
    if (!eligible) {
        return;
    }
    if (folder && !m_entered.emplace(folder->device, folder->inode).second) {
        removeFirstEqual(level, entry);
        return;
    }
    guard.beginEnumeration();
    guard.run(WalkLine::EnumerationStart, entry, [&] { enumerate(entry, requireFolder(folder), next); });
}

void Walk::enumerate(const QString& entry, const platform::Folder& folder, QStringList& next) {
    const QStringList names = m_context.fileSystem.subFolders(folder);
    for (const QString& name : names) {
        m_context.shell.yield();
        if (encodedLength(name) > NameLimit || HasUnsafeNameChars(name) || name.contains(QLatin1Char('?')) ||
            name == QStringLiteral(".") || name == QStringLiteral("..")) {
            continue;
        }
        next.append(entry + name + Separator);
        m_knownFolders.insert(next.last());
    }
}

void Walk::merge(QStringList& level, const QStringList& child) {
    platform::Trap trap(m_context.dialogs, platform::HandlerLocation::GetSubDirectories2016());
    for (const QString& entry : child) {
        if (!trap.test(WalkLine::MergeExistenceTest, [&] { return isFolder(entry); })) {
            continue;
        }
        trap.step(WalkLine::MergeYield, [&] { m_context.shell.yield(); });
        if (trap.test(WalkLine::MergeEligibilityTest, [&] { return IsScanEligible(folderObject(entry)); })) {
            trap.step(WalkLine::MergeAppend, [&] { level.append(entry); });
        }
    }
}

}  // namespace

WalkContext WalkContextOf(platform::Ports& ports) {
    return WalkContext{ports.fileSystem, ports.dialogs, ports.shell};
}

void GetSubDirectories2016(QStringList& folders, bool recurse, const WalkContext& context) {
    Walk walk(context);
    QStringList next = walk.scanLevel(folders);
    if (!recurse) {
        walk.merge(folders, next);
        return;
    }
    // Each level is scanned before the one below it, and merged back after it, exactly as one call per
    // level would do, but without nesting a call for every level of a deep tree.
    std::vector<QStringList> levels;
    while (!next.isEmpty()) {
        QStringList deeper = walk.scanLevel(next);
        levels.push_back(std::move(next));
        next = std::move(deeper);
    }
    while (!levels.empty()) {
        const QStringList child = std::move(levels.back());
        levels.pop_back();
        walk.merge(levels.empty() ? folders : levels.back(), child);
    }
}

bool IsFolderPath(platform::FileSystemObject& fileSystem, const QString& path) {
    try {
        return (fileSystem.attributes(path) & platform::Attribute::Directory) != 0;
    } catch (const std::exception&) {
        return false;
    }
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
