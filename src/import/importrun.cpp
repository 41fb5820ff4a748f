#include "importrun.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "import/encoding.h"
#include "import/excelhelpers.h"
#include "import/importinput.h"
#include "import/joinedrows.h"
#include "platform/apptitle.h"
#include "platform/settings.h"

#include <climits>
#include <optional>
#include <utility>
#include <vector>

#include <unistd.h>

namespace quillbrook::import {

using base::Failure;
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

QString NoFilesAddedText() {
    return QStringLiteral("No files added.");
}

QString ProcessingText(const QString& path) {
    return QStringLiteral("Processing: ") + base::ShownPath(FileNameOf(path));
}

QString ProgressBarRestText() {
    return QStringLiteral("Progress Bar");
}

QString FileNameOf(const QString& path) {
    // Linux separates folders with "/"; the whole path comes back when it holds none.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

void DeleteTempFile(platform::Shell& shell, platform::FileSystemObject& fileSystem, const QString& path) {
    shell.yield();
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

ImportOutcome RunImport(platform::Ports& ports, base::FailureReporter& reporter,
                        const ImportOptions& options) {
    if (g_running) {
        return {};
    }
    RunningFlag running;
    return ImportRun(ports, reporter, options).run();
}

void PushButton2_Click(platform::Ports& ports) {
    platform::ErrorBoxReporter errorBox(ports.dialogs);
    ImportOptions options;
    const platform::TableOptions table = ports.window.tableOptions();
    options.headerOnce = table.headerOnce;
    options.sourceColumn = table.sourceColumn;
    // An archive's members are chosen as the folder command chooses files: by the extension it last took.
    options.memberExtension =
        platform::GetSetting(ports.settings, platform::SettingKey::Extension, options.memberExtension);
    RunImport(ports, errorBox, options);
}

class ImportRun::FileScope final {
public:
    explicit FileScope(ImportRun& run) : m_run(run), m_failuresBefore(run.m_trap.failures()) {}
    ~FileScope() {
        m_run.m_outcome.files.push_back(FileOutcome{m_path, m_run.m_trap.failures() - m_failuresBefore});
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
        m_run.m_trap.step(progressLine,
                          [&] { m_run.m_ports.window.setProgressText(ProcessingText(input.shownPath())); });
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

ImportRun::ImportRun(platform::Ports& ports, base::FailureReporter& reporter, ImportOptions options)
    : m_ports(ports),
      m_options(std::move(options)),
      m_trap(reporter, platform::HandlerLocation::PushButton2_Click()) {}

ImportRun::~ImportRun() {
    // Only an unwinding run (the window closed) still holds instances nobody will see.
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
    auto& window = m_ports.window;
    if (m_trap.test(100, [&] { return !(window.fileList().count() > 0); })) {
        m_trap.step(254, [&] {
            m_ports.dialogs.messageBox(NoFilesAddedText(), platform::MessageStyle::OkOnly,
                                       platform::ApplicationTitle());
        });
        m_outcome.failures = m_trap.failures();
        return m_outcome;
    }
    if (m_trap.test(102, [&] { return WarnExcelOpen(m_ports.excel, m_ports.dialogs); })) {
        m_outcome.failures = m_trap.failures();
        return m_outcome;
    }
    m_outcome.ran = true;
    m_trap.step(104, [&] { window.setBusy(true); });
    if (m_trap.test(110, [&] { return window.isOneSheetMode(); })) {
        oneSheetMode();
    } else {
        separateSheetMode();
    }
    finish();
    m_outcome.failures = m_trap.failures();
    return m_outcome;
}

bool ImportRun::beginFile(FileScope& scope, int position, int firstLine, QString& path) {
    auto& window = m_ports.window;
    m_trap.step(firstLine, [&] { m_ports.shell.yield(); });
    m_trap.step(firstLine + 2,
                [&] { window.setProgressValue(ProgressValue(position, window.fileList().count())); });
    const bool pathRead = m_trap.step(firstLine + 4, [&] { path = window.fileList().item(position); });
    if (pathRead) {
        scope.setPath(path);
    }
    m_trap.step(firstLine + 6, [&] { window.setProgressText(ProcessingText(path)); });
    m_trap.step(firstLine + 8, [&] { m_ports.shell.yield(); });
    // Without its own path the steps below would take the previous file's text again.
    return pathRead;
}

void ImportRun::oneSheetMode() {
    auto& fileSystem = m_ports.fileSystem;
    QString tempPath;
    std::unique_ptr<TextStream> joined;
    m_trap.step(112, [&] { tempPath = m_temp.filePath(); });
    // UTF-8 with its mark holds every character of every source, whatever its encoding was.
    m_trap.step(114,
                [&] { joined = fileSystem.openTextFile(tempPath, IoMode::ForWriting, TextFormat::Utf8); });

    Rftsfso text(fileSystem, UnmarkedText::Utf8WhenValid, m_options.fallbackEncoding);
    JoinedRows rows(csv::SheetLimits{}, RowShape{m_options.headerOnce, m_options.sourceColumn});
    int count = 0;
    m_trap.step(116, [&] { count = m_ports.window.fileList().count(); });
    for (int position = 1; position <= count; ++position) {
        FileScope scope(*this);
        QString path;
        if (!beginFile(scope, position, 118, path)) {
            continue;
        }
        std::vector<ImportInput> inputs;
        if (!m_trap.step(128, [&] { inputs = InputsOfListedPath(path, m_options.memberExtension); })) {
            continue;
        }
        for (const ImportInput& input : inputs) {
            const InputScope inputScope(*this, input, 124);
            std::vector<QString> pieces;
            if (!m_trap.step(128, [&] {
                    const ReadableInput readable(input, m_temp);
                    pieces = text.LoadFileText(readable.path());
                })) {
                continue;
            }
            m_trap.step(130, [&] {
                const csv::CsvLosses lost = rows.append(pieces, Stream(joined), input.shownPath());
                if (lost.any()) {
                    throw base::Failure(base::FailureNumber::ApplicationDefined,
                                        csv::LossDescription(input.fileName(), lost, rows.limits()));
                }
            });
        }
    }
    m_trap.step(146, [&] { Stream(joined).close(); });

    bool copied = false;
    m_trap.step(148, [&] { m_source = m_ports.excel.create(); });
    m_trap.step(150, [&] { Instance(m_source).setDisplayAlerts(false); });
    m_trap.step(152, [&] { Instance(m_source).openWorkbook(tempPath); });
    m_trap.step(154, [&] {
        Instance(m_source).copyUsedRange();
        copied = true;
    });

    m_trap.step(156, [&] { m_target = m_createdTarget = m_ports.excel.create(); });
    m_trap.step(158, [&] { Instance(m_target).addWorkbook(); });
    // Without this run's copy the clipboard holds an earlier block, which must never land here.
    if (copied) {
        m_trap.step(160, [&] { Instance(m_target).paste(); });
        // Rows under one header row are one table, which a spreadsheet user filters and scrolls below it.
        if (m_options.headerOnce) {
            m_trap.step(160, [&] { Instance(m_target).makeActiveSheetATable(); });
        }
    }
    m_trap.step(162, [&] { Instance(m_target).selectRange(QStringLiteral("A1")); });
    m_trap.step(164, [&] {
        Instance(m_target).setVisible(true);
        m_targetShown = true;
    });

    m_trap.step(166, [&] { Instance(m_source).quit(); });
    m_trap.step(168, [&] { Instance(m_source).setDisplayAlerts(true); });
    m_trap.step(170, [&] { DeleteTempFile(m_ports.shell, fileSystem, tempPath); });
}

void ImportRun::separateSheetMode() {
    auto& fileSystem = m_ports.fileSystem;
    // Rows with a source column are written anew as UTF-8, so they are read as text first.
    Rftsfso text(fileSystem, m_options.sourceColumn ? UnmarkedText::Utf8WhenValid : UnmarkedText::Bytes,
                 m_options.fallbackEncoding);
    int count = 0;
    m_trap.step(172, [&] { count = m_ports.window.fileList().count(); });
    for (int position = 1; position <= count; ++position) {
        FileScope scope(*this);
        QString path;
        if (!beginFile(scope, position, 174, path)) {
            continue;
        }
        std::vector<ImportInput> inputs;
        if (!m_trap.step(184, [&] { inputs = InputsOfListedPath(path, m_options.memberExtension); })) {
            continue;
        }
        for (const ImportInput& input : inputs) {
            const InputScope inputScope(*this, input, 180);
            importToOwnSheet(input, text);
        }
    }
    m_trap.step(242, [&] {
        Instance(m_target).setVisible(true);
        m_targetShown = true;
    });
}

void ImportRun::importToOwnSheet(const ImportInput& input, Rftsfso& text) {
    std::vector<QString> pieces;
    if (!m_trap.step(184, [&] {
            const ReadableInput readable(input, m_temp);
            pieces = text.LoadFileText(readable.path());
        })) {
        return;
    }

    QString tempPath;
    bool written = true;
    if (m_options.sourceColumn) {
        written = m_trap.step(196, [&] { tempPath = m_temp.filePath(input.fileName()); }) &&
                  m_trap.step(198, [&] { writeWithSourceColumn(pieces, tempPath, input); });
    } else {
        for (std::size_t index = 0; index < pieces.size() && written; ++index) {
            written = m_trap.step(196, [&] { tempPath = m_temp.filePath(input.fileName()); }) &&
                      m_trap.step(198, [&] {
                          text.WriteTextPiece(pieces[index], tempPath, static_cast<int>(index) + 1);
                      });
        }
    }

    bool copied = false;
    if (written) {
        m_trap.step(202, [&] { m_source = m_ports.excel.create(); });
        m_trap.step(204, [&] { Instance(m_source).setDisplayAlerts(false); });
        m_trap.step(206, [&] { Instance(m_source).openWorkbook(tempPath); });
        m_trap.step(208, [&] {
            Instance(m_source).copyUsedRange();
            copied = true;
        });
        m_trap.step(210, [&] { Instance(m_source).quit(); });
        m_trap.step(212, [&] { m_source.reset(); });
    }

    // A file whose cells never reached the clipboard gets no sheet: pasting now would place the
    // previous file's cells under this file's name.
    if (copied) {
        if (m_trap.test(214, [&] { return IsExcelRunning(m_ports.excel); })) {
            m_trap.step(216, [&] { m_target = m_ports.excel.attach(); });
        } else {
            m_trap.step(218, [&] { m_target = m_createdTarget = m_ports.excel.create(); });
            m_trap.step(220, [&] { Instance(m_target).addWorkbook(); });
        }
        m_trap.step(222, [&] { Instance(m_target).addSheet(); });
        nameNewSheet(input.fileName());
        m_trap.step(234, [&] { Instance(m_target).paste(); });
        m_trap.step(236, [&] { Instance(m_target).selectRange(QStringLiteral("A1")); });
    }
    m_trap.step(238, [&] { DeleteTempFile(m_ports.shell, m_ports.fileSystem, tempPath); });
}

void ImportRun::writeWithSourceColumn(const std::vector<QString>& pieces, const QString& tempPath,
                                      const ImportInput& input) {
    const auto stream = m_ports.fileSystem.openTextFile(tempPath, IoMode::ForWriting, TextFormat::Utf8);
    JoinedRows rows(csv::SheetLimits{}, RowShape{false, true}, false);
    const csv::CsvLosses lost = rows.append(pieces, *stream, input.shownPath());
    stream->close();
    if (lost.any()) {
        throw base::Failure(base::FailureNumber::ApplicationDefined,
                            csv::LossDescription(input.fileName(), lost, rows.limits()));
    }
}

void ImportRun::nameNewSheet(const QString& fileName) {
    QString name;
    m_trap.step(224, [&] { name = SheetNameFromFile(fileName); });
    int failedTests = 0;
    for (;;) {
        const int failuresBefore = m_trap.failures();
        const bool taken = m_trap.test(226, [&] { return SheetExists(Instance(m_target), name); });
        if (m_trap.failures() != failuresBefore && ++failedTests >= NameTestFailuresEndingSearch) {
            break;
        }
        if (!taken) {
            break;
        }
        m_trap.step(228, [&] {
            if (m_sheetSuffix == INT_MAX) {
                throw base::Failure(base::KnownFailure::Overflow);
            }
            ++m_sheetSuffix;
        });
        m_trap.step(230, [&] { name += QString::number(m_sheetSuffix); });
    }
    // A refused name leaves the sheet with the name the workbook gave it; the paste still follows.
    m_trap.step(232, [&] { Instance(m_target).setActiveSheetName(name); });
}

void ImportRun::finish() {
    auto& window = m_ports.window;
    m_trap.step(244, [&] { window.setBusy(false); });
    m_trap.step(246, [&] { window.setProgressValue(0); });
    m_trap.step(248, [&] { window.setProgressText(ProgressBarRestText()); });
    // The shown target now belongs to the user; the run only lets go of its references.
    m_targetShown = true;
    m_source.reset();
    m_target.reset();
    m_createdTarget.reset();
}

}  // namespace quillbrook::import
