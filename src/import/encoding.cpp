#include "encoding.h"

#include "base/failure.h"
#include "text/regularfile.h"
#include "text/textencoding.h"

#include <QStringDecoder>

namespace quillbrook::import {

using platform::IoMode;
using platform::TextFormat;

bool Rftsfso::DetectUnicode(const QString& path) {
    // Cleared before the file is opened, so a failure leaves it false while IsUnicodeFile keeps its value.
    m_isUtf8File = false;
    text::RegularFile file(path);
    m_decided = text::DecideEncoding(file, m_unmarked == UnmarkedText::Bytes
                                               ? text::EncodingRule::MarkElseWindows1252
                                               : text::EncodingRule::MarkElseUtf8WhenValid);
    const bool marked = m_decided.markLength > 0;
    m_isUtf8File = marked && m_decided.encoding == text::TextEncoding::Utf8;
    return marked && !m_isUtf8File;
}

bool IsKnownEncoding(const QString& name) {
    return !name.isEmpty() && QStringDecoder(name.toUtf8().constData()).isValid();
}

QString ReadEncodedText(const QString& path, const QString& encoding) {
    QStringDecoder decoder(encoding.toUtf8().constData());
    if (!decoder.isValid()) {
        throw base::Failure(base::KnownFailure::InvalidCall);
    }
    const QByteArray bytes = text::ReadWholeFile(path);
    return decoder.decode(bytes);
}

bool Rftsfso::isUnmarkedNonUtf8(const QString& path) const {
    if (m_decided.markLength > 0) {
        return false;
    }
    if (m_unmarked == UnmarkedText::Utf8WhenValid) {
        return m_decided.encoding != text::TextEncoding::Utf8;
    }
    // Read byte for byte, the file was not checked for UTF-8 yet.
    text::RegularFile file(path);
    return text::DecideEncoding(file, text::EncodingRule::MarkElseUtf8WhenValid).encoding !=
           text::TextEncoding::Utf8;
}

std::vector<QString> Rftsfso::LoadFileText(const QString& path) {
    m_isUnicodeFile = DetectUnicode(path);
    if (m_isUtf8File) {
        return {ReadUtf8Text(path)};
    }
    if (!m_fallbackEncoding.isEmpty() && isUnmarkedNonUtf8(path)) {
        // Written back as UTF-8 with its mark, the text keeps every character the fallback gave it.
        QString text = ReadEncodedText(path, m_fallbackEncoding);
        m_isUtf8File = true;
        return {std::move(text)};
    }
    return ReadTextPieces(path);
}

TextFormat Rftsfso::readFormat() const {
    if (m_isUnicodeFile) {
        return TextFormat::Unicode;
    }
    return m_decided.encoding == text::TextEncoding::Utf8 ? TextFormat::Utf8 : TextFormat::Ascii;
}

TextFormat Rftsfso::writeFormat() const {
    if (m_isUnicodeFile) {
        return TextFormat::Unicode;
    }
    // Written back in the code page, a marked UTF-8 file would lose every character the code page lacks.
    return m_isUtf8File ? TextFormat::Utf8 : TextFormat::Ascii;
}

std::vector<QString> Rftsfso::ReadTextPieces(const QString& path) {
    const auto stream = m_fileSystem.openAsTextStream(path, readFormat());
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
