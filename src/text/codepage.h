#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <array>

namespace quillbrook::text {

/**
 * Windows-1252, the single-byte code page. Its five unassigned bytes (81, 8D, 8F, 90, 9D) map to the C1
 * control characters of the same number, so every byte value decodes and encodes back to itself.
 */
QString DecodeWindows1252(QByteArrayView bytes);

// Bytes 80..9F; the unassigned ones keep their own value as C1 controls.
inline constexpr std::array<char16_t, 32> Windows1252HighBytes = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

/// The character one byte stands for (inline: the decoder asks for every byte).
constexpr char16_t Windows1252Character(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0x9F) ? Windows1252HighBytes[byte - 0x80] : static_cast<char16_t>(byte);
}

/// Encodes to Windows-1252; a character the code page cannot hold becomes "?".
QByteArray EncodeWindows1252(QStringView text);

/// The code of one character in Windows-1252, or -1 when the code page cannot hold it.
int Windows1252Code(char16_t character);

}  // namespace quillbrook::text
