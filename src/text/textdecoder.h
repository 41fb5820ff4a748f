#pragma once

#include "text/regularfile.h"
#include "text/textencoding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <string>
#include <string_view>

namespace quillbrook::text {

/**
 * The streaming decoder. Appends the text of as many whole characters of bytes as it can and returns how
 * many bytes it used; the rest (a character cut at the end, at most 3 bytes) must come again in front of the
 * next bytes. With atEnd every byte is used. Input that is not valid becomes U+FFFD: each byte of broken
 * UTF-8, a lone surrogate, a UTF-32 value that is no code point, a unit cut short by the end. Nothing else is
 * dropped: U+0000 and a U+FEFF after the mark are text.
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
