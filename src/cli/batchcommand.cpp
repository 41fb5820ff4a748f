#include "batchcommand.h"

#include "base/failure.h"
#include "cli/batchports.h"
#include "import/importrun.h"
#include "platform/errorbox.h"
#include "platform/ports.h"
#include "platform/tempfolder.h"
#include "scan/addfoldercommand.h"
#include "scan/folderfiles.h"

#include <QFile>

#include <cerrno>

namespace quillbrook::cli {

namespace {

/// A folder named with trailing separators keeps none, so the walk's joined paths stay clean; "/" stays.
QString WithoutTrailingSeparators(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

/// The parts of one batch run, wired as the window's commands see theirs.
struct BatchRun {
    BatchRun(const BatchOptions& options, platform::FileSystemObject& fileSystem,
             platform::ExcelAutomation& excel, const BatchStreams& streams)
        : window(options.mode == ImportMode::OneSheet, streams.progress ? streams.errors : nullptr),
          reporter(streams.errors, options.verbose, streams.progress),
          dialogs(reporter),
          ports{window, dialogs, settings, fileSystem, shell, excel} {}

    BatchWindow window;
    BatchReporter reporter;
    BatchDialogs dialogs;
    BatchSettings settings;
    BatchShell shell;
    platform::Ports ports;
};

/// Files as given; folders by the add-folder rules. @return false when anything was reported.
bool CollectPaths(const BatchOptions& options, BatchRun& run) {
    const int reportsBefore = run.reporter.reports();
    platform::Trap trap(run.reporter, platform::HandlerLocation::PushButton4_Click());
    const QString pattern = scan::SearchPattern(options.extension);
    auto& list = run.window.list();
    for (const QString& path : options.paths) {
        if (!scan::IsFolderPath(run.ports.fileSystem, path)) {
            list.add(path);
            continue;
        }
        const int countBefore = list.count();
        scan::CollectFolderFiles(scan::WalkContext{run.ports.fileSystem, run.shell, run.reporter},
                                 WithoutTrailingSeparators(path), pattern, &trap,
                                 [&list](const QString& file) { list.add(file); });
        if (list.count() == countBefore) {
            run.reporter.tell(path, NoMatchingFilesText(pattern));
        }
    }
    return run.reporter.reports() == reportsBefore;
}

/// Copies a file to a stream, leaving out a UTF-8 byte-order mark at its start.
void CopyWithoutMark(const QString& path, std::FILE* out) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw base::Failure::aboutFile(path, file.errorString(), base::FailureNumber::PathFileAccess);
    }
    QByteArray head = file.read(3);
    if (head != QByteArrayLiteral("\xEF\xBB\xBF")) {
        std::fwrite(head.constData(), 1, static_cast<std::size_t>(head.size()), out);
    }
    while (!file.atEnd()) {
        const QByteArray block = file.read(1 << 20);
        std::fwrite(block.constData(), 1, static_cast<std::size_t>(block.size()), out);
    }
    if (std::fflush(out) != 0) {
        throw base::Failure::fromErrno(errno, QString::fromLatin1(StandardOutput));
    }
}

/// The save phase on the terminal's status line, drawn as the import run draws its own.
platform::SaveProgress SaveStatus(std::FILE* terminal, const QString& output) {
    if (terminal == nullptr) {
        return {};
    }
    return [terminal, output, shown = -1](qint64 done, qint64 total) mutable {
        const int percent = total > 0 ? static_cast<int>(done * 100 / total) : 100;
        if (percent != shown) {
            shown = percent;
            PrintTo(terminal, QStringLiteral("\r\033[K%1% Saving %2").arg(percent, 3).arg(output));
        }
        return true;
    };
}

/// Saves the target workbook and lets it go. @return false when it could not be written (reported).
bool SaveResult(const QString& output, BatchRun& run, std::FILE* out, std::FILE* terminal) {
    try {
        const auto target = run.ports.excel.attach();
        if (output == QLatin1String(StandardOutput)) {
            platform::TempFolder temp;
            const QString csv = temp.filePath() + QStringLiteral(".csv");
            target->saveActiveWorkbookWithProgress(csv,
                                                   SaveStatus(terminal, QStringLiteral("standard output")));
            CopyWithoutMark(csv, out);
        } else {
            target->saveActiveWorkbookWithProgress(output, SaveStatus(terminal, output));
        }
        if (terminal != nullptr) {
            PrintTo(terminal, QStringLiteral("\r\033[K"));
        }
        target->quit();
        return true;
    } catch (const std::exception&) {
        run.reporter.tell(
            output == QLatin1String(StandardOutput) ? QStringLiteral("standard output") : output,
            base::CurrentFailureDescription());
    }
    return false;
}

}  // namespace

QString NoMatchingFilesText(const QString& pattern) {
    return QStringLiteral("no files match ") + pattern;
}

int RunBatch(const BatchOptions& options, platform::FileSystemObject& fileSystem,
             platform::ExcelAutomation& excel, const BatchStreams& streams) {
    BatchRun run(options, fileSystem, excel, streams);
    const bool collected = CollectPaths(options, run);
    if (options.list) {
        for (const QString& path : run.window.list().entries()) {
            PrintPathLineTo(streams.out, path);
        }
        return collected ? ExitStatus::Success : ExitStatus::SomeFileFailed;
    }
    // Every folder that gave nothing has been named; there is nothing to import or save.
    if (run.window.list().count() == 0) {
        return ExitStatus::SomeFileFailed;
    }
    import::ImportOptions importOptions;
    importOptions.fallbackEncoding = options.encoding;
    importOptions.headerOnce = options.headerOnce;
    importOptions.sourceColumn = options.sourceColumn;
    importOptions.memberExtension = options.extension;
    const import::ImportOutcome outcome = import::RunImport(run.ports, run.reporter, importOptions);
    const bool saved = outcome.ran && SaveResult(options.output, run, streams.out,
                                                 streams.progress ? streams.errors : nullptr);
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
