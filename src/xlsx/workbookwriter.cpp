#include "workbookwriter.h"

#include "error.h"
#include "paralleldeflate.h"
#include "xmltext.h"
#include "zipcontainer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <utility>

namespace quillbrook::xlsx {

namespace {

/// XML per compressed block: large enough that a block's own dictionary costs nothing, small enough that
/// every core gets work early and the blocks in flight stay within a few tens of megabytes.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;
/// Rows of each sheet whose content sets the column widths.
constexpr std::int64_t WidthSampleRows = 100;
/// Widths in characters: the default column, the room added to the content, the widest column made.
constexpr std::size_t DefaultWidth = 8;
constexpr std::size_t WidthPadding = 2;
constexpr std::size_t MaxWidth = 60;
constexpr std::size_t DateCharacters = 10;
constexpr std::size_t DateTimeCharacters = 19;
/// The largest entry a zip without zip64 can describe.
constexpr std::uint64_t Zip32Limit = 0xFFFFFFFFu;

constexpr std::string_view XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view MainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::string_view RelationshipNamespace =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

/// Room for a number's digits and sign.
constexpr std::size_t MaxNumberChars = 24;
/// Room for a cell's markup around its text or value.
constexpr std::size_t CellMarkupBytes = 96;

std::string sheetPartName(std::size_t index) {
    return "xl/worksheets/sheet" + std::to_string(index + 1) + ".xml";
}

std::string dimensionOf(const SheetSpec& sheet) {
    if (sheet.rows <= 0 || sheet.columns <= 0) {
        return "A1";
    }
    return "A1:" + ColumnLetters(sheet.columns - 1) + std::to_string(sheet.rows);
}

/// Why the format cannot hold a sheet name, or ErrorCode::None when it can.
ErrorCode sheetNameProblem(const std::string& name) {
    if (name.empty()) {
        return ErrorCode::SheetNameEmpty;
    }
    // A control character would at best come back as a space; no spreadsheet lets one be typed in a name.
    const bool control = std::any_of(name.begin(), name.end(), [](char c) { return c >= 0 && c < 0x20; });
    if (control || !XmlCanHold(name)) {
        return ErrorCode::SheetNameCharacter;
    }
    if (Utf16Length(name) > MaxSheetNameUnits) {
        return ErrorCode::SheetNameTooLong;
    }
    return ErrorCode::None;
}

/// The bytes a number's text may hold: digits, signs, the point and the exponent's letter. Checking them
/// keeps the file well-formed and refuses "nan" and "inf", at a cost that fits into the copy.
constexpr std::array<bool, 256> NumberBytes = [] {
    std::array<bool, 256> bytes{};
    for (const char c : std::string_view("0123456789+-.eE")) {
        bytes[static_cast<unsigned char>(c)] = true;
    }
    return bytes;
}();

std::int64_t daysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    year -= month <= 2 ? 1 : 0;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

/// Whether the date exists and lies within the 1900 date system's years.
bool isWorkbookDate(int year, int month, int day) {
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1) {
        return false;
    }
    if (day <= 28) {
        return true;  // every month has these, which spares the count for nearly every date
    }
    const auto thisMonth = static_cast<unsigned>(month);
    const std::int64_t daysInMonth =
        month == 12 ? 31 : daysFromCivil(year, thisMonth + 1, 1) - daysFromCivil(year, thisMonth, 1);
    return day <= daysInMonth;
}

/// Throws the error; kept out of line so that the checks on every cell stay small.
[[noreturn, gnu::cold, gnu::noinline]] void raise(ErrorCode code) {
    throw Error(code);
}

/// The widths of the columns whose first rows need more than the default.
std::string columnsXml(const std::vector<std::size_t>& widths) {
    std::string columns;
    for (std::size_t index = 0; index < widths.size(); ++index) {
        const std::size_t width = std::min(widths[index] + WidthPadding, MaxWidth);
        if (width > DefaultWidth + WidthPadding) {
            const std::string number = std::to_string(index + 1);
            columns += "<col min=\"" + number + "\" max=\"" + number + "\" width=\"" + std::to_string(width) +
                       "\" customWidth=\"1\"/>";
        }
    }
    return columns.empty() ? columns : "<cols>" + columns + "</cols>";
}

/// A worksheet up to its first row; the column widths come from the sheet's first rows.
std::string sheetOpeningXml(const SheetSpec& sheet, const std::vector<std::size_t>& widths) {
    std::string xml(XmlDeclaration);
    xml += "<worksheet xmlns=\"" + std::string(MainNamespace) + "\" xmlns:r=\"" +
           std::string(RelationshipNamespace) + "\"><dimension ref=\"" + dimensionOf(sheet) + "\"/>";
    xml += sheet.active ? "<sheetViews><sheetView tabSelected=\"1\" workbookViewId=\"0\""
                        : "<sheetViews><sheetView workbookViewId=\"0\"";
    // A table keeps its header row in sight: the pane below row 1 scrolls, row 1 stays.
    xml += sheet.table
               ? "><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                 "<selection pane=\"bottomLeft\" activeCell=\"A2\" sqref=\"A2\"/></sheetView></sheetViews>"
               : "/></sheetViews>";
    xml += "<sheetFormatPr defaultRowHeight=\"15\"/>";
    xml += columnsXml(widths);
    return xml + "<sheetData>";
}

/// A worksheet after its last row: a table's filter buttons over filterRange, and the blocks, as an sqref,
/// whose text looks like numbers on purpose.
std::string sheetClosingXml(const std::string& filterRange, const std::string& numbersAsText) {
    const std::string filter =
        filterRange.empty() ? std::string() : "<autoFilter ref=\"" + filterRange + "\"/>";
    std::string xml = "</sheetData>" + filter +
                      "<pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
                      "footer=\"0.3\"/>";
    if (!numbersAsText.empty()) {
        xml += "<ignoredErrors><ignoredError sqref=\"" + numbersAsText +
               "\" numberStoredAsText=\"1\"/></ignoredErrors>";
    }
    return xml + "</worksheet>";
}

/// "'Sheet''s name'!$A$1:$D$10" for a range "A1:D10" of the sheet.
std::string SheetReference(const std::string& sheet, const std::string& range) {
    std::string quoted = QuotedSheetName(sheet) + "!";
    bool inLetters = false;
    for (const char c : range) {
        const bool letter = c >= 'A' && c <= 'Z';
        if ((letter && !inLetters) || (!letter && c != ':' && inLetters)) {
            quoted += '$';
        }
        inLetters = letter;
        quoted += c;
    }
    return quoted;
}

std::string workbookXml(const std::vector<std::string>& sheetNames, std::size_t activeSheet,
                        const std::vector<std::string>& filterRanges) {
    std::string xml(XmlDeclaration);
    xml += "<workbook xmlns=\"" + std::string(MainNamespace) + "\" xmlns:r=\"" +
           std::string(RelationshipNamespace) + "\"><bookViews><workbookView activeTab=\"" +
           std::to_string(activeSheet) + "\"/></bookViews><sheets>";
    for (std::size_t index = 0; index < sheetNames.size(); ++index) {
        const std::string number = std::to_string(index + 1);
        xml += "<sheet name=\"";
        AppendAttributeText(xml, sheetNames[index]);
        xml += "\" sheetId=\"" + number + "\" r:id=\"rId" + number + "\"/>";
    }
    xml += "</sheets>";
    std::string filters;
    for (std::size_t index = 0; index < filterRanges.size(); ++index) {
        if (!filterRanges[index].empty()) {
            // Excel keeps a sheet's filter range under this hidden name and looks for it there.
            filters += "<definedName name=\"_xlnm._FilterDatabase\" localSheetId=\"" + std::to_string(index) +
                       "\" hidden=\"1\">";
            AppendAttributeText(filters, SheetReference(sheetNames[index], filterRanges[index]));
            filters += "</definedName>";
        }
    }
    if (!filters.empty()) {
        xml += "<definedNames>" + filters + "</definedNames>";
    }
    return xml + "</workbook>";
}

/// The workbook's sheets are rId1 to rIdN, its styles the one after them.
std::string workbookRelationshipsXml(std::size_t sheets) {
    std::string xml(XmlDeclaration);
    xml += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    for (std::size_t index = 0; index < sheets; ++index) {
        const std::string number = std::to_string(index + 1);
        xml += "<Relationship Id=\"rId" + number +
               "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
               "worksheet\" Target=\"worksheets/sheet" +
               number + ".xml\"/>";
    }
    return xml + "<Relationship Id=\"rId" + std::to_string(sheets + 1) +
           "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" "
           "Target=\"styles.xml\"/></Relationships>";
}

std::string packageRelationshipsXml() {
    return std::string(XmlDeclaration) +
           "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
           "<Relationship Id=\"rId1\" "
           "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
           "Target=\"xl/workbook.xml\"/></Relationships>";
}

std::string contentTypesXml(std::size_t sheets) {
    std::string xml(XmlDeclaration);
    xml +=
        "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
        "<Default Extension=\"rels\" "
        "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
        "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
        "<Override PartName=\"/xl/workbook.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
        "<Override PartName=\"/xl/styles.xml\" "
        "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>";
    for (std::size_t index = 0; index < sheets; ++index) {
        xml += "<Override PartName=\"/" + sheetPartName(index) +
               "\" ContentType=\"application/"
               "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    }
    return xml + "</Types>";
}

}  // namespace

std::int64_t DateSerial(int year, int month, int day) {
    const std::int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) -
                              daysFromCivil(1899, 12, 31);
    // The 1900 date system holds a 29 February 1900 that never was, so later dates count one more.
    return days >= 60 ? days + 1 : days;
}

/// The cell formats in order of first use; index 0 is the default.
struct WorkbookWriter::Styles {
    std::vector<int> numberStyles;    ///< cell format index by decimals, 0 where none yet
    std::vector<int> exponentStyles;  ///< the same in exponent form
    int dateStyle = 0;
    int dateTimeStyles[2] = {0, 0};        ///< without and with seconds
    std::vector<std::string> formatCodes;  ///< of cell formats 1, 2, ...

    std::vector<std::string> valueOpenings;  ///< what follows a value cell's reference, by cell format

    int add(std::string code) {
        formatCodes.push_back(std::move(code));
        const auto index = static_cast<int>(formatCodes.size());
        if (valueOpenings.empty()) {
            valueOpenings.push_back("\"><v>");
        }
        valueOpenings.push_back("\" s=\"" + std::to_string(index) + "\"><v>");
        return index;
    }

    int forDecimals(int decimals, bool exponent = false) {
        const auto index = static_cast<std::size_t>(decimals);
        std::vector<int>& styles = exponent ? exponentStyles : numberStyles;
        if (index >= styles.size()) {
            styles.resize(index + 1, 0);
        }
        if (styles[index] == 0) {
            styles[index] =
                add((index == 0 ? "0" : "0." + std::string(index, '0')) + (exponent ? "E+00" : ""));
        }
        return styles[index];
    }

    int forDateTime(bool seconds) {
        int& style = dateTimeStyles[seconds ? 1 : 0];
        if (style == 0) {
            style = add(seconds ? "yyyy-mm-dd hh:mm:ss" : "yyyy-mm-dd hh:mm");
        }
        return style;
    }

    int forDate() {
        if (dateStyle == 0) {
            dateStyle = add("yyyy-mm-dd");
        }
        return dateStyle;
    }

    std::string xml() const {
        std::string out(XmlDeclaration);
        out += "<styleSheet xmlns=\"";
        out += MainNamespace;
        out += "\">";
        if (!formatCodes.empty()) {
            out += "<numFmts count=\"" + std::to_string(formatCodes.size()) + "\">";
            for (std::size_t index = 0; index < formatCodes.size(); ++index) {
                out += "<numFmt numFmtId=\"" + std::to_string(164 + index) + "\" formatCode=\"";
                AppendAttributeText(out, formatCodes[index]);
                out += "\"/>";
            }
            out += "</numFmts>";
        }
        out +=
            "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/><family "
            "val=\"2\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
            "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
            "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
            "borderId=\"0\"/></cellStyleXfs>";
        out += "<cellXfs count=\"" + std::to_string(formatCodes.size() + 1) + "\">";
        out += "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>";
        for (std::size_t index = 0; index < formatCodes.size(); ++index) {
            out += "<xf numFmtId=\"" + std::to_string(164 + index) +
                   "\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>";
        }
        out +=
            "</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
            "</cellStyles></styleSheet>";
        return out;
    }
};

WorkbookWriter::WorkbookWriter(int descriptor, WriterOptions options)
    : m_options(options),
      m_zip(std::make_unique<ZipContainer>(descriptor)),
      m_deflate(std::make_unique<ParallelDeflate>(options.threads)),
      m_styles(std::make_unique<Styles>()) {}

// The compressor goes first: its workers may still hold blocks of a part the zip will never finish.
WorkbookWriter::~WorkbookWriter() {
    m_deflate.reset();
    m_zip.reset();
}

/// Runs a public call unless an earlier one failed, and keeps its failure, if any, as the writer's.
template <typename Call>
[[gnu::always_inline]] inline void WorkbookWriter::guarded(Call&& call) {
    if (m_failure) {
        std::rethrow_exception(m_failure);
    }
    try {
        call();
    } catch (...) {
        m_failure = std::current_exception();
        // The buffer the cursor pointed into may belong to a compression job by now.
        m_out = nullptr;
        m_cursor = m_end = nullptr;
        throw;
    }
}

void WorkbookWriter::requireStage(Stage stage) const {
    if (m_stage != stage) {
        raise(ErrorCode::CallOrder);
    }
}

/// Holds a cell to the open row, the sheet's width and the order of columns.
void WorkbookWriter::checkCell(int column) {
    requireStage(Stage::InRow);
    if (column < 0 || column >= MaxColumns) {
        raise(ErrorCode::ColumnOutOfRange);
    }
    if (column <= m_column) {
        raise(ErrorCode::ColumnNotAscending);
    }
    m_column = column;
}

void WorkbookWriter::beginSheet(const SheetSpec& sheet) {
    guarded([&] {
        requireStage(Stage::NoSheet);
        if (const ErrorCode problem = sheetNameProblem(sheet.name); problem != ErrorCode::None) {
            raise(problem);
        }
        if (sheet.rows < 0 || sheet.rows > MaxRows) {
            raise(ErrorCode::RowOutOfRange);
        }
        if (sheet.columns < 0 || sheet.columns > MaxColumns) {
            raise(ErrorCode::ColumnOutOfRange);
        }
        m_sheet = sheet;
        m_stage = Stage::InSheet;
        m_row = -1;
        if (sheet.active && !m_activeSheet) {
            m_activeSheet = m_sheetNames.size();
        }
        m_sheetNames.push_back(sheet.name);
        m_filterRanges.push_back(sheet.table ? dimensionOf(sheet) : std::string());
        beginPart(sheetPartName(m_sheetNames.size() - 1),
                  m_options.forceZip64 || sheet.sizeHint >= Zip32Limit);
        m_rowsInSample = 0;
        m_widths.assign(static_cast<std::size_t>(sheet.columns), 0);
        m_sample.clear();
        m_sampling = true;
        openOutput(m_sample, 0);
    });
}

void WorkbookWriter::beginRow(std::int64_t row) {
    guarded([&] {
        requireStage(Stage::InSheet);
        if (row < 0 || row >= MaxRows) {
            raise(ErrorCode::RowOutOfRange);
        }
        if (row <= m_row) {
            raise(ErrorCode::RowNotAscending);
        }
        m_stage = Stage::InRow;
        m_row = row;
        m_column = -1;
        char digits[MaxNumberChars];
        m_rowNumber.assign(digits, std::to_chars(digits, digits + sizeof digits, row + 1).ptr);
        reserve(CellMarkupBytes);
        put("<row r=\"");
        put(m_rowNumber);
        put("\">");
    });
}

const std::string& WorkbookWriter::cellOpening(int column) {
    const auto index = static_cast<std::size_t>(column);
    while (m_cellOpenings.size() <= index) {
        m_cellOpenings.push_back("<c r=\"" + ColumnLetters(static_cast<int>(m_cellOpenings.size())));
    }
    return m_cellOpenings[index];
}

void WorkbookWriter::reserve(std::size_t bytes) {
    if (static_cast<std::size_t>(m_end - m_cursor) < bytes) {
        const auto used = static_cast<std::size_t>(m_cursor - m_out->data());
        m_out->resize(std::max({used + bytes, 2 * m_out->size(), BlockBytes + BlockBytes / 4}));
        m_cursor = m_out->data() + used;
        m_end = m_out->data() + m_out->size();
    }
}

void WorkbookWriter::put(std::string_view bytes) {
    if (bytes.empty()) {
        return;  // an empty view may hold no pointer at all, which memcpy must not be given
    }
    std::memcpy(m_cursor, bytes.data(), bytes.size());
    m_cursor += bytes.size();
}

/// Copies a number's text, checking its bytes on the way (a refused one leaves a failed writer behind).
void WorkbookWriter::putNumberText(std::string_view decimal) {
    bool valid = !decimal.empty();
    char* cursor = m_cursor;
    for (const char c : decimal) {
        valid &= NumberBytes[static_cast<unsigned char>(c)];
        *cursor++ = c;
    }
    if (!valid) {
        raise(ErrorCode::NotANumber);
    }
    m_cursor = cursor;
}

void WorkbookWriter::putNumber(std::int64_t value) {
    m_cursor = std::to_chars(m_cursor, m_cursor + MaxNumberChars, value).ptr;
}

void WorkbookWriter::openOutput(std::string& out, std::size_t used) {
    m_out = &out;
    if (out.size() < used + BlockBytes / 4) {
        out.resize(std::max(out.capacity(), used + BlockBytes / 4));
    }
    m_cursor = out.data() + used;
    m_end = out.data() + out.size();
}

std::string& WorkbookWriter::settleOutput() {
    m_out->resize(static_cast<std::size_t>(m_cursor - m_out->data()));
    m_cursor = m_end = nullptr;
    return *m_out;
}

/// Writes "<c r=\"", the cell's reference and `rest`, which closes the attribute and goes on.
void WorkbookWriter::beginCell(int column, std::string_view rest) {
    put(cellOpening(column));
    put(m_rowNumber);
    put(rest);
}

void WorkbookWriter::noteWidth(int column, std::size_t characters) {
    const auto index = static_cast<std::size_t>(column);
    if (index >= m_widths.size()) {
        m_widths.resize(index + 1, 0);
    }
    m_widths[index] = std::max(m_widths[index], characters);
}

void WorkbookWriter::text(int column, std::string_view utf8) {
    guarded([&] {
        checkCell(column);
        // A UTF-16 unit takes one byte of UTF-8 at least, so only long texts need counting.
        if (utf8.size() > MaxTextUnits && Utf16Length(utf8) > MaxTextUnits) {
            raise(ErrorCode::TextTooLong);
        }
        if (m_sampling) {
            noteWidth(column, DisplayLength(utf8));
        }
        reserve(CellMarkupBytes + MaxCellTextExpansion * utf8.size());
        beginCell(column, NeedsSpacePreserved(utf8)
                              ? std::string_view("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">")
                              : std::string_view("\" t=\"inlineStr\"><is><t>"));
        m_cursor = WriteCellText(m_cursor, utf8);
        put("</t></is></c>");
    });
}

void WorkbookWriter::number(int column, std::string_view decimal, int decimals) {
    numberCell(column, decimal, decimals, false);
}

void WorkbookWriter::numberInExponentForm(int column, std::string_view decimal, int decimals) {
    numberCell(column, decimal, decimals, true);
}

void WorkbookWriter::numberCell(int column, std::string_view decimal, int decimals, bool exponent) {
    guarded([&] {
        checkCell(column);
        if (decimals < 0 || decimals > MaxDecimals) {
            raise(ErrorCode::DecimalsOutOfRange);
        }
        if (m_sampling) {
            noteWidth(column, decimal.size());
        }
        reserve(CellMarkupBytes + decimal.size());
        beginCell(
            column,
            m_styles->valueOpenings[static_cast<std::size_t>(m_styles->forDecimals(decimals, exponent))]);
        putNumberText(decimal);
        put("</v></c>");
    });
}

void WorkbookWriter::number(int column, double value, int decimals) {
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    // "inf" and "nan" are refused as text that is no decimal.
    number(column, std::string_view(digits, static_cast<std::size_t>(end - digits)), decimals);
}

void WorkbookWriter::date(int column, int year, int month, int day) {
    guarded([&] {
        checkCell(column);
        if (!isWorkbookDate(year, month, day)) {
            raise(ErrorCode::DateOutOfRange);
        }
        if (m_sampling) {
            noteWidth(column, DateCharacters);
        }
        reserve(CellMarkupBytes);
        beginCell(column, m_styles->valueOpenings[static_cast<std::size_t>(m_styles->forDate())]);
        putNumber(DateSerial(year, month, day));
        put("</v></c>");
    });
}

void WorkbookWriter::dateTime(int column, int year, int month, int day, int seconds, bool showSeconds) {
    guarded([&] {
        checkCell(column);
        constexpr int SecondsADay = 86400;
        if (!isWorkbookDate(year, month, day) || seconds < 0 || seconds >= SecondsADay) {
            raise(ErrorCode::DateOutOfRange);
        }
        if (m_sampling) {
            noteWidth(column, showSeconds ? DateTimeCharacters : DateTimeCharacters - 3);
        }
        const double serial =
            static_cast<double>(DateSerial(year, month, day)) + static_cast<double>(seconds) / SecondsADay;
        char digits[MaxNumberChars];
        const auto end = std::to_chars(digits, digits + sizeof digits, serial).ptr;
        reserve(CellMarkupBytes);
        beginCell(column,
                  m_styles->valueOpenings[static_cast<std::size_t>(m_styles->forDateTime(showSeconds))]);
        put(std::string_view(digits, static_cast<std::size_t>(end - digits)));
        put("</v></c>");
    });
}

void WorkbookWriter::ignoreNumberStoredAsText(std::int64_t firstRow, std::int64_t lastRow, int column) {
    guarded([&] {
        if (m_stage != Stage::InSheet && m_stage != Stage::InRow) {
            raise(ErrorCode::CallOrder);
        }
        if (firstRow < 0 || lastRow < firstRow || lastRow >= MaxRows) {
            raise(ErrorCode::RowOutOfRange);
        }
        if (column < 0 || column >= MaxColumns) {
            raise(ErrorCode::ColumnOutOfRange);
        }
        if (!m_ignoredNumbersAsText.empty()) {
            m_ignoredNumbersAsText += ' ';
        }
        const std::string letters = ColumnLetters(column);
        m_ignoredNumbersAsText += letters + std::to_string(firstRow + 1);
        if (lastRow != firstRow) {
            m_ignoredNumbersAsText += ':' + letters + std::to_string(lastRow + 1);
        }
    });
}

void WorkbookWriter::endRow() {
    guarded([&] {
        requireStage(Stage::InRow);
        m_stage = Stage::InSheet;
        reserve(CellMarkupBytes);
        put("</row>");
        if (m_sampling) {
            if (++m_rowsInSample >= WidthSampleRows) {
                endSampling();
            }
        } else {
            flushBlockIfFull();
        }
    });
}

/// The sheet's opening, whose column widths needed the first rows, followed by those rows.
void WorkbookWriter::endSampling() {
    settleOutput();
    m_sampling = false;
    m_block.append(sheetOpeningXml(m_sheet, m_widths));
    m_block.append(m_sample);
    m_sample.clear();
    m_sample.shrink_to_fit();
    openOutput(m_block, m_block.size());
    flushBlockIfFull();
}

void WorkbookWriter::endSheet() {
    guarded([&] {
        requireStage(Stage::InSheet);
        if (m_sampling) {
            endSampling();
        }
        settleOutput();
        m_block.append(sheetClosingXml(m_filterRanges.back(), m_ignoredNumbersAsText));
        m_ignoredNumbersAsText.clear();
        endPart();
        m_stage = Stage::NoSheet;
    });
}

void WorkbookWriter::beginPart(const std::string& name, bool zip64) {
    m_zip->beginEntry(name, zip64);
    m_deflate->begin([this](std::string_view compressed) { m_zip->write(compressed); });
    m_partBytes = 0;
    m_partZip64 = zip64;
    m_block.clear();
}

void WorkbookWriter::countPartBytes(std::size_t bytes) {
    m_partBytes += bytes;
    if (!m_partZip64 && m_partBytes >= Zip32Limit) {
        raise(ErrorCode::SheetTooLarge);
    }
}

void WorkbookWriter::flushBlockIfFull() {
    const auto used = static_cast<std::size_t>(m_cursor - m_block.data());
    if (used < BlockBytes) {
        return;
    }
    countPartBytes(used);
    // The block is the compressor's from here on, so nothing may point into it.
    std::string full = std::exchange(m_block, {});
    m_out = nullptr;
    m_cursor = m_end = nullptr;
    m_deflate->push(std::move(full), used);
    m_block = m_deflate->takeBuffer();
    openOutput(m_block, 0);
}

void WorkbookWriter::endPart() {
    countPartBytes(m_block.size());
    const StreamSummary summary = m_deflate->finish(std::exchange(m_block, {}));
    m_zip->endEntry(summary.size, summary.crc);
    m_block = m_deflate->takeBuffer();
}

void WorkbookWriter::writePart(const std::string& name, std::string content) {
    beginPart(name, m_options.forceZip64);
    m_block = std::move(content);
    endPart();
}

void WorkbookWriter::finish() {
    guarded([&] {
        requireStage(Stage::NoSheet);
        if (m_sheetNames.empty()) {
            raise(ErrorCode::CallOrder);
        }
        writePart("xl/workbook.xml", workbookXml(m_sheetNames, m_activeSheet.value_or(0), m_filterRanges));
        writePart("xl/_rels/workbook.xml.rels", workbookRelationshipsXml(m_sheetNames.size()));
        writePart("xl/styles.xml", m_styles->xml());
        writePart("_rels/.rels", packageRelationshipsXml());
        writePart("[Content_Types].xml", contentTypesXml(m_sheetNames.size()));
        m_zip->close();
        m_stage = Stage::Finished;
    });
}

}  // namespace quillbrook::xlsx
