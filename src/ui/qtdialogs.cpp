#include "qtdialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace quillbrook::ui {

using platform::MessageAnswer;

QString DisplayLineBreaks(const QString& text) {
    QString shown = text;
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
        return box.exec() == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
    }
    box.setIcon(style == platform::MessageStyle::Exclamation ? QMessageBox::Warning : QMessageBox::NoIcon);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
    return MessageAnswer::Ok;
}

QString QtDialogs::inputBox(const QString& prompt, const QString& title, const QString& initialText) {
    bool accepted = false;
    const QString answer = QInputDialog::getText(m_owner, title, DisplayLineBreaks(prompt), QLineEdit::Normal,
                                                 initialText, &accepted);
    return accepted ? answer : QString();
}

QStringList QtDialogs::openFileNames(const QString& title, const QStringList& filters) {
    QFileDialog dialog(m_owner, title);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty()) {
        dialog.selectNameFilter(filters.first());
    }
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

QString QtDialogs::browseForFolder(const QString& prompt, const QString& initialFolder) {
    const QString start = QFileInfo(initialFolder).isDir() ? initialFolder : QString();
    return QFileDialog::getExistingDirectory(m_owner, prompt, start, QFileDialog::ShowDirsOnly);
}

}  // namespace quillbrook::ui
