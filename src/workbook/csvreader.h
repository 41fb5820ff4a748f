#pragma once

#include "cellstore.h"
#include "csv/sheetlimits.h"

#include "text/textdecoder.h"

#include <QString>

#include <memory>

namespace quillbrook::workbook {

using csv::CsvLosses;
using csv::LossDescription;

struct CsvContent {
    std::shared_ptr<const CellStore> cells;
    csv::CsvLosses losses;
    char delimiter = ',';
    text::TextEncoding encoding = text::TextEncoding::Utf8;
};

struct CsvReadOptions {
    csv::SheetLimits limits;
    qsizetype chunkBytes = text::TextReader::DefaultBlockBytes;
};

/**
 * Reads a CSV file into cells.
 *
 * Decoding: the text-input rule MarkElseUtf8WhenValid (by byte-order mark; without one, UTF-8 when the whole
 * file is valid UTF-8, otherwise Windows-1252), decided before the one pass that splits the file. Splitting:
 * RFC 4180 with the usual spreadsheet tolerance: a quote inside an unquoted field is literal, text after a
 * closing quote is appended, an unterminated quote runs to the end of the file; lines end in CR LF, LF or CR.
 * The delimiter is a comma unless the first line holds no comma outside quotes and does hold a tab (then tab)
 * or a semicolon (then semicolon).
 *
 * What does not fit the limits is left out and counted in losses; reading never stops early for it, so the
 * losses are complete. Throws Failure when the file cannot be read.
 */
CsvContent ReadCsvFile(const QString& path, const CsvReadOptions& options = {});

}  // namespace quillbrook::workbook
