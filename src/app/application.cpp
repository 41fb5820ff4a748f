#include "application.h"

#include "app/help.h"
#include "app/samplefiles.h"
#include "app/startup.h"
#include "platform/inisettingsstore.h"
#include "platform/stopsignals.h"
#include "workbook/windowservices.h"
#include "workbook/workbookwindow.h"

#include <QApplication>

namespace quillbrook::app {

void ConnectAppCommands(ui::Form1& form, platform::Ports& ports, const QString& programFolder) {
    form.setCommand(*form.pushButton5(), [&ports] { PushButton5_Click(ports.dialogs); });
    form.setCommand(*form.pushButton7(),
                    [&ports, programFolder] { PushButton7_Click(ports, programFolder); });
}

WindowProgram::WindowProgram(const QString& programFolder, std::unique_ptr<platform::SettingsStore> settings)
    : m_settings(std::move(settings)),
      m_fileSystem(platform::CreateFileSystemObject()),
      m_excel(workbook::WorkbookWindows(workbook::QtWindowServices())),
      m_form(programFolder),
      m_ports{m_form, m_dialogs, *m_settings, *m_fileSystem, m_shell, m_excel} {
    m_dialogs.setOwner(&m_form);
    m_form.attach(m_ports);
    ConnectAppCommands(m_form, m_ports, programFolder);
    // Form_Unload: whatever runs stops at its next yield and unwinds, dropping the invisible instances it
    // holds. Workbook windows already shown keep the event loop, and so the process, alive until closed.
    m_form.setUnloadHandler([this] { m_shell.abandon(); });
}

int RunApplication(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();
    WindowProgram program(programFolder, platform::CreateIniSettingsStore());
    ui::Form1& form = program.form();
    // A stop signal (a desktop logout sends SIGTERM) closes the main window, so whatever runs unwinds at its
    // next yield, and ends the event loop: also the workbook windows go, as the signal asks.
    platform::CatchStopSignals();
    const platform::StopSignalNotifier stopSignals([&form](int) {
        form.close();
        QCoreApplication::exit(1);
    });

    if (!Form_Load(form, program.ports(), programFolder)) {
        return 0;
    }
    form.show();
    const int status = QApplication::exec();
    platform::EndIfStopSignalled();
    return status;
}

}  // namespace quillbrook::app
