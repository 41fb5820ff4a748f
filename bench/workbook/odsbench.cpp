// Saves one large workbook as .ods and as .xlsx in turn, several times, and prints the median wall time of
// each and their ratio: an OpenDocument save is held to at most 1.5 times the .xlsx save.
#include "workbook/workbook.h"
#include "workbook/workbookapplication.h"
#include "workbook/workbookautomation.h"
#include "workbook/workbookfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes the upper middle for an even count: of 4 sorted values it returns index 2; runs is at
// least 1, so values is never empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <class Save>
double TimedSave(Save save) {
    QElapsedTimer timer;
    timer.start();
    save();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <in.csv> <out without suffix> [runs]\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[2]);
    // At least one run, five by default; an argument that is not a number gives atoi 0 and so one
    // run.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    quillbrook::workbook::WorkbookAutomation excel;
    auto source = excel.create();
    source->openWorkbook(QString::fromLocal8Bit(argv[1]));
    // The workbook is taken from the application that opened the CSV and is then saved repeatedly,
    // unchanged.
    const auto& book =
        *static_cast<quillbrook::workbook::WorkbookApplication*>(source.get())->activeWorkbook();
    std::printf("workbook        %lld rows x %d columns\n", static_cast<long long>(book.sheet(0).rowCount()),
                book.sheet(0).columnCount());

    std::vector<double> ods;
    std::vector<double> xlsx;
    const QString odsPath = out + QStringLiteral(".ods");
    const QString xlsxPath = out + QStringLiteral(".xlsx");
    // The two formats alternate within each run, and each run overwrites the files of the previous
    // one.
    for (int run = 0; run < runs; ++run) {
        ods.push_back(TimedSave([&] { quillbrook::workbook::SaveOds(book, odsPath); }));
        xlsx.push_back(TimedSave([&] { quillbrook::workbook::SaveXlsx(book, xlsxPath); }));
    }
    const double odsMedian = Median(ods);
    const double xlsxMedian = Median(xlsx);
    std::printf("save .ods       %.2f s median of %d, %.1f MB\n", odsMedian, runs,
                static_cast<double>(QFileInfo(odsPath).size()) / (1024.0 * 1024.0));
    std::printf("save .xlsx      %.2f s median of %d, %.1f MB\n", xlsxMedian, runs,
                static_cast<double>(QFileInfo(xlsxPath).size()) / (1024.0 * 1024.0));
    std::printf("ratio           %.2f (.ods / .xlsx; at most 1.50)\n", odsMedian / xlsxMedian);
    // Exit code 1 when the .ods median exceeds 1.5 times the .xlsx median: 3.1 s against 2.0 s
    // fails, because 3.1 > 3.0.
    return odsMedian <= 1.5 * xlsxMedian ? 0 : 1;
}
