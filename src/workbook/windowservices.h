#pragma once

#include "platform/excel.h"

#include <QString>
#include <QUrl>

#include <memory>

class QWidget;

namespace quillbrook::workbook {

enum class SaveChoice { Save, DontSave, Cancel };

/**
 * The dialogs and desktop calls of the workbook window, behind one interface so that tests answer them
 * without blocking. Every call blocks until the user answers.
 */
class WindowServices {
public:
    virtual ~WindowServices() = default;

    /// Save, Don't Save, Cancel.
    virtual SaveChoice askToSave(QWidget* parent, const QString& text, const QString& title) = 0;
    /// The save dialog, offering .xlsx and .csv. @return the chosen path, or "" when cancelled.
    virtual QString saveFileName(QWidget* parent, const QString& suggestedPath) = 0;
    /// The new name for a sheet. @return a null QString when cancelled.
    virtual QString askSheetName(QWidget* parent, const QString& currentName) = 0;
    /// Yes/No. @return true for Yes.
    virtual bool confirm(QWidget* parent, const QString& text, const QString& title) = 0;
    /// A warning with OK.
    virtual void showError(QWidget* parent, const QString& text, const QString& title) = 0;
    /// Hands a file to the desktop's default application.
    virtual bool openUrl(const QUrl& url) = 0;
    /// What a save of `fileName` reports its progress to; a long save shows it with Cancel. The dialog closes
    /// when the last copy of the returned function is gone.
    virtual platform::SaveProgress saveProgress(QWidget* parent, const QString& fileName) {
        static_cast<void>(parent);
        static_cast<void>(fileName);
        return {};
    }
};

/// The Qt dialogs and QDesktopServices.
std::shared_ptr<WindowServices> QtWindowServices();

/// The question shown when an unsaved workbook is closed.
QString SaveChangesText(const QString& workbookName);
/// The label of the progress dialog of a save.
QString SavingText(const QString& fileName);
/// The question shown before a sheet with cells is deleted.
QString DeleteSheetText(const QString& sheetName);

}  // namespace quillbrook::workbook
