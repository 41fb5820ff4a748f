/*
 * Reads text files and in-memory bytes, decides their encoding and decodes them to UTF-16 or UTF-8
 * block by block. A ByteSource (RegularFile or MemoryBytes) feeds DecideEncoding, which reads the
 * first four bytes, tests the marks and, for some rules, scans the rest, then rewinds the source
 * so a TextReader starts from its first byte. TextReader keeps undecoded bytes at the front of its
 * buffer and passes them to DecodeText or DecodeTextToUtf8. These dispatch to per-encoding
 * decoders that report how many bytes they used, and unused bytes (a cut character) stay pending
 * for the next read. Both output writers write into room their caller reserved beforehand.
 */
#include "text/textinput.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "text/codepage.h"

#include <QStringDecoder>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace quillbrook::text {

namespace {

constexpr char32_t ReplacementCharacter = 0xFFFD;
// The scan block for restIsUtf32LE and isWellFormedUtf8 (1 MiB); their buffers add 4 bytes so up
// to 3 carried bytes plus a full block fit.
constexpr qsizetype ScanBlockBytes = qsizetype{1} << 20;

// ---- Regular files -----------------------------------------------------------------------------------

/// Throws unless status describes a regular file.
void requireRegular(const struct stat& status, const QString& path) {
    // Only a regular file passes; a folder is reported through errno EISDIR, every other kind as
    // PathFileAccess with a text naming that kind.
    if (S_ISREG(status.st_mode)) {
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        throw base::Failure::fromErrno(EISDIR, path);
    }
    const QString kind = S_ISFIFO(status.st_mode)   ? QStringLiteral("a FIFO")
                         : S_ISCHR(status.st_mode)  ? QStringLiteral("a character device")
                         : S_ISBLK(status.st_mode)  ? QStringLiteral("a block device")
                         : S_ISSOCK(status.st_mode) ? QStringLiteral("a socket")
                                                    : QStringLiteral("something else");
    throw base::Failure(base::FailureNumber::PathFileAccess, NotRegularFileText(path, kind));
}

/// Reads until size bytes have come or the source has ended.
qsizetype readFully(ByteSource& source, char* into, qsizetype size) {
    qsizetype done = 0;
    // A source may return fewer bytes than asked, so reading repeats; a return of 0 means the end,
    // and the count returned can then be short of size.
    while (done < size) {
        const qsizetype got = source.read(into + done, size - done);
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

// ---- The encoding rule ---------------------------------------------------------------------------------

bool startsWith(QByteArrayView head, QByteArrayView mark) {
    // A head shorter than the mark never matches, so a 2- or 3-byte source cannot match a 4-byte
    // mark.
    return head.size() >= mark.size() && head.first(mark.size()) == mark;
}

/// True when the rest of the source is a whole number of UTF-32 LE units, each a code point.
bool restIsUtf32LE(ByteSource& source) {
    // Runs after DecideEncoding has read the four mark bytes, so only the bytes after the mark are
    // scanned.
    QByteArray block(ScanBlockBytes + 4, Qt::Uninitialized);
    qsizetype carried = 0;
    for (;;) {
        // Reads in behind the bytes carried from the last block; 1-3 trailing bytes of an
        // incomplete unit move to the front and join the next block. Example: 2 carried plus 7
        // read make 9, two units (8 bytes) are checked and 1 byte is carried.
        const qsizetype got = source.read(block.data() + carried, ScanBlockBytes);
        if (got == 0) {
            // Leftover bytes at the end mean the length is not a whole number of units; an empty
            // rest (the source is exactly FF FE 00 00) counts as UTF-32 LE.
            return carried == 0;
        }
        const qsizetype filled = carried + got;
        const qsizetype whole = filled - filled % 4;
        for (qsizetype at = 0; at < whole; at += 4) {
            const char32_t value = qFromLittleEndian<quint32>(block.constData() + at);
            // Values above U+10FFFF and the surrogate range D800-DFFF are not code points.
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                return false;
            }
        }
        carried = filled - whole;
        std::memmove(block.data(), block.constData() + whole, static_cast<std::size_t>(carried));
    }
}

/// True when the whole source, from its start, is well-formed UTF-8.
bool isWellFormedUtf8(ByteSource& source) {
    // Rewinds because the head has already been read, and those bytes must be checked too.
    source.rewind();
    QByteArray block(ScanBlockBytes + 4, Qt::Uninitialized);
    qsizetype carried = 0;
    for (;;) {
        const qsizetype got = source.read(block.data() + carried, ScanBlockBytes);
        const qsizetype filled = carried + got;
        const QByteArrayView bytes(block.constData(), filled);
        if (got == 0) {
            // At the end the remaining bytes, a possibly cut last character included, must be
            // valid as a whole.
            return IsValidUtf8(bytes);
        }
        // Only the part CompleteUtf8Length reports is checked now; the bytes after it are carried
        // to the front and checked with the next block.
        const qsizetype whole = CompleteUtf8Length(bytes);
        if (ValidUtf8Length(bytes.first(whole)) != whole) {
            return false;
        }
        carried = filled - whole;
        std::memmove(block.data(), block.constData() + whole, static_cast<std::size_t>(carried));
    }
}

// FF FE 00 00 must be tested before FF FE, or UTF-32 LE could never be chosen. DecideEncoding
// sends only the three Mark… rules here.
DecidedEncoding decideByMark(ByteSource& source, QByteArrayView head, EncodingRule rule) {
    if (startsWith(head, QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        return {TextEncoding::Utf32BE, 4};
    }
    // FF FE 00 00 is also UTF-16 LE text that starts with U+0000.
    if (startsWith(head, QByteArrayView("\xFF\xFE\x00\x00", 4))) {
        // The UTF-32 result is wellFormed because restIsUtf32LE has just checked every unit; the
        // UTF-16 fallback keeps markLength 2, so the two zero bytes become the first character.
        return restIsUtf32LE(source) ? DecidedEncoding{TextEncoding::Utf32LE, 4, true}
                                     : DecidedEncoding{TextEncoding::Utf16LE, 2};
    }
    if (startsWith(head, "\xEF\xBB\xBF")) {
        return {TextEncoding::Utf8, 3};
    }
    if (startsWith(head, "\xFF\xFE")) {
        return {TextEncoding::Utf16LE, 2};
    }
    if (startsWith(head, "\xFE\xFF")) {
        return {TextEncoding::Utf16BE, 2};
    }
    // MarkElseWindows1252 and a failed UTF-8 scan both end in Windows-1252, marked wellFormed
    // since every byte maps to a character.
    switch (rule) {
        case EncodingRule::MarkElseUtf16LE:
            return {TextEncoding::Utf16LE, 0};
        case EncodingRule::MarkElseUtf8WhenValid:
            // This rule scans the whole source, so deciding costs one full read before decoding
            // starts.
            if (isWellFormedUtf8(source)) {
                return {TextEncoding::Utf8, 0, true};
            }
            break;
        default:
            break;
    }
    return {TextEncoding::Windows1252, 0, true};
}

// ---- Decoding --------------------------------------------------------------------------------------------

/// Writes code points as UTF-16 into room reserved beforehand.
struct Utf16Out {
    // Points at the next free unit; each put advances it by one or two.
    char16_t* at;
    void put(char32_t c) {
        // Above U+FFFF a surrogate pair is written, e.g. U+1F600 becomes D83D DE00.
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
    void put(char32_t c) {
        // Writes 1 to 4 bytes by range, e.g. U+20AC (below 0x10000) becomes E2 82 AC.
        if (c < 0x80) {
            *at++ = static_cast<char>(c);
        } else if (c < 0x800) {
            *at++ = static_cast<char>(0xC0 | (c >> 6));
            *at++ = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            *at++ = static_cast<char>(0xE0 | (c >> 12));
            *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            *at++ = static_cast<char>(0xF0 | (c >> 18));
            *at++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            *at++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            *at++ = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
};

template <class Out>
qsizetype decodeWindows1252(const unsigned char* data, qsizetype size, Out& out) {
    // The table is built once, on first use, by decoding each byte value alone with
    // DecodeWindows1252; afterwards each byte is one lookup and one character.
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> characters{};
        for (int byte = 0; byte < 256; ++byte) {
            const char value = static_cast<char>(byte);
            characters[byte] = DecodeWindows1252(QByteArrayView(&value, 1)).at(0).unicode();
        }
        return characters;
    }();
    for (qsizetype i = 0; i < size; ++i) {
        out.put(table[data[i]]);
    }
    // Every byte is used whatever atEnd says, since no character spans two bytes.
    return size;
}

template <bool BigEndian, class Out>
qsizetype decodeUtf16(const unsigned char* data, qsizetype size, bool atEnd, Out& out) {
    // An odd last byte is left out of units: before the end it stays pending, at the end it
    // becomes one U+FFFD.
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
            // Returning the offset of the high surrogate leaves its two bytes pending.
            return i * 2;  // its second half may be in the next block
        } else {
            // A lone low surrogate, or a high one not followed by a low one, becomes U+FFFD and
            // only that one unit is used.
            out.put(ReplacementCharacter);
            ++i;
        }
    }
    if (atEnd && size % 2 != 0) {
        out.put(ReplacementCharacter);
        return size;
    }
    // Example: 5 bytes not at the end give 2 units and return 4, leaving 1 byte pending.
    return units * 2;
}

template <bool BigEndian, class Out>
qsizetype decodeUtf32(const unsigned char* data, qsizetype size, bool atEnd, Out& out) {
    const qsizetype units = size / 4;
    for (qsizetype i = 0; i < units; ++i) {
        const char32_t value =
            BigEndian ? qFromBigEndian<quint32>(data + i * 4) : qFromLittleEndian<quint32>(data + i * 4);
        // Each 4-byte unit gives one character; values above U+10FFFF or in the surrogate range
        // give U+FFFD.
        const bool codePoint = value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        out.put(codePoint ? value : ReplacementCharacter);
    }
    // 1-3 trailing bytes at the end become a single U+FFFD.
    if (atEnd && size % 4 != 0) {
        out.put(ReplacementCharacter);
        return size;
    }
    return units * 4;
}

/// The well-formed runs of UTF-8 go to appendRun whole; each byte of what is broken becomes U+FFFD.
template <class AppendRun, class Out>
qsizetype decodeUtf8(const char* data, qsizetype size, bool atEnd, AppendRun appendRun, Out& out) {
    // Before the end, a character possibly cut at the end of data is left out and not counted as
    // used; at the end everything is decoded.
    const qsizetype whole = atEnd ? size : CompleteUtf8Length(QByteArrayView(data, size));
    qsizetype at = 0;
    while (at < whole) {
        // Each pass takes the longest valid prefix, then replaces exactly one byte, so "A", FF,
        // "B" gives run "A", U+FFFD, run "B"; each byte that starts no valid run gets its own
        // U+FFFD.
        const qsizetype run = ValidUtf8Length(QByteArrayView(data + at, whole - at));
        if (run > 0) {
            appendRun(data + at, run);
            at += run;
        }
        if (at < whole) {
            out.put(ReplacementCharacter);
            ++at;
        }
    }
    return whole;
}

template <class Out>
qsizetype decodeWide(TextEncoding encoding, const unsigned char* data, qsizetype size, bool atEnd, Out& out) {
    // DecodeText and DecodeTextToUtf8 send UTF-8 to decodeUtf8 themselves, so only Windows-1252
    // reaches the byte table from them.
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
    return decodeWindows1252(data, size, out);
}

}  // namespace

// ---- Byte sources ----------------------------------------------------------------------------------------

qsizetype MemoryBytes::read(char* into, qsizetype size) {
    // The count is limited by the caller's room, the block size and what is left, so a nonzero
    // size gets 0 only once every byte has been handed out.
    const qsizetype count = std::min({size, m_blockBytes, m_bytes.size() - m_position});
    if (count > 0) {
        std::memcpy(into, m_bytes.data() + m_position, static_cast<std::size_t>(count));
    }
    m_position += count;
    return count;
}

QString NotRegularFileText(const QString& path, const QString& kind) {
    return QStringLiteral("%1: Is %2, not a regular file").arg(path, kind);
}

RegularFile::RegularFile(const QString& path) : m_path(path) {
    // stat tests the kind before opening, so a FIFO or device is refused without being opened.
    const QByteArray native = base::EncodePath(path);
    struct stat status {};
    if (::stat(native.constData(), &status) != 0) {
        throw base::Failure::fromErrno(errno, path);
    }
    requireRegular(status, path);
    // Without blocking: should a FIFO be swapped in after the test above, opening it must not wait.
    do {
        // Retried when a signal interrupts the open; O_CLOEXEC keeps the descriptor out of
        // executed programs and O_NOCTTY stops a terminal from becoming the controlling one.
        m_descriptor = ::open(native.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (m_descriptor < 0 && errno == EINTR);
    if (m_descriptor < 0) {
        throw base::Failure::fromErrno(errno, path);
    }
    try {
        // fstat checks what was actually opened; on failure the descriptor is closed before
        // rethrowing, since the destructor does not run for an object whose constructor threw.
        if (::fstat(m_descriptor, &status) != 0) {
            throw base::Failure::fromErrno(errno, path);
        }
        requireRegular(status, path);
    } catch (...) {
        ::close(m_descriptor);
        throw;
    }
}

RegularFile::~RegularFile() {
    ::close(m_descriptor);
}

qsizetype RegularFile::read(char* into, qsizetype size) {
    for (;;) {
        // Retries on EINTR and throws with the path on any other error; 0 is the end of the file.
        const ssize_t got = ::read(m_descriptor, into, static_cast<std::size_t>(size));
        if (got >= 0) {
            return got;
        }
        if (errno != EINTR) {
            throw base::Failure::fromErrno(errno, m_path);
        }
    }
}

void RegularFile::rewind() {
    // DecideEncoding relies on this seek to offset 0 after reading ahead.
    if (::lseek(m_descriptor, 0, SEEK_SET) < 0) {
        throw base::Failure::fromErrno(errno, m_path);
    }
}

QByteArray ReadWholeFile(const QString& path) {
    RegularFile file(path);
    QByteArray bytes;
    qsizetype filled = 0;
    for (;;) {
        // The buffer doubles, from 64 KiB, each time a read fills it. Example: 100000 bytes fill
        // 65536, grow to 131072, read 34464 more, stop short and truncate to 100000; a file of
        // exactly 65536 bytes costs one extra empty read.
        bytes.resize(std::max<qsizetype>(filled * 2, 64 * 1024));
        const qsizetype got = readFully(file, bytes.data() + filled, bytes.size() - filled);
        filled += got;
        if (filled < bytes.size()) {
            break;
        }
    }
    bytes.truncate(filled);
    return bytes;
}

// ---- The rule ------------------------------------------------------------------------------------------

DecidedEncoding DecideEncoding(ByteSource& source, EncodingRule rule) {
    std::array<char, 4> headBytes{};
    // Up to four bytes are read; a shorter source gives a shorter head, which matches fewer marks.
    const QByteArrayView head(headBytes.data(), readFully(source, headBytes.data(), 4));
    DecidedEncoding decided;
    switch (rule) {
        case EncodingRule::Windows1252:
            decided = {TextEncoding::Windows1252, 0, true};
            break;
        case EncodingRule::Utf8:
            // Only the UTF-8 mark is skipped; any other mark is read as UTF-8 text. wellFormed
            // stays false, so readers still check the bytes.
            decided = {TextEncoding::Utf8, startsWith(head, "\xEF\xBB\xBF") ? 3 : 0};
            break;
        default:
            decided = decideByMark(source, head, rule);
            break;
    }
    // Rewinds in every case, so the reader starts at byte 0 and skips the mark itself by
    // markLength.
    source.rewind();
    return decided;
}

DecidedEncoding DecideEncoding(QByteArrayView bytes, EncodingRule rule) {
    MemoryBytes source(bytes);
    // The in-memory form runs the same rule through a MemoryBytes over bytes.
    return DecideEncoding(source, rule);
}

// ---- The decoder ---------------------------------------------------------------------------------------

qsizetype DecodeText(TextEncoding encoding, QByteArrayView bytes, bool atEnd, QString& out) {
    // Appends after what out already holds; the spare room is cut back at the end to what the
    // writer produced.
    const qsizetype start = out.size();
    // No encoding gives more UTF-16 units than bytes, but for one U+FFFD at the end.
    out.resize(start + bytes.size() + 1);
    Utf16Out writer{reinterpret_cast<char16_t*>(out.data()) + start};
    qsizetype used = 0;
    if (encoding == TextEncoding::Utf8) {
        // Each run is decoded on its own, so the decoder must not take a U+FEFF that opens one for a mark.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        // Each valid run is decoded by QStringDecoder straight into out's storage, and the writer
        // moves to where it stopped.
        const auto appendRun = [&](const char* run, qsizetype length) {
            QChar* end =
                decoder.appendToBuffer(reinterpret_cast<QChar*>(writer.at), QByteArrayView(run, length));
            writer.at = reinterpret_cast<char16_t*>(end);
        };
        used = decodeUtf8(bytes.data(), bytes.size(), atEnd, appendRun, writer);
    } else {
        used = decodeWide(encoding, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), atEnd,
                          writer);
    }
    // Shrinks out to the units actually written.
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
            // Valid runs are already UTF-8, so they are copied byte for byte.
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
    // With atEnd every byte is used, broken bytes becoming U+FFFD.
    DecodeText(TextEncoding::Utf8, utf8, true, text);
    return text;
}

QString DecodeWholeText(QByteArrayView bytes, EncodingRule rule) {
    const DecidedEncoding decided = DecideEncoding(bytes, rule);
    QString text;
    // markLength is clamped to the size before slicing; the rest decodes in one call with atEnd.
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
    // Reads in behind the pending bytes, at most the block size, the buffer's 4 spare bytes
    // holding the pending ones; a read of 0 sets m_atEnd so the source is not read again.
    qsizetype got = m_source.read(m_bytes.data() + m_pending, m_bytes.size() - 4);
    if (got == 0) {
        m_atEnd = true;
        return false;
    }
    if (m_markLeft > 0) {
        // The mark comes before any text, so nothing is pending yet.
        const qsizetype skipped = std::min(m_markLeft, got);
        std::memmove(m_bytes.data(), m_bytes.constData() + skipped, static_cast<std::size_t>(got - skipped));
        m_markLeft -= skipped;
        got -= skipped;
    }
    m_pending += got;
    return true;
}

void TextReader::consume(qsizetype used) {
    // Drops the used bytes and moves the rest to the front of the buffer.
    m_pending -= used;
    std::memmove(m_bytes.data(), m_bytes.constData() + used, static_cast<std::size_t>(m_pending));
}

std::string_view TextReader::nextUtf8() {
    // The block handed out last time stayed in the buffer until now.
    consume(m_handedOut);
    m_handedOut = 0;
    for (;;) {
        const bool more = fill();
        if (!more && m_pending == 0) {
            return {};
        }
        const QByteArrayView bytes(m_bytes.constData(), m_pending);
        if (m_encoding.encoding == TextEncoding::Utf8) {
            // Well-formed UTF-8 is handed out as it stands.
            const qsizetype whole = more ? CompleteUtf8Length(bytes) : bytes.size();
            // With wellFormed the byte check is skipped. The view points into m_bytes, and
            // m_handedOut delays consuming it so it stays valid until the next call.
            if (whole > 0 && (m_encoding.wellFormed || ValidUtf8Length(bytes.first(whole)) == whole)) {
                m_handedOut = whole;
                return std::string_view(bytes.data(), static_cast<std::size_t>(whole));
            }
        }
        m_converted.clear();
        // If nothing came out (only a cut character pending), the loop reads more; at the end the
        // decoder uses all bytes, so m_pending reaches 0 and the loop ends.
        consume(DecodeTextToUtf8(m_encoding.encoding, bytes, !more, m_converted));
        if (!m_converted.empty()) {
            return m_converted;
        }
    }
}

bool TextReader::appendNext(QString& out) {
    consume(m_handedOut);
    m_handedOut = 0;
    for (;;) {
        const bool more = fill();
        if (!more && m_pending == 0) {
            return false;
        }
        const qsizetype before = out.size();
        // Always decodes into out; m_handedOut is consumed first, so alternating with nextUtf8
        // neither loses nor repeats a block.
        consume(DecodeText(m_encoding.encoding, QByteArrayView(m_bytes.constData(), m_pending), !more, out));
        if (out.size() > before) {
            return true;
        }
    }
}

}  // namespace quillbrook::text
