#pragma once

#include <QString>

namespace quillbrook::platform {

/// The per-user store of text values, addressed by application, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    /// The stored text, or defaultValue when the application, the section or the key is absent. Never fails.
    virtual QString getSetting(const QString& application, const QString& section, const QString& key,
                               const QString& defaultValue) = 0;

    /// Creates or overwrites the entry. Values of any length holding any character from 1 to 255 round-trip.
    /// Throws Failure when the store refuses the change.
    virtual void saveSetting(const QString& application, const QString& section, const QString& key,
                             const QString& value) = 0;
};

/// The program's own entries: every read and write goes through these keys and their defaults.
namespace SettingKey {
inline constexpr auto Application = "Marrowfin";
inline constexpr auto Section = "Quillbrook";
inline constexpr auto Option1 = "Option1";
inline constexpr auto Option2 = "Option2";
inline constexpr auto Extension = "Extension";
inline constexpr auto LastFolder = "LastFolder";
inline constexpr auto Snapshot = "Snapshot";
// The window's table options, "True" or "False"; absent until first ticked or cleared.
inline constexpr auto HeaderOnce = "HeaderOnce";
inline constexpr auto SourceColumn = "SourceColumn";
}  // namespace SettingKey

/// Reads one of the program's keys (SettingKey) in the program's application and section.
QString GetSetting(SettingsStore& store, const char* key, const QString& defaultValue);
/// Writes one of the program's keys (SettingKey) in the program's application and section.
void SaveSetting(SettingsStore& store, const char* key, const QString& value);

}  // namespace quillbrook::platform
