/*
 * Tests the platform text streams, which open a file in the Ascii, Utf8 or Unicode format for
 * reading, writing or appending. Reading is checked by writing raw bytes into a file and comparing
 * the decoded text, taken both in one large piece and one UTF-16 unit at a time. Writing is
 * checked by comparing the bytes left on disk after the writes and the close. Each test gets a
 * fresh temporary folder from Files. Errors surface as base::Failure exceptions carrying a number
 * and a description, thrown by the open calls or, for a full disk, by close.
 */
#include "platform/textstreams.h"

#include "base/failure.h"
#include "text/codepage.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace quillbrook::platform {
namespace {

// Takes an explicit size so embedded NUL bytes stay part of the data; a QByteArray built from a
// bare literal stops at the first zero byte.
QByteArray bytes(const char* data, qsizetype size) {
    return QByteArray(data, size);
}

// The whole literal, embedded NULs and lone surrogates included.
template <std::size_t Size>
QString text(const char16_t (&characters)[Size]) {
    return QString(reinterpret_cast<const QChar*>(characters), static_cast<qsizetype>(Size - 1));
}

// Owns a temporary folder that QTemporaryDir removes, with its contents, when the Files object is
// destroyed, so each test's files live only as long as that test.
class Files {
public:
    QString path(const char* name) const { return m_folder.filePath(QString::fromLatin1(name)); }

    // The QFile closes, and so flushes, when it goes out of scope, before the caller opens the
    // returned path again. A failed open is recorded as a test failure, but the path is still
    // returned.
    QString create(const char* name, const QByteArray& content) const {
        QFile file(path(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return file.fileName();
    }

    // Static so it can read any path, including files the stream under test wrote; the path is
    // printed if the open fails.
    static QByteArray content(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        return file.readAll();
    }

private:
    QTemporaryDir m_folder;
};

/// Reads a whole stream in pieces, checking that only the last piece falls short.
QString readInPieces(const QString& path, TextFormat format, qsizetype pieceSize) {
    auto stream = OpenTextStreamForReading(path, format);
    QString whole;
    bool shortPieceSeen = false;
    // The loop relies on atEndOfStream turning true as soon as the last characters have been
    // returned, so no empty piece should ever be read; an empty piece fails the check below.
    while (!stream->atEndOfStream()) {
        const QString piece = stream->read(pieceSize);
        EXPECT_FALSE(shortPieceSeen) << "a short piece before the end";
        EXPECT_FALSE(piece.isEmpty());
        // Set after the check above, so a short piece fails only when another piece follows it:
        // pieces of 4, 4, 2 pass, while 4, 2, 4 fail.
        shortPieceSeen = piece.size() < pieceSize;
        whole += piece;
    }
    stream->close();
    return whole;
}

// One decoding case: the raw bytes put in the file, the format used to open it, and the text
// expected. name becomes the test's suffix through the lambda that ends the instantiation.
struct ReadCase {
    const char* name;
    TextFormat format;
    QByteArray content;
    QString expected;
};

class TextStreamRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(TextStreamRead, DecodesTheSameWhetherReadWholeOrCharacterByCharacter) {
    const ReadCase& row = GetParam();
    Files files;
    const QString path = files.create("in.txt", row.content);
    // 1 << 20 is 1,048,576 units, more than any file here holds, so one read takes the whole text;
    // pieces of 1 then show that decoding state, such as a half-read multi-byte sequence, carries
    // across reads.
    EXPECT_EQ(readInPieces(path, row.format, 1 << 20), row.expected);
    EXPECT_EQ(readInPieces(path, row.format, 1), row.expected);
}

// Unicode reads take UTF-16 or UTF-32 and the byte order from the leading mark, and read
// little-endian UTF-16 when there is none. Incomplete or invalid units become U+FFFD: in
// Utf32OutOfRangeAndSurrogate, 00 11 00 00 is 0x110000, above U+10FFFF, and 00 00 D8 00 is a
// surrogate. Utf16LeStartingWithNul shows FF FE 00 00 followed by only two bytes read as UTF-16
// text starting with NUL. Utf8 strips one mark only, and Ascii keeps mark bytes and decodes
// through Windows-1252, so 0x80 becomes U+20AC.
INSTANTIATE_TEST_SUITE_P(
    Marks, TextStreamRead,
    ::testing::Values(
        ReadCase{"EmptyUnicode", TextFormat::Unicode, QByteArray(), QString()},
        ReadCase{"Utf16LeMark", TextFormat::Unicode,
                 bytes("\xFF\xFE"
                       "a\0\xE9\0",
                       6),
                 text(u"a\u00E9")},
        ReadCase{"Utf16BeMark", TextFormat::Unicode, bytes("\xFE\xFF\0a\x20\xAC", 6), text(u"a\u20AC")},
        ReadCase{"Utf32LeMark", TextFormat::Unicode,
                 bytes("\xFF\xFE\0\0"
                       "a\0\0\0\x00\xF6\x01\0",
                       12),
                 text(u"a\U0001F600")},
        ReadCase{"Utf32BeMark", TextFormat::Unicode, bytes("\0\0\xFE\xFF\0\0\0a\0\x01\xF6\x00", 12),
                 text(u"a\U0001F600")},
        ReadCase{"Utf16LeWithoutMark", TextFormat::Unicode, bytes("h\0i\0", 4), text(u"hi")},
        ReadCase{"Utf16MarkAlone", TextFormat::Unicode, bytes("\xFF\xFE", 2), QString()},
        ReadCase{"Utf16OddTrailingByte", TextFormat::Unicode,
                 bytes("\xFF\xFE"
                       "a\0b",
                       5),
                 text(u"a\uFFFD")},
        ReadCase{"SingleByteUnicode", TextFormat::Unicode, bytes("a", 1), text(u"\uFFFD")},
        ReadCase{"Utf32OutOfRangeAndSurrogate", TextFormat::Unicode,
                 bytes("\0\0\xFE\xFF\0\x11\0\0\0\0\xD8\x00\0\0\0a", 16), text(u"\uFFFD\uFFFDa")},
        ReadCase{"Utf32TruncatedLastUnit", TextFormat::Unicode, bytes("\0\0\xFE\xFF\0\0\0a\0b", 10),
                 text(u"a\uFFFD")},
        ReadCase{"Utf16LeStartingWithNul", TextFormat::Unicode,
                 bytes("\xFF\xFE\0\0"
                       "a\0",
                       6),
                 text(u"\0a")},
        ReadCase{"Utf8Mark", TextFormat::Utf8,
                 QByteArray("\xEF\xBB\xBF"
                            "caf\xC3\xA9"),
                 text(u"caf\u00E9")},
        ReadCase{"Utf8WithoutMark", TextFormat::Utf8,
                 QByteArray("\xE2\x82\xAC"
                            "1"),
                 text(u"\u20AC1")},
        ReadCase{"Utf8MarkAlone", TextFormat::Utf8, QByteArray("\xEF\xBB\xBF"), QString()},
        ReadCase{"Utf8SecondMarkIsText", TextFormat::Utf8, QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx"),
                 text(u"\uFEFFx")},
        ReadCase{"Utf8InvalidByte", TextFormat::Utf8,
                 QByteArray("a\xFF"
                            "b"),
                 text(u"a\uFFFDb")},
        // Qt's decoder replaces each byte of a cut-off sequence.
        ReadCase{"Utf8TruncatedAtEnd", TextFormat::Utf8, QByteArray("a\xF0\x9F\x98"),
                 text(u"a\uFFFD\uFFFD\uFFFD")},
        ReadCase{"AsciiKeepsAUtf8Mark", TextFormat::Ascii,
                 QByteArray("\xEF\xBB\xBF"
                            "a"),
                 text(u"\u00EF\u00BB\u00BFa")},
        ReadCase{"AsciiKeepsNulAndCrLf", TextFormat::Ascii, bytes("a\0\r\n\x80", 5), text(u"a\0\r\n\u20AC")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextStream, AsciiRoundTripsEveryByteValue) {
    Files files;
    // Each byte value 0 to 255 appears once, at the index equal to its value.
    QByteArray all(256, Qt::Uninitialized);
    for (int value = 0; value < 256; ++value) {
        all[value] = static_cast<char>(value);
    }
    const QString source = files.create("all.bin", all);
    auto reader = OpenTextStreamForReading(source, TextFormat::Ascii);
    // One read of 1000 takes all 256 characters, since the file holds fewer than asked for.
    const QString decoded = reader->read(1000);
    reader->close();
    EXPECT_EQ(decoded, text::DecodeWindows1252(all));

    // Writing the decoded text back must give the original bytes, so every value survives
    // Windows-1252 in both directions.
    const QString target = files.path("copy.bin");
    auto writer = OpenTextStreamForWriting(target, IoMode::ForWriting, TextFormat::Ascii);
    writer->write(decoded);
    writer->close();
    EXPECT_EQ(Files::content(target), all);
}

// One writing case. existing is copied up to its first NUL byte, and an empty string still creates
// an empty file, which is not the same as no file in the append cases. writes are passed to write
// in order before close.
struct WriteCase {
    const char* name;
    TextFormat format;
    IoMode mode;
    const char* existing;  ///< nullptr: no file yet
    std::vector<QString> writes;
    QByteArray expected;
};

class TextStreamWrite : public ::testing::TestWithParam<WriteCase> {};

TEST_P(TextStreamWrite, LeavesExactlyTheseBytes) {
    const WriteCase& row = GetParam();
    Files files;
    const QString path =
        row.existing ? files.create("out.txt", QByteArray(row.existing)) : files.path("out.txt");
    // Ascii cases encode to Windows-1252 with one '?' per UTF-16 unit that cannot be mapped: in
    // the last case U+0100 gives one and U+1F600, being two units, gives two, hence three in a row
    // between 0x80 and 0xFF.
    auto stream = OpenTextStreamForWriting(path, row.mode, row.format);
    for (const QString& piece : row.writes) {
        stream->write(piece);
    }
    stream->close();
    // Comparing hex text makes a failure print both byte sequences in readable form.
    EXPECT_EQ(Files::content(path).toHex(' '), row.expected.toHex(' '));
}

// Unicode output starts with FF FE, little-endian UTF-16, on a new or replaced file and when
// appending to a missing or empty file, even when only empty text is written; appending after a
// mark adds none and follows its byte order. Text starting with NUL gets FE FF instead, since
// little-endian would begin FF FE 00 00, the UTF-32 little-endian mark; the empty write before it
// does not fix the order. Utf8 holds a high surrogate that ends one write until a later non-empty
// write, and writes '?' for it at close or before other text.
INSTANTIATE_TEST_SUITE_P(MarksAndModes, TextStreamWrite,
                         ::testing::Values(WriteCase{"UnicodeNewFileGetsMark",
                                                     TextFormat::Unicode,
                                                     IoMode::ForWriting,
                                                     nullptr,
                                                     {text(u"a\u20AC")},
                                                     bytes("\xFF\xFE"
                                                           "a\0\xAC\x20",
                                                           6)},
                                           WriteCase{"UnicodeReplaceGetsMark",
                                                     TextFormat::Unicode,
                                                     IoMode::ForWriting,
                                                     "old content",
                                                     {text(u"b")},
                                                     bytes("\xFF\xFE"
                                                           "b\0",
                                                           4)},
                                           WriteCase{"UnicodeAppendToNewFileGetsMark",
                                                     TextFormat::Unicode,
                                                     IoMode::ForAppending,
                                                     nullptr,
                                                     {text(u"b")},
                                                     bytes("\xFF\xFE"
                                                           "b\0",
                                                           4)},
                                           WriteCase{"UnicodeAppendToEmptyFileGetsMark",
                                                     TextFormat::Unicode,
                                                     IoMode::ForAppending,
                                                     "",
                                                     {text(u"b")},
                                                     bytes("\xFF\xFE"
                                                           "b\0",
                                                           4)},
                                           WriteCase{"UnicodeAppendAddsNoSecondMark",
                                                     TextFormat::Unicode,
                                                     IoMode::ForAppending,
                                                     "\xFF\xFE"
                                                     "a",
                                                     {text(u"b")},
                                                     bytes("\xFF\xFE"
                                                           "ab\0",
                                                           5)},
                                           WriteCase{"UnicodeStartingWithNulIsWrittenBigEndian",
                                                     TextFormat::Unicode,
                                                     IoMode::ForWriting,
                                                     nullptr,
                                                     {QString(), text(u"\0a")},
                                                     bytes("\xFE\xFF\0\0\0a", 6)},
                                           WriteCase{"UnicodeAppendFollowsABigEndianMark",
                                                     TextFormat::Unicode,
                                                     IoMode::ForAppending,
                                                     "\xFE\xFF",
                                                     {text(u"b")},
                                                     bytes("\xFE\xFF\0b", 4)},
                                           WriteCase{"UnicodeNothingWrittenIsTheMarkAlone",
                                                     TextFormat::Unicode,
                                                     IoMode::ForWriting,
                                                     nullptr,
                                                     {QString()},
                                                     bytes("\xFF\xFE", 2)},
                                           WriteCase{"Utf8NewFileGetsMark",
                                                     TextFormat::Utf8,
                                                     IoMode::ForWriting,
                                                     nullptr,
                                                     {text(u"\u00E9")},
                                                     QByteArray("\xEF\xBB\xBF\xC3\xA9")},
                                           WriteCase{"Utf8AppendToEmptyFileGetsMark",
                                                     TextFormat::Utf8,
                                                     IoMode::ForAppending,
                                                     "",
                                                     {text(u"x")},
                                                     QByteArray("\xEF\xBB\xBFx")},
                                           WriteCase{"Utf8AppendAddsNoMark",
                                                     TextFormat::Utf8,
                                                     IoMode::ForAppending,
                                                     "ab",
                                                     {text(u"c")},
                                                     QByteArray("abc")},
                                           WriteCase{"Utf8PairSplitAcrossWrites",
                                                     TextFormat::Utf8,
                                                     IoMode::ForAppending,
                                                     "-",
                                                     {text(u"a\xD83D"), text(u"\xDE00"
                                                                             "b")},
                                                     QByteArray("-a\xF0\x9F\x98\x80"
                                                                "b")},
                                           WriteCase{"Utf8PairSplitByAnEmptyWrite",
                                                     TextFormat::Utf8,
                                                     IoMode::ForAppending,
                                                     "-",
                                                     {text(u"\xD83D"), QString(), text(u"\xDE00")},
                                                     QByteArray("-\xF0\x9F\x98\x80")},
                                           WriteCase{"Utf8HighSurrogateLeftAloneAtClose",
                                                     TextFormat::Utf8,
                                                     IoMode::ForAppending,
                                                     "-",
                                                     {text(u"a\xD83D")},
                                                     QByteArray("-a?")},
                                           WriteCase{"Utf8HighSurrogateFollowedByText",
                                                     TextFormat::Utf8,
                                                     IoMode::ForAppending,
                                                     "-",
                                                     {text(u"\xD83D"), text(u"b")},
                                                     QByteArray("-?b")},
                                           WriteCase{"AsciiWritesNoMarkAndReplacesContent",
                                                     TextFormat::Ascii,
                                                     IoMode::ForWriting,
                                                     "longer old content",
                                                     {text(u"ab")},
                                                     QByteArray("ab")},
                                           WriteCase{"AsciiAppends",
                                                     TextFormat::Ascii,
                                                     IoMode::ForAppending,
                                                     "ab",
                                                     {text(u"c"), text(u"d")},
                                                     QByteArray("abcd")},
                                           WriteCase{"AsciiUnmappableBecomesQuestionMark",
                                                     TextFormat::Ascii,
                                                     IoMode::ForWriting,
                                                     nullptr,
                                                     {text(u"\u20AC\u0100\U0001F600\u00FF")},
                                                     QByteArray("\x80???\xFF")}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextStream, PiecesOf65536AcrossManyChunksRebuildTheText) {
    // Several megabytes, so the pieces straddle the reader's internal chunks, with multi-byte UTF-8 sequences
    // and UTF-16 units cut at every possible offset.
    QString source;
    // Eight UTF-16 units per copy, U+1F600 taking two, and 13 bytes in UTF-8, so the loop stops at
    // exactly 1,500,000 units after 187,500 copies: 2,437,500 bytes of UTF-8 or 3,000,000 of
    // UTF-16, plus the mark.
    const QString pattern = text(u"a\u00E9\u20AC\U0001F600,\r\n");
    while (source.size() < 1'500'000) {
        source += pattern;
    }
    for (const TextFormat format : {TextFormat::Utf8, TextFormat::Unicode, TextFormat::Ascii}) {
        Files files;
        const QString path = files.path("big.txt");
        auto writer = OpenTextStreamForWriting(path, IoMode::ForWriting, format);
        writer->write(source);
        writer->close();
        // Ascii cannot hold U+1F600, so the expected text is the source passed through the same
        // Windows-1252 encoding and decoding an Ascii write and read give.
        const QString expected =
            format == TextFormat::Ascii ? text::DecodeWindows1252(text::EncodeWindows1252(source)) : source;
        // The format is printed as a number so a failure shows which of the three runs went wrong.
        EXPECT_EQ(readInPieces(path, format, 65536), expected) << static_cast<int>(format);
    }
}

TEST(TextStream, ReadCountsUtf16UnitsAndMaySplitASurrogatePair) {
    Files files;
    const QString path = files.create("pair.txt", bytes("\xFF\xFE"
                                                        "a\0\x3D\xD8\x00\xDE"
                                                        "b\0",
                                                        10));
    auto stream = OpenTextStreamForReading(path, TextFormat::Unicode);
    // Counts are in UTF-16 units, so reading 2 after 'a' takes only the high half of U+1F600
    // (bytes 3D D8); the low half (00 DE) starts the next read.
    EXPECT_EQ(stream->read(2), text(u"a\xD83D"));
    EXPECT_EQ(stream->read(2), text(u"\xDE00"
                                    "b"));
    EXPECT_TRUE(stream->atEndOfStream());
    // Reading at the end returns empty text rather than throwing.
    EXPECT_EQ(stream->read(5), QString());
}

TEST(TextStream, ExactMultipleOfThePieceSizeEndsWithoutAnEmptyPiece) {
    Files files;
    // 131,072 bytes, exactly two pieces of 65,536.
    const QString path = files.create("exact.txt", QByteArray(2 * 65536, 'x'));
    auto stream = OpenTextStreamForReading(path, TextFormat::Ascii);
    EXPECT_EQ(stream->read(65536).size(), 65536);
    EXPECT_FALSE(stream->atEndOfStream());
    EXPECT_EQ(stream->read(65536).size(), 65536);
    // The end is reported as soon as the last byte has been returned, without a further read
    // coming back empty.
    EXPECT_TRUE(stream->atEndOfStream());
}

TEST(TextStream, ReadingAMissingFileIsFileNotFoundWithThePath) {
    Files files;
    const QString path = files.path("missing.csv");
    try {
        OpenTextStreamForReading(path, TextFormat::Ascii);
        // Reached only if opening did not throw.
        FAIL() << "no failure";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::FileNotFound);
        // The description is the path, a colon and a space, then the system's message for ENOENT
        // decoded from the local 8-bit encoding.
        EXPECT_EQ(failure.description(),
                  path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    }
}

TEST(TextStream, ReadingAFolderFails) {
    Files files;
    // path(".") names the temporary folder itself, which exists but is not a file.
    EXPECT_THROW(OpenTextStreamForReading(files.path("."), TextFormat::Unicode), base::Failure);
}

TEST(TextStream, WritingIntoAMissingFolderIsPathNotFound) {
    Files files;
    try {
        // The parent folder no does not exist, which is reported as PathNotFound rather than
        // FileNotFound.
        OpenTextStreamForWriting(files.path("no/such.csv"), IoMode::ForWriting, TextFormat::Ascii);
        FAIL() << "no failure";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::PathNotFound);
    }
}

TEST(TextStream, WritingIntoAReadOnlyFolderIsPermissionDenied) {
    // Root bypasses the permission bits, so the open below would succeed for it.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    Files files;
    const QString folder = files.path("locked");
    // Mode 0555 lets the folder be read and entered but not written, so creating 1.csv in it fails
    // even in append mode.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0555), 0);
    try {
        OpenTextStreamForWriting(folder + QStringLiteral("/1.csv"), IoMode::ForAppending,
                                 TextFormat::Unicode);
        FAIL() << "no failure";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::PermissionDenied);
    }
}

TEST(TextStream, CloseReportsAFullDisk) {
    // /dev/full can be opened for writing, but each write to it fails with ENOSPC.
    if (!QFile::exists(QStringLiteral("/dev/full"))) {
        GTEST_SKIP() << "no /dev/full";
    }
    auto stream =
        OpenTextStreamForWriting(QStringLiteral("/dev/full"), IoMode::ForWriting, TextFormat::Ascii);
    // write must not throw here; the failure is expected only from close, which the catch below
    // checks.
    stream->write(QStringLiteral("text"));
    try {
        stream->close();
        FAIL() << "no failure";
    } catch (const base::Failure& failure) {
        // Only the end of the description is checked: it must finish with the system's message for
        // ENOSPC.
        EXPECT_TRUE(failure.description().endsWith(QString::fromLocal8Bit(std::strerror(ENOSPC))));
    }
}

}  // namespace
}  // namespace quillbrook::platform
