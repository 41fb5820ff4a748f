#include "importrun.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "csv/sheetlimits.h"
#include "import/encoding.h"
#include "import/excelhelpers.h"
#include "import/importinput.h"
#include "import/joinedrows.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace quillbrook::import {

using platform::ExcelApplication;
using platform::IoMode;
using platform::TextFormat;
using platform::TextStream;

namespace {

// The run and its temporary folder exist once per process: a second start while one runs (possible because
// the run yields to the event queue) is refused.
bool g_running = false;

class RunningFlag final {
public:
    RunningFlag() { g_running = true; }
    ~RunningFlag() { g_running = false; }
    RunningFlag(const RunningFlag&) = delete;
    RunningFlag& operator=(const RunningFlag&) = delete;
};

// A failing existence test is followed into the loop body once, as every failed test is; the second failure
// ends the name search, so a workbook that keeps failing cannot hold the run forever.
constexpr int NameTestFailuresEndingSearch = 2;

ExcelApplication& Instance(const std::shared_ptr<ExcelApplication>& application) {
    if (!application) {
        throw base::Failure(base::KnownFailure::ObjectNotSet);
    }
    return *application;
}

TextStream& Stream(const std::unique_ptr<TextStream>& stream) {
    if (!stream) {
        throw base::Failure(base::KnownFailure::ObjectNotSet);
    }
    return *stream;
}

double ProgressValue(int position, int count) {
    if (count == 0) {
        throw base::Failure(base::KnownFailure::DivisionByZero);
    }
    return static_cast<double>(position) / count * 100.0;
}

}  // namespace

QString ProcessingText(const QString& path) {
    return QStringLiteral("Processing: ") + base::ShownPath(FileNameOf(path));
}

QString FileNameOf(const QString& path) {
    // Linux separates folders with "/"; the whole path comes back when it holds none.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void DeleteTempFile(ImportProgress& progress, platform::FileSystemObject& fileSystem, const QString& path) {
    progress.yield();
    if (::unlink(base::EncodePath(path).constData()) == 0) {
        return;
    }
    try {
        fileSystem.deleteFile(path, true);
    } catch (const std::exception&) {
        // A file left behind is replaced by the next write and goes with the run's folder.
    }
}

bool IsImportRunning() {
    return g_running;
}

bool ImportOutcome::anyImported() const {
    return std::any_of(files.begin(), files.end(), [](const FileOutcome& file) { return file.imported; });
}

ImportOutcome RunImport(const QStringList& files, const ImportOptions& options, const ImportParts& parts) {
    if (g_running) {
        return {};
    }
    RunningFlag running;
    return ImportRun(files, options, parts).run();
}

class ImportRun::FileScope final {
public:
    explicit FileScope(ImportRun& run) : m_run(run), m_failuresBefore(run.m_trap.failures()) {
        m_run.m_fileImported = false;
    }
    ~FileScope() {
        m_run.m_outcome.files.push_back(
            FileOutcome{m_path, m_run.m_trap.failures() - m_failuresBefore, m_run.m_fileImported});
        m_run.m_trap.setFile(QString());
    }
    FileScope(const FileScope&) = delete;
    FileScope& operator=(const FileScope&) = delete;

    /// From now on failures name path.
    void setPath(const QString& path) {
        m_path = path;
        m_run.m_trap.setFile(path);
    }

private:
    ImportRun& m_run;
    int m_failuresBefore;
    QString m_path;
};

class ImportRun::InputScope final {
public:
    /// A member names its failures and shows its name on the progress bar (at progressLine) while it is read.
    InputScope(ImportRun& run, const ImportInput& input, int progressLine) : m_run(run) {
        if (!input.member) {
            return;
        }
        m_run.m_trap.step(progressLine, [&] { m_run.m_progress.setText(ProcessingText(input.shownPath())); });
        m_listed = input.listed;
        m_run.m_trap.setFile(input.shownPath());
    }
    ~InputScope() {
        if (!m_listed.isNull()) {
            m_run.m_trap.setFile(m_listed);
        }
    }
    InputScope(const InputScope&) = delete;
    InputScope& operator=(const InputScope&) = delete;

private:
    ImportRun& m_run;
    QString m_listed;
};

ImportRun::ImportRun(QStringList files, ImportOptions options, const ImportParts& parts)
    : m_files(std::move(files)),
      m_options(std::move(options)),
      m_fileSystem(parts.fileSystem),
      m_excel(parts.excel),
      m_progress(parts.progress),
      m_trap(parts.reporter, parts.location) {}

ImportRun::~ImportRun() {
    // Only an unwinding run still holds instances nobody will see.
    discardHiddenInstances();
}

void ImportRun::discardHiddenInstances() noexcept {
    const auto quitQuietly = [](const std::shared_ptr<ExcelApplication>& application) {
        if (!application) {
            return;
        }
        try {
            application->quit();
        } catch (const std::exception&) {
        }
    };
    quitQuietly(m_source);
    // An attached target may be the user's own instance: only one this run made and never showed goes.
    if (!m_targetShown) {
        quitQuietly(m_createdTarget);
    }
    m_source.reset();
    m_target.reset();
    m_createdTarget.reset();
}

ImportOutcome ImportRun::run() {
    m_outcome.ran = true;
    if (m_options.mode == ImportMode::OneSheet) {
        oneSheetMode();
    } else {
        separateSheetMode();
    }
    // The shown target now belongs to the user; the run names it and lets go of its other references.
    m_targetShown = true;
    m_outcome.workbook = std::exchange(m_target, nullptr);
    m_source.reset();
    m_createdTarget.reset();
    m_outcome.failures = m_trap.failures();
    return std::move(m_outcome);
}

bool ImportRun::beginFile(FileScope& scope, int position, const ImportLine::FileSteps& lines, QString& path) {
    m_trap.step(lines.yield, [&] { m_progress.yield(); });
    m_trap.step(lines.progressValue, [&] {
        m_progress.setValue(ProgressValue(position, m_progress.fileCount(static_cast<int>(m_files.size()))));
    });
    const bool pathRead = m_trap.step(lines.readPath, [&] { path = m_files.at(position - 1); });
    if (pathRead) {
        scope.setPath(path);
    }
    m_trap.step(lines.progressText, [&] { m_progress.setText(ProcessingText(path)); });
    m_trap.step(lines.secondYield, [&] { m_progress.yield(); });
    // Without its own path the steps below would take the previous file's text again.
    return pathRead;
}

bool ImportRun::copyInSource(const ImportLine::CopySteps& lines, const QString& tempPath,
                             const platform::OpenOptions& open) {
    bool copied = false;
    m_trap.step(lines.create, [&] { m_source = m_excel.create(); });
    m_trap.step(lines.alertsOff, [&] { Instance(m_source).setDisplayAlerts(false); });
    m_trap.step(lines.open, [&] { Instance(m_source).openWorkbook(tempPath, open); });
    m_trap.step(lines.copy, [&] {
        Instance(m_source).copyUsedRange();
        copied = true;
    });
    return copied;
}

void ImportRun::oneSheetMode() {
    using namespace ImportLine;
    QString tempPath;
    std::unique_ptr<TextStream> joined;
    m_trap.step(JoinedPath, [&] { tempPath = m_temp.filePath(); });
    // UTF-8 with its mark holds every character of every source, whatever its encoding was.
    m_trap.step(OpenJoined,
                [&] { joined = m_fileSystem.openTextFile(tempPath, IoMode::ForWriting, TextFormat::Utf8); });

    Rftsfso text(m_fileSystem, UnmarkedText::Utf8WhenValid, m_options.fallbackEncoding);
    JoinedRows rows(csv::SheetLimits{}, RowShape{m_options.headerOnce, m_options.sourceColumn}, true,
                    m_options.delimiter);
    int count = 0;
    m_trap.step(JoinedCount, [&] { count = static_cast<int>(m_files.size()); });
    for (int position = 1; position <= count; ++position) {
        FileScope scope(*this);
        QString path;
        if (!beginFile(scope, position, OneSheetFile, path)) {
            continue;
        }
        std::vector<ImportInput> inputs;
        if (!m_trap.step(OneSheetFile.load,
                         [&] { inputs = InputsOfListedPath(path, m_options.memberExtension); })) {
            continue;
        }
        for (const ImportInput& input : inputs) {
            const InputScope inputScope(*this, input, OneSheetFile.progressText);
            std::vector<QString> pieces;
            if (!m_trap.step(OneSheetFile.load, [&] {
                    const ReadableInput readable(input, m_temp);
                    pieces = text.LoadFileText(readable.path());
                })) {
                continue;
            }
            m_trap.step(JoinRows, [&] {
                const csv::CsvLosses lost = rows.append(pieces, Stream(joined), input.shownPath());
                m_fileImported = m_fileImported || !lost.nothingKept();
                csv::ThrowOnLosses(input.fileName(), lost, rows.limits());
            });
        }
    }
    m_trap.step(CloseJoined, [&] { Stream(joined).close(); });

    // The joined rows are written with commas; each file's first row is a header row, whatever it holds.
    const bool copied = copyInSource(OneSheetCopy, tempPath, platform::OpenOptions{',', rows.headerRows()});
    if (!copied) {
        for (FileOutcome& file : m_outcome.files) {
            file.imported = false;
        }
    }
    m_trap.step(CreateTarget, [&] { m_target = m_createdTarget = m_excel.create(); });
    m_trap.step(AddTargetWorkbook, [&] { Instance(m_target).addWorkbook(); });
    // Without this run's copy the clipboard holds an earlier block, which must never land here.
    if (copied) {
        m_trap.step(PasteJoined, [&] { Instance(m_target).paste(); });
        // Rows under one header row are one table, which a spreadsheet user filters and scrolls below it.
        if (m_options.headerOnce) {
            m_trap.step(PasteJoined, [&] { Instance(m_target).makeActiveSheetATable(); });
        }
    }
    m_trap.step(SelectJoinedA1, [&] { Instance(m_target).selectRange(QStringLiteral("A1")); });
    m_trap.step(ShowJoined, [&] {
        Instance(m_target).setVisible(true);
        m_targetShown = true;
    });

    m_trap.step(QuitSource, [&] { Instance(m_source).quit(); });
    m_trap.step(RestoreSourceAlerts, [&] { Instance(m_source).setDisplayAlerts(true); });
    m_trap.step(DeleteJoined, [&] { DeleteTempFile(m_progress, m_fileSystem, tempPath); });
}

void ImportRun::separateSheetMode() {
    using namespace ImportLine;
    // Rows with a source column are written anew as UTF-8, so they are read as text first.
    Rftsfso text(m_fileSystem, m_options.sourceColumn ? UnmarkedText::Utf8WhenValid : UnmarkedText::Bytes,
                 m_options.fallbackEncoding);
    int count = 0;
    m_trap.step(SheetCount, [&] { count = static_cast<int>(m_files.size()); });
    for (int position = 1; position <= count; ++position) {
        FileScope scope(*this);
        QString path;
        if (!beginFile(scope, position, SeparateSheetFile, path)) {
            continue;
        }
        std::vector<ImportInput> inputs;
        if (!m_trap.step(SeparateSheetFile.load,
                         [&] { inputs = InputsOfListedPath(path, m_options.memberExtension); })) {
            continue;
        }
        for (const ImportInput& input : inputs) {
            const InputScope inputScope(*this, input, SeparateSheetFile.progressText);
            importToOwnSheet(input, text);
        }
    }
    m_trap.step(ShowSheets, [&] {
        Instance(m_target).setVisible(true);
        m_targetShown = true;
    });
}

void ImportRun::importToOwnSheet(const ImportInput& input, Rftsfso& text) {
    using namespace ImportLine;
    std::vector<QString> pieces;
    if (!m_trap.step(SeparateSheetFile.load, [&] {
            const ReadableInput readable(input, m_temp);
            pieces = text.LoadFileText(readable.path());
        })) {
        return;
    }

    QString tempPath;
    bool written = true;
    csv::CsvLosses lost;
    if (m_options.sourceColumn) {
        written = m_trap.step(CopyPath, [&] { tempPath = m_temp.filePath(input.fileName()); }) &&
                  m_trap.step(WriteCopy, [&] { lost = writeWithSourceColumn(pieces, tempPath, input); });
        // What fits was written and still gets its sheet; only what was left out is told.
        if (written) {
            m_trap.step(WriteCopy, [&] { csv::ThrowOnLosses(input.fileName(), lost, csv::SheetLimits{}); });
        }
    } else {
        for (std::size_t index = 0; index < pieces.size() && written; ++index) {
            written = m_trap.step(CopyPath, [&] { tempPath = m_temp.filePath(input.fileName()); }) &&
                      m_trap.step(WriteCopy, [&] {
                          text.WriteTextPiece(pieces[index], tempPath, static_cast<int>(index) + 1);
                      });
        }
    }

    bool copied = false;
    if (written) {
        // Rows written anew behind a source column are written with commas under one header row.
        copied =
            copyInSource(SeparateSheetCopy, tempPath,
                         m_options.sourceColumn ? platform::OpenOptions{',', std::vector<qint64>{0}}
                                                : platform::OpenOptions{m_options.delimiter, std::nullopt});
        m_trap.step(QuitSheetSource, [&] { Instance(m_source).quit(); });
        m_trap.step(ReleaseSheetSource, [&] { m_source.reset(); });
    }

    // A file whose cells never reached the clipboard gets no sheet: pasting now would place the
    // previous file's cells under this file's name.
    if (copied) {
        if (m_trap.test(RunningTargetTest, [&] { return IsExcelRunning(m_excel); })) {
            m_trap.step(AttachTarget, [&] { m_target = m_excel.attach(); });
        } else {
            m_trap.step(CreateSheetTarget, [&] { m_target = m_createdTarget = m_excel.create(); });
            m_trap.step(AddSheetTargetWorkbook, [&] { Instance(m_target).addWorkbook(); });
        }
        m_trap.step(AddSheet, [&] { Instance(m_target).addSheet(); });
        nameNewSheet(input.fileName());
        if (m_trap.step(PasteSheet, [&] { Instance(m_target).paste(); })) {
            m_fileImported = true;
        }
        m_trap.step(SelectSheetA1, [&] { Instance(m_target).selectRange(QStringLiteral("A1")); });
    }
    m_trap.step(DeleteCopy, [&] { DeleteTempFile(m_progress, m_fileSystem, tempPath); });
}

csv::CsvLosses ImportRun::writeWithSourceColumn(const std::vector<QString>& pieces, const QString& tempPath,
                                                const ImportInput& input) {
    const auto stream = m_fileSystem.openTextFile(tempPath, IoMode::ForWriting, TextFormat::Utf8);
    JoinedRows rows(csv::SheetLimits{}, RowShape{false, true}, false, m_options.delimiter);
    const csv::CsvLosses lost = rows.append(pieces, *stream, input.shownPath());
    stream->close();
    return lost;
}

void ImportRun::nameNewSheet(const QString& fileName) {
    using namespace ImportLine;
    QString name;
    m_trap.step(SheetName, [&] { name = SheetNameFromFile(fileName); });
    int failedTests = 0;
    for (;;) {
        const int failuresBefore = m_trap.failures();
        const bool taken =
            m_trap.test(SheetNameTakenTest, [&] { return SheetExists(Instance(m_target), name); });
        if (m_trap.failures() != failuresBefore && ++failedTests >= NameTestFailuresEndingSearch) {
            break;
        }
        if (!taken) {
            break;
        }
        m_trap.step(RaiseSuffix, [&] {
            if (m_sheetSuffix == INT_MAX) {
                throw base::Failure(base::KnownFailure::Overflow);
            }
            ++m_sheetSuffix;
        });
        m_trap.step(AppendSuffix, [&] { name += QString::number(m_sheetSuffix); });
    }
    // A refused name leaves the sheet with the name the workbook gave it; the paste still follows.
    m_trap.step(NameSheet, [&] { Instance(m_target).setActiveSheetName(name); });
}

}  // namespace quillbrook::import
