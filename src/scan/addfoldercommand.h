#pragma once

#include "base/wildcard.h"
#include "scan/addfolderlines.h"

#include "platform/ports.h"

#include <QString>

namespace quillbrook::scan {

/// The extension prompt: the question, two bare carriage returns, then the examples.
QString ExtensionPromptText();

/// The listing pattern for an extension answer (kept in base/, where archive members meet it too).
using base::SearchPattern;

/**
 * "Add All CSV File(s) In Folder": asks for an extension (preset from the "Extension" setting) and a folder
 * (the browser opens on "LastFolder"), saves both, walks the folder tree with the hourglass pointer and
 * appends every matching file to the file list, folder by folder in walk order. Names starting with "~",
 * files that cannot be opened and files whose attribute value is exactly 34 (a writable hidden file) are left
 * out.
 *
 * Every failure shows the error box naming PushButton4_Click and its AddFolderLine; the command then goes on.
 * A folder whose listing fails contributes nothing.
 */
void PushButton4_Click(platform::Ports& ports);

}  // namespace quillbrook::scan
