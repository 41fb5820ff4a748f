// Where an import's time goes: the stages of the run timed one by one on a folder of CSV files, with the same
// engine parts the run uses (text normaliser, temporary file, spreadsheet component, .xlsx save).
//
// Usage: import_stages (one | separate) FOLDER OUTPUT.xlsx
#include "import/encoding.h"
#include "import/tempfolder.h"
#include "platform/filesystem.h"
#include "workbook/workbookautomation.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <map>
#include <string>

namespace {

using quillbrook::import::Rftsfso;
using quillbrook::import::UnmarkedText;
using quillbrook::platform::IoMode;
using quillbrook::platform::TextFormat;

// Stages keeps a running total of seconds per stage name, so a stage timed once per file (such as
// "read+decode") sums into one figure, and it remembers the order in which each name was first
// timed so that print can follow the run's own order.
class Stages final {
public:
    template <typename Work>
    void time(const char* stage, Work&& work) {
        QElapsedTimer timer;
        timer.start();
        work();
        m_seconds[stage] += static_cast<double>(timer.nsecsElapsed()) / 1e9;
        // m_order holds every name followed by a comma, for example "read,temp,read+decode,"; a
        // name is appended only when a search of that string does not find it.
        if (m_order.find(stage) == std::string::npos) {
            m_order += std::string(stage) + ",";
        }
    }
    // The total adds every stage in the map; the loop then splits m_order on commas to print each
    // stage in first-timed order, and it ends once start passes the final comma.
    void print(const char* mode) const {
        double total = 0;
        for (const auto& entry : m_seconds) {
            total += entry.second;
        }
        std::printf("%-9s", mode);
        std::size_t start = 0;
        while (start < m_order.size()) {
            const std::size_t comma = m_order.find(',', start);
            // Each name in m_order ends with a comma, so the search always finds one and the
            // length comma - start is that name's length.
            const std::string stage = m_order.substr(start, comma - start);
            // at() finds each name, because time() adds a name to m_order only after giving it a
            // map entry.
            std::printf("  %s %.2f s", stage.c_str(), m_seconds.at(stage));
            start = comma + 1;
        }
        std::printf("  (total %.2f s)\n", total);
    }

private:
    std::map<std::string, double> m_seconds;
    std::string m_order;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: import_stages (one | separate) FOLDER OUTPUT.xlsx\n");
        return 2;
    }
    const bool oneSheet = QByteArray(argv[1]) == "one";
    const QDir folder(QString::fromLocal8Bit(argv[2]));
    const QString output = QString::fromLocal8Bit(argv[3]);
    QStringList paths;
    // Only regular *.csv files, sorted by name, so both modes read the same files in the same
    // order.
    for (const QString& name : folder.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
        paths << folder.filePath(name);
    }

    auto fileSystem = quillbrook::platform::CreateFileSystemObject();
    quillbrook::workbook::WorkbookAutomation excel(quillbrook::workbook::Display::Headless);
    // One temporary file path serves every file: the one-sheet mode joins all files into it, and
    // the separate mode rewrites it for each file.
    quillbrook::import::TempFolder temp;
    const QString tempPath = temp.filePath();
    Stages stages;

    // Reading the bytes alone, so that decoding can be told apart from the disk.
    for (const QString& path : paths) {
        // The result of readAll is dropped; only the time of opening and reading counts.
        stages.time("read", [&] {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            file.readAll();
        });
    }

    // The rule for text without a marker depends on the mode: UTF-8 when valid for one sheet, raw
    // bytes for separate sheets.
    Rftsfso text(*fileSystem, oneSheet ? UnmarkedText::Utf8WhenValid : UnmarkedText::Bytes);
    std::shared_ptr<quillbrook::platform::ExcelApplication> target;
    // One sheet: every file's pieces go into one joined temporary file, which is then parsed once
    // and copied once.
    if (oneSheet) {
        std::unique_ptr<quillbrook::platform::TextStream> joined;
        stages.time("temp", [&] {
            joined = fileSystem->openTextFile(tempPath, IoMode::ForWriting, TextFormat::Utf8);
        });
        for (const QString& path : paths) {
            std::vector<QString> pieces;
            stages.time("read+decode", [&] { pieces = text.LoadFileText(path); });
            stages.time("temp", [&] {
                for (const QString& piece : pieces) {
                    joined->write(piece);
                }
                // CRLF after each file, so the next file's first row starts on a line of its own.
                joined->write(QStringLiteral("\r\n"));
            });
        }
        // The joined file is closed before the parse stage opens it by path.
        stages.time("temp", [&] { joined->close(); });
        std::shared_ptr<quillbrook::platform::ExcelApplication> source;
        stages.time("parse", [&] {
            source = excel.create();
            source->openWorkbook(tempPath);
        });
        // Copies the used range of the parsed file into a new workbook in a second instance; the
        // source instance is quit afterwards.
        stages.time("copy+paste", [&] {
            source->copyUsedRange();
            target = excel.create();
            target->addWorkbook();
            target->paste();
            source->quit();
        });
    } else {
        for (const QString& path : paths) {
            std::vector<QString> pieces;
            stages.time("read+decode", [&] { pieces = text.LoadFileText(path); });
            stages.time("temp", [&] {
                for (std::size_t index = 0; index < pieces.size(); ++index) {
                    // Pieces are numbered from 1 and all go to the same temporary path.
                    text.WriteTextPiece(pieces[index], tempPath, static_cast<int>(index) + 1);
                }
            });
            std::shared_ptr<quillbrook::platform::ExcelApplication> source;
            stages.time("parse", [&] {
                source = excel.create();
                source->openWorkbook(tempPath);
            });
            stages.time("copy+paste", [&] {
                source->copyUsedRange();
                source->quit();
                // The target workbook is made on the first file only, so every file becomes one
                // more sheet in it.
                if (!target) {
                    target = excel.create();
                    target->addWorkbook();
                }
                target->addSheet();
                // A sheet is named after its file name cut to 30 characters; a 42-character name
                // keeps only its first 30.
                target->setActiveSheetName(QFileInfo(path).fileName().left(30));
                target->paste();
            });
        }
    }
    // The save is timed once, after every file has been pasted.
    stages.time("save", [&] { target->saveActiveWorkbookAs(output); });
    stages.print(argv[1]);
    return 0;
}
