#pragma once

#include "scan/folderwalk.h"

#include "platform/errorbox.h"

#include <QString>

#include <functional>

namespace quillbrook::scan {

/**
 * Collects the files of a folder tree by the add-folder rules, for the add-folder command, drops and the
 * batch command alike. The tree is walked breadth-first (GetSubDirectories2016, yielding as it does); then,
 * folder by folder in walk order, the files matching pattern are taken in the listing's order, leaving out
 * names starting with "~", files that cannot be opened and writable hidden files (attribute value 34). Each
 * file taken is handed to add as the folder path, "/" and its name, backslash pairs collapsed.
 *
 * With a trap, every step runs under the add-folder command's line labels (AddFolderLine, from Seed on): a
 * failure is reported through the trap and the collection goes on, a folder whose listing fails contributing
 * nothing. Without one (nullptr), the first failure is thrown to the caller. The walk reports its own
 * failures through context either way.
 *
 * Typical use:
 *     CollectFolderFiles(WalkContext{fileSystem, shell, reporter}, folder, SearchPattern("csv"), nullptr,
 *                        [&](const QString& path) { list.add(path); });
 */
void CollectFolderFiles(const WalkContext& context, const QString& folder, const QString& pattern,
                        platform::Trap* trap, const std::function<void(const QString&)>& add);

}  // namespace quillbrook::scan
