#pragma once

#include "platform/dialogs.h"

#include <QString>

namespace quillbrook::app {

/// The two troubleshooting tips of the "Help" button.
QString HelpText();

/// Line labels of PushButton5_Click that the error box reports.
namespace HelpLine {
inline constexpr int ShowTips = 100;
}  // namespace HelpLine

/// "Help": shows the tips; it runs in any state of the window, busy included.
void PushButton5_Click(platform::Dialogs& dialogs);

}  // namespace quillbrook::app
