#include "addfoldercommand.h"

#include "folderbrowser.h"
#include "folderlisting.h"
#include "folderwalk.h"
#include "scansession.h"

#include "platform/apptitle.h"
#include "platform/errorbox.h"
#include "platform/paths.h"

namespace quillbrook::scan {

QString ExtensionPromptText() {
    return QStringLiteral(
        "Enter file extension to load:\r\r"
        "(* for all files, txt for all txt files, doc for all doc files, etc.)");
}

QString SearchPattern(const QString& extensionAnswer) {
    return QStringLiteral("*.") + extensionAnswer;
}

namespace {

/// Step 11: the qualifying files of every walked folder, appended in walk order.
void addFilesOfFolders(platform::Ports& ports, platform::FileSystemObject& fileSystem, platform::Trap& trap,
                       const QStringList& folders, const QString& pattern) {
    for (const QString& entry : folders) {
        QString folder;
        trap.step(AddFolderLine::FolderPath, [&] { folder = entry.chopped(1); });
        // A folder whose listing fails contributes nothing, rather than another folder's names.
        QStringList names;
        trap.step(AddFolderLine::ListFiles, [&] { names = ListFolderFiles(fileSystem, folder, pattern); });
        for (const QString& name : names) {
            if (trap.test(AddFolderLine::TildeTest, [&] { return IsTildeName(name); })) {
                continue;
            }
            QString path;
            trap.step(AddFolderLine::FormPath, [&] { path = folder + Separator + name; });
            if (trap.test(AddFolderLine::AddFile, [&] { return !IsOpenableFile(path); })) {
                continue;
            }
            if (trap.test(AddFolderLine::AddFile,
                          [&] { return IsWritableHiddenFile(fileSystem.attributes(path)); })) {
                continue;
            }
            trap.step(AddFolderLine::AddFile,
                      [&] { ports.window.fileList().add(platform::CollapseBackslashes(path)); });
        }
    }
}

}  // namespace

void PushButton4_Click(platform::Ports& ports) {
    using platform::GetSetting;
    using platform::SaveSetting;
    namespace Key = platform::SettingKey;

    platform::Trap trap(ports.dialogs, platform::HandlerLocation::PushButton4_Click());

    QString extension;
    trap.step(AddFolderLine::Prompt,
              [&] { extension = GetSetting(ports.settings, Key::Extension, QStringLiteral("csv")); });
    QString answer;
    trap.step(AddFolderLine::Prompt, [&] {
        answer = ports.dialogs.inputBox(ExtensionPromptText(), platform::ApplicationTitle(), extension);
    });
    if (trap.test(AddFolderLine::EmptyAnswerTest, [&] { return answer.isEmpty(); })) {
        return;
    }
    trap.step(AddFolderLine::SaveExtension, [&] { SaveSetting(ports.settings, Key::Extension, answer); });

    QString lastFolder;
    trap.step(AddFolderLine::PickFolder,
              [&] { lastFolder = GetSetting(ports.settings, Key::LastFolder, QString()); });
    QString picked;
    trap.step(AddFolderLine::PickFolder,
              [&] { picked = PickFolder(ports.dialogs, FolderBrowserPrompt(), lastFolder); });
    if (trap.test(AddFolderLine::EmptyFolderTest, [&] { return picked.isEmpty(); })) {
        return;
    }
    QString chosenFolder;
    trap.step(AddFolderLine::KeepFolder, [&] { chosenFolder = picked; });
    trap.step(AddFolderLine::SaveFolder, [&] { SaveSetting(ports.settings, Key::LastFolder, chosenFolder); });

    trap.step(AddFolderLine::Hourglass,
              [&] { ports.window.setMousePointer(platform::MousePointer::Hourglass); });
    QStringList folders;
    trap.step(AddFolderLine::Seed, [&] { folders = QStringList{chosenFolder + Separator}; });
    const QString pattern = SearchPattern(answer);
    ScanSession session(ports.fileSystem, pattern);
    trap.step(AddFolderLine::Walk, [&] {
        GetSubDirectories2016(folders, true, WalkContext{session, ports.dialogs, ports.shell});
    });
    addFilesOfFolders(ports, session, trap, folders, pattern);
    trap.step(AddFolderLine::DefaultPointer,
              [&] { ports.window.setMousePointer(platform::MousePointer::Default); });
}

}  // namespace quillbrook::scan
