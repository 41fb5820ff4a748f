/*
 * Start-up and run-time checks around spreadsheet automation. CheckExcelInstalled tries to create
 * an instance; if it cannot, it shows the numbered message and calls the end-program callback.
 * WarnExcelOpen uses IsExcelRunning to ask whether to go on while an instance is open.
 * SheetNameFromFile and SheetExists derive and test worksheet names.
 */
#include "excelhelpers.h"

#include "base/nativepath.h"
#include "platform/apptitle.h"
#include "text/characters.h"

namespace quillbrook::import {

using platform::MessageAnswer;
using platform::MessageStyle::OkOnly;
using platform::MessageStyle::YesNo;

QString ExcelNotInstalledText() {
    // The messages break lines with CR LF, and a blank line between paragraphs is two of them.
    const QString blankLine = QStringLiteral("\r\n\r\n");
    return QStringLiteral("Error 842001. A normal instance of Excel could not be created.") + blankLine +
           QStringLiteral("1. Please make sure Excel is installed on this computer.") + blankLine +
           QStringLiteral(
               "2. Please open Excel normally and make sure a blank spreadsheet opens immediately "
               "without any interrupting window (such as an Excel file recovery window).") +
           blankLine +
           QStringLiteral(
               "3. Please make sure that when you double-click on a XLS or XLSX file that Excel opens "
               "normally without any interrupting messages.") +
           blankLine +
           QStringLiteral(
               "4. All versions of Excel are supported by this software except for the rare Excel "
               "Starter and Student editions.");
}

QString ExcelOpenQuestionText() {
    return QStringLiteral(
        "Excel may be open. It is recommended that you close Excel first.\r"
        "Use Ctrl+Alt+Del > Task Manager > EXCEL.EXE if necessary.\r\n\r\n"
        "Would you like to proceed anyway?");
}

bool CheckExcelInstalled(platform::ExcelAutomation& excel, platform::Dialogs& dialogs,
                         const std::function<void()>& endProgram) {
    bool created = false;
    // Any std::exception during creation counts as not installed, the same as a null instance.
    try {
        // The reference is released at once; the instance is neither shown nor told to quit.
        created = excel.create() != nullptr;
    } catch (const std::exception&) {
        created = false;
    }
    if (created) {
        return true;
    }
    // The message is best effort: a failing dialog is swallowed, so endProgram still runs and no
    // failure leaves this function.
    try {
        dialogs.messageBox(ExcelNotInstalledText(), OkOnly, platform::ApplicationTitle());
    } catch (const std::exception&) {
    }
    // endProgram is called only on this failure path, after the message.
    endProgram();
    return false;
}

bool IsExcelRunning(platform::ExcelAutomation& excel) {
    try {
        const auto running = excel.attach();
        // A null attachment means nothing is running. An attached object whose default member
        // answers anything else also counts as not running.
        return running && running->defaultMember() == QStringLiteral("Microsoft Excel");
    } catch (const std::exception&) {
        // A failure while attaching or while reading the name also counts as not running.
        return false;
    }
}

bool WarnExcelOpen(platform::ExcelAutomation& excel, platform::Dialogs& dialogs) {
    if (!IsExcelRunning(excel)) {
        return false;
    }
    // When nothing runs, no question is asked and the run goes on. Otherwise any answer other than
    // Yes returns true, which the caller takes as cancel.
    return dialogs.messageBox(ExcelOpenQuestionText(), YesNo, platform::ApplicationTitle()) !=
           MessageAnswer::Yes;
}

QString SheetNameFromFile(const QString& fileName) {
    // The brackets are removed before the cut, so they use up none of the 30 characters.
    QString name = base::ShownPath(fileName);
    name.remove(QLatin1Char('['));
    name.remove(QLatin1Char(']'));
    return text::LeftWholeCharacters(name, 30);
}

bool SheetExists(const platform::ExcelApplication& workbook, const QString& name) {
    // The workbook refuses a name that differs from a sheet's only in letter case, so such a name is taken
    // too. One look-up, not a walk over the sheets, when the workbook keeps its names indexed.
    return workbook.sheetNameMatching(name).has_value();
}

}  // namespace quillbrook::import
