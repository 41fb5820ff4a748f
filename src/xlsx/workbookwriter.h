#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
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

/// The format's limits, which every call is held to.
inline constexpr std::int64_t MaxRows = 1048576;
inline constexpr int MaxColumns = 16384;
inline constexpr std::size_t MaxTextUnits = 32767;  ///< UTF-16 units of a cell's text
inline constexpr int MaxDecimals = 30;
inline constexpr std::size_t MaxSheetNameUnits = 31;  ///< UTF-16 units of a sheet's name

struct SheetSpec {
    std::string name;       ///< UTF-8; 1 to MaxSheetNameUnits characters XML can hold, no control character
    std::int64_t rows = 0;  ///< the used block from A1, for the sheet's dimension: 0 to MaxRows
    int columns = 0;        ///< 0 to MaxColumns
    bool active = false;    ///< the sheet the workbook opens on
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
 * Calls go: beginSheet, then for each row beginRow, its cells, endRow; endSheet; further sheets; finish.
 * Every call checks its order and the format's limits (0-based rows below MaxRows and ascending, columns
 * below MaxColumns and ascending within a row, text of at most MaxTextUnits, 0 to MaxDecimals decimals) and
 * throws Error when they are not kept; see ErrorCode for every reason. A failure sticks: every later call
 * throws the first failure again, and nothing more is written. (A failure that is not the writer's own, such
 * as std::bad_alloc, is thrown as it was.)
 *
 * Typical use:
 *     WorkbookWriter writer(descriptor);
 *     writer.beginSheet({"Sheet1", 1, 1, true});
 *     writer.beginRow(0);
 *     writer.text(0, "hello");
 *     writer.endRow();
 *     writer.endSheet();
 *     writer.finish();
 */
class WorkbookWriter final {
public:
    /// Writes into `descriptor` from its present offset. The descriptor stays the caller's: the writer never
    /// closes it, and a writer destroyed before finish() leaves a partial file for its owner to remove.
    explicit WorkbookWriter(int descriptor, WriterOptions options = {});
    ~WorkbookWriter();
    WorkbookWriter(const WorkbookWriter&) = delete;
    WorkbookWriter& operator=(const WorkbookWriter&) = delete;

    void beginSheet(const SheetSpec& sheet);
    /// Starts a row, 0-based; rows come in ascending order and may skip empty ones.
    void beginRow(std::int64_t row);
    void text(int column, std::string_view utf8);
    /// A number given as a decimal ("-12.50", "3.22E-07"), shown with `decimals` digits after the point. The
    /// text is written as it stands; only its bytes are checked (digits, signs, point, exponent).
    void number(int column, std::string_view decimal, int decimals);
    /// A finite number, shown with `decimals` digits after the point.
    void number(int column, double value, int decimals);
    /// The same as the decimal form of number(), shown in exponent form (0.00E+00) as "3.22E-07" is.
    void numberInExponentForm(int column, std::string_view decimal, int decimals);
    /// A date of the 1900 date system (1900-01-01 to 9999-12-31), shown as yyyy-mm-dd.
    void date(int column, int year, int month, int day);
    /// A date-time of the 1900 date system, `seconds` (0 to 86,399) into the day, shown as
    /// yyyy-mm-dd hh:mm, or hh:mm:ss when `showSeconds`.
    void dateTime(int column, int year, int month, int day, int seconds, bool showSeconds);
    void endRow();
    /// Marks a block of one column of the open sheet, rows 0-based, as text that looks like numbers on
    /// purpose, so a spreadsheet shows no "number stored as text" warning on it; any time before endSheet().
    void ignoreNumberStoredAsText(std::int64_t firstRow, std::int64_t lastRow, int column);
    void endSheet();
    /// Writes the workbook's own parts and completes the zip. The caller then closes the descriptor.
    void finish();

private:
    struct Styles;
    enum class Stage { NoSheet, InSheet, InRow, Finished };

    template <typename Call>
    void guarded(Call&& call);
    void requireStage(Stage stage) const;
    void checkCell(int column);
    void numberCell(int column, std::string_view decimal, int decimals, bool exponent);

    void reserve(std::size_t bytes);
    void put(std::string_view bytes);
    void putNumber(std::int64_t value);
    void putNumberText(std::string_view decimal);
    void openOutput(std::string& out, std::size_t used);
    std::string& settleOutput();
    void beginCell(int column, std::string_view rest);
    void noteWidth(int column, std::size_t characters);
    void endSampling();
    void beginPart(const std::string& name, bool zip64);
    void countPartBytes(std::size_t bytes);
    void flushBlockIfFull();
    void endPart();
    void writePart(const std::string& name, std::string content);
    /// "<c r=\"" and the column's letters.
    const std::string& cellOpening(int column);

    WriterOptions m_options;
    std::exception_ptr m_failure;  ///< the first failure, thrown again by every later call
    Stage m_stage = Stage::NoSheet;
    std::int64_t m_row = -1;  ///< the open or last row of the open sheet
    int m_column = -1;        ///< the last column written in the open row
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

    std::vector<std::string> m_sheetNames;
    std::vector<std::string> m_filterRanges;   ///< by sheet: "A1:D10" for a table, else empty
    std::optional<std::size_t> m_activeSheet;  ///< the first sheet marked active
    SheetSpec m_sheet;
    std::int64_t m_rowsInSample = 0;
    std::vector<std::size_t> m_widths;
    std::string m_rowNumber;
    std::vector<std::string> m_cellOpenings;
    std::string m_ignoredNumbersAsText;  ///< the open sheet's blocks, as a space-separated sqref
};

/// The serial number of a date in the 1900 date system, which counts 1900 as a leap year.
std::int64_t DateSerial(int year, int month, int day);

}  // namespace quillbrook::xlsx
