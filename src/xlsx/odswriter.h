#pragma once

#include "workbookwriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook::xlsx {

class ParallelDeflate;
class ZipContainer;

/**
 * Writes an OpenDocument spreadsheet (.ods) as a stream, with the calls of WorkbookWriter: sheets in order,
 * rows in ascending order, cells in ascending columns, each text, a number shown with a given count of
 * decimals, or a date shown as yyyy-mm-dd. The container is the same zip and parallel deflate as the .xlsx:
 * "mimetype" first and stored, so that a reader knows the file by its first bytes, then content.xml with
 * every sheet, made in blocks that are deflated on every core while the next ones are made.
 *
 * OpenDocument keeps no carriage return, and a cell's line breaks are its paragraphs: a line feed, CR LF or a
 * lone CR all become one break. Runs of spaces and tabs are kept exactly. A control character that XML
 * cannot hold becomes U+FFFD.
 *
 * Failures throw as WorkbookWriter's do; what a failed writer leaves is for the caller to discard.
 */
class OdsWriter final {
public:
    /// Writes to the open descriptor, which stays the caller's. `contentSizeHint` bounds the XML of all
    /// sheets together: at 4 GiB or more content.xml is written with zip64.
    OdsWriter(int descriptor, std::uint64_t contentSizeHint, WriterOptions options = {});
    ~OdsWriter();
    OdsWriter(const OdsWriter&) = delete;
    OdsWriter& operator=(const OdsWriter&) = delete;

    void beginSheet(const SheetSpec& sheet);
    void beginRow(std::int64_t row);
    void text(int column, std::string_view utf8);
    /// A number given as a decimal ("-12.50"), shown with `decimals` digits after the point.
    void number(int column, std::string_view decimal, int decimals);
    void date(int column, int year, int month, int day);
    /// A number in exponent form, shown as "3.22E-07" is.
    void numberInExponentForm(int column, std::string_view decimal, int decimals);
    /// A date-time, `seconds` into the day; shown with the date's style.
    void dateTime(int column, int year, int month, int day, int seconds, bool showSeconds);
    /// OpenDocument has no "number stored as text" warning to silence.
    void ignoreNumberStoredAsText(std::int64_t, std::int64_t, int) {}
    void endRow();
    void endSheet();
    void finish();

private:
    void skipTo(int column);
    void flushBlockIfFull();
    void writePart(const std::string& name, std::string content);
    const std::string& numberOpening(int decimals, bool exponentForm);

    WriterOptions m_options;
    std::unique_ptr<ZipContainer> m_zip;
    std::unique_ptr<ParallelDeflate> m_deflate;
    std::string m_block;
    std::uint64_t m_contentBytes = 0;
    bool m_contentZip64 = false;

    std::vector<std::string> m_sheetNames;
    struct Table {
        std::string sheet;
        std::int64_t rows = 0;
        int columns = 0;
    };
    std::vector<Table> m_tables;  ///< the sheets that are tables to filter, in order
    std::string m_activeSheet;
    SheetSpec m_sheet;
    bool m_sheetOpen = false;
    std::int64_t m_nextRow = 0;
    int m_nextColumn = 0;
    std::vector<std::string> m_numberOpenings;    ///< a float cell's opening by decimals, "" where unused
    std::vector<std::string> m_exponentOpenings;  ///< the same for numbers shown in exponent form
    bool m_dateUsed = false;
};

/// Appends a cell's UTF-8 text as the paragraphs of an OpenDocument cell, "<text:p>" to "</text:p>".
void AppendOdfCellText(std::string& out, std::string_view text);

}  // namespace quillbrook::xlsx
