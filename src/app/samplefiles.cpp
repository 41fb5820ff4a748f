#include "samplefiles.h"

namespace quillbrook::app {

void RecordSampleFiles(platform::SettingsStore& settings, platform::FileSystemObject& fileSystem,
                       platform::Shell& shell, const QString& programFolder) {
    Q_UNUSED(fileSystem);
    Q_UNUSED(shell);
    Q_UNUSED(programFolder);
    // TODO: list and scramble the Samples folder; until then the record is the one of an empty folder.
    platform::SaveSetting(settings, platform::SettingKey::Snapshot, QString());
}

void PushButton7_Click(platform::Ports& ports, const QString& programFolder) {
    Q_UNUSED(ports);
    Q_UNUSED(programFolder);
    // TODO: load the recorded sample files and offer to open their folder.
}

}  // namespace quillbrook::app
