#pragma once

#include <QString>
#include <QStringList>

namespace quillbrook::platform {

/// Message box styles as the commands pass them: buttons plus icon.
namespace MessageStyle {
inline constexpr int OkOnly = 0;
inline constexpr int YesNo = 4;
inline constexpr int Exclamation = 48;  ///< OK button with the exclamation icon: the error box
}  // namespace MessageStyle

enum class MessageAnswer { Ok, Yes, No };

/**
 * The modal dialogs the commands use. Texts arrive exactly as the commands build them, CR and CR LF included;
 * an implementation shows CR, LF and CR LF each as one line break. Every call blocks until the user answers.
 */
class Dialogs {
public:
    virtual ~Dialogs() = default;

    /// @param style one of MessageStyle; @param title shown as the box's caption.
    virtual MessageAnswer messageBox(const QString& text, int style, const QString& title) = 0;

    /// The text prompt: returns the text in the field, or "" when Cancel was pressed.
    virtual QString inputBox(const QString& prompt, const QString& title, const QString& initialText) = 0;

    /// The open-file dialog with multiple selection and no existence check.
    /// @param filters in order, the first preselected, e.g. "CSV Files (*.csv)".
    /// @return the chosen full paths in the dialog's order; empty when cancelled.
    virtual QStringList openFileNames(const QString& title, const QStringList& filters) = 0;

    /// The folder browser: opens on initialFolder when it names an existing folder.
    /// @return the chosen folder, or "" when cancelled.
    virtual QString browseForFolder(const QString& prompt, const QString& initialFolder) = 0;
};

}  // namespace quillbrook::platform
