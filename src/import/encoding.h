#pragma once

#include "platform/filesystem.h"
#include "text/textencoding.h"

#include <QString>

#include <utility>
#include <vector>

namespace quillbrook::import {

/// How a file without a byte-order mark is decoded.
enum class UnmarkedText {
    Bytes,          ///< Windows-1252 byte for byte, so writing it back in Ascii restores the very bytes
    Utf8WhenValid,  ///< UTF-8 when the whole file is well-formed UTF-8, otherwise Windows-1252
};

/// Characters in one piece that ReadTextPieces hands out (2 to the 16th).
inline constexpr qsizetype PieceLength = 65536;

/**
 * The text normaliser (RFTSFSO): reads a file with its encoding decided by its byte-order mark and writes it
 * again into the temporary file in a form that keeps every character.
 *
 * The two flags describe the file most recently given to LoadFileText and stay until the next call; each
 * WriteTextPiece writes in the form that file chose. An import run owns one instance for its whole length.
 *
 * Typical use:
 *     Rftsfso text(fileSystem, UnmarkedText::Bytes);
 *     const auto pieces = text.LoadFileText(path);
 *     for (std::size_t i = 0; i < pieces.size(); ++i) text.WriteTextPiece(pieces[i], temp, int(i) + 1);
 *
 * Failures (a file that cannot be opened or read or written) are base::Failure and reach the caller.
 */
class Rftsfso final {
public:
    /// @param fallbackEncoding the codec for files without a mark that are not valid UTF-8 (any name Qt's
    /// converter knows, see IsKnownEncoding); empty for the rule of unmarked.
    Rftsfso(platform::FileSystemObject& fileSystem, UnmarkedText unmarked, QString fallbackEncoding = {})
        : m_fileSystem(fileSystem), m_unmarked(unmarked), m_fallbackEncoding(std::move(fallbackEncoding)) {}

    /// The file's whole text in pieces; sets both flags. Never empty: an empty file gives one empty piece.
    /// A file decoded by the fallback encoding counts as a UTF-8 file, so it is written back whole.
    std::vector<QString> LoadFileText(const QString& path);

    /**
     * Writes one piece to path: number 1 (or less) replaces the content, later numbers append. Unicode files
     * are written as UTF-16 LE, UTF-8 files with a mark as UTF-8 with a mark, every other file in Ascii.
     */
    void WriteTextPiece(const QString& text, const QString& path, int number);

    /// Classes the file by the text-input rule (its mark, and for Utf8WhenValid whether all of it is UTF-8).
    /// @return true for a UTF-16 or UTF-32 mark; sets IsUtf8File. Only regular files are read.
    bool DetectUnicode(const QString& path);

    /// The file's text in pieces of PieceLength characters, decoded in the mode the flags select. A piece
    /// never ends between the two halves of a surrogate pair, so it may hold one character more.
    std::vector<QString> ReadTextPieces(const QString& path);

    /// The whole file decoded from UTF-8, without its mark.
    QString ReadUtf8Text(const QString& path);

    bool IsUnicodeFile() const { return m_isUnicodeFile; }
    bool IsUtf8File() const { return m_isUtf8File; }

private:
    platform::TextFormat readFormat() const;
    platform::TextFormat writeFormat() const;
    /// True when the file just classed has no mark and is not well-formed UTF-8.
    bool isUnmarkedNonUtf8(const QString& path) const;

    platform::FileSystemObject& m_fileSystem;
    UnmarkedText m_unmarked;
    QString m_fallbackEncoding;
    bool m_isUnicodeFile = false;
    bool m_isUtf8File = false;
    text::DecidedEncoding m_decided;  ///< what DetectUnicode found for the last file
};

/// True when Qt's converter knows the encoding by this name (windows-1251, shift_jis, gb18030...).
bool IsKnownEncoding(const QString& name);

/// The whole file decoded by the named encoding (see IsKnownEncoding); a byte sequence it does not map
/// becomes U+FFFD. Only regular files are read.
QString ReadEncodedText(const QString& path, const QString& encoding);

}  // namespace quillbrook::import
