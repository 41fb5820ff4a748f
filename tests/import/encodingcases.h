#pragma once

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
    };
}

}  // namespace quillbrook::testing
