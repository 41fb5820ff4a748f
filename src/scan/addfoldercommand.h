#pragma once

#include "base/wildcard.h"
#include "platform/ports.h"

#include <QString>

namespace quillbrook::scan {

/// The extension prompt: the question, two bare carriage returns, then the examples.
QString ExtensionPromptText();

/// The listing pattern for an extension answer (kept in base/, where archive members meet it too).
using base::SearchPattern;

/// Line labels of PushButton4_Click that the error box reports.
namespace AddFolderLine {
inline constexpr int Prompt = 100;
inline constexpr int EmptyAnswerTest = 102;
inline constexpr int SaveExtension = 104;
inline constexpr int PickFolder = 106;
inline constexpr int EmptyFolderTest = 108;
inline constexpr int KeepFolder = 333;
inline constexpr int SaveFolder = 334;
inline constexpr int Hourglass = 110;
inline constexpr int Seed = 112;
inline constexpr int Walk = 114;
inline constexpr int FolderLoop = 116;
inline constexpr int FolderPath = 118;
inline constexpr int ListFiles = 120;
inline constexpr int NameLoop = 122;
inline constexpr int TildeTest = 124;
inline constexpr int FormPath = 126;
inline constexpr int AddFile = 128;
inline constexpr int LoopEnd = 130;
inline constexpr int DefaultPointer = 132;
}  // namespace AddFolderLine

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
