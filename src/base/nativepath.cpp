/*
 * Converts paths between kernel bytes and QString so that every byte string survives the round
 * trip. DecodePath accepts only what DecodeUtf8Sequence accepts and maps each rejected byte into
 * the reserved range. EncodePath maps that range back, and EncodedPathLength counts the same bytes
 * case by case.
 */
#include "base/nativepath.h"

#include "base/utf8.h"

namespace quillbrook::base {

namespace {

// The 128 codes U+DC80 to U+DCFF stand one to one for the bytes 0x80 to 0xFF; a byte below 0x80 is
// always valid UTF-8 and never needs one.
constexpr char16_t FirstReserved = 0xDC80;
constexpr char16_t LastReserved = 0xDCFF;
constexpr char32_t Replacement = 0xFFFD;

}  // namespace

QByteArray EncodePath(QStringView path) {
    // Most paths are ASCII, which both forms spell alike; the bulk conversion is much faster.
    if (IsAscii(path)) {
        return path.toLatin1();
    }
    QByteArray out;
    out.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        if (unit < 0x80) {
            out.append(static_cast<char>(unit));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < path.size() && path[i + 1].isLowSurrogate()) {
            AppendUtf8(out, QChar::surrogateToUcs4(unit, path[i + 1].unicode()));
            ++i;
        } else if (unit >= FirstReserved && unit <= LastReserved) {
            // A reserved code goes back to one byte: U+DCE9 gives 0xE9.
            out.append(static_cast<char>(unit - FirstReserved + 0x80));
        } else {
            // Tested after the reserved range, so only an unpaired high surrogate or a low one
            // outside that range becomes U+FFFD.
            AppendUtf8(out, QChar::isSurrogate(unit) ? Replacement : char32_t{unit});
        }
    }
    return out;
}

qsizetype EncodedPathLength(QStringView path) {
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        const char16_t unit = path[i].unicode();
        // A reserved code counts one byte, as EncodePath writes it, although its UTF-8 form would
        // take three.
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
    if (IsAscii(native)) {
        return QString::fromLatin1(native);
    }
    const auto* const data = reinterpret_cast<const unsigned char*>(native.data());
    QString out;
    out.reserve(native.size());
    for (qsizetype i = 0; i < native.size();) {
        char32_t codePoint = 0;
        const qsizetype length = DecodeUtf8Sequence(native.sliced(i), codePoint);
        if (length == 0) {
            // A rejected byte, such as 0xE9 in a Latin-1 name, becomes U+DCE9; only that byte is
            // consumed, so decoding resumes at the next.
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
    // Only "/" stays unescaped, so each byte above 0x7F, UTF-8 or not, becomes a percent escape of
    // the raw byte.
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
            // A well-formed pair was skipped as a unit above, so only lone halves are replaced.
            shown[i] = QChar(QChar::ReplacementCharacter);
        }
    }
    return shown;
}

}  // namespace quillbrook::base
