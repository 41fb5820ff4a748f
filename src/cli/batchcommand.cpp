#include "batchcommand.h"

#include "base/failure.h"
#include "base/paths.h"
#include "platform/errorbox.h"
#include "platform/tempfolder.h"
#include "scan/addfoldercommand.h"
#include "scan/folderfiles.h"
#include "text/regularfile.h"

#include <cerrno>
#include <vector>

namespace quillbrook::cli {

namespace {

QString OutputName(const QString& output) {
    return output == QLatin1String(StandardOutput) ? QStringLiteral("standard output") : output;
}

/// The save phase on the terminal's status line, drawn as the import draws its own.
platform::SaveProgress SaveStatus(std::FILE* terminal, const QString& output) {
    if (terminal == nullptr) {
        return {};
    }
    return [terminal, output, shown = -1](qint64 done, qint64 total) mutable {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            DrawStatusLine(terminal, QStringLiteral("%1% Saving %2").arg(percent, 3).arg(output));
        }
        return true;
    };
}

/// Writes bytes to out. Throws Failure with the platform's text when the stream refuses them.
void WriteToStream(std::FILE* out, const char* bytes, qsizetype size) {
    if (size > 0 &&
        std::fwrite(bytes, 1, static_cast<std::size_t>(size), out) != static_cast<std::size_t>(size)) {
        throw base::Failure::fromErrno(errno, QString::fromLatin1(StandardOutput));
    }
}

/// Leaves out the empty "Sheet1" every new workbook starts with, once the files have sheets of their own:
/// in a file nobody looks at it first.
void DropStartingSheet(platform::ExcelApplication& target) {
    if (target.sheetCount() > 1 && target.sheetName(1) == QStringLiteral("Sheet1")) {
        target.deleteSheet(1);
    }
}

/// What the batch command says when the import made no workbook to save.
QString NoWorkbookText() {
    return QStringLiteral("No spreadsheet instance is running.");
}

}  // namespace

QString NothingImportedText(const QString& output) {
    return QStringLiteral("no file could be imported, so %1 was not written").arg(OutputName(output));
}

QString NoMatchingFilesText(const QString& pattern) {
    return QStringLiteral("no files match ") + pattern;
}

void CopyCsvWithoutMark(const QString& path, std::FILE* out) {
    static const QByteArray mark = QByteArrayLiteral("\xEF\xBB\xBF");
    text::RegularFile file(path);
    std::vector<char> block(std::size_t{1} << 20);
    // The mark is looked for in the first bytes, however the reads split them.
    const qsizetype head = text::ReadFully(file, block.data(), mark.size());
    const bool marked = QByteArrayView(block.data(), head).startsWith(mark);
    if (!marked) {
        WriteToStream(out, block.data(), head);
    }
    for (qsizetype got = head; got > 0;) {
        got = file.read(block.data(), static_cast<qsizetype>(block.size()));
        WriteToStream(out, block.data(), got);
    }
    if (std::fflush(out) != 0) {
        throw base::Failure::fromErrno(errno, QString::fromLatin1(StandardOutput));
    }
}

BatchRun::BatchRun(const BatchOptions& options, platform::FileSystemObject& fileSystem,
                   platform::ExcelAutomation& excel, const BatchStreams& streams)
    : m_options(options),
      m_fileSystem(fileSystem),
      m_excel(excel),
      m_streams(streams),
      m_reporter(streams.errors, options.verbose, streams.progress) {}

std::FILE* BatchRun::terminal() const {
    return m_streams.progress ? m_streams.errors : nullptr;
}

bool BatchRun::collect() {
    const int reportsBefore = m_reporter.reports();
    platform::Trap trap(m_reporter, BatchStep::Collect());
    const QString pattern = scan::SearchPattern(m_options.extension);
    BatchShell shell;
    for (const QString& path : m_options.paths) {
        if (!scan::IsFolderPath(m_fileSystem, path)) {
            m_files << path;
            continue;
        }
        const qsizetype countBefore = m_files.size();
        scan::CollectFolderFiles(
            scan::WalkContext{m_fileSystem, shell, m_reporter},
            // A folder keeps no trailing separator, so the walk's joined paths stay clean.
            base::WithoutTrailingSeparators(path), pattern, &trap,
            [this](const QString& file) { m_files << file; });
        if (m_files.size() == countBefore) {
            m_reporter.tell(path, NoMatchingFilesText(pattern));
        }
    }
    return m_reporter.reports() == reportsBefore;
}

import::ImportOutcome BatchRun::importFiles(){import::ImportOptions options;
options.mode = m_options.mode.value_or(import::ImportMode::OneSheet);
options.headerOnce = m_options.headerOnce;
options.sourceColumn = m_options.sourceColumn;
options.fallbackEncoding = m_options.encoding;
options.delimiter = m_options.delimiter;
options.memberExtension = m_options.extension;
BatchProgress progress(terminal());
import::ImportOutcome outcome = import::RunImport(
    m_files, options, import::ImportParts{m_fileSystem, m_excel, progress, m_reporter, BatchStep::Import()});
ClearStatusLine(terminal());
return outcome;
}  // namespace quillbrook::cli

bool BatchRun::save(const import::ImportOutcome& outcome) {
    const QString& output = m_options.output;
    // An empty workbook in place of a good one would lose it: with nothing imported, nothing is written.
    if (!outcome.anyImported()) {
        m_reporter.tell(QString(), NothingImportedText(output));
        return false;
    }
    if (!outcome.workbook) {
        m_reporter.tell(OutputName(output), NoWorkbookText());
        return false;
    }
    try {
        if (m_options.mode == import::ImportMode::SeparateSheets) {
            DropStartingSheet(*outcome.workbook);
        }
        if (output == QLatin1String(StandardOutput)) {
            platform::TempFolder temp;
            const QString csv = temp.filePath() + QStringLiteral(".csv");
            outcome.workbook->saveActiveSheetRows(csv, SaveStatus(terminal(), OutputName(output)));
            CopyCsvWithoutMark(csv, m_streams.out);
        } else {
            outcome.workbook->saveActiveWorkbookWithProgress(output, SaveStatus(terminal(), output));
        }
        ClearStatusLine(terminal());
        outcome.workbook->quit();
        return true;
    } catch (const std::exception&) {
        // The failure names the file apart from what happened, so the line names it once.
        const base::FailureEvent failure = platform::CurrentFailureEvent(QString(), 0);
        const QString subject = OutputName(output);
        m_reporter.tell(subject, failure.path == subject ? failure.reason : failure.description);
    }
    return false;
}

int RunBatch(const BatchOptions& options, platform::FileSystemObject& fileSystem,
             platform::ExcelAutomation& excel, const BatchStreams& streams) {
    BatchRun run(options, fileSystem, excel, streams);
    const bool collected = run.collect();
    if (options.list) {
        for (const QString& path : run.files()) {
            PrintPathLineTo(streams.out, path);
        }
        return collected ? ExitStatus::Success : ExitStatus::SomeFileFailed;
    }
    // Every folder that gave nothing has been named; there is nothing to import or save.
    if (run.files().isEmpty()) {
        return ExitStatus::SomeFileFailed;
    }
    const import::ImportOutcome outcome = run.importFiles();
    const bool saved = outcome.ran && run.save(outcome);
    return collected && outcome.succeeded() && saved ? ExitStatus::Success : ExitStatus::SomeFileFailed;
}

int RunBatchCommand(const QStringList& arguments, platform::FileSystemObject& fileSystem,
                    platform::ExcelAutomation& excel, const BatchStreams& streams) {
    const BatchParse parse = ParseBatchArguments(arguments);
    if (parse.options.help) {
        PrintTo(streams.out, BatchUsageText());
        return ExitStatus::Success;
    }
    if (!parse.error.isEmpty()) {
        PrintTo(streams.errors, UsageErrorText(parse.error));
        return ExitStatus::Usage;
    }
    return RunBatch(parse.options, fileSystem, excel, streams);
}

QString UsageErrorText(const QString& error) {
    return DiagnosticLine(QString(), error) + QLatin1Char('\n') +
           QStringLiteral("Try 'quillbrook-import --help' for more information.\n");
}

}  // namespace quillbrook::cli
