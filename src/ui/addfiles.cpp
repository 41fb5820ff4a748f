/*
 * Handles the add-files button: opens a multi-select file dialog, refuses a selection whose
 * SelectionLength exceeds MaxFileSize with a message box, and otherwise appends the chosen paths
 * to the window's file list. Each dialog and list call runs through a Trap, so a failure is
 * reported by the error box with its AddFilesLine label.
 */
#include "addfiles.h"

#include "base/paths.h"
#include "platform/apptitle.h"
#include "platform/errorbox.h"
#include "platform/ports.h"

#include <QFileInfo>

namespace quillbrook::ui {

QString AddFilesDialogTitle() {
    return QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files");
}

QStringList AddFilesFilters() {
    return {QStringLiteral("CSV Files (*.csv)"), QStringLiteral("Text Files (*.txt)"),
            QStringLiteral("All Files (*.*)")};
}

QString TooManyFilesText() {
    return QStringLiteral(
        "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" button.");
}

qsizetype SelectionLength(const QStringList& paths) {
    if (paths.size() == 1) {
        return paths.first().size();
    }
    qsizetype length = 0;
    for (const QString& path : paths) {
        // The folder comes from the first path only; each file then adds a separator and its bare
        // name. Example: /d/a.csv and /d/bb.csv give 2 + 6 + 7 = 15.
        if (length == 0) {
            length = QFileInfo(path).path().size();
        }
        length += 1 + QFileInfo(path).fileName().size();
    }
    return length;
}

void PushButton1_Click(platform::Ports& ports) {
    platform::ErrorBoxReporter errorBox(ports.dialogs);
    platform::Trap trap(errorBox, platform::HandlerLocation::PushButton1_Click());
    QStringList chosen;
    trap.step(AddFilesLine::PickFiles,
              [&] { chosen = ports.dialogs.openFileNames(AddFilesDialogTitle(), AddFilesFilters()); });
    // An empty selection adds nothing.
    if (chosen.isEmpty()) {
        return;
    }
    // The dialog's own limit: the selection would not have fitted its result buffer.
    if (SelectionLength(chosen) > MaxFileSize) {
        trap.step(AddFilesLine::PickFiles, [&] {
            ports.dialogs.messageBox(TooManyFilesText(), platform::MessageStyle::OkOnly,
                                     platform::ApplicationTitle());
        });
        return;
    }
    platform::FileList& list = ports.window.fileList();
    if (chosen.size() == 1) {
        trap.step(AddFilesLine::AddOne, [&] { list.add(chosen.first()); });
        return;
    }
    for (const QString& path : chosen) {
        // With several files each path goes through CollapseBackslashes; a single file is added
        // exactly as returned.
        trap.step(AddFilesLine::AddEach, [&] { list.add(base::CollapseBackslashes(path)); });
    }
}

}  // namespace quillbrook::ui
