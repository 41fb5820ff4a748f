#pragma once

#include "platform/dialogs.h"

#include <QString>

namespace quillbrook::scan {

/// The prompt the add-folder command shows above the folder tree.
QString FolderBrowserPrompt();

/**
 * Lets the user pick one folder. initialFolder becomes the browser preselection (even when the user cancels);
 * the browser opens on it when it names an existing folder.
 * @return the chosen folder's path ("/" for the root), or "" when the user cancels.
 */
QString PickFolder(platform::Dialogs& dialogs, const QString& prompt, const QString& initialFolder);

/// The folder the last PickFolder call asked the browser to open on.
QString BrowserPreselection();

}  // namespace quillbrook::scan
