#pragma once

#include "cli/batchoptions.h"
#include "platform/excel.h"
#include "platform/filesystem.h"

#include <QStringList>

#include <cstdio>

namespace quillbrook::cli {

/// Exit statuses of quillbrook-import.
namespace ExitStatus {
inline constexpr int Success = 0;
inline constexpr int SomeFileFailed = 1;
inline constexpr int Usage = 2;
}  // namespace ExitStatus

/// Where the batch command writes: listed paths, one-line errors, and whether a terminal shows progress.
struct BatchStreams {
    std::FILE* out = stdout;
    std::FILE* errors = stderr;
    bool progress = false;
};

/**
 * Runs quillbrook-import with parsed options: collects the paths (a folder expanded by the add-folder rules
 * with the extension), then lists them or imports them with the import run and saves the result workbook
 * to the output. Every failure is one line "quillbrook-import: FILE: what happened" on the error stream.
 * @return an ExitStatus value: 1 when any file or folder failed (the rest was still imported and saved),
 * when a folder gave no file, or when nothing could be saved.
 */
int RunBatch(const BatchOptions& options, platform::FileSystemObject& fileSystem,
             platform::ExcelAutomation& excel, const BatchStreams& streams);

/// What a folder without any file matching pattern is told with.
QString NoMatchingFilesText(const QString& pattern);

/// What a run in which no file could be imported is told with; output is "-" for standard output.
QString NothingImportedText(const QString& output);

/// A wrong command line: the reason and where to read the usage, as two lines.
QString UsageErrorText(const QString& error);

/// The whole command: parses arguments (without the program name), prints usage on --help or a wrong line.
int RunBatchCommand(const QStringList& arguments, platform::FileSystemObject& fileSystem,
                    platform::ExcelAutomation& excel, const BatchStreams& streams);

}  // namespace quillbrook::cli
