#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>
#include <string_view>

namespace quillbrook::text {

/**
 * Text input: every reading of a text file goes through here, so that the text streams, the spreadsheet
 * component's CSV input and the import's normaliser decide encodings alike and read files alike.
 *
 * Three parts:
 * - the encoding rule (DecideEncoding): a byte-order mark decides; without one the caller's rule does;
 * - one streaming decoder (DecodeText, TextReader): a character cut by a block boundary waits for the next
 *   block; broken input becomes U+FFFD and nothing else is dropped (U+0000 and a U+FEFF after the mark are
 *   text);
 * - one reader of regular files (RegularFile): a FIFO, device, socket or folder is refused at once.
 *
 * Typical use:
 *     RegularFile file(path);
 *     const DecidedEncoding encoding = DecideEncoding(file, EncodingRule::MarkElseUtf8WhenValid);
 *     TextReader reader(file, encoding);
 *     for (std::string_view text = reader.nextUtf8(); !text.empty(); text = reader.nextUtf8()) { ... }
 */

enum class TextEncoding {
    Utf8,
    Utf16LE,
    Utf16BE,
    Utf32LE,
    Utf32BE,
    Windows1252,  ///< all 256 byte values, see codepage.h
};

/// How the encoding of a text is decided.
enum class EncodingRule {
    Windows1252,            ///< every byte is one character; a mark is text too
    Utf8,                   ///< UTF-8, skipping a UTF-8 mark
    MarkElseUtf16LE,        ///< by mark; UTF-16 LE without one
    MarkElseWindows1252,    ///< by mark; Windows-1252 without one
    MarkElseUtf8WhenValid,  ///< by mark; without one UTF-8 when the whole text is well-formed, else
                            ///< Windows-1252
};

/// The encoding decided for one text and the length of the mark that precedes the text.
struct DecidedEncoding {
    TextEncoding encoding = TextEncoding::Windows1252;
    int markLength = 0;
    /// Known to be well-formed throughout (the rule has checked every byte), so decoding need not check
    /// again.
    bool wellFormed = false;

    bool operator==(const DecidedEncoding&) const = default;
};

/// A source of bytes read from its start to its end.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Up to size bytes; 0 only at the end.
    virtual qsizetype read(char* into, qsizetype size) = 0;
    /// Starts again from the first byte.
    virtual void rewind() = 0;
};

/// Bytes held in memory, handed out in blocks of at most blockBytes (so tests can cut them anywhere).
class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(QByteArrayView bytes, qsizetype blockBytes = qsizetype{1} << 20)
        : m_bytes(bytes), m_blockBytes(blockBytes > 0 ? blockBytes : 1) {}
    qsizetype read(char* into, qsizetype size) override;
    void rewind() override { m_position = 0; }

private:
    QByteArrayView m_bytes;
    qsizetype m_blockBytes;
    qsizetype m_position = 0;
};

/**
 * One regular file open for reading.
 *
 * Anything else is refused before it is opened and again once it is (so a file swapped in between is
 * caught), and opening never waits: a FIFO, a device, a socket or a folder fails at once. Failures carry the
 * path and the platform's own text, numbered as Failure::fromErrno does; what is not a regular file is 75
 * with NotRegularFileText.
 */
class RegularFile final : public ByteSource {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile() override;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    qsizetype read(char* into, qsizetype size) override;
    void rewind() override;
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_descriptor = -1;
};

/// The failure text for a path that is there but not a regular file, naming what it is instead.
QString NotRegularFileText(const QString& path, const QString& kind);

/// Reads a whole regular file (see RegularFile for what is refused).
QByteArray ReadWholeFile(const QString& path);

/**
 * The encoding rule. By mark, in this order: 00 00 FE FF is UTF-32 BE; FF FE 00 00 is UTF-32 LE only when the
 * bytes after it are a whole number of units, each a valid code point, and otherwise UTF-16 LE whose first
 * character is U+0000; EF BB BF is UTF-8; FF FE is UTF-16 LE; FE FF is UTF-16 BE. Without a mark the rule
 * decides (see EncodingRule). Reads the source as far as the rule needs, then rewinds it.
 */
DecidedEncoding DecideEncoding(ByteSource& source, EncodingRule rule);
DecidedEncoding DecideEncoding(QByteArrayView bytes, EncodingRule rule);

/**
 * The streaming decoder. Appends the text of as many whole characters of bytes as it can and returns how
 * many bytes it used; the rest (a character cut at the end, at most 3 bytes) must come again in front of the
 * next bytes. With atEnd every byte is used. Input that is not valid becomes U+FFFD: each byte of broken
 * UTF-8, a lone surrogate, a UTF-32 value that is no code point, a unit cut short by the end.
 */
qsizetype DecodeText(TextEncoding encoding, QByteArrayView bytes, bool atEnd, QString& out);
/// The same, writing UTF-8.
qsizetype DecodeTextToUtf8(TextEncoding encoding, QByteArrayView bytes, bool atEnd, std::string& out);

/// Well-formed UTF-8 as text, a U+FEFF at its start included (QString::fromUtf8 would take it for a mark).
QString TextFromUtf8(QByteArrayView utf8);

/// The whole text of bytes under the rule: DecideEncoding, the mark skipped, then DecodeText.
QString DecodeWholeText(QByteArrayView bytes, EncodingRule rule);

/**
 * Decodes a source block by block in a decided encoding, skipping its mark. A block never ends inside a
 * character: a cut character waits for the next block. The source is read from where it stands.
 */
class TextReader final {
public:
    static constexpr qsizetype DefaultBlockBytes = qsizetype{1} << 20;

    TextReader(ByteSource& source, DecidedEncoding encoding, qsizetype blockBytes = DefaultBlockBytes);

    /// The next block of text as UTF-8, valid until the next call; empty at the end.
    std::string_view nextUtf8();
    /// Appends the next block of text to out; false at the end, when nothing was appended.
    bool appendNext(QString& out);

private:
    /// Reads more bytes; false when the source has ended.
    bool fill();
    void consume(qsizetype used);

    ByteSource& m_source;
    DecidedEncoding m_encoding;
    QByteArray m_bytes;  ///< the first m_pending bytes are read but not yet decoded
    qsizetype m_pending = 0;
    qsizetype m_markLeft;       ///< mark bytes still to skip
    qsizetype m_handedOut = 0;  ///< bytes of the block nextUtf8 handed out in place, dropped at the next call
    bool m_atEnd = false;
    std::string m_converted;
};

}  // namespace quillbrook::text
