#pragma once

#include "platform/dialogs.h"

#include <QString>

namespace quillbrook::app {

/// The two troubleshooting tips of the "Help" button.
QString HelpText();

/// "Help": shows the tips; it runs in any state of the window, busy included.
void PushButton5_Click(platform::Dialogs& dialogs);

}  // namespace quillbrook::app
