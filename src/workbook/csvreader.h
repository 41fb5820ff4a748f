#pragma once

#include "cellstore.h"
#include "csv/sheetlimits.h"

#include "text/textdecoder.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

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
    char delimiter = 0;  ///< the delimiter, or 0 to decide it from the text
    /// The header rows (0-based, ascending), which do not decide the kinds of the columns; nullopt to take
    /// the first row for one when it looks like one (ColumnKinds).
    std::optional<std::vector<qint64>> headerRows;
};

/**
 * Reads a CSV file into cells.
 *
 * Decoding: the text-input rule MarkElseUtf8WhenValid (by byte-order mark; without one, UTF-8 when the whole
 * file is valid UTF-8, otherwise Windows-1252), decided before the one pass that splits the file. Splitting:
 * RFC 4180 with the usual spreadsheet tolerance: a quote inside an unquoted field is literal, text after a
 * closing quote is appended, an unterminated quote runs to the end of the file; lines end in CR LF, LF or CR.
 * The delimiter is the one given, or else DelimiterSniffer's answer from the file's first rows. Each column
 * is of one kind (ColumnKinds); every cell keeps its text exactly.
 *
 * What does not fit the limits is left out and counted in losses; reading never stops early for it, so the
 * losses are complete. Throws Failure when the file cannot be read.
 */
CsvContent ReadCsvFile(const QString& path, const CsvReadOptions& options = {});

}  // namespace quillbrook::workbook
