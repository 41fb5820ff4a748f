/*
 * Holds the Help button's tips text and the handler that shows it in a message box under an error
 * trap.
 */
#include "help.h"

#include "platform/apptitle.h"
#include "platform/errorbox.h"

namespace quillbrook::app {

QString HelpText() {
    return QStringLiteral(
        "If you are receiving Runtime '1004', you need to turn off UAC (User Account Control)\r\r"
        "Open your CSV files in Notepad to make sure they look correct before using this software.");
}

void PushButton5_Click(platform::Dialogs& dialogs) {
    platform::ErrorBoxReporter errorBox(dialogs);
    // A failure of the message box goes to the error box under label ShowTips, at this handler's
    // location.
    platform::Trap trap(errorBox, platform::HandlerLocation::PushButton5_Click());
    trap.step(HelpLine::ShowTips, [&] {
        dialogs.messageBox(HelpText(), platform::MessageStyle::OkOnly, platform::ApplicationTitle());
    });
}

}  // namespace quillbrook::app
