/*
 * Binds the store's three-part address to the program's fixed application and section, so callers
 * name only the key; SettingKey's names are plain ASCII literals, which fromLatin1 converts
 * unchanged.
 */
#include "settings.h"

namespace quillbrook::platform {

QString GetSetting(SettingsStore& store, const char* key, const QString& defaultValue) {
    return store.getSetting(QString::fromLatin1(SettingKey::Application),
                            QString::fromLatin1(SettingKey::Section), QString::fromLatin1(key), defaultValue);
}

void SaveSetting(SettingsStore& store, const char* key, const QString& value) {
    store.saveSetting(QString::fromLatin1(SettingKey::Application), QString::fromLatin1(SettingKey::Section),
                      QString::fromLatin1(key), value);
}

}  // namespace quillbrook::platform
