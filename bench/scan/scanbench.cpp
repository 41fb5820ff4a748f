// Walks a folder tree and lists its files the way the add-folder command does, and reports how long it took.
//
//   scan_bench [--command] [--repeat N] FOLDER [PATTERN]
//
// Without --command: GetSubDirectories2016 on FOLDER, then ListFolderFiles with PATTERN (default "*.csv")
// for every folder found. With --command: the whole "Add All CSV File(s) In Folder" command, the file rules
// included. Prints the number of files, then the best elapsed time and the best processor time (user +
// system) of N runs in seconds, start-up left out.

#include "scan/addfoldercommand.h"
#include "scan/folderlisting.h"
#include "scan/folderwalk.h"
#include "scan/scansession.h"

#include "base/failure.h"
#include "platform/errorbox.h"
#include "platform/excel.h"
#include "platform/ports.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <ctime>
#include <limits>

namespace {

using namespace quillbrook;

// Answers every dialog with no person present: message boxes are written to stderr, counted and
// answered Ok, the input box returns the extension, the folder browser returns the folder, and the
// file picker returns nothing.
class QuietDialogs final : public platform::Dialogs {
public:
    explicit QuietDialogs(QString extension, QString folder)
        : m_extension(std::move(extension)), m_folder(std::move(folder)) {}
    platform::MessageAnswer messageBox(const QString& text, int, const QString&) override {
        std::fprintf(stderr, "box: %s\n", qPrintable(text));
        ++boxes;
        return platform::MessageAnswer::Ok;
    }
    QString inputBox(const QString&, const QString&, const QString&) override { return m_extension; }
    QStringList openFileNames(const QString&, const QStringList&) override { return {}; }
    QString browseForFolder(const QString&, const QString&) override { return m_folder; }
    // Counts the message boxes shown during a run.
    int boxes = 0;

private:
    QString m_extension;
    QString m_folder;
};

// Shell whose calls do nothing: opening a link or a folder reports false, and rnd always returns
// 0.0.
class IdleShell final : public platform::Shell {
public:
    bool openUrl(const QString&) override { return false; }
    bool openFolder(const QString&) override { return false; }
    void yield() override {}
    void randomize() override {}
    double rnd() override { return 0.0; }
};

// Every read returns its default and every write is dropped, so each run starts from the same
// settings whatever was saved before.
class MemorySettings final : public platform::SettingsStore {
public:
    QString getSetting(const QString&, const QString&, const QString&, const QString& defaultValue) override {
        return defaultValue;
    }
    void saveSetting(const QString&, const QString&, const QString&, const QString&) override {}
};

// File list that keeps only a count: add increments it, clear resets it, item returns an empty
// string, so the command's result is measured by count().
class CountingList final : public platform::FileList {
public:
    void add(const QString&) override { ++m_count; }
    void remove(int) override {}
    void clear() override { m_count = 0; }
    int count() const override { return m_count; }
    QString item(int) const override { return {}; }
    int selectedPosition() const override { return 0; }

private:
    int m_count = 0;
};

// Window with no screen: its list is a CountingList, it stores the busy flag, and it always
// reports one-sheet mode.
class HeadlessWindow final : public platform::MainWindow {
public:
    platform::FileList& fileList() override { return m_list; }
    bool isBusy() const override { return m_busy; }
    void setBusy(bool busy) override { m_busy = busy; }
    void setProgressValue(double) override {}
    void setProgressText(const QString&) override {}
    bool isOneSheetMode() const override { return true; }

private:
    CountingList m_list;
    bool m_busy = false;
};

// Any attempt to start or attach to a spreadsheet throws a Failure with CannotCreateObject, so a
// run covers only the walk and the file rules.
class NoExcel final : public platform::ExcelAutomation {
public:
    std::shared_ptr<platform::ExcelApplication> create() override { throw unavailable(); }
    std::shared_ptr<platform::ExcelApplication> attach() override { throw unavailable(); }

private:
    static base::Failure unavailable() {
        return base::Failure(base::FailureNumber::CannotCreateObject, QStringLiteral("not here"));
    }
};

// Processor time used so far by the whole process, user plus system, read from
// CLOCK_PROCESS_CPUTIME_ID and converted to seconds.
double processorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

qsizetype walkAndList(platform::FileSystemObject& fileSystem, const QString& folder, const QString& pattern) {
    QuietDialogs dialogs{QString(), QString()};
    platform::ErrorBoxReporter errorBox(dialogs);
    IdleShell shell;
    scan::ScanSession session(fileSystem, pattern);
    // The walk starts from the folder with a slash appended; the loop below lists every entry left
    // in folders after GetSubDirectories2016, first removing its last character with chopped(1),
    // the slash in the starting entry.
    QStringList folders{folder + QLatin1Char('/')};
    scan::GetSubDirectories2016(folders, true, scan::WalkContext{session, shell, errorBox});
    qsizetype files = 0;
    for (const QString& entry : folders) {
        files += scan::ListFolderFiles(session, entry.chopped(1), pattern).size();
    }
    return files;
}

// Runs the whole add-folder command through Ports made of the quiet parts above, with the file
// list's count as the result.
qsizetype runCommand(platform::FileSystemObject& fileSystem, const QString& folder, const QString& pattern) {
    // The command builds "*." + extension; strip that back off the pattern.
    QuietDialogs dialogs(pattern.mid(2), folder);
    IdleShell shell;
    MemorySettings settings;
    HeadlessWindow window;
    NoExcel excel;
    platform::Ports ports{window, dialogs, settings, fileSystem, shell, excel};
    // The dialogs answer with pattern.mid(2) and folder: "*.csv" gives the extension "csv".
    scan::PushButton4_Click(ports);
    return window.fileList().count();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    // removeAll takes out every "--command", wherever it appears.
    const bool command = arguments.removeAll(QStringLiteral("--command")) > 0;
    int repeat = 3;
    // "--repeat" and the word after it are both removed; a value that is not a number gives 0 and
    // so the usage message.
    const qsizetype repeatAt = arguments.indexOf(QStringLiteral("--repeat"));
    if (repeatAt >= 0 && repeatAt + 1 < arguments.size()) {
        repeat = arguments.at(repeatAt + 1).toInt();
        arguments.remove(repeatAt, 2);
    }
    if (arguments.isEmpty() || repeat < 1) {
        std::fprintf(stderr, "usage: scan_bench [--command] [--repeat N] FOLDER [PATTERN]\n");
        return 2;
    }
    const QString folder = arguments.at(0);
    // A second positional argument replaces the default pattern "*.csv".
    const QString pattern = arguments.size() > 1 ? arguments.at(1) : QStringLiteral("*.csv");

    auto fileSystem = platform::CreateFileSystemObject();
    // Both minima start at the largest double, so the first run always replaces them; elapsed time
    // and processor time each keep their own best, which may come from different runs.
    double bestElapsed = std::numeric_limits<double>::max();
    double bestProcessor = std::numeric_limits<double>::max();
    qsizetype files = 0;
    for (int run = 0; run < repeat; ++run) {
        QElapsedTimer timer;
        const double processorBefore = processorSeconds();
        timer.start();
        // files keeps the count from the last run; every run scans the same folder.
        files =
            command ? runCommand(*fileSystem, folder, pattern) : walkAndList(*fileSystem, folder, pattern);
        bestElapsed = std::min(bestElapsed, static_cast<double>(timer.nsecsElapsed()) / 1e9);
        bestProcessor = std::min(bestProcessor, processorSeconds() - processorBefore);
    }
    // One line: file count, best elapsed seconds and best processor seconds, four decimals each.
    std::printf("%lld %.4f %.4f\n", static_cast<long long>(files), bestElapsed, bestProcessor);
    return 0;
}
