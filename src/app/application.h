#pragma once

#include "platform/ports.h"

#include <QString>

namespace quillbrook::ui {
class Form1;
}

namespace quillbrook::app {

/// Connects the buttons whose commands live in app/ (help, sample files) to the window.
void ConnectAppCommands(ui::Form1& form, platform::Ports& ports, const QString& programFolder);

/// Creates the application, runs start-up and the event loop. @return the process exit status.
int RunApplication(int argc, char* argv[]);

}  // namespace quillbrook::app
