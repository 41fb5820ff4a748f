/*
 * Implements WindowServices with Qt's standard dialogs and QDesktopServices, and supplies the
 * texts those dialogs show. QtWindowServices hands out the implementation as a shared pointer.
 * Each method opens a dialog, blocks until it is answered and turns the answer into the
 * interface's return value. saveProgress instead returns a callback that owns its dialog, so the
 * dialog lives as long as any copy of the callback.
 */
#include "windowservices.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>

#include <algorithm>

namespace quillbrook::workbook {

namespace {

/// The formats Save As offers, the first chosen unless the user picks another, each with its suffix.
struct SaveFormat {
    QString filter;
    QString suffix;
};
// Order matters here: the first entry is the preselected filter and the fallback suffix.
const SaveFormat SaveFormats[] = {
    {QStringLiteral("Excel Workbook (*.xlsx)"), QStringLiteral("xlsx")},
    {QStringLiteral("OpenDocument Spreadsheet (*.ods)"), QStringLiteral("ods")},
    {QStringLiteral("CSV UTF-8, active sheet only (*.csv)"), QStringLiteral("csv")},
};

class QtServices final : public WindowServices {
public:
    SaveChoice askToSave(QWidget* parent, const QString& text, const QString& title) override {
        QMessageBox box(QMessageBox::Question, title, text,
                        QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
        box.setDefaultButton(QMessageBox::Save);
        // A spreadsheet's own wording: "Discard" reads as if the workbook on disk were thrown away.
        box.button(QMessageBox::Discard)->setText(QStringLiteral("Don't Save"));
        const int answer = box.exec();
        // Any answer other than Save or Don't Save counts as Cancel.
        return answer == QMessageBox::Save      ? SaveChoice::Save
               : answer == QMessageBox::Discard ? SaveChoice::DontSave
                                                : SaveChoice::Cancel;
    }

    QString saveFileName(QWidget* parent, const QString& suggestedPath) override {
        QStringList filters;
        for (const SaveFormat& format : SaveFormats) {
            filters << format.filter;
        }
        // getSaveFileName writes the filter the user picked back into `filter`.
        QString filter = filters.front();
        QString path = QFileDialog::getSaveFileName(parent, QStringLiteral("Save As"), suggestedPath,
                                                    filters.join(QStringLiteral(";;")), &filter);
        // Suffixes are compared lower-cased. For example, "report.XLSX" is kept as is, while
        // "report" under the ODS filter becomes "report.ods". "report.txt" under the Excel filter
        // becomes "report.txt.xlsx".
        const QString given = QFileInfo(path).suffix().toLower();
        const auto known = [&given](const SaveFormat& format) { return format.suffix == given; };
        if (!path.isEmpty() && std::none_of(std::begin(SaveFormats), std::end(SaveFormats), known)) {
            const auto chosen = [&filter](const SaveFormat& format) { return format.filter == filter; };
            const auto* format = std::find_if(std::begin(SaveFormats), std::end(SaveFormats), chosen);
            path +=
                QLatin1Char('.') + (format != std::end(SaveFormats) ? format->suffix : SaveFormats[0].suffix);
        }
        return path;
    }

    QString askSheetName(QWidget* parent, const QString& currentName) override {
        bool accepted = false;
        const QString name =
            QInputDialog::getText(parent, QStringLiteral("Rename Sheet"), QStringLiteral("Sheet name:"),
                                  QLineEdit::Normal, currentName, &accepted);
        // Cancel yields a null QString whatever was typed in the field.
        return accepted ? name : QString();
    }

    bool confirm(QWidget* parent, const QString& text, const QString& title) override {
        // No is the default button, so pressing Enter declines.
        return QMessageBox::question(parent, title, text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    }

    void showError(QWidget* parent, const QString& text, const QString& title) override {
        QMessageBox::warning(parent, title, text);
    }

    bool openUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }

    platform::SaveProgress saveProgress(QWidget* parent, const QString& fileName) override {
        constexpr int Steps = 1000;
        // Shown only once a save has taken half a second, so quick saves never flash a dialog.
        constexpr int ShowAfterMilliseconds = 500;
        auto dialog = std::make_shared<QProgressDialog>(SavingText(fileName), QStringLiteral("Cancel"), 0,
                                                        Steps, parent);
        dialog->setWindowTitle(QStringLiteral("Save As"));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumDuration(ShowAfterMilliseconds);
        dialog->setAutoClose(false);
        dialog->setAutoReset(false);
        dialog->setValue(0);
        return [dialog](qint64 done, qint64 total) {
            // Example: with total 4,000,000 and done 1,000,000 the value is 250 of 1000. A total
            // of 0 jumps straight to the end.
            const int value = total > 0 ? static_cast<int>(done * Steps / total) : Steps;
            // A modal dialog handles pending events in setValue, which is when Cancel is seen.
            dialog->setValue(std::min(value, Steps - 1));
            // The callback returns true while the user has not pressed Cancel.
            return !dialog->wasCanceled();
        };
    }
};

}  // namespace

std::shared_ptr<WindowServices> QtWindowServices() {
    return std::make_shared<QtServices>();
}

QString SaveChangesText(const QString& workbookName) {
    return QStringLiteral("Do you want to save the changes you made to '%1'?").arg(workbookName);
}

QString SavingText(const QString& fileName) {
    return QStringLiteral("Saving %1...").arg(fileName);
}

QString DeleteSheetText(const QString& sheetName) {
    return QStringLiteral("The sheet '%1' and all its cells will be deleted for good. Delete it?")
        .arg(sheetName);
}

}  // namespace quillbrook::workbook
