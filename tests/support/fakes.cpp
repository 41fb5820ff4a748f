/*
 * Implements the out-of-line parts of the in-memory settings store and file list: setting writes
 * that can be made to fail, shortcuts under the program's own application and section, and 1-based
 * file-list access with bounds checks.
 */
#include "fakes.h"

#include "base/failure.h"

namespace quillbrook::testing {

void FakeSettings::saveSetting(const QString& application, const QString& section, const QString& key,
                               const QString& value) {
    // The throw comes before any change, so a failed write leaves both values and writes as they
    // were.
    if (failWrites) {
        throw base::Failure(base::FailureNumber::PathFileAccess, QStringLiteral("Read-only file system"));
    }
    values[{application, section, key}] = value;
    writes.emplace_back(key, value);
}

// Looks up under the program's fixed application and section, so tests name only the key. set
// stores there too but adds nothing to writes.
QString FakeSettings::value(const char* key) const {
    const auto found =
        values.find({QString::fromLatin1(platform::SettingKey::Application),
                     QString::fromLatin1(platform::SettingKey::Section), QString::fromLatin1(key)});
    return found == values.end() ? QString() : found->second;
}

void FakeSettings::set(const char* key, const QString& value) {
    values[{QString::fromLatin1(platform::SettingKey::Application),
            QString::fromLatin1(platform::SettingKey::Section), QString::fromLatin1(key)}] = value;
}

// Positions run from 1 to count(); anything else throws. Removing an entry resets the selection to
// 0.
void FakeFileList::remove(int position) {
    if (position < 1 || position > count()) {
        throw base::Failure(base::KnownFailure::IndexOutOfBounds);
    }
    entries.removeAt(position - 1);
    selected = 0;
}

QString FakeFileList::item(int position) const {
    if (position < 1 || position > count()) {
        throw base::Failure(base::KnownFailure::IndexOutOfBounds);
    }
    return entries.at(position - 1);
}

}  // namespace quillbrook::testing
