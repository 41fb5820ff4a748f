/*
 * Runs the add-folder command as a chain of trapped steps: each setting read, dialog and save runs
 * under its AddFolderLine label, so a failure shows the error box with that label and the command
 * goes on. An empty extension answer or a cancelled folder pick ends the command early. Otherwise
 * the folder walk appends matching files to the window's file list while the busy pointer shows.
 */
#include "addfoldercommand.h"

#include "folderbrowser.h"
#include "folderfiles.h"

#include "platform/apptitle.h"
#include "platform/errorbox.h"

namespace quillbrook::scan {

QString ExtensionPromptText() {
    return QStringLiteral(
        "Enter file extension to load:\r\r"
        "(* for all files, txt for all txt files, doc for all doc files, etc.)");
}

void PushButton4_Click(platform::Ports& ports) {
    using platform::GetSetting;
    using platform::SaveSetting;
    namespace Key = platform::SettingKey;

    platform::ErrorBoxReporter errorBox(ports.dialogs);
    platform::Trap trap(errorBox, platform::HandlerLocation::PushButton4_Click());

    QString extension;
    trap.step(AddFolderLine::Prompt,
              [&] { extension = GetSetting(ports.settings, Key::Extension, QStringLiteral("csv")); });
    QString answer;
    trap.step(AddFolderLine::Prompt, [&] {
        answer = ports.dialogs.inputBox(ExtensionPromptText(), platform::ApplicationTitle(), extension);
    });
    // An empty answer ends the command before the save, so the stored extension stays unchanged.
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

    trap.step(AddFolderLine::Hourglass, [&] { ports.window.setBusy(true); });
    // The walk gets the trap, so its own failures report under the labels from Seed on; each match
    // goes straight into the file list.
    CollectFolderFiles(WalkContext{ports.fileSystem, ports.shell, errorBox}, chosenFolder,
                       SearchPattern(answer), &trap,
                       [&](const QString& path) { ports.window.fileList().add(path); });
    trap.step(AddFolderLine::DefaultPointer, [&] { ports.window.setBusy(false); });
}

}  // namespace quillbrook::scan
