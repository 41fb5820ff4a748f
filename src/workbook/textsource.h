#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringDecoder>

#include <string>
#include <string_view>
#include <vector>

namespace quillbrook::workbook {

enum class TextEncoding {
    Utf8,          ///< marked UTF-8; a broken sequence becomes U+FFFD
    Utf8Unmarked,  ///< no mark: UTF-8 while it stays valid, see NotUtf8
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
    Windows1252,
};

struct EncodingMark {
    TextEncoding encoding = TextEncoding::Utf8Unmarked;
    int bytes = 0;  ///< length of the byte-order mark to skip
};

/// The encoding a file's first bytes announce; Utf8Unmarked when they hold no byte-order mark.
EncodingMark EncodingByMark(QByteArrayView head);

/// The first bytes of a file (fewer when it is shorter). Throws Failure when it cannot be read.
QByteArray ReadFileHead(const QString& path, qsizetype bytes);

/// Thrown by TextSource when an unmarked file holds bytes that are not UTF-8; the file is then read again as
/// Windows-1252. Not a std::exception: it never leaves the reader.
struct NotUtf8 final {};

/**
 * A text file handed out as UTF-8 in pieces of about chunkBytes, so a large file is never held whole nor
 * decoded into several copies. A piece never ends inside a character.
 */
class TextSource final {
public:
    /// Opens the file and skips its mark. Throws Failure (the platform's text) when it cannot be read.
    TextSource(const QString& path, TextEncoding encoding, int skipBytes, qsizetype chunkBytes);
    ~TextSource();
    TextSource(const TextSource&) = delete;
    TextSource& operator=(const TextSource&) = delete;

    /// The next piece of text; empty at the end of the file. Throws Failure on a read error, NotUtf8 as
    /// above.
    std::string_view next();

private:
    qsizetype readMore(qsizetype at);
    std::string_view nextUtf8();
    std::string_view nextWindows1252();
    std::string_view nextWide();

    QString m_path;
    int m_fd = -1;
    TextEncoding m_encoding;
    qsizetype m_chunkBytes;
    std::vector<char> m_raw;
    qsizetype m_carryStart = 0;
    qsizetype m_carryLength = 0;
    bool m_atEnd = false;
    std::string m_converted;
    QStringDecoder m_decoder;
    QString m_pendingHighSurrogate;
};

}  // namespace quillbrook::workbook
