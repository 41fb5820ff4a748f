#include "encoding.h"

#include "platform/codepage.h"
#include "platform/failure.h"
#include "platform/nativepath.h"

#include <QStringDecoder>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace quillbrook::import {

using platform::IoMode;
using platform::TextFormat;

namespace {

/// A file opened for reading its raw bytes; closed on every way out.
class BinaryFile final {
public:
    explicit BinaryFile(const QString& path) : m_path(path) {
        m_descriptor = ::open(platform::EncodePath(path).constData(), O_RDONLY | O_CLOEXEC);
        if (m_descriptor < 0) {
            throw platform::Failure::fromErrno(errno, path);
        }
    }
    ~BinaryFile() {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    /// Up to size bytes; fewer only at the end of the file.
    qsizetype read(char* into, qsizetype size) {
        qsizetype done = 0;
        while (done < size) {
            const ssize_t got = ::read(m_descriptor, into + done, static_cast<size_t>(size - done));
            if (got < 0) {
                if (errno == EINTR) {
                    continue;
                }
                throw platform::Failure::fromErrno(errno, m_path);
            }
            if (got == 0) {
                break;
            }
            done += got;
        }
        return done;
    }

private:
    QString m_path;
    int m_descriptor = -1;
};

bool StartsWith(const std::array<unsigned char, 4>& head, std::initializer_list<unsigned char> mark) {
    std::size_t index = 0;
    for (const unsigned char byte : mark) {
        if (head[index++] != byte) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool IsUtf8Content(const QString& path) {
    constexpr qsizetype BlockSize = 1 << 20;
    BinaryFile file(path);
    QByteArray block;
    qsizetype carried = 0;
    for (;;) {
        block.resize(carried + BlockSize);
        const qsizetype got = file.read(block.data() + carried, BlockSize);
        const qsizetype filled = carried + got;
        if (got == 0) {
            return platform::IsValidUtf8(QByteArrayView(block.constData(), filled));
        }
        const qsizetype whole = platform::CompleteUtf8Length(QByteArrayView(block.constData(), filled));
        if (!platform::IsValidUtf8(QByteArrayView(block.constData(), whole))) {
            return false;
        }
        carried = filled - whole;
        std::memmove(block.data(), block.constData() + whole, static_cast<std::size_t>(carried));
    }
}

bool Rftsfso::DetectUnicode(const QString& path) {
    // Cleared before the file is opened, so a failure leaves it false while IsUnicodeFile keeps its value.
    m_isUtf8File = false;
    std::array<unsigned char, 4> head{};
    qsizetype length = 0;
    {
        BinaryFile file(path);
        length = file.read(reinterpret_cast<char*>(head.data()), static_cast<qsizetype>(head.size()));
    }
    if (length >= 4 &&
        (StartsWith(head, {0xFF, 0xFE, 0x00, 0x00}) || StartsWith(head, {0x00, 0x00, 0xFE, 0xFF}))) {
        return true;
    }
    if (length >= 3 && StartsWith(head, {0xEF, 0xBB, 0xBF})) {
        m_isUtf8File = true;
        return false;
    }
    return length >= 2 && (StartsWith(head, {0xFF, 0xFE}) || StartsWith(head, {0xFE, 0xFF}));
}

bool IsKnownEncoding(const QString& name) {
    return !name.isEmpty() && QStringDecoder(name.toUtf8().constData()).isValid();
}

QString ReadEncodedText(const QString& path, const QString& encoding) {
    constexpr qsizetype BlockSize = 1 << 20;
    QStringDecoder decoder(encoding.toUtf8().constData());
    if (!decoder.isValid()) {
        throw platform::Failure(platform::KnownFailure::InvalidCall);
    }
    BinaryFile file(path);
    QByteArray block(BlockSize, Qt::Uninitialized);
    QString text;
    for (;;) {
        const qsizetype got = file.read(block.data(), BlockSize);
        if (got == 0) {
            break;
        }
        text += decoder.decode(QByteArrayView(block.constData(), got));
    }
    // A sequence cut off by the end of the file still shows as one replacement character.
    text += decoder.decode(QByteArrayView());
    return text;
}

std::vector<QString> Rftsfso::LoadFileText(const QString& path) {
    m_isUnicodeFile = DetectUnicode(path);
    if (m_isUtf8File) {
        return {ReadUtf8Text(path)};
    }
    if (!m_isUnicodeFile && !m_fallbackEncoding.isEmpty() && !IsUtf8Content(path)) {
        // Written back as UTF-8 with its mark, the text keeps every character the fallback gave it.
        QString text = ReadEncodedText(path, m_fallbackEncoding);
        m_isUtf8File = true;
        return {std::move(text)};
    }
    return ReadTextPieces(path);
}

TextFormat Rftsfso::readFormat(const QString& path) const {
    if (m_isUnicodeFile) {
        return TextFormat::Unicode;
    }
    if (m_unmarked == UnmarkedText::Utf8WhenValid && IsUtf8Content(path)) {
        return TextFormat::Utf8;
    }
    return TextFormat::Ascii;
}

TextFormat Rftsfso::writeFormat() const {
    if (m_isUnicodeFile) {
        return TextFormat::Unicode;
    }
    // Written back in the code page, a marked UTF-8 file would lose every character the code page lacks.
    return m_isUtf8File ? TextFormat::Utf8 : TextFormat::Ascii;
}

std::vector<QString> Rftsfso::ReadTextPieces(const QString& path) {
    const auto stream = m_fileSystem.openAsTextStream(path, readFormat(path));
    std::vector<QString> pieces;
    if (stream->atEndOfStream()) {
        pieces.emplace_back();
    }
    while (!stream->atEndOfStream()) {
        QString piece = stream->read(PieceLength);
        // Each piece is written by its own call, so a pair split between two of them would be lost.
        if (!piece.isEmpty() && piece.back().isHighSurrogate() && !stream->atEndOfStream()) {
            piece += stream->read(1);
        }
        pieces.push_back(std::move(piece));
    }
    stream->close();
    return pieces;
}

QString Rftsfso::ReadUtf8Text(const QString& path) {
    const auto stream = m_fileSystem.openAsTextStream(path, TextFormat::Utf8);
    QString text;
    while (!stream->atEndOfStream()) {
        text += stream->read(PieceLength);
    }
    stream->close();
    return text;
}

void Rftsfso::WriteTextPiece(const QString& text, const QString& path, int number) {
    const IoMode mode = number <= 1 ? IoMode::ForWriting : IoMode::ForAppending;
    const auto stream = m_fileSystem.openTextFile(path, mode, writeFormat());
    stream->write(text);
    stream->close();
}

}  // namespace quillbrook::import
