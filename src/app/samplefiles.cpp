/*
 * Records which sample files are installed, as a scrambled path list in the settings store, and
 * later loads those that still exist into the window's file list. RecordSampleFiles lists the
 * Samples folder, joins the full paths with '|' and scrambles their UTF-8 bytes with SampleKey
 * through KeyCycle. recordedSamplePaths reverses this for LoadSampleFiles, which PushButton7_Click
 * runs under an error trap. Both scrambling directions call Shell::yield once per byte, so the
 * event queue keeps running during long lists.
 */
#include "samplefiles.h"

#include "base/failure.h"
#include "platform/apptitle.h"
#include "platform/dialogs.h"
#include "platform/errorbox.h"
#include "scan/folderlisting.h"

#include <QStringList>

namespace quillbrook::app {

namespace {

// This is the upper end of the 1..255 range that every scrambled code stays in; wrapping adds or
// subtracts 255, not 256, because 0 is left out.
constexpr int HighestCode = 255;
constexpr QLatin1Char PathSeparator('|');

[[noreturn]] void invalidCall() {
    throw base::Failure(base::KnownFailure::InvalidCall);
}

/// Walks the key's bytes in turn, starting again after the last one.
class KeyCycle final {
public:
    // Keeps a reference, not a copy, so the key must outlive the cycle. An empty key is refused,
    // which also keeps the modulo below away from zero.
    explicit KeyCycle(const QByteArray& key) : m_key(key) {
        if (m_key.isEmpty()) {
            invalidCall();
        }
    }

    int next() {
        const int code = static_cast<unsigned char>(m_key.at(m_position));
        // With a 3-byte key the positions run 0, 1, 2, 0, 1, and so on.
        m_position = (m_position + 1) % m_key.size();
        return code;
    }

private:
    const QByteArray& m_key;
    qsizetype m_position = 0;
};

QString samplesFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("/Samples");
}

QString plainSampleList(platform::FileSystemObject& fileSystem, const QString& programFolder) {
    const QString folder = samplesFolder(programFolder);
    QStringList paths;
    for (const QString& name : scan::ListFolderFiles(fileSystem, folder, QStringLiteral("*.*"))) {
        paths.append(folder + QLatin1Char('/') + name);
    }
    return paths.join(PathSeparator);
}

QStringList recordedSamplePaths(platform::Ports& ports) {
    const QString snapshot = platform::GetSetting(ports.settings, platform::SettingKey::Snapshot, QString());
    // No snapshot yet means no samples to load, rather than a list holding one empty path.
    if (snapshot.isEmpty()) {
        return {};
    }
    // A value that is not valid UTF-8 any more (edited by hand) decodes with replacement characters; such
    // paths name nothing and are skipped like any other missing sample.
    return QString::fromUtf8(UnscrambleText(snapshot, QByteArray(SampleKey), ports.shell))
        .split(PathSeparator);
}

}  // namespace

QString ScrambleText(const QByteArray& text, const QByteArray& key, platform::Shell& shell) {
    KeyCycle keyCycle(key);
    QString result;
    result.reserve(text.size());
    for (const char byte : text) {
        shell.yield();
        const int code = static_cast<unsigned char>(byte);
        if (code == 0) {
            // 0 + k scrambles to k, which comes back as 255: the byte would be changed, not kept.
            invalidCall();
        }
        // Example: byte 200 with key byte 100 gives 300, above 255, so 45 is stored;
        // UnscrambleText takes 45 - 100 = -55, below 1, adds 255 and gets 200 back.
        int value = code + keyCycle.next();
        if (value > HighestCode) {
            value -= HighestCode;
        }
        result.append(QChar(static_cast<char16_t>(value)));
    }
    return result;
}

QByteArray UnscrambleText(const QString& text, const QByteArray& key, platform::Shell& shell) {
    KeyCycle keyCycle(key);
    QByteArray result;
    result.reserve(text.size());
    for (const QChar character : text) {
        shell.yield();
        const int code = character.unicode();
        // Codes outside 1..255 cannot come from ScrambleText, so they are refused before
        // subtracting.
        if (code < 1 || code > HighestCode) {
            invalidCall();
        }
        int value = code - keyCycle.next();
        if (value < 1) {
            value += HighestCode;
        }
        result.append(static_cast<char>(value));
    }
    return result;
}

QString OpenSamplesFolderQuestion() {
    return QStringLiteral(
        "Would you like this software to open the folder where these sample files are stored (so that you "
        "can view them before working with them)?");
}

void RecordSampleFiles(platform::SettingsStore& settings, platform::FileSystemObject& fileSystem,
                       platform::Shell& shell, const QString& programFolder) {
    const QString plain = plainSampleList(fileSystem, programFolder);
    // Scrambling works on the UTF-8 bytes, so path characters beyond Latin-1 still map into
    // 1..255.
    const QString snapshot = ScrambleText(plain.toUtf8(), QByteArray(SampleKey), shell);
    platform::SaveSetting(settings, platform::SettingKey::Snapshot, snapshot);
}

void LoadSampleFiles(platform::Ports& ports, const QString& programFolder) {
    platform::FileList& list = ports.window.fileList();
    for (const QString& path : recordedSamplePaths(ports)) {
        // Missing files are skipped silently and listed paths by exact text, so loading twice adds
        // nothing new.
        if (platform::PathExists(path) && !list.isInList(path)) {
            list.add(path);
        }
    }
    const platform::MessageAnswer answer = ports.dialogs.messageBox(
        OpenSamplesFolderQuestion(), platform::MessageStyle::YesNo, platform::ApplicationTitle());
    if (answer == platform::MessageAnswer::Yes) {
        // Whether the desktop managed to show the folder is not the command's concern.
        ports.shell.openFolder(samplesFolder(programFolder) + QLatin1Char('/'));
    }
}

void PushButton7_Click(platform::Ports& ports, const QString& programFolder) {
    platform::ErrorBoxReporter errorBox(ports.dialogs);
    platform::Trap trap(errorBox, platform::HandlerLocation::PushButton7_Click());
    trap.step(SampleFilesLine::LoadSamples, [&] { LoadSampleFiles(ports, programFolder); });
}

}  // namespace quillbrook::app
