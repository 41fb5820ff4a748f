#include "inisettingsstore.h"

#include "base/failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <pwd.h>
#include <unistd.h>

#include <cerrno>

namespace quillbrook::platform {

namespace {

QString homeFolder() {
    const QString home = qEnvironmentVariable("HOME");
    if (QDir::isAbsolutePath(home)) {
        return home;
    }
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        const QString fromDatabase = QFile::decodeName(entry->pw_dir);
        if (QDir::isAbsolutePath(fromDatabase)) {
            return fromDatabase;
        }
    }
    return QDir::homePath();
}

// QSettings only says that a write failed; the system is asked why, so that the error box shows its words.
int writeRefusalReason(const QString& path) {
    QFileInfo target(path);
    while (!target.exists() && !target.isRoot() && target.absoluteFilePath() != target.absolutePath()) {
        target.setFile(target.absolutePath());
    }
    if (target.absoluteFilePath() != QFileInfo(path).absoluteFilePath() && !target.isDir()) {
        return ENOTDIR;
    }
    return ::access(QFile::encodeName(target.absoluteFilePath()).constData(), W_OK) == 0 ? 0 : errno;
}

base::Failure writeRefused(const QString& path) {
    const int reason = writeRefusalReason(path);
    if (reason != 0) {
        return base::Failure::fromErrno(reason, path);
    }
    return base::Failure::aboutFile(path, QStringLiteral("the settings could not be written"),
                                    base::FailureNumber::PathFileAccess);
}

// A value is written as text, but a hand-edited file may hold an unquoted list or a typed value.
QString textOf(const QVariant& value, const QString& defaultValue) {
    if (value.typeId() == QMetaType::QStringList) {
        return value.toStringList().join(QLatin1Char(','));
    }
    return value.canConvert<QString>() ? value.toString() : defaultValue;
}

}  // namespace

QString ConfigFolder() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative value is invalid by the XDG rules and is ignored, as every desktop program does.
    if (QDir::isAbsolutePath(configured)) {
        return QDir::cleanPath(configured);
    }
    return QDir::cleanPath(homeFolder() + QStringLiteral("/.config"));
}

IniSettingsStore::IniSettingsStore(QString folder) : m_folder(std::move(folder)) {}

QString IniSettingsStore::filePath(const QString& application) const {
    // The name comes from the program, but it must never reach outside the folder.
    QString name = application;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    name.replace(QChar(0), QLatin1Char('_'));
    return m_folder + QLatin1Char('/') + name + QStringLiteral(".ini");
}

QString IniSettingsStore::getSetting(const QString& application, const QString& section, const QString& key,
                                     const QString& defaultValue) {
    QSettings settings(filePath(application), QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        return defaultValue;
    }
    settings.beginGroup(section);
    const QVariant value = settings.value(key);
    return value.isValid() ? textOf(value, defaultValue) : defaultValue;
}

void IniSettingsStore::saveSetting(const QString& application, const QString& section, const QString& key,
                                   const QString& value) {
    const QString path = filePath(application);
    QSettings settings(path, QSettings::IniFormat);
    if (!settings.isWritable()) {
        throw writeRefused(path);
    }
    settings.beginGroup(section);
    settings.setValue(key, value);
    settings.endGroup();
    settings.sync();
    // A damaged file keeps reporting FormatError after it has been rewritten, so only AccessError means
    // that the value did not reach the disk.
    if (settings.status() == QSettings::AccessError) {
        throw writeRefused(path);
    }
}

std::unique_ptr<SettingsStore> CreateIniSettingsStore() {
    return std::make_unique<IniSettingsStore>(ConfigFolder());
}

}  // namespace quillbrook::platform
