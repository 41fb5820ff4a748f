// Starts the main window as the program does (start-up with the real parts, a settings folder of its own)
// with a few entries in the list, and saves a picture of it. With a second file name it then imports the
// bundled samples, one sheet each, and saves a picture of the workbook window too:
//     grabwindow <main.png> [<workbook.png>]
#include "app/application.h"
#include "app/startup.h"
#include "import/startimporting.h"
#include "platform/inisettingsstore.h"

#include <QApplication>
#include <QDir>
#include <QMainWindow>
#include <QPixmap>
#include <QTabBar>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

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

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: grabwindow <main.png> [<workbook.png>]\n");
        return 2;
    }
    QTemporaryDir settingsFolder;
    const QString programFolder = QCoreApplication::applicationDirPath();
    quillbrook::app::WindowProgram program(
        programFolder, std::make_unique<quillbrook::platform::IniSettingsStore>(settingsFolder.path()));
    quillbrook::ui::Form1& form = program.form();
    quillbrook::platform::Ports& ports = program.ports();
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
    return argc > 2 ? grabImportedSamples(form, ports, programFolder, QString::fromLocal8Bit(argv[2])) : 0;
}
