#pragma once

#include "platform/filesystem.h"
#include "platform/ports.h"
#include "platform/settings.h"
#include "platform/shell.h"

#include <QString>

namespace quillbrook::app {

/// Records the installed sample files in the "Snapshot" setting (start-up, when none is recorded yet).
void RecordSampleFiles(platform::SettingsStore& settings, platform::FileSystemObject& fileSystem,
                       platform::Shell& shell, const QString& programFolder);

/// "Load Sample/Example Files": appends the recorded sample files that still exist.
void PushButton7_Click(platform::Ports& ports, const QString& programFolder);

}  // namespace quillbrook::app
