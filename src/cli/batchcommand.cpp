#include "batchcommand.h"

#include "cli/batchports.h"
#include "import/importrun.h"
#include "platform/errorbox.h"
#include "platform/ports.h"
#include "scan/addfoldercommand.h"
#include "scan/folderwalk.h"

namespace quillbrook::cli {

namespace {

/// A folder named with trailing separators keeps none, so the walk's joined paths stay clean; "/" stays.
QString WithoutTrailingSeparators(QString folder) {
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/'))) {
        folder.chop(1);
    }
    return folder;
}

/// Files as given; folders through the add-folder command itself, answering its two questions.
void CollectPaths(const BatchOptions& options, platform::Ports& ports, BatchDialogs& dialogs) {
    for (const QString& path : options.paths) {
        if (scan::IsFolderPath(ports.fileSystem, path)) {
            dialogs.queueInput(options.extension);
            dialogs.queueFolder(WithoutTrailingSeparators(path));
            scan::PushButton4_Click(ports);
        } else {
            ports.window.fileList().add(path);
        }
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

void SaveResult(const QString& output, platform::ExcelAutomation& excel, BatchDialogs& dialogs,
                std::FILE* terminal) {
    try {
        const auto target = excel.attach();
        target->saveActiveWorkbookWithProgress(output, SaveStatus(terminal, output));
        if (terminal != nullptr) {
            PrintTo(terminal, QStringLiteral("\r\033[K"));
        }
        target->quit();
    } catch (const std::exception&) {
        if (terminal != nullptr) {
            PrintTo(terminal, QStringLiteral("\r\033[K"));
        }
        dialogs.messageBox(output + QStringLiteral(": not written: ") + platform::CurrentFailureDescription(),
                           platform::MessageStyle::Exclamation, platform::ErrorBoxTitle());
    }
}

}  // namespace

int RunBatch(const BatchOptions& options, platform::FileSystemObject& fileSystem,
             platform::ExcelAutomation& excel, const BatchStreams& streams) {
    BatchWindow window(options.mode == ImportMode::OneSheet, streams.progress ? streams.errors : nullptr);
    BatchDialogs dialogs(streams.errors, streams.progress);
    BatchSettings settings;
    BatchShell shell;
    platform::Ports ports{window, dialogs, settings, fileSystem, shell, excel};

    CollectPaths(options, ports, dialogs);
    if (options.list) {
        for (const QString& path : window.list().entries()) {
            PrintPathLineTo(streams.out, path);
        }
    } else {
        import::PushButton2_Click(ports);
        // An empty list gave "No files added." and left nothing to save.
        if (window.list().count() > 0) {
            SaveResult(options.output, excel, dialogs, streams.progress ? streams.errors : nullptr);
        }
    }
    return dialogs.reports() == 0 ? ExitStatus::Success : ExitStatus::SomeFileFailed;
}

int RunBatchCommand(const QStringList& arguments, platform::FileSystemObject& fileSystem,
                    platform::ExcelAutomation& excel, const BatchStreams& streams) {
    const BatchParse parse = ParseBatchArguments(arguments);
    if (parse.options.help) {
        PrintTo(streams.out, BatchUsageText());
        return ExitStatus::Success;
    }
    if (!parse.error.isEmpty()) {
        PrintTo(streams.errors, QStringLiteral("quillbrook-import: ") + parse.error + QLatin1Char('\n') +
                                    QStringLiteral("Try 'quillbrook-import --help'.\n"));
        return ExitStatus::Usage;
    }
    return RunBatch(parse.options, fileSystem, excel, streams);
}

}  // namespace quillbrook::cli
