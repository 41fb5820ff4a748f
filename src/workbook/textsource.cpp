/*
 * Reads text files as UTF-8 pieces without holding them whole. EncodingByMark picks an encoding
 * from the bytes ReadFileHead returns. TextSource then opens the file past that mark, and next()
 * dispatches to one reader per encoding. All readers fill one raw buffer through readMore and
 * return views into that buffer or into m_converted, so a returned view lasts only until the next
 * call. The UTF-8 reader carries an unfinished tail between calls, and the wide reader holds back
 * a split surrogate.
 */
#include "textsource.h"

#include "platform/codepage.h"
#include "platform/failure.h"
#include "platform/nativepath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <array>
#include <cerrno>
#include <cstring>

namespace quillbrook::workbook {

namespace {

// A head shorter than the mark never matches; otherwise every mark byte must equal the
// corresponding head byte.
bool startsWith(QByteArrayView head, std::initializer_list<unsigned char> mark) {
    if (head.size() < static_cast<qsizetype>(mark.size())) {
        return false;
    }
    qsizetype at = 0;
    for (unsigned char byte : mark) {
        if (static_cast<unsigned char>(head[at++]) != byte) {
            return false;
        }
    }
    return true;
}

// Windows1252 and both UTF-8 kinds fall to the default case. Only the wide encodings actually use
// the decoder, through nextWide.
QStringDecoder decoderFor(TextEncoding encoding) {
    switch (encoding) {
        case TextEncoding::Utf16LE:
            return QStringDecoder(QStringConverter::Utf16LE);
        case TextEncoding::Utf16BE:
            return QStringDecoder(QStringConverter::Utf16BE);
        case TextEncoding::Utf32LE:
            return QStringDecoder(QStringConverter::Utf32LE);
        case TextEncoding::Utf32BE:
            return QStringDecoder(QStringConverter::Utf32BE);
        default:
            return QStringDecoder(QStringConverter::Utf8);
    }
}

// Built once, this table stores each byte's UTF-8 form and its length, found by decoding that
// single byte with the platform's Windows-1252 decoder.
struct Windows1252Table {
    std::array<std::array<char, 4>, 256> bytes{};
    std::array<unsigned char, 256> lengths{};
    Windows1252Table() {
        for (int code = 0; code < 256; ++code) {
            const char single = static_cast<char>(code);
            const QByteArray utf8 = platform::DecodeWindows1252(QByteArrayView(&single, 1)).toUtf8();
            lengths[code] = static_cast<unsigned char>(utf8.size());
            std::memcpy(bytes[code].data(), utf8.constData(), static_cast<std::size_t>(utf8.size()));
        }
    }
};

/// Opens a regular file for reading. O_NONBLOCK: a FIFO or a device named like a text file must not hang.
int openRegularFile(const QString& path) {
    const int fd = ::open(platform::EncodePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        throw platform::Failure::fromErrno(errno, path);
    }
    struct stat status {};
    // If fstat itself fails, status stays zeroed, which is not a directory, so the error reported
    // is EINVAL.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        const int error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        throw platform::Failure::fromErrno(error, path);
    }
    return fd;
}

}  // namespace

QByteArray ReadFileHead(const QString& path, qsizetype bytes) {
    const int fd = openRegularFile(path);
    QByteArray head(bytes, Qt::Uninitialized);
    ssize_t got = 0;
    do {
        got = ::read(fd, head.data(), static_cast<std::size_t>(bytes));
    } while (got < 0 && errno == EINTR);
    // errno is saved before close, which may change it.
    const int error = errno;
    ::close(fd);
    if (got < 0) {
        throw platform::Failure::fromErrno(error, path);
    }
    // The buffer is cut to what one read returned, so an empty file yields an empty head.
    head.truncate(got);
    return head;
}

EncodingMark EncodingByMark(QByteArrayView head) {
    // UTF-32 LE starts like UTF-16 LE, so the longer mark is tried first.
    if (startsWith(head, {0xFF, 0xFE, 0x00, 0x00})) {
        return {TextEncoding::Utf32LE, 4};
    }
    if (startsWith(head, {0x00, 0x00, 0xFE, 0xFF})) {
        return {TextEncoding::Utf32BE, 4};
    }
    if (startsWith(head, {0xEF, 0xBB, 0xBF})) {
        return {TextEncoding::Utf8, 3};
    }
    if (startsWith(head, {0xFF, 0xFE})) {
        return {TextEncoding::Utf16LE, 2};
    }
    if (startsWith(head, {0xFE, 0xFF})) {
        return {TextEncoding::Utf16BE, 2};
    }
    return {TextEncoding::Utf8Unmarked, 0};
}

// m_raw has room for one chunk plus four carried bytes ahead of it. A chunk size below 1 is raised
// to 1.
TextSource::TextSource(const QString& path, TextEncoding encoding, int skipBytes, qsizetype chunkBytes)
    : m_path(path),
      m_encoding(encoding),
      m_chunkBytes(qMax<qsizetype>(chunkBytes, 1)),
      m_raw(static_cast<std::size_t>(m_chunkBytes + 4)),
      m_decoder(decoderFor(encoding)) {
    m_fd = openRegularFile(path);
    // skipBytes is the mark length. On failure the descriptor is closed here, because the
    // destructor does not run when a constructor throws.
    if (skipBytes > 0 && ::lseek(m_fd, skipBytes, SEEK_SET) < 0) {
        const int error = errno;
        ::close(m_fd);
        m_fd = -1;
        throw platform::Failure::fromErrno(error, path);
    }
}

TextSource::~TextSource() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

qsizetype TextSource::readMore(qsizetype at) {
    for (;;) {
        // Data lands at offset `at`, after any carried bytes. A read of zero bytes sets m_atEnd
        // for good, and EINTR retries the read.
        const ssize_t got = ::read(m_fd, m_raw.data() + at, static_cast<std::size_t>(m_chunkBytes));
        if (got >= 0) {
            if (got == 0) {
                m_atEnd = true;
            }
            return got;
        }
        if (errno != EINTR) {
            throw platform::Failure::fromErrno(errno, m_path);
        }
    }
}

std::string_view TextSource::next() {
    switch (m_encoding) {
        case TextEncoding::Utf8:
        case TextEncoding::Utf8Unmarked:
            return nextUtf8();
        case TextEncoding::Windows1252:
            return nextWindows1252();
        default:
            return nextWide();
    }
}

std::string_view TextSource::nextUtf8() {
    while (!m_atEnd || m_carryLength > 0) {
        // Carried bytes move to the front so the next read continues right behind them.
        std::memmove(m_raw.data(), m_raw.data() + m_carryStart, static_cast<std::size_t>(m_carryLength));
        const qsizetype total = m_carryLength + (m_atEnd ? 0 : readMore(m_carryLength));
        const qsizetype whole =
            m_atEnd ? total : platform::CompleteUtf8Length(QByteArrayView(m_raw.data(), total));
        m_carryStart = whole;
        m_carryLength = total - whole;
        // Nothing complete yet means reading again, since returning an empty view would signal end
        // of file.
        if (whole == 0) {
            continue;
        }
        const QByteArrayView piece(m_raw.data(), whole);
        if (platform::IsValidUtf8(piece)) {
            return std::string_view(piece.data(), static_cast<std::size_t>(piece.size()));
        }
        // Unmarked input that fails validation stops reading here.
        if (m_encoding == TextEncoding::Utf8Unmarked) {
            throw NotUtf8{};
        }
        // The round trip through QString replaces broken sequences with U+FFFD.
        const QByteArray repaired = QString::fromUtf8(piece).toUtf8();
        m_converted.assign(repaired.constData(), static_cast<std::size_t>(repaired.size()));
        return m_converted;
    }
    return {};
}

std::string_view TextSource::nextWindows1252() {
    static const Windows1252Table table;
    if (m_atEnd) {
        return {};
    }
    const qsizetype got = readMore(0);
    // Three output bytes per input byte are enough, because every Windows-1252 character lies in
    // the Basic Multilingual Plane.
    m_converted.resize(static_cast<std::size_t>(got) * 3);
    char* out = m_converted.data();
    for (qsizetype i = 0; i < got; ++i) {
        const auto code = static_cast<unsigned char>(m_raw[static_cast<std::size_t>(i)]);
        if (code < 0x80) {
            *out++ = static_cast<char>(code);
        } else {
            for (unsigned char k = 0; k < table.lengths[code]; ++k) {
                *out++ = table.bytes[code][k];
            }
        }
    }
    m_converted.resize(static_cast<std::size_t>(out - m_converted.data()));
    return m_converted;
}

std::string_view TextSource::nextWide() {
    // The loop continues until a piece holds text, since a chunk may decode to nothing or to only
    // a held-back surrogate.
    while (!m_atEnd) {
        const qsizetype got = readMore(0);
        QString text = std::exchange(m_pendingHighSurrogate, QString()) +
                       QString(m_decoder.decode(QByteArrayView(m_raw.data(), got)));
        // The decoder keeps a cut code unit but hands out the first half of a cut surrogate pair, which
        // must wait for its second half.
        if (!m_atEnd && !text.isEmpty() && text.back().isHighSurrogate()) {
            m_pendingHighSurrogate = text.back();
            text.chop(1);
        }
        const QByteArray utf8 = text.toUtf8();
        if (!utf8.isEmpty()) {
            m_converted.assign(utf8.constData(), static_cast<std::size_t>(utf8.size()));
            return m_converted;
        }
    }
    return {};
}

}  // namespace quillbrook::workbook
