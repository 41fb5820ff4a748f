#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillbrook::xlsx {

class ParallelDeflate;
class ZipContainer;

struct WriterOptions {
    /// Gives every entry the zip64 extra fields, as an entry over 4 GiB needs them (otherwise only sheets
    /// whose size hint asks for them get them).
    bool forceZip64 = false;
    /// Compression threads; 0 means one per core.
    unsigned threads = 0;
};

struct SheetSpec {
    std::string name;       ///< UTF-8; 1 to 31 characters that XML can hold
    std::int64_t rows = 0;  ///< the used block from A1, for the sheet's dimension
    int columns = 0;
    bool active = false;  ///< the sheet the workbook opens on
    /// An upper bound of the sheet's XML in bytes: at 4 GiB or more its entry is written with zip64.
    std::uint64_t sizeHint = 0;
    /// A table to filter: the first row frozen, filter buttons over rows x columns.
    bool table = false;
};

/**
 * Writes a SpreadsheetML workbook (.xlsx) as a stream: sheets in order, rows in ascending order, cells in
 * ascending columns, each text, a number shown with a given count of decimals, or a date. Memory stays
 * bounded whatever the size: the sheet XML is made in blocks that are deflated on every core while the next
 * ones are made. Column widths follow the content of each sheet's first rows. The same calls always give the
 * same bytes.
 *
 * Failures throw: std::system_error with the errno of a failed write, std::invalid_argument for a sheet name
 * the format cannot hold, std::length_error for a sheet too large without zip64. A writer destroyed before
 * finish() removes its file.
 */
class WorkbookWriter final {
public:
    /// Creates the file at `path` (replacing any file there).
    explicit WorkbookWriter(std::string path, WriterOptions options = {});
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    void beginSheet(const SheetSpec& sheet);
    /// Starts a row, 0-based; rows come in ascending order and may skip empty ones.
    void beginRow(std::int64_t row);
    void text(int column, std::string_view utf8);
    /// A number given as a decimal ("-12.50"), shown with `decimals` digits after the point.
    void number(int column, std::string_view decimal, int decimals);
    void number(int column, double value, int decimals);
    /// A date of the 1900 date system (1900-01-01 to 9999-12-31), shown as yyyy-mm-dd.
    void date(int column, int year, int month, int day);
    void endRow();
    void endSheet();
    /// Writes the workbook's own parts and closes the file.
    void finish();

private:
    struct Styles;

    void reserve(std::size_t bytes);
    void put(std::string_view bytes);
    void putNumber(std::int64_t value);
    void openOutput(std::string& out, std::size_t used);
    std::string& settleOutput();
    void beginCell(int column, std::string_view rest);
    void noteWidth(int column, std::size_t characters);
    void endSampling();
    void beginPart(const std::string& name, bool zip64);
    void flushBlockIfFull();
    void endPart();
    void writePart(const std::string& name, std::string content);
    /// "<c r=\"" and the column's letters.
    const std::string& cellOpening(int column);

    std::string m_path;
    WriterOptions m_options;
    std::unique_ptr<ZipContainer> m_zip;
    std::unique_ptr<ParallelDeflate> m_deflate;
    std::unique_ptr<Styles> m_styles;

    std::string m_block;   ///< XML of the open part not yet handed to the compressor
    std::string m_sample;  ///< the first rows of the open sheet, held until their widths are known
    // Cells are written through a cursor into whichever of the two is open, sized ahead of the writing.
    std::string* m_out = nullptr;
    char* m_cursor = nullptr;
    char* m_end = nullptr;
    bool m_sampling = false;
    std::uint64_t m_partBytes = 0;
    bool m_partZip64 = false;

    struct SheetEntry {
        std::string name;
        bool active = false;
        std::string filterRange;  ///< "A1:D10" for a table, else empty
    };
    std::vector<SheetEntry> m_sheets;
    SheetSpec m_sheet;
    bool m_sheetOpen = false;
    std::int64_t m_rowsInSample = 0;
    std::vector<std::size_t> m_widths;
    std::string m_rowNumber;
    std::vector<std::string> m_cellOpenings;
    bool m_finished = false;
};

/// The serial number of a date in the 1900 date system, which counts 1900 as a leap year.
std::int64_t DateSerial(int year, int month, int day);

}  // namespace quillbrook::xlsx
