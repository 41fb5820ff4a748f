#include "text/codepage.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace quillbrook::text {

namespace {

// Bytes 80..9F; the unassigned ones keep their own value as C1 controls.
constexpr std::array<char16_t, 32> HighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr char16_t decodeByte(unsigned char byte) {
    return (byte >= 0x80 && byte <= 0x9F) ? HighControls[byte - 0x80] : static_cast<char16_t>(byte);
}

}  // namespace

QString DecodeWindows1252(QByteArrayView bytes) {
    QString text(bytes.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(text.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out[i] = decodeByte(static_cast<unsigned char>(bytes[i]));
    }
    return text;
}

int Windows1252Code(char16_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) {
        return character;
    }
    for (int index = 0; index < static_cast<int>(HighControls.size()); ++index) {
        if (HighControls[index] == character) {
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

qsizetype CompleteUtf8Length(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype lead = size;
    while (lead > 0 && size - lead < 3 && (data[lead - 1] & 0xC0) == 0x80) {
        --lead;
    }
    if (lead == 0) {
        return size;
    }
    --lead;
    const unsigned char byte = data[lead];
    const qsizetype length = byte >= 0xF0 && byte <= 0xF4  ? 4
                             : byte >= 0xE0 && byte < 0xF0 ? 3
                             : byte >= 0xC2 && byte < 0xE0 ? 2
                                                           : 1;
    return size - lead < length ? lead : size;
}

bool IsValidUtf8(QByteArrayView bytes) {
    return ValidUtf8Length(bytes) == bytes.size();
}

qsizetype ValidUtf8Length(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        const unsigned char lead = data[i];
        if (lead < 0x80) {
            // Most text is ASCII: skip it a word at a time.
            ++i;
            std::uint64_t word = 0;
            while (i + 8 <= size && (std::memcpy(&word, data + i, 8), (word & 0x8080808080808080u) == 0)) {
                i += 8;
            }
            continue;
        }
        int length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;   // no overlongs
            high = lead == 0xED ? 0x9F : 0xBF;  // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;  // nothing above U+10FFFF
        } else {
            return i;
        }
        if (size - i < length || data[i + 1] < low || data[i + 1] > high) {
            return i;
        }
        for (int k = 2; k < length; ++k) {
            if ((data[i + k] & 0xC0) != 0x80) {
                return i;
            }
        }
        i += length;
    }
    return size;
}

}  // namespace quillbrook::text
