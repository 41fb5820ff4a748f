#include "base/nativepath.h"

namespace quillbrook::base {

namespace {

constexpr char16_t FirstReserved = 0xDC80;
constexpr char16_t LastReserved = 0xDCFF;
constexpr char32_t Replacement = 0xFFFD;

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

/// The length of the valid UTF-8 sequence at data[0] (shortest form, no surrogates, at most U+10FFFF), or 0.
qsizetype validSequenceLength(const unsigned char* data, qsizetype available, char32_t& codePoint) {
    const unsigned char lead = data[0];
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    qsizetype length = 0;
    char32_t minimum = 0;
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
    if (available < length) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        if (!isContinuation(data[i])) {
            return 0;
        }
        codePoint = (codePoint << 6) | (data[i] & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    return codePoint < minimum || surrogate || codePoint > 0x10FFFF ? 0 : length;
}

void appendUtf8(QByteArray& out, char32_t codePoint) {
    if (codePoint < 0x80) {
        out.append(static_cast<char>(codePoint));
    } else if (codePoint < 0x800) {
        out.append(static_cast<char>(0xC0 | (codePoint >> 6)));
        out.append(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < 0x10000) {
        out.append(static_cast<char>(0xE0 | (codePoint >> 12)));
        out.append(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (codePoint & 0x3F)));
    } else {
        out.append(static_cast<char>(0xF0 | (codePoint >> 18)));
        out.append(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
        out.append(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
        out.append(static_cast<char>(0x80 | (codePoint & 0x3F)));
    }
}

bool isAscii(QStringView text) {
    for (const QChar character : text) {
        if (character.unicode() >= 0x80) {
            return false;
        }
    }
    return true;
}

bool isAscii(QByteArrayView bytes) {
    for (const char byte : bytes) {
        if (static_cast<unsigned char>(byte) >= 0x80) {
            return false;
        }
    }
    return true;
}

}  // namespace

QByteArray EncodePath(QStringView path) {
    // Most paths are ASCII, which both forms spell alike; the bulk conversion is much faster.
    if (isAscii(path)) {
        return path.toLatin1();
    }
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (unit < 0x80) {
            out.append(static_cast<char>(unit));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (unit >= FirstReserved && unit <= LastReserved) {
            out.append(static_cast<char>(unit - FirstReserved + 0x80));
        } else {
            appendUtf8(out, QChar::isSurrogate(unit) ? Replacement : char32_t{unit});
        }
    }
    return out;
}

qsizetype EncodedPathLength(QStringView path) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (unit < 0x80 || (unit >= FirstReserved && unit <= LastReserved)) {
            bytes += 1;
        } else if (unit < 0x800) {
            bytes += 2;
        } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            bytes += 4;
            ++i;
        } else {
            bytes += 3;  // a character of the basic plane, or U+FFFD for a stray surrogate
        }
    }
    return bytes;
}

QString DecodePath(QByteArrayView native) {
    if (isAscii(native)) {
        return QString::fromLatin1(native);
    }
    const auto* const data = reinterpret_cast<const unsigned char*>(native.data());
    QString out;
    out.reserve(native.size());
    for (qsizetype i = 0; i < native.size();) {
        char32_t codePoint = 0;
        const qsizetype length = validSequenceLength(data + i, native.size() - i, codePoint);
        if (length == 0) {
            out.append(QChar(static_cast<char16_t>(FirstReserved + data[i] - 0x80)));
            ++i;
        } else {
            out.append(QStringView(QChar::fromUcs4(codePoint)));
            i += length;
        }
    }
    return out;
}

QUrl FileUrl(const QString& path) {
    return QUrl::fromEncoded("file://" + EncodePath(path).toPercentEncoding("/"));
}

QString PathOfFileUrl(const QUrl& url) {
    return DecodePath(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

QString ShownPath(QStringView path) {
    QString shown = path.toString();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i].isHighSurrogate() && i + 1 < shown.size() && shown[i + 1].isLowSurrogate()) {
            ++i;
        } else if (shown[i].isSurrogate()) {
            shown[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return shown;
}

}  // namespace quillbrook::base
