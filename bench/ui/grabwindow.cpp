// Starts the main window as the program does (start-up with the real parts, a settings folder of its own)
// with a few entries in the list, and saves a picture of it: grabwindow <file.png> [settings folder].
#include "app/application.h"
#include "app/startup.h"
#include "platform/inisettingsstore.h"
#include "platform/qtshell.h"
#include "ui/form1.h"
#include "ui/qtdialogs.h"
#include "workbook/workbookautomation.h"

#include <QApplication>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: grabwindow <file.png>\n");
        return 2;
    }
    QTemporaryDir settingsFolder;
    const QString programFolder = QCoreApplication::applicationDirPath();
    quillbrook::ui::QtDialogs dialogs;
    quillbrook::platform::IniSettingsStore settings(settingsFolder.path());
    const auto fileSystem = quillbrook::platform::CreateFileSystemObject();
    quillbrook::platform::QtShell shell;
    quillbrook::workbook::WorkbookAutomation excel(quillbrook::workbook::Display::Windows);

    quillbrook::ui::Form1 form(programFolder);
    dialogs.setOwner(&form);
    quillbrook::platform::Ports ports{form, dialogs, settings, *fileSystem, shell, excel};
    form.attach(ports);
    quillbrook::app::ConnectAppCommands(form, ports, programFolder);
    if (!quillbrook::app::Form_Load(form, ports, programFolder)) {
        return 1;
    }
    for (const char* name : {"customers.csv", "orders-with-notes.csv", "measurements-semicolon.csv"}) {
        form.fileList().add(QStringLiteral("/home/user/Quillbrook/Samples/") + QString::fromLatin1(name));
    }
    form.show();
    for (int round = 0; round < 10; ++round) {
        QApplication::processEvents();
    }
    return form.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
