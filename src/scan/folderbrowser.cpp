#include "folderbrowser.h"

namespace quillbrook::scan {

namespace {
QString& preselection() {
    static QString folder;
    return folder;
}
}  // namespace

QString FolderBrowserPrompt() {
    return QStringLiteral("Please select folder:");
}

QString PickFolder(platform::Dialogs& dialogs, const QString& prompt, const QString& initialFolder) {
    preselection() = initialFolder;
    const QString chosen = dialogs.browseForFolder(prompt, preselection());
    // A path is text up to its first NUL, however the dialog delivered it.
    const qsizetype end = chosen.indexOf(QChar(u'\0'));
    return end < 0 ? chosen : chosen.left(end);
}

QString BrowserPreselection() {
    return preselection();
}

}  // namespace quillbrook::scan
