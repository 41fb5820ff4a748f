#pragma once

#include "base/wildcard.h"
#include "platform/filesystem.h"

#include <QString>
#include <QStringList>

namespace quillbrook::scan {

/// The separator of folder entries and joined paths.
inline constexpr QLatin1Char Separator('/');

/// Paths this long or longer, in bytes of their encoded form, are neither listed nor entered: PATH_MAX.
inline constexpr qsizetype PathLimit = 4096;
/// The longest folder name the walk follows, in bytes: NAME_MAX.
inline constexpr qsizetype NameLimit = 255;

// The wildcard rule lives in base/, where the import's archive members meet it too.
using base::MatchesWildcard;
using base::WildcardPattern;

/**
 * True when path names a regular file (symbolic links followed) that this process can open for reading.
 * Opens without blocking (a FIFO is refused by its type before any open) and closes at once; never reports.
 */
bool IsOpenableFile(const QString& path);

/// Folder scans leave out names starting with "~": the lock and backup files that editors leave behind.
bool IsTildeName(const QString& name);

/// Folder scans leave out a writable hidden file: attribute value exactly archive + hidden (34), whole value.
bool IsWritableHiddenFile(int attributes);

/**
 * The bare names of the files in folder that match pattern (MatchesWildcard) and pass IsOpenableFile, in the
 * listing's order. Regular files only, hidden ones included; folders never; never a name whose whole path is
 * PathLimit bytes or longer, since no one could open it by that path.
 *
 * A folder that does not exist gives an empty list. Any other listing failure (permission denied, I/O) is
 * thrown as base::Failure for the calling command to report.
 */
QStringList ListFolderFiles(platform::FileSystemObject& fileSystem, const QString& folder,
                            const QString& pattern);

}  // namespace quillbrook::scan
