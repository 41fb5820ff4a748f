#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QStringView>

namespace quillbrook::base {

/**
 * UTF-8, the form every layer writes text and file names in. Well-formed means the shortest form, no
 * surrogates and nothing above U+10FFFF.
 */

/// True for a byte that continues a sequence rather than starting a character.
constexpr bool IsUtf8Continuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// How many leading bytes end on a character boundary: a UTF-8 sequence cut off at the end stays out, so a
/// reader that goes block by block carries it over to the next block.
qsizetype CompleteUtf8Length(QByteArrayView bytes);

/// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(QByteArrayView bytes);

/// The length of the longest well-formed UTF-8 prefix of bytes (a sequence cut off at the end stays out).
qsizetype ValidUtf8Length(QByteArrayView bytes);

/// The length of the well-formed sequence that starts bytes, with its code point; 0 when it is broken or
/// cut short.
qsizetype DecodeUtf8Sequence(QByteArrayView bytes, char32_t& codePoint);

/// Writes the UTF-8 form of a code point (1 to 4 bytes) at at; returns the end of what it wrote.
char* PutUtf8(char32_t codePoint, char* at);

/// Appends the UTF-8 form of a code point.
void AppendUtf8(QByteArray& out, char32_t codePoint);

/// True when every character is below U+0080, so Latin-1, UTF-8 and UTF-16 spell it alike.
bool IsAscii(QStringView text);
bool IsAscii(QByteArrayView bytes);

}  // namespace quillbrook::base
