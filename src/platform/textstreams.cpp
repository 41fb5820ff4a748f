#include "textstreams.h"

#include "codepage.h"
#include "failure.h"
#include "nativepath.h"
#include "posixfilesystem.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

namespace quillbrook::platform {

namespace {

// Imports read files of hundreds of megabytes in pieces of 65,536 characters: a few large system calls and
// bulk decoding keep that near the disk's speed.
constexpr qsizetype ReadChunkBytes = qsizetype{1} << 20;
constexpr qsizetype WriteChunkBytes = qsizetype{1} << 20;

constexpr char16_t ReplacementCharacter = 0xFFFD;

// GetFile and DeleteFile report a missing file as "file not found", not as a missing path.
Failure fileFailure(int error, const QString& path) {
    const Failure failure = Failure::fromErrno(error, path);
    return error == ENOENT ? failure.renumbered(FailureNumber::FileNotFound) : failure;
}

/// Owns one open file descriptor.
class FileDescriptor final {
public:
    explicit FileDescriptor(int descriptor) : m_descriptor(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    FileDescriptor(FileDescriptor&& other) noexcept : m_descriptor(std::exchange(other.m_descriptor, -1)) {}
    ~FileDescriptor() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }

    int get() const { return m_descriptor; }

    /// Closes now; returns 0 or the errno of a failed close.
    int close() {
        const int descriptor = std::exchange(m_descriptor, -1);
        // Linux releases the descriptor even when close fails, so it is never retried.
        return descriptor >= 0 && ::close(descriptor) != 0 ? errno : 0;
    }

private:
    int m_descriptor;
};

// Opened without blocking so that a FIFO without a partner cannot hang the program, then switched back to
// ordinary blocking reads and writes.
FileDescriptor openFile(const QString& path, int flags, bool missingIsFileNotFound) {
    const QByteArray native = EncodePath(path);
    int descriptor = -1;
    do {
        descriptor = ::open(native.constData(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) {
        const int error = errno;
        throw missingIsFileNotFound ? fileFailure(error, path) : Failure::fromErrno(error, path);
    }
    FileDescriptor file(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        throw Failure::fromErrno(errno, path);
    }
    if (S_ISDIR(status.st_mode)) {
        throw Failure::fromErrno(EISDIR, path);
    }
    const int statusFlags = ::fcntl(descriptor, F_GETFL);
    if (statusFlags < 0 || ::fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        throw Failure::fromErrno(errno, path);
    }
    return file;
}

// ---- Decoding -------------------------------------------------------------------------------------------
//
// A decoder turns as many whole characters of the bytes as it can into text and returns how many bytes it
// used; the rest (never more than three bytes) waits for the next chunk. At the end of the file atEnd is set
// and every byte is used, an incomplete character becoming U+FFFD.

using Decoder = qsizetype (*)(const char* data, qsizetype size, bool atEnd, QString& out);

qsizetype decodeWindows1252(const char* data, qsizetype size, bool, QString& out) {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> characters{};
        for (int byte = 0; byte < 256; ++byte) {
            const char value = static_cast<char>(byte);
            characters[byte] = DecodeWindows1252(QByteArrayView(&value, 1)).at(0).unicode();
        }
        return characters;
    }();
    const qsizetype start = out.size();
    out.resize(start + size);
    char16_t* target = reinterpret_cast<char16_t*>(out.data()) + start;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data);
    for (qsizetype i = 0; i < size; ++i) {
        target[i] = table[bytes[i]];
    }
    return size;
}

template <bool BigEndian>
qsizetype decodeUtf16(const char* data, qsizetype size, bool atEnd, QString& out) {
    const qsizetype units = size / 2;
    const qsizetype start = out.size();
    const bool oddByteLeft = atEnd && size % 2 != 0;
    out.resize(start + units + (oddByteLeft ? 1 : 0));
    char16_t* target = reinterpret_cast<char16_t*>(out.data()) + start;
    if constexpr (BigEndian) {
        qFromBigEndian<char16_t>(data, units, target);
    } else {
        qFromLittleEndian<char16_t>(data, units, target);
    }
    if (oddByteLeft) {
        target[units] = ReplacementCharacter;
        return size;
    }
    return units * 2;
}

template <bool BigEndian>
qsizetype decodeUtf32(const char* data, qsizetype size, bool atEnd, QString& out) {
    const qsizetype units = size / 4;
    const qsizetype start = out.size();
    out.resize(start + units * 2 + 1);
    char16_t* target = reinterpret_cast<char16_t*>(out.data()) + start;
    for (qsizetype i = 0; i < units; ++i) {
        const char32_t value =
            BigEndian ? qFromBigEndian<quint32>(data + i * 4) : qFromLittleEndian<quint32>(data + i * 4);
        if (value < 0x10000 && (value < 0xD800 || value > 0xDFFF)) {
            *target++ = static_cast<char16_t>(value);
        } else if (value >= 0x10000 && value <= 0x10FFFF) {
            *target++ = QChar::highSurrogate(value);
            *target++ = QChar::lowSurrogate(value);
        } else {
            *target++ = ReplacementCharacter;
        }
    }
    qsizetype used = units * 4;
    if (atEnd && used < size) {
        *target++ = ReplacementCharacter;
        used = size;
    }
    out.resize(target - reinterpret_cast<char16_t*>(out.data()));
    return used;
}

qsizetype decodeUtf8(const char* data, qsizetype size, bool atEnd, QString& out) {
    const qsizetype used = atEnd ? size : CompleteUtf8Length(QByteArrayView(data, size));
    // Each chunk is decoded on its own, so the decoder must not drop a U+FEFF that happens to open one.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    const QByteArrayView bytes(data, used);
    const qsizetype start = out.size();
    out.resize(start + decoder.requiredSpace(used));
    const QChar* end = decoder.appendToBuffer(out.data() + start, bytes);
    out.resize(end - out.constData());
    return used;
}

struct Encoding {
    Decoder decoder;
    qsizetype markLength;
};

Encoding encodingFor(TextFormat format, QByteArrayView head) {
    switch (format) {
        case TextFormat::Ascii:
            return {decodeWindows1252, 0};
        case TextFormat::Utf8:
            return {decodeUtf8, head.startsWith("\xEF\xBB\xBF") ? 3 : 0};
        case TextFormat::Unicode:
            break;
    }
    // The UTF-32 marks come first: FF FE 00 00 also begins with the UTF-16 little-endian mark.
    if (head.startsWith(QByteArrayView("\xFF\xFE\x00\x00", 4))) {
        return {decodeUtf32<false>, 4};
    }
    if (head.startsWith(QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        return {decodeUtf32<true>, 4};
    }
    if (head.startsWith("\xFF\xFE")) {
        return {decodeUtf16<false>, 2};
    }
    if (head.startsWith("\xFE\xFF")) {
        return {decodeUtf16<true>, 2};
    }
    return {decodeUtf16<false>, 0};
}

/// A stream that decodes a file chunk by chunk and hands out its characters in any counts.
class TextReader final : public TextStream {
public:
    TextReader(FileDescriptor file, QString path, TextFormat format)
        : m_file(std::move(file)), m_path(std::move(path)), m_bytes(ReadChunkBytes, Qt::Uninitialized) {
        readBytes(4);
        const Encoding encoding = encodingFor(format, QByteArrayView(m_bytes.constData(), m_pending));
        m_decoder = encoding.decoder;
        m_pending -= encoding.markLength;
        std::memmove(m_bytes.data(), m_bytes.constData() + encoding.markLength, m_pending);
    }

    bool atEndOfStream() override {
        requireOpen();
        return available(1) == 0;
    }

    QString read(qsizetype count) override {
        requireOpen();
        if (count <= 0) {
            return QString();
        }
        const qsizetype taken = std::min(count, available(count));
        QString text = m_text.mid(m_position, taken);
        m_position += taken;
        return text;
    }

    void write(const QString&) override { throw Failure::fromErrno(EBADF, m_path); }

    void close() override {
        m_text.clear();
        m_position = 0;
        m_file.close();
    }

private:
    void requireOpen() const {
        if (m_file.get() < 0) {
            throw Failure::fromErrno(EBADF, m_path);
        }
    }

    // Decodes further chunks until count characters are ready or the file has ended.
    qsizetype available(qsizetype count) {
        while (m_text.size() - m_position < count && !m_atEnd) {
            decodeNextChunk();
        }
        return m_text.size() - m_position;
    }

    void decodeNextChunk() {
        m_text.remove(0, m_position);
        m_position = 0;
        // A full buffer (only possible straight after the opening read) has simply not been decoded yet.
        const bool atEnd = !readBytes(1) && m_pending < m_bytes.size();
        const qsizetype used = m_decoder(m_bytes.constData(), m_pending, atEnd, m_text);
        m_pending -= used;
        std::memmove(m_bytes.data(), m_bytes.constData() + used, m_pending);
        m_atEnd = atEnd;
    }

    // Fills the buffer behind the bytes still pending until at least minimum new bytes have arrived or the
    // file has ended; false when nothing more came.
    bool readBytes(qsizetype minimum) {
        if (m_file.get() < 0) {
            return false;
        }
        qsizetype arrived = 0;
        while (arrived < minimum && m_pending < m_bytes.size()) {
            const ssize_t count =
                ::read(m_file.get(), m_bytes.data() + m_pending, m_bytes.size() - m_pending);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                throw Failure::fromErrno(errno, m_path);
            }
            if (count == 0) {
                break;
            }
            m_pending += count;
            arrived += count;
        }
        return arrived > 0;
    }

    FileDescriptor m_file;
    QString m_path;
    QByteArray m_bytes;  ///< raw bytes; the first m_pending of them are read but not yet decoded
    qsizetype m_pending = 0;
    Decoder m_decoder = nullptr;
    QString m_text;  ///< decoded characters; those before m_position have been handed out
    qsizetype m_position = 0;
    bool m_atEnd = false;
};

// ---- Encoding -------------------------------------------------------------------------------------------

/// A stream that encodes text into a large buffer and writes it out in big blocks.
class TextWriter final : public TextStream {
public:
    TextWriter(FileDescriptor file, QString path, TextFormat format, bool startsEmpty)
        : m_file(std::move(file)), m_path(std::move(path)), m_format(format) {
        m_buffer.reserve(WriteChunkBytes + 4096);
        if (startsEmpty && format == TextFormat::Unicode) {
            m_buffer.append("\xFF\xFE");
        } else if (startsEmpty && format == TextFormat::Utf8) {
            m_buffer.append("\xEF\xBB\xBF");
        }
    }

    ~TextWriter() override {
        // Release without close(): keep what was written, as far as the disk allows; nothing can be reported.
        try {
            close();
        } catch (const Failure&) {
        }
    }

    bool atEndOfStream() override { throw Failure::fromErrno(EBADF, m_path); }

    QString read(qsizetype) override { throw Failure::fromErrno(EBADF, m_path); }

    void write(const QString& text) override {
        if (m_file.get() < 0) {
            throw Failure::fromErrno(EBADF, m_path);
        }
        encode(text);
        if (m_buffer.size() >= WriteChunkBytes) {
            flush();
        }
    }

    void close() override {
        if (m_file.get() < 0) {
            return;
        }
        try {
            encodeHeldSurrogate();
            flush();
        } catch (const Failure&) {
            m_file.close();
            throw;
        }
        if (const int error = m_file.close(); error != 0) {
            throw Failure::fromErrno(error, m_path);
        }
    }

private:
    void encode(QStringView text) {
        switch (m_format) {
            case TextFormat::Ascii:
                m_buffer.append(EncodeWindows1252(text));
                break;
            case TextFormat::Unicode: {
                const qsizetype start = m_buffer.size();
                m_buffer.resize(start + text.size() * 2);
                qToLittleEndian<char16_t>(text.utf16(), text.size(), m_buffer.data() + start);
                break;
            }
            case TextFormat::Utf8:
                encodeUtf8(text);
                break;
        }
    }

    // A surrogate pair may reach us split across two writes, so a high surrogate at the end of one write
    // waits for the next one.
    void encodeUtf8(QStringView text) {
        if (text.isEmpty()) {
            return;
        }
        if (m_heldHighSurrogate != 0) {
            const char16_t pair[2] = {std::exchange(m_heldHighSurrogate, 0), text.front().unicode()};
            if (text.front().isLowSurrogate()) {
                m_buffer.append(QStringView(pair, 2).toUtf8());
                text = text.sliced(1);
            } else {
                m_buffer.append(QStringView(pair, 1).toUtf8());
            }
        }
        if (!text.isEmpty() && text.back().isHighSurrogate()) {
            m_heldHighSurrogate = text.back().unicode();
            text.chop(1);
        }
        m_buffer.append(text.toUtf8());
    }

    void encodeHeldSurrogate() {
        if (m_heldHighSurrogate != 0) {
            const char16_t alone = std::exchange(m_heldHighSurrogate, 0);
            m_buffer.append(QStringView(&alone, 1).toUtf8());
        }
    }

    void flush() {
        const char* data = m_buffer.constData();
        qsizetype left = m_buffer.size();
        while (left > 0) {
            const ssize_t count = ::write(m_file.get(), data, left);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count < 0) {
                const int error = errno;
                m_buffer.clear();
                throw Failure::fromErrno(error, m_path);
            }
            data += count;
            left -= count;
        }
        m_buffer.clear();
    }

    FileDescriptor m_file;
    QString m_path;
    TextFormat m_format;
    QByteArray m_buffer;
    char16_t m_heldHighSurrogate = 0;
};

}  // namespace

std::unique_ptr<TextStream> OpenTextStreamForReading(const QString& path, TextFormat format) {
    return std::make_unique<TextReader>(openFile(path, O_RDONLY, true), path, format);
}

std::unique_ptr<TextStream> OpenTextStreamForWriting(const QString& path, IoMode mode, TextFormat format) {
    const int flags = O_WRONLY | O_CREAT | (mode == IoMode::ForAppending ? O_APPEND : O_TRUNC);
    FileDescriptor file = openFile(path, flags, false);
    bool startsEmpty = mode != IoMode::ForAppending;
    if (!startsEmpty) {
        struct stat status {};
        if (::fstat(file.get(), &status) != 0) {
            throw Failure::fromErrno(errno, path);
        }
        startsEmpty = status.st_size == 0;
    }
    return std::make_unique<TextWriter>(std::move(file), path, format, startsEmpty);
}

void DeleteFileForced(const QString& path, bool force) {
    const QByteArray native = EncodePath(path);
    struct stat status {};
    if (::lstat(native.constData(), &status) != 0) {
        throw fileFailure(errno, path);
    }
    if (S_ISDIR(status.st_mode)) {
        throw Failure::fromErrno(EISDIR, path);
    }
    // Linux lets the folder decide; the read-only protection of a file is the caller's to waive.
    if (!force && S_ISREG(status.st_mode) && HasNoWriteBit(status.st_mode)) {
        throw Failure::fromErrno(EACCES, path);
    }
    if (::unlink(native.constData()) != 0) {
        throw fileFailure(errno, path);
    }
}

}  // namespace quillbrook::platform
