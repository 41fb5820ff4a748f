#pragma once

#include "platform/filesystem.h"
#include "platform/ports.h"
#include "platform/settings.h"
#include "platform/shell.h"

#include <QByteArray>
#include <QString>

namespace quillbrook::app {

/// The key that scrambles the recorded sample list.
inline constexpr auto SampleKey = "tidewell";

/**
 * Scrambles a byte string with a key: each byte plus the code of the key's byte in turn (the key repeats),
 * wrapped into 1..255 by subtracting 255. The result has one character per byte, every one from U+0001 to
 * U+00FF, so that it survives the settings store as text. Bytes 1 to 255 round-trip through UnscrambleText;
 * a NUL byte cannot, and is refused.
 *
 * The event queue runs once per byte, before the byte is handled (Shell::yield, which may throw Abandoned).
 * Throws Failure for an empty key or a NUL byte.
 */
QString ScrambleText(const QByteArray& text, const QByteArray& key, platform::Shell& shell);

/**
 * The inverse of ScrambleText with the same key positions: each character's code minus the key byte's code,
 * plus 255 when that falls below 1. The event queue runs once per character.
 * Throws Failure for an empty key or a character outside U+0001..U+00FF (a hand-edited value).
 */
QByteArray UnscrambleText(const QString& text, const QByteArray& key, platform::Shell& shell);

/// The question asked after the samples were loaded.
QString OpenSamplesFolderQuestion();

/**
 * Records the installed sample files in the "Snapshot" setting: the full paths of the files of
 * programFolder + "/Samples", in the listing's order, joined with "|" and scrambled as UTF-8. A missing or
 * empty folder records the empty text, so the next start records again. Traps nothing: a listing or a
 * settings failure ends it and reaches the caller.
 */
void RecordSampleFiles(platform::SettingsStore& settings, platform::FileSystemObject& fileSystem,
                       platform::Shell& shell, const QString& programFolder);

/**
 * Appends each recorded sample file that still exists and is not yet listed (exact text, letter case counts)
 * to the file list, in recorded order, then asks whether to open the samples folder and opens it in the
 * desktop's file manager on Yes. Traps nothing: a failure ends it before the question.
 */
void LoadSampleFiles(platform::Ports& ports, const QString& programFolder);

/// Line labels of PushButton7_Click that the error box reports.
namespace SampleFilesLine {
inline constexpr int LoadSamples = 100;
}  // namespace SampleFilesLine

/// "Load Sample/Example Files": LoadSampleFiles under the handler's trap, as its single action.
/// It does not look at the busy state.
void PushButton7_Click(platform::Ports& ports, const QString& programFolder);

}  // namespace quillbrook::app
