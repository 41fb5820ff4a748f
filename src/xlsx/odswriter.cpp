/*
 * Streams a workbook into an OpenDocument spreadsheet: a zip with a stored mimetype entry first,
 * then content.xml built sheet by sheet, then styles, settings and manifest. Cell calls append XML
 * to one block buffer; when a row ends and the block has reached BlockBytes, it goes to
 * ParallelDeflate, whose callback writes compressed bytes into the zip entry the constructor
 * opened. Callers go beginSheet, beginRow, cells in rising columns, endRow, endSheet, and call
 * finish once after the last sheet. Number formats, dates and tables met along the way are
 * recorded so finish writes only the styles and settings the content names.
 */
#include "odswriter.h"

#include "paralleldeflate.h"
#include "xmltext.h"
#include "zipcontainer.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace quillbrook::xlsx {

namespace {

/// XML per compressed block, as for the .xlsx sheets.
constexpr std::size_t BlockBytes = std::size_t{1} << 20;
// Entry sizes at or above this need zip64 fields; content.xml is measured against it at each flush
// and again at the end.
constexpr std::uint64_t Zip32Limit = 0xFFFFFFFFu;

constexpr std::string_view MimeType = "application/vnd.oasis.opendocument.spreadsheet";
constexpr std::string_view XmlDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
constexpr std::string_view Namespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:number=\"urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:config=\"urn:oasis:names:tc:opendocument:xmlns:config:1.0\""
    " office:version=\"1.2\"";

/// The replacement character for what XML cannot hold.
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

/// A cell style named `name` showing numbers as `format` says.
std::string NumberStyle(const std::string& name, const std::string& format) {
    // The data style takes the name plus "f" and the cell style the bare name, so cells name N2
    // while N2 points at N2f.
    return "<number:number-style style:name=\"" + name + "f\">" + format +
           "</number:number-style><style:style style:name=\"" + name +
           "\" style:family=\"table-cell\" style:data-style-name=\"" + name + "f\"/>";
}

std::string numberStyleName(std::size_t decimals, bool exponentForm = false) {
    // N for fixed and E for exponent form, followed by the decimals: two decimals give N2 or E2.
    return (exponentForm ? "E" : "N") + std::to_string(decimals);
}

/// A run of spaces: one between words stays as it is, any other run is counted, as readers collapse runs
/// and drop spaces at a paragraph's ends.
void appendSpaces(std::string& out, std::size_t count, bool atParagraphEdge) {
    // A single space inside a line stays literal; a run such as three spaces becomes <text:s
    // text:c="3"/>, and even one space becomes the element at a paragraph's start or end, where a
    // reader would drop it.
    if (count == 1 && !atParagraphEdge) {
        out.push_back(' ');
    } else {
        out.append("<text:s text:c=\"" + std::to_string(count) + "\"/>");
    }
}

/// U+FFFE and U+FFFF, which XML cannot hold, as their UTF-8 bytes start.
bool isNonCharacterAt(std::string_view text, std::size_t at) {
    // Two bytes must follow the lead byte; the at + 2 check keeps a truncated sequence at the
    // text's end from being read past.
    return at + 2 < text.size() && static_cast<unsigned char>(text[at]) == 0xEF &&
           static_cast<unsigned char>(text[at + 1]) == 0xBF &&
           (static_cast<unsigned char>(text[at + 2]) == 0xBE ||
            static_cast<unsigned char>(text[at + 2]) == 0xBF);
}

}  // namespace

// Each line break starts a new paragraph, space runs go through appendSpaces, tabs become tab
// elements and markup characters are escaped; any other byte at or above 0x20 is copied, so valid
// UTF-8 passes through unchanged.
void AppendOdfCellText(std::string& out, std::string_view text) {
    out.append("<text:p>");
    bool paragraphStart = true;
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == ' ') {
            std::size_t end = at;
            while (end < text.size() && text[end] == ' ') {
                ++end;
            }
            // A run followed by the text's end or a line break sits at the paragraph's edge: "a "
            // gives a, then <text:s text:c="1"/>.
            const bool atEnd = end == text.size() || text[end] == '\n' || text[end] == '\r';
            appendSpaces(out, end - at, paragraphStart || atEnd);
            at = end;
            paragraphStart = false;
            continue;
        }
        paragraphStart = false;
        switch (c) {
            case '\r':
            case '\n':
                // CR LF makes one break: the CR steps onto its LF here and the shared ++at below
                // moves past it.
                if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
                    ++at;
                }
                out.append("</text:p><text:p>");
                paragraphStart = true;
                break;
            case '\t':
                out.append("<text:tab/>");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '&':
                out.append("&amp;");
                break;
            default:
                // Tab, CR and LF were handled above, so this catches the remaining control
                // characters, which XML 1.0 cannot hold.
                if (static_cast<unsigned char>(c) < 0x20) {
                    out.append(Replacement);
                } else if (isNonCharacterAt(text, at)) {
                    out.append(Replacement);
                    // With the ++at below, this skips all three bytes of the noncharacter.
                    at += 2;
                } else {
                    out.push_back(c);
                }
        }
        ++at;
    }
    out.append("</text:p>");
}

// The content.xml entry opens here and stays open across all sheets; its zip64 choice is fixed
// now, from the hint or forceZip64, and later flushes only check the size against Zip32Limit.
OdsWriter::OdsWriter(int descriptor, std::uint64_t contentSizeHint, WriterOptions options)
    : m_options(options),
      m_zip(std::make_unique<ZipContainer>(descriptor)),
      m_deflate(std::make_unique<ParallelDeflate>(options.threads)),
      m_contentZip64(options.forceZip64 || contentSizeHint >= Zip32Limit) {
    // Written first and uncompressed, as the OpenDocument package format requires of this entry.
    m_zip->storedEntry("mimetype", MimeType);
    m_zip->beginEntry("content.xml", m_contentZip64);
    m_deflate->begin([this](std::string_view compressed) { m_zip->write(compressed); });
    // A block is flushed only after a row ends, so it can grow past BlockBytes by the last row's
    // XML; the extra quarter gives room for that.
    m_block.reserve(BlockBytes + BlockBytes / 4);
    m_block.append(XmlDeclaration);
    m_block.append("<office:document-content");
    m_block.append(Namespaces);
    m_block.append("><office:body><office:spreadsheet>");
}

OdsWriter::~OdsWriter() {
    // The compressor's threads end before the container they write to.
    m_deflate.reset();
}

void OdsWriter::beginSheet(const SheetSpec& sheet) {
    if (m_sheetOpen) {
        throw std::logic_error("a sheet is already open");
    }
    // Checked before any state changes, so a refused name leaves the writer able to take another
    // sheet.
    if (sheet.name.empty() || !XmlCanHold(sheet.name) || Utf16Length(sheet.name) > 31) {
        throw std::invalid_argument("The sheet name '" + sheet.name + "' cannot be written.");
    }
    m_sheet = sheet;
    m_sheetOpen = true;
    m_sheetNames.push_back(sheet.name);
    // The first sheet is active until a sheet marked active arrives; with two marked, the later
    // one wins.
    if (sheet.active || m_activeSheet.empty()) {
        m_activeSheet = sheet.active ? sheet.name : m_sheetNames.front();
    }
    m_nextRow = 0;
    if (sheet.table) {
        // Rows and columns are raised to 1 so the filter range written in finish covers at least
        // A1.
        m_tables.push_back({sheet.name, std::max<std::int64_t>(sheet.rows, 1), std::max(sheet.columns, 1)});
    }
    m_block.append("<table:table table:name=\"");
    AppendAttributeText(m_block, sheet.name);
    m_block.append("\"><table:table-column table:number-columns-repeated=\"" +
                   std::to_string(std::max(sheet.columns, 1)) + "\"/>");
}

// Rows come in rising order; a gap is filled with one repeated empty row, e.g. m_nextRow 2 and row
// 5 give number-rows-repeated="3" for rows 2 to 4.
void OdsWriter::beginRow(std::int64_t row) {
    if (row > m_nextRow) {
        m_block.append("<table:table-row table:number-rows-repeated=\"" + std::to_string(row - m_nextRow) +
                       "\"><table:table-cell/></table:table-row>");
    }
    m_block.append("<table:table-row>");
    m_nextRow = row + 1;
    m_nextColumn = 0;
}

// Fills the columns before column with empty cells: a one-column gap becomes a plain empty cell, a
// wider gap one repeated cell (next 0 and column 4 give number-columns-repeated="4"), and an
// adjacent column adds nothing.
void OdsWriter::skipTo(int column) {
    if (column == m_nextColumn + 1) {
        m_block.append("<table:table-cell/>");
    } else if (column > m_nextColumn) {
        m_block.append("<table:table-cell table:number-columns-repeated=\"" +
                       std::to_string(column - m_nextColumn) + "\"/>");
    }
    m_nextColumn = column + 1;
}

void OdsWriter::text(int column, std::string_view utf8) {
    skipTo(column);
    m_block.append("<table:table-cell office:value-type=\"string\">");
    AppendOdfCellText(m_block, utf8);
    m_block.append("</table:table-cell>");
}

// Caches the start of a number cell per decimals and form; a non-empty slot also marks that finish
// must write the matching style. Negative decimals count as 0.
const std::string& OdsWriter::numberOpening(int decimals, bool exponentForm) {
    std::vector<std::string>& openings = exponentForm ? m_exponentOpenings : m_numberOpenings;
    const auto index = static_cast<std::size_t>(std::max(decimals, 0));
    if (index >= openings.size()) {
        openings.resize(index + 1);
    }
    if (openings[index].empty()) {
        openings[index] = "<table:table-cell table:style-name=\"" + numberStyleName(index, exponentForm) +
                          "\" office:value-type=\"float\" office:value=\"";
    }
    return openings[index];
}

void OdsWriter::number(int column, std::string_view decimal, int decimals) {
    skipTo(column);
    m_block.append(numberOpening(decimals, false));
    m_block.append(decimal);
    m_block.append("\"/>");
}

void OdsWriter::numberInExponentForm(int column, std::string_view decimal, int decimals) {
    skipTo(column);
    m_block.append(numberOpening(decimals, true));
    m_block.append(decimal);
    m_block.append("\"/>");
}

void OdsWriter::date(int column, int year, int month, int day) {
    skipTo(column);
    // Marks that finish must add the D date style these cells name.
    m_dateUsed = true;
    char value[16];
    const int length = std::snprintf(value, sizeof value, "%04d-%02d-%02d", year, month, day);
    m_block.append(
        "<table:table-cell table:style-name=\"D\" office:value-type=\"date\" office:date-value=\"");
    // snprintf returns a negative value on failure; clamping to 0 keeps the size cast from
    // wrapping.
    m_block.append(value, static_cast<std::size_t>(std::max(length, 0)));
    m_block.append("\"/>");
}

void OdsWriter::dateTime(int column, int year, int month, int day, int seconds, bool) {
    skipTo(column);
    m_dateUsed = true;
    char value[32];
    // Seconds since midnight split into hours, minutes and seconds: 3725 gives 01:02:05.
    const int length = std::snprintf(value, sizeof value, "%04d-%02d-%02dT%02d:%02d:%02d", year, month, day,
                                     seconds / 3600, seconds / 60 % 60, seconds % 60);
    m_block.append(
        "<table:table-cell table:style-name=\"D\" office:value-type=\"date\" office:date-value=\"");
    m_block.append(value, static_cast<std::size_t>(std::max(length, 0)));
    m_block.append("\"/>");
}

void OdsWriter::endRow() {
    // A row with no cell still gets one empty cell, as the gap rows in beginRow do.
    if (m_nextColumn == 0) {
        m_block.append("<table:table-cell/>");
    }
    m_block.append("</table:table-row>");
    flushBlockIfFull();
}

void OdsWriter::endSheet() {
    if (!m_sheetOpen) {
        throw std::logic_error("no sheet is open");
    }
    // A table holds one row at least.
    if (m_nextRow == 0) {
        m_block.append("<table:table-row><table:table-cell/></table:table-row>");
    }
    m_block.append("</table:table>");
    m_sheetOpen = false;
}

void OdsWriter::flushBlockIfFull() {
    if (m_block.size() < BlockBytes) {
        return;
    }
    // The running total counts uncompressed XML, the size that decides whether the entry needs
    // zip64.
    m_contentBytes += m_block.size();
    if (!m_contentZip64 && m_contentBytes >= Zip32Limit) {
        throw std::length_error("The sheet '" + m_sheet.name + "' is too large for its size hint.");
    }
    // The full block goes to the compressor, and an emptied buffer it hands back becomes the next
    // block.
    m_deflate->push(std::move(m_block));
    m_block = m_deflate->takeBuffer();
    m_block.clear();
}

void OdsWriter::writePart(const std::string& name, std::string content) {
    // Each further part is its own entry, zip64 only when forced, with a fresh deflate stream; the
    // summary's size and CRC close the entry.
    m_zip->beginEntry(name, m_options.forceZip64);
    m_deflate->begin([this](std::string_view compressed) { m_zip->write(compressed); });
    const StreamSummary summary = m_deflate->finish(std::move(content));
    m_zip->endEntry(summary.size, summary.crc);
}

void OdsWriter::finish() {
    // A call with a sheet still open, or with no sheet at all, is refused before anything is
    // written.
    if (m_sheetOpen || m_sheetNames.empty()) {
        throw std::logic_error("a workbook is finished after its last sheet, and holds one at least");
    }
    if (!m_tables.empty()) {
        // A filter's range, with its buttons shown, is a database range of the spreadsheet.
        m_block.append("<table:database-ranges>");
        for (std::size_t index = 0; index < m_tables.size(); ++index) {
            const Table& table = m_tables[index];
            // Each table's range runs from A1 on its sheet to the letters of its last column,
            // passed as a zero-based index, and row rows, so 10 rows end at row 10.
            const std::string sheet = QuotedSheetName(table.sheet);
            m_block.append("<table:database-range table:name=\"__Anonymous_Sheet_DB__" +
                           std::to_string(index) + "\" table:target-range-address=\"");
            AppendAttributeText(m_block, sheet + ".A1:" + sheet + "." + ColumnLetters(table.columns - 1) +
                                             std::to_string(table.rows));
            m_block.append("\" table:display-filter-buttons=\"true\"/>");
        }
        m_block.append("</table:database-ranges>");
    }
    m_block.append("</office:spreadsheet></office:body></office:document-content>");
    // The last block is counted too, as it alone may push content.xml over the zip32 limit.
    m_contentBytes += m_block.size();
    if (!m_contentZip64 && m_contentBytes >= Zip32Limit) {
        throw std::length_error("The workbook is too large for its size hint.");
    }
    // content.xml ends here, before writePart opens the next entry, as the zip writes entries one
    // after another.
    const StreamSummary content = m_deflate->finish(std::move(m_block));
    m_zip->endEntry(content.size, content.crc);

    std::string styles(XmlDeclaration);
    styles += "<office:document-styles";
    styles += Namespaces;
    styles += "><office:styles>";
    // Only decimals whose opening was built get a style, so slots left empty by resize write
    // nothing.
    for (std::size_t decimals = 0; decimals < m_numberOpenings.size(); ++decimals) {
        if (!m_numberOpenings[decimals].empty()) {
            styles += NumberStyle(numberStyleName(decimals),
                                  "<number:number number:decimal-places=\"" + std::to_string(decimals) +
                                      "\" number:min-decimal-places=\"" + std::to_string(decimals) +
                                      "\" number:min-integer-digits=\"1\"/>");
        }
    }
    for (std::size_t decimals = 0; decimals < m_exponentOpenings.size(); ++decimals) {
        if (!m_exponentOpenings[decimals].empty()) {
            styles +=
                NumberStyle(numberStyleName(decimals, true),
                            "<number:scientific-number number:decimal-places=\"" + std::to_string(decimals) +
                                "\" number:min-integer-digits=\"1\" number:min-exponent-digits=\"2\"/>");
        }
    }
    if (m_dateUsed) {
        styles +=
            "<number:date-style style:name=\"Df\"><number:year "
            "number:style=\"long\"/><number:text>-</number:text>"
            "<number:month number:style=\"long\"/><number:text>-</number:text>"
            "<number:day number:style=\"long\"/></number:date-style>"
            "<style:style style:name=\"D\" style:family=\"table-cell\" style:data-style-name=\"Df\"/>";
    }
    styles += "</office:styles></office:document-styles>";

    std::string settings(XmlDeclaration);
    settings += "<office:document-settings";
    settings += Namespaces;
    settings +=
        "><office:settings><config:config-item-set config:name=\"ooo:view-settings\">"
        "<config:config-item-map-indexed config:name=\"Views\"><config:config-item-map-entry>"
        "<config:config-item config:name=\"ViewId\" config:type=\"string\">view1</config:config-item>";
    if (!m_tables.empty()) {
        // A table's first row stays in sight: the view is split below it and the part below scrolls.
        settings += "<config:config-item-map-named config:name=\"Tables\">";
        for (const Table& table : m_tables) {
            settings += "<config:config-item-map-entry config:name=\"";
            AppendAttributeText(settings, table.sheet);
            settings +=
                "\"><config:config-item config:name=\"VerticalSplitMode\" "
                "config:type=\"short\">2</config:config-item>"
                "<config:config-item config:name=\"VerticalSplitPosition\" "
                "config:type=\"int\">1</config:config-item>"
                "<config:config-item config:name=\"ActiveSplitRange\" "
                "config:type=\"short\">2</config:config-item>"
                "<config:config-item config:name=\"PositionTop\" config:type=\"int\">0</config:config-item>"
                "<config:config-item config:name=\"PositionBottom\" "
                "config:type=\"int\">1</config:config-item>"
                "</config:config-item-map-entry>";
        }
        settings += "</config:config-item-map-named>";
    }
    // ActiveTable names the sheet chosen in beginSheet, so the file opens on it.
    settings += "<config:config-item config:name=\"ActiveTable\" config:type=\"string\">";
    AppendAttributeText(settings, m_activeSheet);
    settings +=
        "</config:config-item></config:config-item-map-entry></config:config-item-map-indexed>"
        "</config:config-item-set></office:settings></office:document-settings>";

    std::string manifest(XmlDeclaration);
    manifest +=
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:full-path=\"/\" manifest:version=\"1.2\" manifest:media-type=\"";
    manifest += MimeType;
    manifest +=
        "\"/><manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
        "<manifest:file-entry manifest:full-path=\"settings.xml\" manifest:media-type=\"text/xml\"/>"
        "</manifest:manifest>";

    // The remaining parts follow content.xml in the zip, and close then ends the container.
    writePart("styles.xml", std::move(styles));
    writePart("settings.xml", std::move(settings));
    writePart("META-INF/manifest.xml", std::move(manifest));
    m_zip->close();
}

}  // namespace quillbrook::xlsx
