/*
 * Qt versions of the program's dialogs: message and input boxes, a multi-file open dialog and a
 * folder picker, each application-modal and parented to the owner when one is set. Box texts pass
 * through DisplayLineBreaks first. The open dialog gets its filters from QtNameFilters, and it
 * accepts typed names of missing files.
 */
#include "qtdialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include <algorithm>

namespace quillbrook::ui {

using platform::MessageAnswer;

namespace {

/// The open-file dialog with several files at once that also takes typed names of files that do not exist
/// (the import reports those when their turn comes), as a dialog without an existence check does.
class OpenFilesDialog final : public QFileDialog {
public:
    OpenFilesDialog(QWidget* owner, const QString& title) : QFileDialog(owner, title) {
        setFileMode(QFileDialog::ExistingFiles);
        setAcceptMode(QFileDialog::AcceptOpen);
    }

    // When any chosen name is missing, calling QDialog::accept() directly closes the dialog as
    // accepted without QFileDialog's own checks, so the missing name is passed on rather than
    // refused under ExistingFiles.
    void accept() override {
        const QStringList chosen = selectedFiles();
        const bool allExist = std::all_of(chosen.begin(), chosen.end(),
                                          [](const QString& path) { return QFileInfo::exists(path); });
        // Existing names (folders too, which the dialog opens) keep the dialog's own handling.
        if (chosen.isEmpty() || allExist) {
            QFileDialog::accept();
            return;
        }
        QDialog::accept();
    }
};

}  // namespace

QStringList QtNameFilters(const QStringList& windowsFilters) {
    QStringList qtFilters;
    for (const QString& filter : windowsFilters) {
        // The last '(' starts the patterns, so a caption with its own brackets still works: "Text
        // (tab) files (*.txt)" gives "*.txt"; without a closing ')' at the very end the patterns
        // fall back to "*".
        const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
        const bool hasPatterns = open >= 0 && filter.endsWith(QLatin1Char(')'));
        QStringList patterns =
            hasPatterns
                ? filter.mid(open + 1, filter.size() - open - 2).split(QLatin1Char(' '), Qt::SkipEmptyParts)
                : QStringList{QStringLiteral("*")};
        for (QString& pattern : patterns) {
            // Only a pattern equal to "*.*" is rewritten; "*.txt" or "a*.*" stay as they are.
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        qtFilters << filter + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return qtFilters;
}

QString DisplayLineBreaks(const QString& text) {
    QString shown = text;
    // CR LF is folded first; replacing lone CRs first would turn each CR LF into two breaks.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

MessageAnswer QtDialogs::messageBox(const QString& text, int style, const QString& title) {
    QMessageBox box(m_owner);
    box.setWindowTitle(title);
    // Plain text: a file name or a failure description must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(DisplayLineBreaks(text));
    box.setWindowModality(Qt::ApplicationModal);
    if (style == platform::MessageStyle::YesNo) {
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Any way of closing the box other than Yes counts as No.
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    // Every style other than YesNo shows a single OK button, with a warning icon only for
    // Exclamation.
    box.setIcon(style == platform::MessageStyle::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& initialText) {
    bool accepted = false;
    const QString answer = QInputDialog::getText(m_owner, title, DisplayLineBreaks(prompt), QLineEdit::Normal,
                                                 initialText, &accepted);
    // A cancelled box returns an empty string, the same as an accepted empty answer.
    return accepted ? answer : QString();
}

QStringList QtDialogs::openFileNames(const QString& title, const QStringList& filters) {
    OpenFilesDialog dialog(m_owner, title);
    const QStringList qtFilters = QtNameFilters(filters);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilters(qtFilters);
    if (!qtFilters.isEmpty()) {
        dialog.selectNameFilter(qtFilters.first());
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

QString QtDialogs::browseForFolder(const QString& prompt, const QString& initialFolder) {
    // A start folder that is not an existing directory is replaced by an empty string, leaving the
    // start place to the dialog.
    const QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    return QFileDialog::getExistingDirectory(m_owner, prompt, start, QFileDialog::ShowDirsOnly);
}

}  // namespace quillbrook::ui
