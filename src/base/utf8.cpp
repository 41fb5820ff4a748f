/*
 * Validates, decodes and encodes UTF-8 under the strict rules of utf8.h. DecodeUtf8Sequence judges
 * one sequence. ValidUtf8Length applies it along a buffer after skipping ASCII runs a word at a
 * time. CompleteUtf8Length only inspects the tail for a sequence cut off at a block boundary.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace quillbrook::base {

namespace {

/// Eight ASCII bytes at a time: most text is ASCII.
qsizetype asciiRunLength(const unsigned char* data, qsizetype size) {
    qsizetype i = 0;
    std::uint64_t word = 0;
    // Each 8-byte word is tested against the high bit of every byte, with memcpy for an unaligned
    // read; the byte loop then finishes the tail.
    while (i + 8 <= size && (std::memcpy(&word, data + i, 8), (word & 0x8080808080808080u) == 0)) {
        i += 8;
    }
    while (i < size && data[i] < 0x80) {
        ++i;
    }
    return i;
}

}  // namespace

qsizetype CompleteUtf8Length(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype lead = size;
    // Steps back over at most three continuation bytes, the most a sequence holds after its lead.
    while (lead > 0 && size - lead < 3 && IsUtf8Continuation(data[lead - 1])) {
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
    // A lead needing more bytes than remain is held back: for "A", E2, 82 the lead is at 1, needs
    // 3, only 2 remain, so 1 is returned. A complete but malformed sequence still counts.
    return size - lead < length ? lead : size;
}

qsizetype DecodeUtf8Sequence(QByteArrayView bytes, char32_t& codePoint) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.isEmpty()) {
        return 0;
    }
    const unsigned char lead = data[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    qsizetype length = 0;
    char32_t minimum = 0;
    // Starting at 0xC2 rejects C0 and C1, whose two-byte forms are always overlong.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        if (!IsUtf8Continuation(data[i])) {
            return 0;
        }
        codePoint = (codePoint << 6) | (data[i] & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800, so it returns 0.
    return codePoint < minimum || surrogate || codePoint > 0x10FFFF ? 0 : length;
}

qsizetype ValidUtf8Length(QByteArrayView bytes) {
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype size = bytes.size();
    qsizetype i = 0;
    while (i < size) {
        i += asciiRunLength(data + i, size - i);
        if (i == size) {
            break;
        }
        char32_t codePoint = 0;
        const qsizetype length = DecodeUtf8Sequence(bytes.sliced(i), codePoint);
        if (length == 0) {
            return i;
        }
        i += length;
    }
    return size;
}

bool IsValidUtf8(QByteArrayView bytes) {
    return ValidUtf8Length(bytes) == bytes.size();
}

char* PutUtf8(char32_t codePoint, char* at) {
    // The range picks 1 to 4 bytes: U+00E9 gives C3 A9.
    if (codePoint < 0x80) {
        *at++ = static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        *at++ = static_cast<char>(0xC0 | (codePoint >> 6));
        *at++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        *at++ = static_cast<char>(0xE0 | (codePoint >> 12));
        *at++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        *at++ = static_cast<char>(0xF0 | (codePoint >> 18));
        *at++ = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        *at++ = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        *at++ = static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    return at;
}

void AppendUtf8(QByteArray& out, char32_t codePoint) {
    // Four bytes is the longest form; the returned end gives the length.
    char bytes[4];
    out.append(bytes, PutUtf8(codePoint, bytes) - bytes);
}

bool IsAscii(QStringView text) {
    for (const QChar character : text) {
        if (character.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

bool IsAscii(QByteArrayView bytes) {
    // The text is ASCII exactly when the ASCII run covers all of it.
    return asciiRunLength(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == bytes.size();
}

}  // namespace quillbrook::base
