#pragma once

#include "settings.h"

#include <QString>

#include <memory>

namespace quillbrook::platform {

/// The folder of per-user configuration files: $XDG_CONFIG_HOME when it is an absolute path, else
/// ~/.config, with the home folder taken from $HOME or, without one, from the user database.
QString ConfigFolder();

/**
 * Settings kept in one INI file per application, "<folder>/<application>.ini", with one group per section.
 *
 * Values are stored as text and come back exactly, whatever characters they hold. A missing, unreadable or
 * damaged file reads as empty, so every read gives its default; a damaged file is rewritten by the next save.
 * A save that the file or its folder refuses throws Failure.
 */
class IniSettingsStore final : public SettingsStore {
public:
    explicit IniSettingsStore(QString folder);

    QString getSetting(const QString& application, const QString& section, const QString& key,
                       const QString& defaultValue) override;
    void saveSetting(const QString& application, const QString& section, const QString& key,
                     const QString& value) override;

    /// The file that holds the entries of one application.
    QString filePath(const QString& application) const;

private:
    QString m_folder;
};

/// The user's own store, in ConfigFolder(): the program's entries land in "Marrowfin.ini", "[Quillbrook]".
std::unique_ptr<SettingsStore> CreateIniSettingsStore();

}  // namespace quillbrook::platform
