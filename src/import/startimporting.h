#pragma once

#include "platform/ports.h"

#include <QString>

namespace quillbrook::import {

/// The notice shown when "Start Importing" finds the list empty.
QString NoFilesAddedText();

/// The progress bar's text at rest.
QString ProgressBarRestText();

/**
 * "Start Importing": the window's conversation around the import. An empty list is told "No files added.";
 * a running instance asks whether to proceed; then, with the hourglass, the listed files are imported in the
 * mode of the window's options, and the pointer and the progress bar return to rest. Every failure shows the
 * error box naming PushButton2_Click and its ImportLine, and the command goes on. A click while a run is in
 * progress does nothing.
 */
void PushButton2_Click(platform::Ports& ports);

}  // namespace quillbrook::import
