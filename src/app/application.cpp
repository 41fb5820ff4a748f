#include "application.h"

#include "app/help.h"
#include "app/samplefiles.h"
#include "app/startup.h"
#include "platform/inisettingsstore.h"
#include "platform/qtshell.h"
#include "platform/stopsignals.h"
#include "ui/form1.h"
#include "ui/qtdialogs.h"
#include "workbook/workbookautomation.h"

#include <QApplication>

namespace quillbrook::app {

void ConnectAppCommands(ui::Form1& form, platform::Ports& ports, const QString& programFolder) {
    form.setCommand(*form.pushButton5(), [&ports] { PushButton5_Click(ports.dialogs); });
    form.setCommand(*form.pushButton7(),
                    [&ports, programFolder] { PushButton7_Click(ports, programFolder); });
}

int RunApplication(int argc, char* argv[]) {
    QApplication application(argc, argv);
    const QString programFolder = QCoreApplication::applicationDirPath();

    ui::QtDialogs dialogs;
    const auto settings = platform::CreateIniSettingsStore();
    const auto fileSystem = platform::CreateFileSystemObject();
    platform::QtShell shell;
    workbook::WorkbookAutomation excel(workbook::Display::Windows);

    ui::Form1 form(programFolder);
    dialogs.setOwner(&form);
    platform::Ports ports{form, dialogs, *settings, *fileSystem, shell, excel};
    form.attach(ports);
    ConnectAppCommands(form, ports, programFolder);
    // Form_Unload: whatever runs stops at its next yield and unwinds, dropping the invisible instances it
    // holds. Workbook windows already shown keep the event loop, and so the process, alive until closed.
    form.setUnloadHandler([&shell] { shell.abandon(); });
    // A stop signal (a desktop logout sends SIGTERM) closes the main window, so whatever runs unwinds at its
    // next yield, and ends the event loop: also the workbook windows go, as the signal asks.
    platform::CatchStopSignals();
    const platform::StopSignalNotifier stopSignals([&form](int) {
        form.close();
        QCoreApplication::exit(1);
    });

    if (!Form_Load(form, ports, programFolder)) {
        return 0;
    }
    form.show();
    const int status = QApplication::exec();
    platform::EndIfStopSignalled();
    return status;
}

}  // namespace quillbrook::app
