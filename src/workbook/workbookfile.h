#pragma once

#include "platform/excel.h"

#include <QString>

#include <exception>

namespace quillbrook::workbook {

class Sheet;
class Workbook;

using platform::SaveProgress;

/// Thrown when the progress callback cancelled a save. The file is then left as it was.
class SaveCancelled final : public std::exception {
public:
    const char* what() const noexcept override;
};

/**
 * Saves by the name's extension (letter case ignored): ".xlsx" writes every sheet, ".csv" the active sheet.
 * Throws Failure for any other extension or when writing fails. Either way an existing file at `path` is
 * only ever replaced by a complete new one: the file is written beside it under a temporary name and renamed
 * into place.
 */
void SaveWorkbookAs(const Workbook& workbook, const QString& path, const SaveProgress& progress = {});

/**
 * The workbook as .xlsx: numbers as numbers with a format that shows their decimals, dates as dates shown
 * yyyy-mm-dd, everything else as text exactly as it is (never a formula); the active sheet opens first.
 */
void SaveXlsx(const Workbook& workbook, const QString& path, const SaveProgress& progress = {});

/**
 * The workbook as OpenDocument (.ods), with the same cells, number formats, dates and sheet names as
 * SaveXlsx gives; the active sheet opens first.
 */
void SaveOds(const Workbook& workbook, const QString& path, const SaveProgress& progress = {});

/**
 * Saves a copy as .xlsx in a new private folder under the system's temporary folder, named after the
 * workbook, for another application to open. The folder is left behind, since that application reads the file
 * later.
 * @return the path of the copy. Throws Failure when it cannot be written.
 */
QString SaveTemporaryCopy(const Workbook& workbook);

/// Whether a CSV file's rows are padded to the sheet's column count, as a spreadsheet saves them, or hold
/// their own fields only.
enum class CsvRows { Padded, AsStored };

/**
 * One sheet as CSV: UTF-8 with a byte-order mark (so spreadsheets read it as UTF-8), every row padded to the
 * sheet's column count unless asked otherwise, fields quoted as RFC 4180 asks (csv::AppendCsvField: also
 * when they hold another delimiter, so they read back as the same cells), CR LF after every row.
 */
void SaveCsv(const Sheet& sheet, const QString& path, const SaveProgress& progress = {},
             CsvRows rows = CsvRows::Padded);

}  // namespace quillbrook::workbook
