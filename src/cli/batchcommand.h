#pragma once

#include "cli/batchoptions.h"
#include "cli/batchports.h"
#include "import/importrun.h"
#include "platform/excel.h"
#include "platform/filesystem.h"
#include "workbook/workbookautomation.h"

#include <QStringList>

#include <cstdio>
#include <memory>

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

/// The real parts of the batch command, each made once: the file system and the spreadsheet component without
/// windows. The command and the benchmarks make them this way.
struct BatchParts {
    std::unique_ptr<platform::FileSystemObject> fileSystem = platform::CreateFileSystemObject();
    workbook::WorkbookAutomation excel;
};

/**
 * One run of quillbrook-import with parsed options, step by step: collect the paths (a folder expanded by
 * the add-folder rules with the extension), import them with the engine's entry, save the workbook it made.
 * Every failure is one line "quillbrook-import: FILE: what happened" on the error stream. The benchmarks time
 * the same steps.
 */
class BatchRun final {
public:
    /// The references must outlive the run.
    BatchRun(const BatchOptions& options, platform::FileSystemObject& fileSystem,
             platform::ExcelAutomation& excel, const BatchStreams& streams);

    /// Files as given; folders by the add-folder rules. @return false when anything was reported.
    bool collect();
    /// The paths collected so far, in order.
    const QStringList& files() const { return m_files; }
    /// Imports the collected files in the options' mode.
    import::ImportOutcome importFiles();
    /// Writes the workbook the import made to the output and lets it go. @return false when nothing could
    /// be written (reported).
    bool save(const import::ImportOutcome& outcome);
    /// How many lines were reported.
    int reports() const { return m_reporter.reports(); }

private:
    /// Where the status line goes: the error stream when it is a terminal, else nowhere.
    std::FILE* terminal() const;

    const BatchOptions& m_options;
    platform::FileSystemObject& m_fileSystem;
    platform::ExcelAutomation& m_excel;
    BatchStreams m_streams;
    BatchReporter m_reporter;
    QStringList m_files;
};

/**
 * Runs quillbrook-import with parsed options: lists the collected paths, or imports and saves them.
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

/**
 * Copies a CSV file to a stream, leaving out a UTF-8 byte-order mark at its start. Throws Failure with the
 * platform's text when the file cannot be opened or read, or the stream not written.
 */
void CopyCsvWithoutMark(const QString& path, std::FILE* out);

}  // namespace quillbrook::cli
