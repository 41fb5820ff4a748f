// Where an import's time goes, measured on the engine's own operations: the folder collection, the import
// run and the save, exactly as quillbrook-import calls them (no copy of their steps).
//
// Usage: import_bench (one | separate) FOLDER OUTPUT.xlsx [REPEAT]
// Prints the median seconds of each stage over REPEAT runs (default 3) and the number of files.
#include "cli/batchcommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace quillbrook;

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename Work>
double Seconds(Work&& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct Times {
    std::vector<double> collect;
    std::vector<double> run;
    std::vector<double> save;
};

/// One whole import of folder, stage by stage. @return the number of files imported, or -1 on a failure.
int ImportOnce(bool oneSheet, const QString& folder, const QString& output, Times& times) {
    cli::BatchParts parts;
    cli::BatchOptions options;
    options.mode = oneSheet ? import::ImportMode::OneSheet : import::ImportMode::SeparateSheets;
    options.output = output;
    options.verbose = true;
    options.paths = QStringList{folder};
    cli::BatchRun run(options, *parts.fileSystem, parts.excel, cli::BatchStreams{stdout, stderr, false});

    times.collect.push_back(Seconds([&] { run.collect(); }));
    import::ImportOutcome outcome;
    times.run.push_back(Seconds([&] { outcome = run.importFiles(); }));
    times.save.push_back(Seconds([&] { run.save(outcome); }));
    return run.reports() == 0 ? static_cast<int>(run.files().size()) : -1;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: import_bench (one | separate) FOLDER OUTPUT.xlsx [REPEAT]\n");
        return 2;
    }
    const bool oneSheet = QByteArray(argv[1]) == "one";
    const QString folder = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);
    const int repeat = argc == 5 ? std::max(1, QByteArray(argv[4]).toInt()) : 3;

    Times times;
    int files = 0;
    for (int round = 0; round < repeat; ++round) {
        files = ImportOnce(oneSheet, folder, output, times);
        if (files < 0) {
            return 1;
        }
    }
    const double collect = Median(times.collect);
    const double run = Median(times.run);
    const double save = Median(times.save);
    std::printf(
        "%-9s %d files  collect %.2f s  import run %.2f s  save %.2f s  (total %.2f s, median of %d)\n",
        argv[1], files, collect, run, save, collect + run + save, repeat);
    return 0;
}
