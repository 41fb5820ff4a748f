#include "textstreams.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "base/posixfile.h"
#include "text/codepage.h"
#include "text/regularfile.h"
#include "text/textdecoder.h"
#include "text/textencoding.h"

#include <QByteArray>
#include <QtEndian>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

namespace quillbrook::platform {

namespace {

// Imports read files of hundreds of megabytes in pieces of 65,536 characters: a few large system calls and
// bulk decoding keep that near the disk's speed.
constexpr qsizetype ReadChunkBytes = qsizetype{1} << 20;
constexpr qsizetype WriteChunkBytes = qsizetype{1} << 20;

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
FileDescriptor openFile(const QString& path, int flags) {
    const QByteArray native = base::EncodePath(path);
    const int descriptor = base::OpenWithoutBlocking(AT_FDCWD, native.constData(), flags, 0666);
    if (descriptor < 0) {
        throw base::Failure::fromErrno(errno, path);
    }
    FileDescriptor file(descriptor);
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        throw base::Failure::fromErrno(errno, path);
    }
    if (S_ISDIR(status.st_mode)) {
        throw base::Failure::fromErrno(EISDIR, path);
    }
    const int statusFlags = ::fcntl(descriptor, F_GETFL);
    if (statusFlags < 0 || ::fcntl(descriptor, F_SETFL, statusFlags & ~O_NONBLOCK) != 0) {
        throw base::Failure::fromErrno(errno, path);
    }
    return file;
}

// ---- Decoding -------------------------------------------------------------------------------------------

text::EncodingRule ruleFor(TextFormat format) {
    switch (format) {
        case TextFormat::Ascii:
            return text::EncodingRule::Windows1252;
        case TextFormat::Utf8:
            return text::EncodingRule::Utf8;
        case TextFormat::Unicode:
            break;
    }
    return text::EncodingRule::MarkElseUtf16LE;
}

/// A stream that decodes a file block by block and hands out its characters in any counts.
class ReadingStream final : public TextStream {
public:
    ReadingStream(const QString& path, TextFormat format)
        : m_path(path), m_file(std::make_unique<text::RegularFile>(path)) {
        const text::DecidedEncoding encoding = text::DecideEncoding(*m_file, ruleFor(format));
        m_reader.emplace(*m_file, encoding, ReadChunkBytes);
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

    void write(const QString&) override { throw base::Failure::fromErrno(EBADF, m_path); }

    void close() override {
        m_text.clear();
        m_position = 0;
        m_reader.reset();
        m_file.reset();
    }

private:
    void requireOpen() const {
        if (!m_file) {
            throw base::Failure::fromErrno(EBADF, m_path);
        }
    }

    // Decodes further blocks until count characters are ready or the file has ended.
    qsizetype available(qsizetype count) {
        while (m_text.size() - m_position < count && !m_atEnd) {
            m_text.remove(0, m_position);
            m_position = 0;
            m_atEnd = !m_reader->appendNext(m_text);
        }
        return m_text.size() - m_position;
    }

    QString m_path;
    std::unique_ptr<text::RegularFile> m_file;
    std::optional<text::TextReader> m_reader;
    QString m_text;  ///< decoded characters; those before m_position have been handed out
    qsizetype m_position = 0;
    bool m_atEnd = false;
};

// ---- Encoding -------------------------------------------------------------------------------------------

bool startsBigEndian(const QString& path) {
    try {
        text::RegularFile file(path);
        return text::DecideEncoding(file, text::EncodingRule::MarkElseUtf16LE).encoding ==
               text::TextEncoding::Utf16BE;
    } catch (const base::Failure&) {
        return false;  // unreadable: the common layout
    }
}

/// A stream that encodes text into a large buffer and writes it out in big blocks.
class TextWriter final : public TextStream {
public:
    TextWriter(FileDescriptor file, QString path, TextFormat format, bool startsEmpty, bool bigEndian)
        : m_file(std::move(file)),
          m_path(std::move(path)),
          m_format(format),
          m_markDue(startsEmpty && format != TextFormat::Ascii),
          m_bigEndian(bigEndian) {
        m_buffer.reserve(WriteChunkBytes + 4096);
    }

    ~TextWriter() override {
        // Release without close(): keep what was written, as far as the disk allows; nothing can be reported.
        try {
            close();
        } catch (const base::Failure&) {
        }
    }

    bool atEndOfStream() override { throw base::Failure::fromErrno(EBADF, m_path); }

    QString read(qsizetype) override { throw base::Failure::fromErrno(EBADF, m_path); }

    void write(const QString& text) override {
        if (m_file.get() < 0) {
            throw base::Failure::fromErrno(EBADF, m_path);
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
            writeMark(QStringView());
            encodeHeldSurrogate();
            flush();
        } catch (const base::Failure&) {
            m_file.close();
            throw;
        }
        if (const int error = m_file.close(); error != 0) {
            throw base::Failure::fromErrno(error, m_path);
        }
    }

private:
    void encode(QStringView text) {
        if (text.isEmpty()) {
            return;
        }
        writeMark(text);
        switch (m_format) {
            case TextFormat::Ascii:
                m_buffer.append(text::EncodeWindows1252(text));
                break;
            case TextFormat::Unicode: {
                const qsizetype start = m_buffer.size();
                m_buffer.resize(start + text.size() * 2);
                if (m_bigEndian) {
                    qToBigEndian<char16_t>(text.utf16(), text.size(), m_buffer.data() + start);
                } else {
                    qToLittleEndian<char16_t>(text.utf16(), text.size(), m_buffer.data() + start);
                }
                break;
            }
            case TextFormat::Utf8:
                encodeUtf8(text);
                break;
        }
    }

    // A file that starts empty gets its mark before its first character. FF FE followed by U+0000 would read
    // back as UTF-32, so such a text is written big-endian behind FE FF, the one mark nothing else shares.
    void writeMark(QStringView firstText) {
        if (!m_markDue) {
            return;
        }
        m_markDue = false;
        if (m_format == TextFormat::Utf8) {
            m_buffer.append("\xEF\xBB\xBF");
            return;
        }
        m_bigEndian = !firstText.isEmpty() && firstText.front() == QChar(u'\0');
        m_buffer.append(m_bigEndian ? "\xFE\xFF" : "\xFF\xFE");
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
        const int error =
            base::WriteAll(m_file.get(), m_buffer.constData(), static_cast<std::size_t>(m_buffer.size()));
        m_buffer.clear();
        if (error != 0) {
            throw base::Failure::fromErrno(error, m_path);
        }
    }

    FileDescriptor m_file;
    QString m_path;
    TextFormat m_format;
    bool m_markDue;    ///< the file started empty and its mark is not written yet
    bool m_bigEndian;  ///< Unicode text goes out as UTF-16 BE
    QByteArray m_buffer;
    char16_t m_heldHighSurrogate = 0;
};

}  // namespace

std::unique_ptr<TextStream> OpenTextStreamForReading(const QString& path, TextFormat format) {
    try {
        return std::make_unique<ReadingStream>(path, format);
    } catch (const base::Failure& failure) {
        throw failure.missingAsFileNotFound();
    }
}

std::unique_ptr<TextStream> OpenTextStreamForWriting(const QString& path, IoMode mode, TextFormat format) {
    const int flags = O_WRONLY | O_CREAT | (mode == IoMode::ForAppending ? O_APPEND : O_TRUNC);
    FileDescriptor file = openFile(path, flags);
    bool startsEmpty = mode != IoMode::ForAppending;
    if (!startsEmpty) {
        struct stat status {};
        if (::fstat(file.get(), &status) != 0) {
            throw base::Failure::fromErrno(errno, path);
        }
        startsEmpty = status.st_size == 0;
    }
    // Appended Unicode text follows the layout the file's mark announces.
    const bool bigEndian = format == TextFormat::Unicode && !startsEmpty && startsBigEndian(path);
    return std::make_unique<TextWriter>(std::move(file), path, format, startsEmpty, bigEndian);
}

}  // namespace quillbrook::platform
