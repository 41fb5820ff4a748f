#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace quillbrook::text {

/**
 * Windows-1252, the single-byte code page. Its five unassigned bytes (81, 8D, 8F, 90, 9D) map to the C1
 * control characters of the same number, so every byte value decodes and encodes back to itself.
 */
QString DecodeWindows1252(QByteArrayView bytes);

/// Encodes to Windows-1252; a character the code page cannot hold becomes "?".
QByteArray EncodeWindows1252(QStringView text);

/// The code of one character in Windows-1252, or -1 when the code page cannot hold it.
int Windows1252Code(char16_t character);

/// How many leading bytes end on a character boundary: a UTF-8 sequence cut off at the end stays out, so a
/// reader that goes block by block carries it over to the next block.
qsizetype CompleteUtf8Length(QByteArrayView bytes);

/// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(QByteArrayView bytes);

/// The length of the longest well-formed UTF-8 prefix of bytes (a sequence cut off at the end stays out).
qsizetype ValidUtf8Length(QByteArrayView bytes);

}  // namespace quillbrook::text
