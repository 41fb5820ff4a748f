#pragma once

#include "import/tempfolder.h"
#include "platform/errorbox.h"
#include "platform/ports.h"

#include <QString>

#include <memory>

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

/**
 * "Start Importing": imports the listed files, in list order, into one workbook of a target instance and
 * shows it. Every failing step shows the error box with its line and the run goes on; a file whose text
 * cannot reach the temporary file contributes nothing. A start while a run is in progress does nothing.
 * The run's temporary folder is removed however the run ends; Abandoned (the window closed) unwinds it and
 * discards the instances not yet shown.
 */
void PushButton2_Click(platform::Ports& ports);

/// One run of PushButton2_Click; it lives exactly as long as the handler.
class ImportRun final {
public:
    explicit ImportRun(platform::Ports& ports);
    ~ImportRun();
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    void run();

private:
    void oneSheetMode();
    void separateSheetMode();
    void finish();
    /// The steps at the start of each file, up to and including its second yield. @return false when the
    /// current path could not be read, so the file must be left out.
    bool beginFile(int position, int firstLine, QString& path);
    void nameNewSheet(const QString& path);
    void discardHiddenInstances() noexcept;

    platform::Ports& m_ports;
    platform::Trap m_trap;
    TempFolder m_temp;
    int m_sheetSuffix = 0;
    bool m_targetShown = false;
    std::shared_ptr<platform::ExcelApplication> m_source;
    std::shared_ptr<platform::ExcelApplication> m_target;
    std::shared_ptr<platform::ExcelApplication> m_createdTarget;  ///< the target when this run made it
};

}  // namespace quillbrook::import
