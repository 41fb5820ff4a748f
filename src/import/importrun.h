#pragma once

#include "base/failurereport.h"
#include "csv/sheetlimits.h"
#include "import/encoding.h"
#include "import/importinput.h"
#include "platform/errorbox.h"
#include "platform/excel.h"
#include "platform/filesystem.h"
#include "platform/tempfolder.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace quillbrook::import {

/// The lines that failures of "Start Importing" and of the import run report, in the order of their steps.
namespace ImportLine {
// Start: the window's conversation.
inline constexpr int EmptyListTest = 100;
inline constexpr int NoFilesAddedBox = 254;
inline constexpr int RunningInstanceTest = 102;
inline constexpr int Hourglass = 104;
inline constexpr int ModeTest = 110;
// One-sheet mode.
inline constexpr int JoinedPath = 112;
inline constexpr int OpenJoined = 114;
inline constexpr int JoinedCount = 116;
inline constexpr int JoinRows = 130;
inline constexpr int CloseJoined = 146;
inline constexpr int CreateTarget = 156;
inline constexpr int AddTargetWorkbook = 158;
inline constexpr int PasteJoined = 160;
inline constexpr int SelectJoinedA1 = 162;
inline constexpr int ShowJoined = 164;
inline constexpr int QuitSource = 166;
inline constexpr int RestoreSourceAlerts = 168;
inline constexpr int DeleteJoined = 170;
// Separate-sheet mode.
inline constexpr int SheetCount = 172;
inline constexpr int CopyPath = 196;
inline constexpr int WriteCopy = 198;
inline constexpr int QuitSheetSource = 210;
inline constexpr int ReleaseSheetSource = 212;
inline constexpr int RunningTargetTest = 214;
inline constexpr int AttachTarget = 216;
inline constexpr int CreateSheetTarget = 218;
inline constexpr int AddSheetTargetWorkbook = 220;
inline constexpr int AddSheet = 222;
inline constexpr int SheetName = 224;
inline constexpr int SheetNameTakenTest = 226;
inline constexpr int RaiseSuffix = 228;
inline constexpr int AppendSuffix = 230;
inline constexpr int NameSheet = 232;
inline constexpr int PasteSheet = 234;
inline constexpr int SelectSheetA1 = 236;
inline constexpr int DeleteCopy = 238;
inline constexpr int ShowSheets = 242;
// Finish: the window at rest.
inline constexpr int DefaultPointer = 244;
inline constexpr int ProgressZero = 246;
inline constexpr int ProgressRest = 248;

/// The steps at the start of each file.
struct FileSteps {
    int yield;
    int progressValue;
    int readPath;
    int progressText;
    int secondYield;
    int load;
};
inline constexpr FileSteps OneSheetFile{118, 120, 122, 124, 126, 128};
inline constexpr FileSteps SeparateSheetFile{174, 176, 178, 180, 182, 184};

/// Opening a temporary file in a reading instance and copying its cells.
struct CopySteps {
    int create;
    int alertsOff;
    int open;
    int copy;
};
inline constexpr CopySteps OneSheetCopy{148, 150, 152, 154};
inline constexpr CopySteps SeparateSheetCopy{202, 204, 206, 208};
}  // namespace ImportLine

/// The progress bar's text while a file is processed: "Processing: " and the file's name.
QString ProcessingText(const QString& path);

/**
 * The file name of a path: the text after its last separator, or the whole path when it holds none. On
 * Linux the separator is "/"; a backslash is an ordinary character in a file name here.
 */
QString FileNameOf(const QString& path);

/// How far a run is, told to whoever watches it: the window's progress bar, a terminal's status line.
class ImportProgress {
public:
    virtual ~ImportProgress() = default;
    /// Progress in 0..100.
    virtual void setValue(double value) = 0;
    virtual void setText(const QString& text) = 0;
    /// Lets pending events run. Throws base::Abandoned when the run must end (the window closed, a stop
    /// signal), which unwinds it.
    virtual void yield() = 0;
    /// The divisor of the value at a file, asked at each file: the number of files given, unless the list
    /// they came from has grown since (entries added during a run count from then on, though not imported).
    virtual int fileCount(int filesGiven) const { return filesGiven; }
};

/// Yields, then removes the temporary file: plainly, or forced when that fails. Reports nothing; only
/// Abandoned from the yield leaves it.
void DeleteTempFile(ImportProgress& progress, platform::FileSystemObject& fileSystem, const QString& path);

/// True while an import run is in progress in this process.
bool IsImportRunning();

enum class ImportMode {
    OneSheet,        ///< the rows of all files, one file after another, on one sheet of a new workbook
    SeparateSheets,  ///< a new sheet per file, named after the file, in one workbook
};

/// What a run is asked to do. The window's run sets the mode only.
struct ImportOptions {
    ImportMode mode = ImportMode::OneSheet;
    /// One-sheet mode: a file's first row equal to the first file's first row is left out.
    bool headerOnce = false;
    /// Both modes: a first column names each row's file (its path as given), "Source" in a header row.
    bool sourceColumn = false;
    /// The codec (any name Qt's converter knows) for files without a byte-order mark that are not valid
    /// UTF-8; empty for Windows-1252.
    QString fallbackEncoding;
    /// The members of a listed zip archive that are imported: those with this extension, as the folder
    /// command takes its answer ("*" for every member).
    QString memberExtension = QStringLiteral("csv");
    /// The delimiter of every file, or 0 to decide each file's own from its first rows.
    char delimiter = 0;
};

/// What a run works with. The references must outlive the run.
struct ImportParts {
    platform::FileSystemObject& fileSystem;
    platform::ExcelAutomation& excel;
    ImportProgress& progress;
    base::FailureReporter& reporter;
    /// Where failures say they happened: the window's handler, or the batch command's step.
    QString location;
};

/// How one file fared.
struct FileOutcome {
    QString path;
    int failures = 0;       ///< failures reported while the file was handled
    bool imported = false;  ///< some of its rows reached the workbook, or it has none
};

/// How a run fared.
struct ImportOutcome {
    bool ran = false;                ///< false when another run was in progress, so this one did not start
    std::vector<FileOutcome> files;  ///< one per file reached, in the order given
    int failures = 0;                ///< every failure reported, the files' own included
    /// The instance whose active workbook received the files, made visible; null when no workbook was made.
    std::shared_ptr<platform::ExcelApplication> workbook;

    bool succeeded() const { return ran && failures == 0; }
    /// Whether any file reached the workbook.
    bool anyImported() const;
};

/**
 * The import: imports files, in the order given, into one workbook of a target instance and shows it. Every
 * failing step is reported to parts.reporter (the file, what happened, parts.location and the ImportLine)
 * and the run goes on; a file whose text cannot reach its temporary file contributes nothing. A start while
 * a run is in progress does nothing. The run's temporary folder is removed however the run ends; Abandoned
 * from a yield unwinds it and discards the instances not yet shown.
 *
 * Typical use:
 *     ImportOutcome outcome = RunImport(files, options, ImportParts{fileSystem, excel, progress, reporter,
 *                                                                   location});
 *     outcome.workbook->saveActiveWorkbookAs(output);
 */
ImportOutcome RunImport(const QStringList& files, const ImportOptions& options, const ImportParts& parts);

/// One import run; it lives exactly as long as the run.
class ImportRun final {
public:
    ImportRun(QStringList files, ImportOptions options, const ImportParts& parts);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    ImportOutcome run();

private:
    /// Follows one file: the failures reported while it is handled are its own.
    class FileScope;
    /// Follows one input of a listed file: a zip member's failures name the archive and the member.
    class InputScope;

    void oneSheetMode();
    void separateSheetMode();
    /// The steps at the start of each file, up to and including its second yield. @return false when the
    /// file's path could not be read, so the file must be left out.
    bool beginFile(FileScope& scope, int position, const ImportLine::FileSteps& lines, QString& path);
    /// Opens tempPath in a new reading instance and copies its cells. @return true when they were copied.
    bool copyInSource(const ImportLine::CopySteps& lines, const QString& tempPath,
                      const platform::OpenOptions& open);
    /// Separate-sheet mode for one input: its temporary copy, its reading instance, its own sheet.
    void importToOwnSheet(const ImportInput& input, Rftsfso& text);
    void nameNewSheet(const QString& fileName);
    /// Writes one input's rows to the temporary file as CSV, each behind its source column. @return what
    /// did not fit the sheet.
    csv::CsvLosses writeWithSourceColumn(const std::vector<QString>& pieces, const QString& tempPath,
                                         const ImportInput& input);
    void discardHiddenInstances() noexcept;

    QStringList m_files;
    bool m_fileImported = false;  ///< the file being handled reached the workbook's way
    ImportOptions m_options;
    platform::FileSystemObject& m_fileSystem;
    platform::ExcelAutomation& m_excel;
    ImportProgress& m_progress;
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
