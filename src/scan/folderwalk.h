#pragma once

#include "base/failurereport.h"
#include "platform/dialogs.h"
#include "platform/filesystem.h"
#include "platform/shell.h"

#include <QString>
#include <QStringList>

namespace quillbrook::scan {

/// What one walk works with. The references must outlive the walk.
struct WalkContext {
    platform::FileSystemObject& fileSystem;
    platform::Shell& shell;  ///< the yields to the event queue
    base::FailureReporter&
        reporter;  ///< where failures go: the window's error box, the batch command's lines
};

/// Line labels of GetSubDirectories2016 that the error box reports.
namespace WalkLine {
inline constexpr int FolderObject = 112;
inline constexpr int FolderYield = 114;
inline constexpr int EligibilityTest = 116;
inline constexpr int EnumerationStart = 118;
inline constexpr int MergeYield = 156;
inline constexpr int MergeEligibilityTest = 158;
inline constexpr int MergeAppend = 160;
}  // namespace WalkLine

/**
 * Collects a folder tree breadth-first. Each entry of folders is a folder path ending with one "/"; every
 * folder found below the entries is appended as parent + name + "/", level by level: the entries' children
 * grouped by parent in list order, then the grandchildren, and so on. Within a parent, subfolders come in the
 * listing's order.
 *
 * Rules: an entry that is not a folder, is PathLimit bytes or longer, or is not scan-eligible stays in the
 * list but is not entered. A subfolder whose name is longer than NameLimit or fails HasUnsafeNameChars is
 * skipped with everything below it. A folder whose subfolders cannot be read (permission denied, path not
 * found) is removed from the list without a message. A folder already entered in this walk (same device and
 * inode, as through a symbolic-link loop) is removed too, so no folder's files are listed twice.
 *
 * The existence tests ask the file system each time, so a folder that vanished, or whose path the kernel
 * refuses (longer than PATH_MAX), is passed over silently. Other failures show the error box with
 * HandlerLocation::GetSubDirectories2016() and the WalkLine in force, once per folder at most, and the walk
 * goes on: a folder that exists but cannot be looked at is not entered, and below the seeds it is left out.
 * Yields to the event queue once per folder entered, per subfolder seen and per folder merged into the list;
 * base::Abandoned from a yield unwinds the walk.
 *
 * With recurse false only the immediate subfolders of the entries are appended. Runs level by level, so the
 * depth of the tree does not grow the call stack.
 */
void GetSubDirectories2016(QStringList& folders, bool recurse, const WalkContext& context);

/// True when path names an existing folder (symbolic links followed). Never fails, never reports.
bool IsFolderPath(platform::FileSystemObject& fileSystem, const QString& path);

/**
 * True when a folder name holds a character the walk does not follow: a control character (below 32, 127, or
 * 128 to 159 as a code point) or "?". Every other character can be opened on Linux. False for "".
 */
bool HasUnsafeNameChars(const QString& name);

/// Scan-eligible: a root folder, or any attribute value other than exactly 22 and 1046.
bool IsScanEligible(const platform::Folder& folder);

}  // namespace quillbrook::scan
