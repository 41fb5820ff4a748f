// Opens a CSV file in one instance, copies it and pastes it into a new workbook of another, the way an import
// does, and prints the throughput and the peak resident memory. Optionally saves the result as .xlsx.
#include "workbook/workbookautomation.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double peakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in kilobytes on Linux
}

/// Processor time of this process (user and system), which other work on a busy machine does not inflate.
double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

/// A line of /proc/self/status in megabytes ("VmRSS", "VmHWM").
double statusMegabytes(const char* field) {
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) {
        return 0;
    }
    char line[256];
    double kilobytes = 0;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kilobytes = std::atof(line + length + 1);
        }
    }
    std::fclose(status);
    return kilobytes / 1024.0;
}

/// Starts the peak resident memory (VmHWM) again from the present resident memory.
void resetPeakMemory() {
    if (std::FILE* clear = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", clear);
        std::fclose(clear);
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <in.csv> [out.xlsx]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const double megabytes = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
    quillbrook::workbook::WorkbookAutomation excel;

    QElapsedTimer timer;
    timer.start();
    const double cpuStart = cpuSeconds();
    auto source = excel.create();
    source->openWorkbook(path);
    const double openSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double openCpu = cpuSeconds() - cpuStart;
    source->copyUsedRange();
    auto target = excel.create();
    target->addWorkbook();
    target->paste();
    target->selectRange(QStringLiteral("A1"));
    source->quit();
    const double allSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    const double allCpu = cpuSeconds() - cpuStart;

    auto* result = static_cast<quillbrook::workbook::WorkbookApplication*>(target.get());
    const auto& sheet = result->activeWorkbook()->sheet(0);
    std::printf("file            %.1f MB, %lld rows x %d columns\n", megabytes,
                static_cast<long long>(sheet.rowCount()), sheet.columnCount());
    std::printf("open            %.2f s wall, %.0f MB/s; %.2f s processor, %.0f MB/s\n", openSeconds,
                megabytes / openSeconds, openCpu, megabytes / openCpu);
    std::printf("open+copy+paste %.2f s wall, %.0f MB/s; %.2f s processor, %.0f MB/s\n", allSeconds,
                megabytes / allSeconds, allCpu, megabytes / allCpu);
    std::printf("cell store      %.1f MB\n",
                static_cast<double>(sheet.cells().memoryBytes()) / (1024.0 * 1024.0));
    std::printf("peak RSS        %.1f MB (%.2f x the file)\n", peakMegabytes(), peakMegabytes() / megabytes);

    if (argc > 2) {
        const double residentBefore = statusMegabytes("VmRSS");
        resetPeakMemory();
        timer.restart();
        const double saveCpuStart = cpuSeconds();
        target->saveActiveWorkbookAs(QString::fromLocal8Bit(argv[2]));
        const double saveSeconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
        std::printf(
            "save .xlsx      %.2f s wall, %.2f s processor, %.1f MB written\n", saveSeconds,
            cpuSeconds() - saveCpuStart,
            static_cast<double>(QFileInfo(QString::fromLocal8Bit(argv[2])).size()) / (1024.0 * 1024.0));
        std::printf("save memory     %.1f MB above the %.1f MB resident before the save\n",
                    statusMegabytes("VmHWM") - residentBefore, residentBefore);
    }
    return 0;
}
