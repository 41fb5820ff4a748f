#pragma once

#include "import/encoding.h"
#include "import/importinput.h"
#include "platform/errorbox.h"
#include "platform/ports.h"
#include "platform/tempfolder.h"

#include <QString>

#include <memory>
#include <vector>

namespace quillbrook::import {

/// The notice shown when "Start Importing" finds the list empty.
QString NoFilesAddedText();

/// The progress bar's text while a file is processed: "Processing: " and the file's name.
QString ProcessingText(const QString& path);

/// The progress bar's text at rest.
QString ProgressBarRestText();

/**
 * The file name of a path: the text after its last separator, or the whole path when it holds none. On
 * Linux the separator is "/"; a backslash is an ordinary character in a file name here.
 */
QString FileNameOf(const QString& path);

/// Yields to the event queue, then removes the temporary file: plainly, or forced when that fails. Reports
/// nothing; only Abandoned from the yield leaves it.
void DeleteTempFile(platform::Shell& shell, platform::FileSystemObject& fileSystem, const QString& path);

/// True while an import run is in progress in this process.
bool IsImportRunning();

/// What a run does beyond the window's choices; the window's own run uses the defaults.
struct ImportOptions {
    /// The codec (any name Qt's converter knows) for files without a byte-order mark that are not valid
    /// UTF-8; empty for Windows-1252.
    QString fallbackEncoding;
    /// One-sheet mode: a file's first row equal to the first file's first row is left out.
    bool headerOnce = false;
    /// Both modes: a first column names each row's file (its path as listed), "Source" in a header row.
    bool sourceColumn = false;
    /// The members of a listed zip archive that are imported: those with this extension, as the folder
    /// command takes its answer ("*" for every member).
    QString memberExtension = QStringLiteral("csv");
};

/// How one listed file fared.
struct FileOutcome {
    QString path;
    int failures = 0;  ///< failures reported while the file was handled
};

/// How a run fared: one outcome per listed file that was reached, in list order.
struct ImportOutcome {
    bool ran = false;  ///< false when the run did not start (empty list, refused, another run in progress)
    std::vector<FileOutcome> files;
    int failures = 0;  ///< every failure reported, the files' own included

    bool succeeded() const { return ran && failures == 0; }
};

/**
 * The import run: imports the listed files, in list order, into one workbook of a target instance and shows
 * it, in the mode the window says. Every failing step is reported to reporter (the file, what happened, the
 * handler PushButton2_Click and its line) and the run goes on; a file whose text cannot reach the temporary
 * file contributes nothing. A start while a run is in progress does nothing. The run's temporary folder is
 * removed however the run ends; Abandoned (the window closed) unwinds it and discards the instances not yet
 * shown. An empty list is told through ports.dialogs ("No files added.").
 */
ImportOutcome RunImport(platform::Ports& ports, base::FailureReporter& reporter,
                        const ImportOptions& options = {});

/// "Start Importing": the import run with every failure shown as the error box.
void PushButton2_Click(platform::Ports& ports);

/// One import run; it lives exactly as long as the run.
class ImportRun final {
public:
    ImportRun(platform::Ports& ports, base::FailureReporter& reporter, ImportOptions options);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    ImportOutcome run();

private:
    /// Follows one listed file: the failures reported while it is handled are its own.
    class FileScope;
    /// Follows one input of a listed file: a zip member's failures name the archive and the member.
    class InputScope;

    void oneSheetMode();
    void separateSheetMode();
    void finish();
    /// The steps at the start of each file, up to and including its second yield. @return false when the
    /// current path could not be read, so the file must be left out.
    bool beginFile(FileScope& scope, int position, int firstLine, QString& path);
    /// Separate-sheet mode for one input: its temporary copy, its reading instance, its own sheet.
    void importToOwnSheet(const ImportInput& input, Rftsfso& text);
    void nameNewSheet(const QString& fileName);
    /// Writes one input's rows to the temporary file as CSV, each behind its source column.
    void writeWithSourceColumn(const std::vector<QString>& pieces, const QString& tempPath,
                               const ImportInput& input);
    void discardHiddenInstances() noexcept;

    platform::Ports& m_ports;
    ImportOptions m_options;
    platform::Trap m_trap;
    ImportOutcome m_outcome;
    platform::TempFolder m_temp;
    int m_sheetSuffix = 0;
    bool m_targetShown = false;
    std::shared_ptr<platform::ExcelApplication> m_source;
    std::shared_ptr<platform::ExcelApplication> m_target;
    std::shared_ptr<platform::ExcelApplication> m_createdTarget;  ///< the target when this run made it
};

}  // namespace quillbrook::import
