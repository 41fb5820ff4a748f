#pragma once

#include "text/codepage.h"

#include <QByteArray>
#include <QString>
#include <QStringConverter>
#include <QStringEncoder>

#include <initializer_list>
#include <vector>

namespace quillbrook::testing {

inline QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int value : values) {
        bytes.append(static_cast<char>(value));
    }
    return bytes;
}

/// The text of a literal holding U+0000.
inline QString Units(const char16_t* units, qsizetype count) {
    return QString(reinterpret_cast<const QChar*>(units), count);
}

inline QByteArray Encode(QStringConverter::Encoding encoding, const QString& text) {
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// Every kind of source file, with the text its cells must show and how the temporary file of the
// separate-sheet mode is laid out.
struct SourceCase {
    const char* name;
    QByteArray bytes;
    QString text;
    bool unicode;
    bool utf8;
    QByteArray tempStart;  ///< the first bytes of the temporary file (its mark, or the first text bytes)
};

inline const QString Mixed =
    QStringLiteral("Name,City\r\nZo\u00eb,K\u00f8benhavn \u20ac\r\n\u4e2d\u6587,\U0001F600\r\n");
inline const QString Western = QStringLiteral("Caf\u00e9,na\u00efve,\u20ac5\r\n");

/// Every byte but the quote, whose quoting rules the plain splitting of the tests does not follow; the comma
/// first keeps the tab that follows from becoming the delimiter.
inline QByteArray AllBytesButTheQuote() {
    QByteArray bytes(",");
    for (int value = 0; value < 256; ++value) {
        if (value != '"') {
            bytes.append(static_cast<char>(value));
        }
    }
    return bytes;
}

// Read as UTF-32 LE, the UTF-16 LE form of this text ("a,b" and line ends after a U+0000) is well-formed too.
inline const QString NulFirstAmbiguous = Units(u"\0a\0,\0b\0\r\0\n\0", 11);

inline std::vector<SourceCase> SourceCases() {
    return {
        {"Utf8WithMark", Encode(QStringConverter::Utf8, Mixed), Mixed, false, true,
         Bytes({0xEF, 0xBB, 0xBF})},
        {"Utf8WithoutMark", Mixed.toUtf8(), Mixed, false, false, Mixed.toUtf8().left(4)},
        {"Windows1252",
         Bytes({'C', 'a', 'f', 0xE9, ',', 'n', 'a', 0xEF, 'v', 'e', ',', 0x80, '5', '\r', '\n'}), Western,
         false, false, Bytes({'C', 'a', 'f', 0xE9})},
        {"Utf16LittleEndian", Encode(QStringConverter::Utf16LE, Mixed), Mixed, true, false,
         Bytes({0xFF, 0xFE})},
        {"Utf16BigEndian", Encode(QStringConverter::Utf16BE, Mixed), Mixed, true, false, Bytes({0xFF, 0xFE})},
        {"Utf32LittleEndian", Encode(QStringConverter::Utf32LE, Mixed), Mixed, true, false,
         Bytes({0xFF, 0xFE})},
        {"Utf32BigEndian", Encode(QStringConverter::Utf32BE, Mixed), Mixed, true, false, Bytes({0xFF, 0xFE})},
        {"Empty", QByteArray(), QString(), false, false, QByteArray()},
        {"Utf8MarkOnly", Bytes({0xEF, 0xBB, 0xBF}), QString(), false, true, Bytes({0xEF, 0xBB, 0xBF})},
        {"Utf16MarkOnly", Bytes({0xFF, 0xFE}), QString(), true, false, Bytes({0xFF, 0xFE})},
        // Classed by the UTF-32 mark, which it also is.
        {"Utf16StartingWithNul", Bytes({0xFF, 0xFE, 0x00, 0x00}), QString(), true, false,
         Bytes({0xFF, 0xFE})},
        {"OneByte", QByteArray("x"), QStringLiteral("x"), false, false, QByteArray("x")},
        // U+0000 first: a temporary file must never start FF FE 00 00, which may read back as UTF-32.
        {"Utf16BigEndianNulFirstLooksLikeUtf32", Encode(QStringConverter::Utf16BE, NulFirstAmbiguous),
         NulFirstAmbiguous, true, false, Bytes({0xFE, 0xFF, 0x00, 0x00})},
        {"Utf16LittleEndianNulFirst", Encode(QStringConverter::Utf16LE, Units(u"\0x,y\r\n", 6)),
         Units(u"\0x,y\r\n", 6), true, false, Bytes({0xFE, 0xFF, 0x00, 0x00})},
        {"Utf32LittleEndianNulFirst", Encode(QStringConverter::Utf32LE, Units(u"\0x,y", 4)),
         Units(u"\0x,y", 4), true, false, Bytes({0xFE, 0xFF, 0x00, 0x00})},
        {"Utf8NulFirst", QByteArray("\0x,y", 4), Units(u"\0x,y", 4), false, false, QByteArray("\0x", 2)},
        // A second mark is text.
        {"Utf8SecondMark", Encode(QStringConverter::Utf8, QStringLiteral(u"\uFEFFa,b")),
         QStringLiteral(u"\uFEFFa,b"), false, true, Bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF})},
        {"Utf16SecondMark", Encode(QStringConverter::Utf16LE, QStringLiteral(u"\uFEFFa,b")),
         QStringLiteral(u"\uFEFFa,b"), true, false, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
        {"Utf32BigEndianSecondMark", Encode(QStringConverter::Utf32BE, QStringLiteral(u"\uFEFFa,b")),
         QStringLiteral(u"\uFEFFa,b"), true, false, Bytes({0xFF, 0xFE, 0xFF, 0xFE})},
        {"Utf16LoneSurrogates", Bytes({0xFF, 0xFE, 'a', 0, 0x3D, 0xD8, ',', 0, 0x00, 0xDE, '\r', 0, '\n', 0}),
         QStringLiteral(u"a\uFFFD,\uFFFD\r\n"), true, false, Bytes({0xFF, 0xFE, 'a', 0, 0xFD, 0xFF})},
        {"AllWindows1252Bytes", AllBytesButTheQuote(), text::DecodeWindows1252(AllBytesButTheQuote()), false,
         false, Bytes({',', 0, 1})},
        {"FourByteUtf8", QStringLiteral(u"\U0001F600,\U00010348\r\n").toUtf8(),
         QStringLiteral(u"\U0001F600,\U00010348\r\n"), false, false, Bytes({0xF0, 0x9F, 0x98, 0x80})},
    };
}

}  // namespace quillbrook::testing
