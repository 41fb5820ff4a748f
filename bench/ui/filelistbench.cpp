// Times ListView1 with 100,000 entries: adding them in one command, the first paint after it, selecting and
// removing an entry in the middle, reading every entry back, and clearing. Run under
// QT_QPA_PLATFORM=offscreen.
#include "ui/form1.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>

#include <cstdio>
#include <functional>

namespace {

constexpr int EntryCount = 100000;

double milliseconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    quillbrook::ui::Form1 form(QCoreApplication::applicationDirPath());
    quillbrook::ui::FileListView& list = *form.listView1();
    list.addColumnHeader(QStringLiteral("CSV Files"));
    form.show();
    // Lets the shown window settle before anything is timed.
    QApplication::processEvents();

    QStringList paths;
    paths.reserve(EntryCount);
    // 100,000 distinct paths spread over 97 region folders; index 100, for example, gives
    // "region-3/daily-report-100.csv".
    for (int index = 0; index < EntryCount; ++index) {
        paths << QStringLiteral("/home/user/exports/2021/region-%1/daily-report-%2.csv")
                     .arg(index % 97)
                     .arg(index);
    }

    // Adds one entry at a time with no event processing in between, so any repaint work is left
    // for the next stage.
    const double add = milliseconds([&] {
        for (const QString& path : paths) {
            list.add(path);
        }
    });
    const double paint = milliseconds([&] {
        // repaint() paints synchronously; processEvents then handles anything the adds queued.
        list.viewport()->repaint();
        QApplication::processEvents();
    });
    const double scroll = milliseconds([&] {
        list.verticalScrollBar()->setValue(list.verticalScrollBar()->maximum());
        list.viewport()->repaint();
    });
    const double removeMiddle = milliseconds([&] {
        // Positions are 1-based, as the read loop below shows, so this selects entry 50,000 and
        // removes it.
        list.selectPosition(EntryCount / 2);
        list.remove(list.selectedPosition());
        QApplication::processEvents();
    });
    qsizetype characters = 0;
    const double readAll = milliseconds([&] {
        // count() is read on every pass; after the removal it is 99,999.
        for (int position = 1; position <= list.count(); ++position) {
            characters += list.item(position).size();
        }
    });
    // This lookup is not timed; the path is not one of those added, and the exit code is 1 only if
    // it is reported as found.
    const bool found = list.isInList(QStringLiteral("/not/in/the/list.csv"));
    const double clear = milliseconds([&] {
        list.clear();
        QApplication::processEvents();
    });

    std::printf("entries                     %d\n", EntryCount);
    std::printf("add all in one command      %8.1f ms\n", add);
    std::printf("first paint after adding    %8.1f ms\n", paint);
    std::printf("scroll to the end and paint %8.1f ms\n", scroll);
    std::printf("select and remove middle    %8.1f ms\n", removeMiddle);
    std::printf("read every entry            %8.1f ms (%lld characters)\n", readAll,
                static_cast<long long>(characters));
    std::printf("clear                       %8.1f ms\n", clear);
    return found ? 1 : 0;
}
