#pragma once

#include "text/regularfile.h"

#include <QByteArrayView>

namespace quillbrook::text {

/**
 * The encoding rule: a byte-order mark decides; without one the caller's rule does. The text streams, the
 * spreadsheet component's CSV input and the import's normaliser all decide here, so they decide alike.
 *
 * Typical use:
 *     RegularFile file(path);
 *     const DecidedEncoding encoding = DecideEncoding(file, EncodingRule::MarkElseUtf8WhenValid);
 *     TextReader reader(file, encoding);  // textdecoder.h
 *     for (std::string_view text = reader.nextUtf8(); !text.empty(); text = reader.nextUtf8()) { ... }
 */

enum class TextEncoding {
    Utf8,
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
    Windows1252,  ///< all 256 byte values, see codepage.h
};

/// How the encoding of a text is decided.
enum class EncodingRule {
    Windows1252,            ///< every byte is one character; a mark is text too
    Utf8,                   ///< UTF-8, skipping a UTF-8 mark
    MarkElseUtf16LE,        ///< by mark; UTF-16 LE without one
    MarkElseWindows1252,    ///< by mark; Windows-1252 without one
    MarkElseUtf8WhenValid,  ///< by mark; without one UTF-8 when the whole text is well-formed, else
                            ///< Windows-1252
};

/// The encoding decided for one text and the length of the mark that precedes the text.
struct DecidedEncoding {
    TextEncoding encoding = TextEncoding::Windows1252;
    int markLength = 0;
    /// Known to be well-formed throughout (the rule has checked every byte), so decoding need not check
    /// again.
    bool wellFormed = false;

    bool operator==(const DecidedEncoding&) const = default;
};

/**
 * By mark, in this order: 00 00 FE FF is UTF-32 BE; FF FE 00 00 is UTF-32 LE only when the bytes after it are
 * a whole number of units, each a valid code point, and otherwise UTF-16 LE whose first character is U+0000;
 * EF BB BF is UTF-8; FF FE is UTF-16 LE; FE FF is UTF-16 BE. Without a mark the rule decides (see
 * EncodingRule). Reads the source as far as the rule needs, then rewinds it.
 */
DecidedEncoding DecideEncoding(ByteSource& source, EncodingRule rule);
DecidedEncoding DecideEncoding(QByteArrayView bytes, EncodingRule rule);

}  // namespace quillbrook::text
