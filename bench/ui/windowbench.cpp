// Times the window from the click on "Start Importing" to the workbook window's first paint, with the real
// window made as the program makes it, and reports the process's peak memory. Run it under a real display
// server (xvfb-run -a), not the offscreen platform, so the paint is the one a user would see:
//     window_bench <folder> one|separate
// Prints one line: "mode=<mode> files=<n> click_to_paint_s=<seconds> peak_rss_mb=<megabytes>".
#include "app/application.h"
#include "app/startup.h"
#include "platform/inisettingsstore.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

/// Notes the time of the first paint of any widget in a main window other than the program's own form.
class FirstPaintWatch final : public QObject {
public:
    FirstPaintWatch(const QWidget& form, const QElapsedTimer& clock) : m_form(form), m_clock(clock) {}

    bool painted() const { return m_paintedAt >= 0; }
    qint64 paintedAtNs() const { return m_paintedAt; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted() && m_clock.isValid()) {
            auto* widget = qobject_cast<QWidget*>(watched);
            QWidget* top = widget != nullptr ? widget->window() : nullptr;
            if (top != nullptr && top != &m_form && qobject_cast<QMainWindow*>(top) != nullptr) {
                m_paintedAt = m_clock.nsecsElapsed();
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QWidget& m_form;
    const QElapsedTimer& m_clock;
    qint64 m_paintedAt = -1;
};

double peakRssMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 3 || (std::strcmp(argv[2], "one") != 0 && std::strcmp(argv[2], "separate") != 0)) {
        std::fprintf(stderr, "usage: window_bench <folder> one|separate\n");
        return 2;
    }
    const bool oneSheet = std::strcmp(argv[2], "one") == 0;
    QTemporaryDir settingsFolder;
    const QString programFolder = QCoreApplication::applicationDirPath();
    quillbrook::app::WindowProgram program(
        programFolder, std::make_unique<quillbrook::platform::IniSettingsStore>(settingsFolder.path()));
    quillbrook::ui::Form1& form = program.form();
    if (!quillbrook::app::Form_Load(form, program.ports(), programFolder)) {
        return 1;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const QStringList names = folder.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
    form.fileList().clear();
    for (const QString& name : names) {
        form.fileList().add(folder.filePath(name));
    }
    form.setOption1Value(oneSheet);
    form.setOption2Value(!oneSheet);
    form.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    FirstPaintWatch watch(form, clock);
    application.installEventFilter(&watch);
    clock.start();
    QTest::mouseClick(form.pushButton2(), Qt::LeftButton);
    QElapsedTimer patience;
    patience.start();
    while (!watch.painted() && patience.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    if (!watch.painted()) {
        std::fprintf(stderr, "no workbook window was painted\n");
        return 1;
    }
    std::printf("mode=%s files=%lld click_to_paint_s=%.3f peak_rss_mb=%.1f\n", argv[2],
                static_cast<long long>(names.size()), static_cast<double>(watch.paintedAtNs()) / 1e9,
                peakRssMegabytes());
    std::fflush(stdout);
    // The workbook's cells are not freed one by one: the measurement is done.
    std::_Exit(0);
}
