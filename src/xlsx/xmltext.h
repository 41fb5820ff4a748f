#pragma once

#include <string>
#include <string_view>

namespace quillbrook::xlsx {

/**
 * Appends a cell's UTF-8 text as the content of a SpreadsheetML <t> element, so that a reader gets back
 * exactly the text given. Markup characters become entities; every character XML 1.0 cannot hold (control
 * characters other than tab and line feed, U+FFFE, U+FFFF, a surrogate encoded on its own) becomes the
 * format's "_xHHHH_" escape; a carriage return, which XML parsers would turn into a line feed, is written as
 * the reference "&#13;", which every reader takes as it stands; an
 * underscore that would read as the start of such an escape is escaped itself ("_x005F_"). Bytes that are no
 * UTF-8 at all become U+FFFD, since no reader could take them.
 */
void AppendCellText(std::string& out, std::string_view text);

/// The most bytes AppendCellText() writes for one byte of text ("_x0001_" for a control character).
inline constexpr std::size_t MaxCellTextExpansion = 7;

/// AppendCellText() into a buffer with room for MaxCellTextExpansion bytes per byte of text; returns the end.
char* WriteCellText(char* out, std::string_view text);

/// Whether leading or trailing white space asks for xml:space="preserve", without which readers trim it.
bool NeedsSpacePreserved(std::string_view text);

/// Appends text as an XML attribute value (quoted with "). The text must satisfy XmlCanHold().
void AppendAttributeText(std::string& out, std::string_view text);

/// Whether the text is valid UTF-8 holding only characters an XML 1.0 document may contain.
bool XmlCanHold(std::string_view text);

/// The number of UTF-16 code units of valid UTF-8 text, as the format counts a name's length.
std::size_t Utf16Length(std::string_view text);

/// The number of characters a cell's text shows, as a column width counts them.
std::size_t DisplayLength(std::string_view text);

/// A sheet's name as a reference names it: in single quotes, a quote inside doubled ("'Bob''s'").
std::string QuotedSheetName(std::string_view name);

/// The column letters of a 0-based column index: 0 is "A", 26 is "AA", 16383 is "XFD".
std::string ColumnLetters(int column);

}  // namespace quillbrook::xlsx
