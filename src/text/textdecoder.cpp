/*
 * Turns bytes in a decided encoding into UTF-16 (QString) or UTF-8 (std::string), one block at a
 * time. DecodeText and DecodeTextToUtf8 reserve room for the worst case and then write through
 * Utf16Out or Utf8Out. Both share templates for each encoding: UTF-8 goes through decodeUtf8,
 * which separates well-formed runs from broken bytes, and every other encoding goes through
 * decodeWide. TextReader keeps a buffer of bytes that have been read but not decoded. fill appends
 * bytes from the source after dropping the mark, each decode reports how many bytes it used, and
 * consume moves the unused rest to the front for the next round.
 */
#include "text/textdecoder.h"

#include "base/utf8.h"
#include "text/codepage.h"

#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <cstring>

namespace quillbrook::text {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;

/// Writes code points as UTF-16 into room reserved beforehand.
struct Utf16Out {
    // The next free unit, which advances as code points are written.
    char16_t* at;
    void put(char32_t c) {
        // Code points from U+10000 up take a surrogate pair, two units.
        if (c < 0x10000) {
            *at++ = static_cast<char16_t>(c);
        } else {
            *at++ = QChar::highSurrogate(c);
            *at++ = QChar::lowSurrogate(c);
        }
    }
};

/// Writes code points as UTF-8 into room reserved beforehand.
struct Utf8Out {
    char* at;
    void put(char32_t c) { at = base::PutUtf8(c, at); }
};

template <class Out>
qsizetype decodeWindows1252(const unsigned char* data, qsizetype size, Out& out) {
    // One code point per byte, so every byte is used whether or not the input has ended.
    for (qsizetype i = 0; i < size; ++i) {
        out.put(Windows1252Character(data[i]));
    }
    return size;
}

template <bool BigEndian, class Out>
qsizetype decodeUtf16(const unsigned char* data, qsizetype size, bool atEnd, Out& out) {
    const qsizetype units = size / 2;
    const auto unit = [&](qsizetype i) {
        return BigEndian ? qFromBigEndian<quint16>(data + i * 2) : qFromLittleEndian<quint16>(data + i * 2);
    };
    qsizetype i = 0;
    while (i < units) {
        const char16_t first = unit(i);
        if (!QChar::isSurrogate(first)) {
            out.put(first);
            ++i;
        } else if (QChar::isHighSurrogate(first) && i + 1 < units && QChar::isLowSurrogate(unit(i + 1))) {
            out.put(QChar::surrogateToUcs4(first, unit(i + 1)));
            i += 2;
        } else if (QChar::isHighSurrogate(first) && i + 1 == units && !atEnd) {
            return i * 2;  // its second half may be in the next block
        } else {
            // A low surrogate with no high one before it, or a high one with no low one after it.
            out.put(ReplacementCharacter);
            ++i;
        }
    }
    // An odd trailing byte waits for the next block, unless the input has ended; then it becomes
    // one U+FFFD. Example: 5 bytes of plain units give two characters and return 4 without atEnd,
    // and give three characters and return 5 with it.
    if (atEnd && size % 2 != 0) {
        out.put(ReplacementCharacter);
        return size;
    }
    return units * 2;
}

template <bool BigEndian, class Out>
qsizetype decodeUtf32(const unsigned char* data, qsizetype size, bool atEnd, Out& out) {
    const qsizetype units = size / 4;
    for (qsizetype i = 0; i < units; ++i) {
        const char32_t value =
            BigEndian ? qFromBigEndian<quint32>(data + i * 4) : qFromLittleEndian<quint32>(data + i * 4);
        // Values above U+10FFFF and values in the surrogate range are not code points.
        const bool codePoint = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        out.put(codePoint ? value : ReplacementCharacter);
    }
    if (atEnd && size % 4 != 0) {
        out.put(ReplacementCharacter);
        return size;
    }
    return units * 4;
}

/// The well-formed runs of UTF-8 go to appendRun whole; each byte of what is broken becomes U+FFFD.
template <class AppendRun, class Out>
qsizetype decodeUtf8(const char* data, qsizetype size, bool atEnd, AppendRun appendRun, Out& out) {
    // Unless the input has ended, a sequence cut off at the block's end is kept out of whole, so
    // it is decoded together with the next bytes.
    const qsizetype whole = atEnd ? size : base::CompleteUtf8Length(QByteArrayView(data, size));
    qsizetype at = 0;
    while (at < whole) {
        const qsizetype run = base::ValidUtf8Length(QByteArrayView(data + at, whole - at));
        if (run > 0) {
            appendRun(data + at, run);
            at += run;
        }
        // A run that stops short of whole stops at a broken byte. That one byte becomes U+FFFD and
        // the next run starts after it, and a run of 0 means the very first byte is broken.
        if (at < whole) {
            out.put(ReplacementCharacter);
            ++at;
        }
    }
    return whole;
}

template <class Out>
qsizetype decodeWide(TextEncoding encoding, const unsigned char* data, qsizetype size, bool atEnd, Out& out) {
    switch (encoding) {
        case TextEncoding::Utf16LE:
            return decodeUtf16<false>(data, size, atEnd, out);
        case TextEncoding::Utf16BE:
            return decodeUtf16<true>(data, size, atEnd, out);
        case TextEncoding::Utf32LE:
            return decodeUtf32<false>(data, size, atEnd, out);
        case TextEncoding::Utf32BE:
            return decodeUtf32<true>(data, size, atEnd, out);
        case TextEncoding::Windows1252:
        case TextEncoding::Utf8:  // decodeUtf8 has its own way with well-formed runs
            break;
    }
    // Both callers send UTF-8 to decodeUtf8, so in practice only Windows-1252 reaches this line.
    return decodeWindows1252(data, size, out);
}

}  // namespace

qsizetype DecodeText(TextEncoding encoding, QByteArrayView bytes, bool atEnd, QString& out) {
    // The decoded text is appended after whatever out already holds.
    const qsizetype start = out.size();
    // No encoding gives more UTF-16 units than bytes, but for one U+FFFD at the end.
    out.resize(start + bytes.size() + 1);
    Utf16Out writer{reinterpret_cast<char16_t*>(out.data()) + start};
    qsizetype used = 0;
    if (encoding == TextEncoding::Utf8) {
        // Each run is decoded on its own, so the decoder must not take a U+FEFF that opens one for a mark.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const auto appendRun = [&](const char* run, qsizetype length) {
            // appendToBuffer writes straight into the reserved room and returns its new end. That
            // end moves the shared writer forward, so U+FFFD written by decodeUtf8 lands in order
            // between runs.
            QChar* end =
                decoder.appendToBuffer(reinterpret_cast<QChar*>(writer.at), QByteArrayView(run, length));
            writer.at = reinterpret_cast<char16_t*>(end);
        };
        used = decodeUtf8(bytes.data(), bytes.size(), atEnd, appendRun, writer);
    } else {
        used = decodeWide(encoding, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), atEnd,
                          writer);
    }
    // This shrinks out to the units actually written.
    out.resize(writer.at - reinterpret_cast<const char16_t*>(out.constData()));
    return used;
}

qsizetype DecodeTextToUtf8(TextEncoding encoding, QByteArrayView bytes, bool atEnd, std::string& out) {
    const std::size_t start = out.size();
    // Three UTF-8 bytes at most for each byte read, and one U+FFFD at the end.
    out.resize(start + static_cast<std::size_t>(bytes.size()) * 3 + 3);
    Utf8Out writer{out.data() + start};
    qsizetype used = 0;
    if (encoding == TextEncoding::Utf8) {
        const auto appendRun = [&](const char* run, qsizetype length) {
            // A well-formed run is already UTF-8, so it is copied byte for byte.
            std::memcpy(writer.at, run, static_cast<std::size_t>(length));
            writer.at += length;
        };
        used = decodeUtf8(bytes.data(), bytes.size(), atEnd, appendRun, writer);
    } else {
        used = decodeWide(encoding, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), atEnd,
                          writer);
    }
    out.resize(static_cast<std::size_t>(writer.at - out.data()));
    return used;
}

QString TextFromUtf8(QByteArrayView utf8) {
    QString text;
    DecodeText(TextEncoding::Utf8, utf8, true, text);
    return text;
}

QString DecodeWholeText(QByteArrayView bytes, EncodingRule rule) {
    const DecidedEncoding decided = DecideEncoding(bytes, rule);
    QString text;
    // The mark's bytes are skipped, and the min keeps the start of the slice inside bytes.
    DecodeText(decided.encoding, bytes.sliced(std::min<qsizetype>(decided.markLength, bytes.size())), true,
               text);
    return text;
}

// ---- The reader ----------------------------------------------------------------------------------------

TextReader::TextReader(ByteSource& source, DecidedEncoding encoding, qsizetype blockBytes)
    : m_source(source),
      m_encoding(encoding),
      m_bytes(std::max<qsizetype>(blockBytes, 1) + 4, Qt::Uninitialized),
      m_markLeft(encoding.markLength) {}

bool TextReader::fill() {
    if (m_atEnd) {
        return false;
    }
    // Each read takes up to blockBytes bytes after the pending ones. The buffer's 4 spare bytes
    // leave room for a cut character carried over.
    qsizetype got = m_source.read(m_bytes.data() + m_pending, m_bytes.size() - 4);
    if (got == 0) {
        m_atEnd = true;
        return false;
    }
    if (m_markLeft > 0) {
        // The mark comes before any text, so nothing is pending yet.
        const qsizetype skipped = std::min(m_markLeft, got);
        std::memmove(m_bytes.data(), m_bytes.constData() + skipped, static_cast<std::size_t>(got - skipped));
        // m_markLeft counts down across reads. With a 3-byte mark and a source giving 2 bytes at a
        // time, the first read drops 2, and the next drops 1 and keeps 1.
        m_markLeft -= skipped;
        got -= skipped;
    }
    m_pending += got;
    return true;
}

void TextReader::consume(qsizetype used) {
    // The bytes after the used ones move to the front; they are a cut character, or a whole block
    // when the caller drops what it handed out.
    m_pending -= used;
    std::memmove(m_bytes.data(), m_bytes.constData() + used, static_cast<std::size_t>(m_pending));
}

std::string_view TextReader::nextUtf8() {
    // The block handed out last time stayed in the buffer until now.
    consume(m_handedOut);
    m_handedOut = 0;
    for (;;) {
        const bool more = fill();
        // The reader ends only when the source has ended and every pending byte has been decoded.
        if (!more && m_pending == 0) {
            return {};
        }
        const QByteArrayView bytes(m_bytes.constData(), m_pending);
        if (m_encoding.encoding == TextEncoding::Utf8) {
            // Well-formed UTF-8 is handed out as it stands.
            const qsizetype whole = more ? base::CompleteUtf8Length(bytes) : bytes.size();
            // wellFormed, set when the whole source was checked beforehand, skips this block's
            // check. The bytes handed out stay in m_bytes, counted in m_handedOut, until the next
            // call consumes them.
            if (whole > 0 && (m_encoding.wellFormed || base::ValidUtf8Length(bytes.first(whole)) == whole)) {
                m_handedOut = whole;
                return std::string_view(bytes.data(), static_cast<std::size_t>(whole));
            }
        }
        // Otherwise the bytes are converted into m_converted. A decode that yields nothing, such
        // as a lone cut character, goes round again to read more.
        m_converted.clear();
        consume(DecodeTextToUtf8(m_encoding.encoding, bytes, !more, m_converted));
        if (!m_converted.empty()) {
            // The view points into m_converted, which the next call clears.
            return m_converted;
        }
    }
}

bool TextReader::appendNext(QString& out) {
    // This drops a block that nextUtf8 left in place, so the two calls may be mixed on one reader.
    consume(m_handedOut);
    m_handedOut = 0;
    for (;;) {
        const bool more = fill();
        if (!more && m_pending == 0) {
            return false;
        }
        const qsizetype before = out.size();
        consume(DecodeText(m_encoding.encoding, QByteArrayView(m_bytes.constData(), m_pending), !more, out));
        // A round that appended nothing, such as one holding only a cut character, reads again
        // rather than returning.
        if (out.size() > before) {
            return true;
        }
    }
}

}  // namespace quillbrook::text
