#pragma once

#include "platform/filesystem.h"
#include "platform/ports.h"
#include "platform/qtshell.h"
#include "platform/settings.h"
#include "ui/form1.h"
#include "ui/qtdialogs.h"
#include "workbook/workbookautomation.h"

#include <QString>

#include <memory>

namespace quillbrook::app {

/// Connects the buttons whose commands live in app/ (help, sample files) to the window.
void ConnectAppCommands(ui::Form1& form, platform::Ports& ports, const QString& programFolder);

/**
 * The window's program: its real parts, each made once, and the main window wired to them and to every
 * command. RunApplication and the documentation's pictures make it the same way. Needs a QApplication.
 */
class WindowProgram final {
public:
    /// @param settings where the program keeps its settings.
    WindowProgram(const QString& programFolder, std::unique_ptr<platform::SettingsStore> settings);
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    ui::Form1& form() { return m_form; }
    platform::Ports& ports() { return m_ports; }
    platform::QtShell& shell() { return m_shell; }

private:
    ui::QtDialogs m_dialogs;
    std::unique_ptr<platform::SettingsStore> m_settings;
    std::unique_ptr<platform::FileSystemObject> m_fileSystem;
    platform::QtShell m_shell;
    workbook::WorkbookAutomation m_excel;
    ui::Form1 m_form;
    platform::Ports m_ports;
};

/// Creates the application, runs start-up and the event loop. @return the process exit status.
int RunApplication(int argc, char* argv[]);

}  // namespace quillbrook::app
