/*
 * Converts between Windows-1252 bytes and UTF-16, one unit for each byte, using the shared table
 * for bytes 80 to 9F.
 */
#include "text/codepage.h"

#include <array>

namespace quillbrook::text {

QString DecodeWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out[i] = Windows1252Character(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

int Windows1252Code(char16_t character) {
    // Below 80 and from A0 to FF the code equals the character; any other character is searched in
    // the table, its index giving the byte, so index 3 encodes as 0x83.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return character;
    }
    for (int index = 0; index < static_cast<int>(Windows1252HighBytes.size()); ++index) {
        if (Windows1252HighBytes[index] == character) {
            return 0x80 + index;
        }
    }
    return -1;
}

QByteArray EncodeWindows1252(QStringView text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int code = Windows1252Code(text[i].unicode());
        bytes[i] = static_cast<char>(code < 0 ? '?' : code);
    }
    return bytes;
}

}  // namespace quillbrook::text
