// What typing by column costs in an import: the kind of every field (TypeField), the column vote
// (ColumnKinds) and the retyping of code columns, timed against the import run of the same file by the batch
// command (separate-sheet mode, saved as .xlsx), the two alternated over several rounds. Prints the medians
// and their ratio.
#include "csv/csvsplitter.h"
#include "workbook/columnkinds.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using quillbrook::workbook::CellKind;
using quillbrook::workbook::ColumnKinds;
using quillbrook::workbook::FieldType;

/// The fields of a file, row by row, held in memory so that typing them reads nothing.
struct Fields {
    std::vector<std::string> texts;
    std::vector<int> rowEnds;
    std::string field;

    void addText(const char* data, std::size_t size) { field.append(data, size); }
    void endField(char) {
        texts.push_back(std::move(field));
        field.clear();
    }
    void endRow() { rowEnds.push_back(static_cast<int>(texts.size())); }
};

Fields readFields(const QString& path) {
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    Fields fields;
    quillbrook::csv::CsvSplitter<Fields> splitter(",", fields);
    splitter.feed(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    splitter.finish();
    return fields;
}

/// Types every field as an import does; returns a checksum so that nothing is optimised away.
std::size_t typeAll(const Fields& fields) {
    ColumnKinds kinds(std::nullopt);
    std::vector<CellKind> cellKinds(fields.texts.size());
    std::size_t first = 0;
    for (const int end : fields.rowEnds) {
        for (std::size_t index = first; index < static_cast<std::size_t>(end); ++index) {
            const FieldType type = quillbrook::workbook::TypeField(fields.texts[index]);
            kinds.noteCell(static_cast<int>(index - first), type);
            cellKinds[index] = type.kind;
        }
        kinds.endRow();
        first = static_cast<std::size_t>(end);
    }
    std::size_t sum = 0;
    first = 0;
    for (const int end : fields.rowEnds) {
        for (std::size_t index = first; index < static_cast<std::size_t>(end); ++index) {
            sum += static_cast<std::size_t>(
                kinds.kindOf(static_cast<int>(index - first), fields.texts[index], cellKinds[index]));
        }
        first = static_cast<std::size_t>(end);
    }
    return sum;
}

double importSeconds(const QString& program, const QString& path, const QString& output) {
    QElapsedTimer timer;
    timer.start();
    QProcess import;
    import.start(program, {QStringLiteral("--separate-sheets"), QStringLiteral("-o"), output, path});
    if (!import.waitForFinished(-1) || import.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     import.readAllStandardError().constData());
        std::exit(1);
    }
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <in.csv> <quillbrook-import> [rounds]\n", argv[0]);
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString program = QString::fromLocal8Bit(argv[2]);
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    const Fields fields = readFields(path);
    QTemporaryDir folder;
    const QString output = folder.filePath(QStringLiteral("out.xlsx"));
    std::vector<double> typing;
    std::vector<double> imports;
    std::size_t checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        checksum += typeAll(fields);
        typing.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e9);
        imports.push_back(importSeconds(program, path, output));
    }
    std::printf("fields          %zu (checksum %zu)\n", fields.texts.size(), checksum);
    std::printf("typing          %.3f s (median of %d)\n", median(typing), rounds);
    std::printf("import run      %.3f s (median of %d)\n", median(imports), rounds);
    std::printf("typing share    %.1f %% of the import\n", 100.0 * median(typing) / median(imports));
    return 0;
}
