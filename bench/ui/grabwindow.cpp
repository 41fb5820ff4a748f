// Starts the main window as the program does (start-up with the real parts, a settings folder of its own)
// with a few entries in the list, and saves a picture of it. With a second file name it then imports the
// bundled samples, one sheet each, and saves a picture of the workbook window too; with a third, it imports
// the first sample three times as one table ("Keep one header row") and saves the workbook window scrolled
// down, its header row frozen above the rows:
// ("-" for no workbook picture, since a workbook left open would make the second import ask about it):
//     grabwindow <main.png> [<workbook.png> [<table.png>]]
#include "app/application.h"
#include "app/startup.h"
#include "import/importrun.h"
#include "platform/inisettingsstore.h"
#include "platform/qtshell.h"
#include "ui/form1.h"
#include "ui/qtdialogs.h"
#include "workbook/workbookautomation.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QMenu>
#include <QPixmap>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

void settle() {
    for (int round = 0; round < 10; ++round) {
        QApplication::processEvents();
    }
}

int grabImportedSamples(quillbrook::ui::Form1& form, quillbrook::platform::Ports& ports,
                        const QString& programFolder, const QString& picture) {
    form.fileList().clear();
    const QDir samples(programFolder + QStringLiteral("/Samples"));
    for (const QString& name : samples.entryList(QDir::Files, QDir::Name)) {
        form.fileList().add(samples.filePath(name));
    }
    form.setOption2Value(true);
    quillbrook::import::PushButton2_Click(ports);
    settle();
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &form && window->isVisible() && qobject_cast<QMainWindow*>(window) != nullptr) {
            window->resize(760, 360);
            // The first sample's sheet shows identifiers with leading zeros kept and accented names.
            if (auto* tabs = window->findChild<QTabBar*>()) {
                tabs->setCurrentIndex(1);
            }
            settle();
            return window->grab().save(picture) ? 0 : 1;
        }
    }
    std::fprintf(stderr, "no workbook window appeared\n");
    return 1;
}

QMainWindow* shownWorkbookWindow(const QWidget& form) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window != &form && window->isVisible() && qobject_cast<QMainWindow*>(window) != nullptr) {
            return qobject_cast<QMainWindow*>(window);
        }
    }
    return nullptr;
}

int grabTable(quillbrook::ui::Form1& form, quillbrook::platform::Ports& ports, const QString& programFolder,
              const QString& picture) {
    form.fileList().clear();
    const QDir samples(programFolder + QStringLiteral("/Samples"));
    const QString first = samples.filePath(samples.entryList(QDir::Files, QDir::Name).front());
    for (int copy = 0; copy < 3; ++copy) {
        form.fileList().add(first);
    }
    form.setOption1Value(true);
    form.tableOptionsMenu()->actions().front()->setChecked(true);
    quillbrook::import::PushButton2_Click(ports);
    settle();
    QMainWindow* window = shownWorkbookWindow(form);
    if (window == nullptr) {
        std::fprintf(stderr, "no workbook window appeared\n");
        return 1;
    }
    window->resize(760, 360);
    settle();
    auto* grid = window->findChild<QTableView*>();
    // Rows 2 to 6 scrolled out of sight: row 1, the header, stays above row 7.
    grid->verticalScrollBar()->setValue(5);
    settle();
    return window->grab().save(picture) ? 0 : 1;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: grabwindow <main.png> [<workbook.png>]\n");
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
    settle();
    if (!form.grab().save(QString::fromLocal8Bit(argv[1]))) {
        return 1;
    }
    if (argc > 2 && std::strcmp(argv[2], "-") != 0 &&
        grabImportedSamples(form, ports, programFolder, QString::fromLocal8Bit(argv[2])) != 0) {
        return 1;
    }
    return argc > 3 ? grabTable(form, ports, programFolder, QString::fromLocal8Bit(argv[3])) : 0;
}
