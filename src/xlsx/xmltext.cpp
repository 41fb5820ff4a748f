/*
 * Turns UTF-8 text into what SpreadsheetML parts hold: escaped cell text, attribute values, quoted
 * sheet names and column letters, plus checks and counts against the format's limits.
 * WriteCellText copies runs of plain bytes and passes every other byte to writeSpecial.
 * writeSpecial decodes one UTF-8 sequence and picks an entity, an _xHHHH_ escape, a replacement
 * character or the bytes as they stand. AppendCellText sizes its string for the worst case first,
 * so the writing through a raw pointer needs no bounds checks.
 */
#include "xmltext.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quillbrook::xlsx {

namespace {

constexpr char HexDigits[] = "0123456789ABCDEF";
constexpr std::string_view Replacement = "\xEF\xBF\xBD";

/// Bytes that are copied as they stand in element content: printable ASCII apart from the few below.
constexpr std::array<bool, 256> PlainBytes = [] {
    std::array<bool, 256> plain{};
    for (int byte = 0x20; byte < 0x80; ++byte) {
        plain[static_cast<std::size_t>(byte)] = true;
    }
    for (const char special : {'<', '>', '&', '_'}) {
        plain[static_cast<unsigned char>(special)] = false;
    }
    plain['\t'] = true;
    plain['\n'] = true;
    return plain;
}();

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Writes the low 16 bits as four hex digits, e.g. 0x1F gives "_x001F_"; every code point xmlAllows
// rejects fits in 16 bits.
char* writeEscape(char* out, std::uint32_t unit) {
    *out++ = '_';
    *out++ = 'x';
    *out++ = HexDigits[(unit >> 12) & 0xF];
    *out++ = HexDigits[(unit >> 8) & 0xF];
    *out++ = HexDigits[(unit >> 4) & 0xF];
    *out++ = HexDigits[unit & 0xF];
    *out++ = '_';
    return out;
}

char* writeBytes(char* out, std::string_view bytes) {
    std::memcpy(out, bytes.data(), bytes.size());
    return out + bytes.size();
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// One decoded UTF-8 sequence: its length in bytes (0 when the bytes are no UTF-8) and code point. A
/// surrogate encoded on its own (as some converters leave them) is decoded, so the caller can escape it.
struct Sequence {
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
};

// byte() yields 0 past the end, which is no continuation, so a truncated sequence decodes to
// length 0. Overlong forms (leads C0, C1, three bytes below 0x800) and code points above 0x10FFFF
// are rejected. For example, C3 A9 gives 0x03 << 6 | 0x29 = 0xE9 with length 2.
Sequence decode(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t offset) {
        return at + offset < text.size() ? static_cast<unsigned char>(text[at + offset]) : 0;
    };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {1, lead};
    }
    if (lead >= 0xC2 && lead <= 0xDF && isContinuation(byte(1))) {
        return {2, (lead & 0x1Fu) << 6 | (byte(1) & 0x3Fu)};
    }
    if (lead >= 0xE0 && lead <= 0xEF && isContinuation(byte(1)) && isContinuation(byte(2))) {
        const std::uint32_t codePoint = (lead & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
        return codePoint >= 0x800 ? Sequence{3, codePoint} : Sequence{};
    }
    if (lead >= 0xF0 && lead <= 0xF4 && isContinuation(byte(1)) && isContinuation(byte(2)) &&
        isContinuation(byte(3))) {
        const std::uint32_t codePoint =
            (lead & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
        return codePoint >= 0x10000 && codePoint <= 0x10FFFF ? Sequence{4, codePoint} : Sequence{};
    }
    return {};
}

// Keeps XML 1.0's characters: tab, newline and carriage return among the controls, with
// surrogates, U+FFFE and U+FFFF excluded.
bool xmlAllows(std::uint32_t codePoint) {
    if (codePoint < 0x20) {
        return codePoint == '\t' || codePoint == '\n' || codePoint == '\r';
    }
    return !(codePoint >= 0xD800 && codePoint <= 0xDFFF) && codePoint != 0xFFFE && codePoint != 0xFFFF;
}

/// Whether the underscore at `at` begins "_xHHHH", which a reader would take for an escape.
bool startsEscapeLookalike(std::string_view text, std::size_t at) {
    // The size check keeps at + 5 in range. A lone "_x0041" would read back as "A", so its
    // underscore becomes "_x005F_".
    return text.size() - at >= 6 && text[at + 1] == 'x' && isHexDigit(text[at + 2]) &&
           isHexDigit(text[at + 3]) && isHexDigit(text[at + 4]) && isHexDigit(text[at + 5]);
}

/// Writes the byte at `at` that is not plain; returns the bytes consumed.
std::size_t writeSpecial(char*& out, std::string_view text, std::size_t at) {
    switch (text[at]) {
        case '<':
            out = writeBytes(out, "&lt;");
            return 1;
        case '>':
            out = writeBytes(out, "&gt;");
            return 1;
        case '&':
            out = writeBytes(out, "&amp;");
            return 1;
        case '_':
            out = startsEscapeLookalike(text, at) ? writeBytes(out, "_x005F_") : writeBytes(out, "_");
            return 1;
        default:
            break;
    }
    // An undecodable byte is replaced and only one byte consumed, so decoding resumes at the next
    // byte.
    const Sequence sequence = decode(text, at);
    if (sequence.length == 0) {
        out = writeBytes(out, Replacement);
        return 1;
    }
    if (sequence.codePoint == '\r') {
        // A reference survives the parser's line-end normalisation and needs no decoding by the reader.
        out = writeBytes(out, "&#13;");
    } else if (!xmlAllows(sequence.codePoint)) {
        out = writeEscape(out, sequence.codePoint);
    } else {
        out = writeBytes(out, text.substr(at, sequence.length));
    }
    return sequence.length;
}

}  // namespace

char* WriteCellText(char* out, std::string_view text) {
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t at = 0;
    while (at < size) {
        while (at < size && PlainBytes[static_cast<unsigned char>(data[at])]) {
            *out++ = data[at++];
        }
        if (at < size) {
            at += writeSpecial(out, text, at);
        }
    }
    return out;
}

void AppendCellText(std::string& out, std::string_view text) {
    const std::size_t used = out.size();
    // The worst case is seven output bytes per input byte ("_x005F_" for one underscore), which
    // MaxCellTextExpansion has to cover; the second resize trims to what was written.
    out.resize(used + MaxCellTextExpansion * text.size());
    char* const end = WriteCellText(out.data() + used, text);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

bool NeedsSpacePreserved(std::string_view text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    // Empty text gives false.
    return !text.empty() && (isSpace(text.front()) || isSpace(text.back()));
}

// Only these seven bytes change; every other byte, UTF-8 or control, is copied as it stands.
void AppendAttributeText(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '&':
                out.append("&amp;");
                break;
            case '"':
                out.append("&quot;");
                break;
            // Attribute values have their white space normalised unless it is written as a reference.
            case '\t':
                out.append("&#9;");
                break;
            case '\n':
                out.append("&#10;");
                break;
            case '\r':
                out.append("&#13;");
                break;
            default:
                out.push_back(c);
        }
    }
}

// A quote inside the name is doubled: It's becomes 'It''s'.
std::string QuotedSheetName(std::string_view name) {
    std::string quoted = "'";
    for (const char c : name) {
        quoted += c;
        if (c == '\'') {
            quoted += '\'';
        }
    }
    return quoted + "'";
}

// Fails on bytes that are no UTF-8 and on characters XML forbids, including the lone surrogates
// decode accepts; empty text passes.
bool XmlCanHold(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const Sequence sequence = decode(text, at);
        if (sequence.length == 0 || !xmlAllows(sequence.codePoint)) {
            return false;
        }
        at += sequence.length;
    }
    return true;
}

// Each lead byte counts one unit, or two (a surrogate pair) from 0xF0; "a😀" gives 3. The count is
// exact for valid UTF-8.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        units += isContinuation(byte) ? 0 : byte >= 0xF0 ? 2 : 1;
    }
    return units;
}

// Counts code points by their lead bytes, the unit noteWidth-style width estimates can use.
std::size_t DisplayLength(std::string_view text) {
    std::size_t characters = 0;
    for (const char c : text) {
        characters += isContinuation(static_cast<unsigned char>(c)) ? 0 : 1;
    }
    return characters;
}

// Bijective base 26: rest runs from column + 1, so 0 is A and 25 is Z. Column 26 gives rest 27,
// 'A', then rest 1, 'A': "AA". Column 16383 gives D, F, X: "XFD".
std::string ColumnLetters(int column) {
    std::string letters;
    for (int rest = column + 1; rest > 0; rest = (rest - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (rest - 1) % 26));
    }
    return letters;
}

}  // namespace quillbrook::xlsx
