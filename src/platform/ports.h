#pragma once

#include "platform/dialogs.h"
#include "platform/excel.h"
#include "platform/filesystem.h"
#include "platform/settings.h"
#include "platform/shell.h"
#include "platform/window.h"

namespace quillbrook::platform {

/**
 * The outside world as one command sees it. The composition root (app/, or the batch command) builds one with
 * the real implementations; tests build one with fakes. The references must outlive every command using them.
 */
struct Ports {
    MainWindow& window;
    Dialogs& dialogs;
    SettingsStore& settings;
    FileSystemObject& fileSystem;
    Shell& shell;
    ExcelAutomation& excel;
};

}  // namespace quillbrook::platform
