#pragma once

#include "platform/dialogs.h"

#include <QPointer>
#include <QWidget>

namespace quillbrook::ui {

/// Shows a text built with CR, LF or CR LF line ends with each of them as one line break.
QString DisplayLineBreaks(const QString& text);

/**
 * Name filters as the Qt file dialog takes them, for filters written the Windows way ("All Files (*.*)").
 * There "*.*" matches every name, dotted or not; Qt matches it literally. Each filter therefore keeps its
 * text as the caption (shown with the details hidden) and carries Qt's patterns after it: "All Files (*.*)
 * (*)".
 */
QStringList QtNameFilters(const QStringList& windowsFilters);

/// The program's dialogs as Qt shows them: modal, centred on their owner (the main window).
class QtDialogs final : public platform::Dialogs {
public:
    explicit QtDialogs(QWidget* owner = nullptr) : m_owner(owner) {}
    void setOwner(QWidget* owner) { m_owner = owner; }

    platform::MessageAnswer messageBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& initialText) override;
    QStringList openFileNames(const QString& title, const QStringList& filters) override;
    QString browseForFolder(const QString& prompt, const QString& initialFolder) override;

private:
    QPointer<QWidget> m_owner;
};

}  // namespace quillbrook::ui
