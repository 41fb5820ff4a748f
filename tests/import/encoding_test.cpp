/*
 * Tests how Rftsfso reads source files. For each kind of source in SourceCases, they check the
 * Unicode and UTF-8 flags that a load sets. They check that pieces written one by one to a
 * temporary file decode back to the source's text, and that the pieces join to the whole text.
 * Other tests pin down how the first bytes choose the flags, the 65,536-character piece size, that
 * a piece keeps a surrogate pair whole, that each load sets both flags anew, and that the UTF-8
 * check sees sequences across block boundaries. The EncodingFiles fixture gives every test its own
 * temporary folder and the real file system object.
 */
#include "import/encoding.h"

#include "base/failure.h"
#include "encodingcases.h"
#include "support/fakeexcel.h"
#include "support/testfiles.h"
#include "text/codepage.h"

#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbrook::import {
namespace {

using testing::Bytes;
using testing::DecodeAsTheComponentDoes;
using testing::Encode;
using testing::SourceCase;
using testing::SourceCases;

class EncodingFiles : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& bytes) {
        return testing::WriteTestFile(m_folder.filePath(name), bytes);
    }
    // Reads a whole file back. A file that cannot be opened fails the test and gives an empty
    // array, so the comparison that follows fails too.
    QByteArray read(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QString path(const QString& name) const { return m_folder.filePath(name); }

    QTemporaryDir m_folder;
    std::unique_ptr<platform::FileSystemObject> m_fileSystem = platform::CreateFileSystemObject();
};

// Runs each TEST_P once per SourceCase, and each instance is named after the case's name.
class EncodingTable : public EncodingFiles, public ::testing::WithParamInterface<SourceCase> {};

TEST_P(EncodingTable, SeparateSheetTemporaryFileKeepsEveryCharacter) {
    const SourceCase& source = GetParam();
    Rftsfso text(*m_fileSystem, UnmarkedText::Bytes);
    const auto pieces = text.LoadFileText(write(QStringLiteral("in.csv"), source.bytes));
    EXPECT_EQ(text.IsUnicodeFile(), source.unicode);
    EXPECT_EQ(text.IsUtf8File(), source.utf8);
    // Piece numbers start at 1. Piece 1 replaces the temporary file and later pieces append to it,
    // so writing the pieces in order rebuilds the whole text.
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        text.WriteTextPiece(pieces[index], path(QStringLiteral("1.csv")), static_cast<int>(index) + 1);
    }
    const QByteArray temp = read(path(QStringLiteral("1.csv")));
    // The temporary file must begin with the case's tempStart, which is its mark or its first text
    // bytes. On failure, the first 8 bytes are printed in hex.
    EXPECT_TRUE(temp.startsWith(source.tempStart)) << temp.left(8).toHex().toStdString();
    EXPECT_EQ(DecodeAsTheComponentDoes(temp), source.text);
    // A source without a mark goes to the temporary file in its own bytes, so a Windows-1252 or
    // unmarked UTF-8 file is not re-encoded.
    if (!source.unicode && !source.utf8) {
        EXPECT_EQ(temp, source.bytes) << "a file without a mark goes back byte for byte";
    }
}

TEST_P(EncodingTable, OneSheetPiecesGiveTheWholeText) {
    const SourceCase& source = GetParam();
    // Unlike the first test, which reads the temporary file back, this one runs under
    // Utf8WhenValid and only joins the pieces. Every SourceCase must give its text here.
    Rftsfso text(*m_fileSystem, UnmarkedText::Utf8WhenValid);
    const auto pieces = text.LoadFileText(write(QStringLiteral("in.csv"), source.bytes));
    // Even the Empty and mark-only cases must give at least one piece.
    ASSERT_FALSE(pieces.empty());
    QString joined;
    for (const QString& piece : pieces) {
        joined += piece;
    }
    EXPECT_EQ(joined, source.text);
}

INSTANTIATE_TEST_SUITE_P(Sources, EncodingTable, ::testing::ValuesIn(SourceCases()),
                         [](const ::testing::TestParamInfo<SourceCase>& info) { return info.param.name; });

TEST_F(EncodingFiles, DetectUnicodeDecidesByTheFirstBytes) {
    struct Case {
        const char* name;
        QByteArray bytes;
        bool unicode;
        bool utf8;
    };
    // Each case writes over the same file f, so the flags depend on the first bytes alone. Marks
    // cut short and a lone 0xFF are neither Unicode nor UTF-8, and an empty file is neither.
    const Case cases[] = {
        {"utf32le", Bytes({0xFF, 0xFE, 0x00, 0x00, 'a'}), true, false},
        {"utf32be", Bytes({0x00, 0x00, 0xFE, 0xFF}), true, false},
        {"utf8", Bytes({0xEF, 0xBB, 0xBF, 'a'}), false, true},
        {"utf16le", Bytes({0xFF, 0xFE}), true, false},
        {"utf16be", Bytes({0xFE, 0xFF, 0x00, 'a'}), true, false},
        {"cut utf8 mark", Bytes({0xEF, 0xBB}), false, false},
        {"cut utf32be mark", Bytes({0x00, 0x00, 0xFE}), false, false},
        {"one byte FF", Bytes({0xFF}), false, false},
        {"empty", QByteArray(), false, false},
        {"plain", QByteArray("a,b"), false, false},
    };
    // One object serves every case, so each DetectUnicode call must set IsUtf8File anew rather
    // than keep the previous case's value.
    Rftsfso text(*m_fileSystem, UnmarkedText::Bytes);
    for (const Case& source : cases) {
        EXPECT_EQ(text.DetectUnicode(write(QStringLiteral("f"), source.bytes)), source.unicode)
            << source.name;
        EXPECT_EQ(text.IsUtf8File(), source.utf8) << source.name;
    }
}

TEST_F(EncodingFiles, LongFileComesInPiecesOf65536Characters) {
    // A line end is every hundredth byte of the 150,000. Since 150,000 = 65,536 + 65,536 + 18,928,
    // the cuts fall inside lines: pieces are cut at 65,536 characters and do not wait for a line
    // end.
    QByteArray bytes(150000, 'x');
    for (qsizetype i = 99; i < bytes.size(); i += 100) {
        bytes[i] = '\n';
    }
    const QString path = write(QStringLiteral("long.csv"), bytes);
    Rftsfso text(*m_fileSystem, UnmarkedText::Bytes);
    const auto pieces = text.LoadFileText(path);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[0].size(), 65536);
    EXPECT_EQ(pieces[1].size(), 65536);
    EXPECT_EQ(pieces[2].size(), 18928);
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        text.WriteTextPiece(pieces[index], this->path(QStringLiteral("1.csv")), static_cast<int>(index) + 1);
    }
    // Writing the three pieces as 1, 2 and 3 gives the source back byte for byte.
    EXPECT_EQ(read(this->path(QStringLiteral("1.csv"))), bytes);
}

TEST_F(EncodingFiles, Utf8FileWithMarkIsOnePieceHoweverLong) {
    // 100,000 é characters behind a UTF-8 mark come as one piece, far past the 65,536 at which
    // unmarked text is cut.
    const QString body = QString(100000, QChar(0x00e9));
    Rftsfso text(*m_fileSystem, UnmarkedText::Bytes);
    const auto pieces =
        text.LoadFileText(write(QStringLiteral("u.csv"), Encode(QStringConverter::Utf8, body)));
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], body);
}

TEST_F(EncodingFiles, PieceNeverSplitsASurrogatePair) {
    // 65,535 'a's put the surrogate pair at units 65,536 and 65,537. A cut at 65,536 would split
    // the pair, so the first piece takes 65,537 units and 'b' alone is the second piece.
    const QString body =
        QString(65535, QLatin1Char('a')) + QStringLiteral("\U0001F600") + QStringLiteral("b");
    Rftsfso text(*m_fileSystem, UnmarkedText::Bytes);
    const auto pieces =
        text.LoadFileText(write(QStringLiteral("u16.csv"), Encode(QStringConverter::Utf16LE, body)));
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0].size(), 65537);
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        text.WriteTextPiece(pieces[index], path(QStringLiteral("1.csv")), static_cast<int>(index) + 1);
    }
    EXPECT_EQ(DecodeAsTheComponentDoes(read(path(QStringLiteral("1.csv")))), body);
}

TEST_F(EncodingFiles, EachLoadSetsBothFlagsAnew) {
    Rftsfso text(*m_fileSystem, UnmarkedText::Bytes);
    // Three loads on one object. A UTF-16 file sets Unicode, a UTF-8 mark then clears Unicode and
    // sets UTF-8, and a lone byte 0xE9 clears both. That last piece then writes back as the same
    // single byte.
    text.LoadFileText(
        write(QStringLiteral("a"), Encode(QStringConverter::Utf16LE, QStringLiteral("\u00e9"))));
    EXPECT_TRUE(text.IsUnicodeFile());
    text.LoadFileText(write(QStringLiteral("b"), Encode(QStringConverter::Utf8, QStringLiteral("x"))));
    EXPECT_FALSE(text.IsUnicodeFile());
    EXPECT_TRUE(text.IsUtf8File());
    const auto pieces = text.LoadFileText(write(QStringLiteral("c"), Bytes({0xE9})));
    EXPECT_FALSE(text.IsUnicodeFile());
    EXPECT_FALSE(text.IsUtf8File());
    text.WriteTextPiece(pieces[0], path(QStringLiteral("1.csv")), 1);
    EXPECT_EQ(read(path(QStringLiteral("1.csv"))), Bytes({0xE9}));
}

TEST_F(EncodingFiles, MissingFileClearsUtf8FlagAndKeepsUnicodeFlag) {
    Rftsfso text(*m_fileSystem, UnmarkedText::Bytes);
    text.LoadFileText(write(QStringLiteral("a"), Encode(QStringConverter::Utf16LE, QStringLiteral("x"))));
    // DetectUnicode alone sets the UTF-8 flag here. The load of a missing file must throw
    // base::Failure, clear that flag and leave the Unicode flag from the earlier UTF-16 load.
    text.DetectUnicode(write(QStringLiteral("b"), Bytes({0xEF, 0xBB, 0xBF})));
    ASSERT_TRUE(text.IsUtf8File());
    EXPECT_THROW(text.LoadFileText(path(QStringLiteral("gone.csv"))), base::Failure);
    EXPECT_FALSE(text.IsUtf8File());
    EXPECT_TRUE(text.IsUnicodeFile());
}

TEST_F(EncodingFiles, LaterPiecesAppendAndPieceOneReplaces) {
    Rftsfso text(*m_fileSystem, UnmarkedText::Bytes);
    text.LoadFileText(write(QStringLiteral("a"), QByteArray("x")));
    const QString temp = path(QStringLiteral("1.csv"));
    // Piece 1 truncates: "old content" is gone after the second piece 1, and pieces 2 and 3
    // append, giving abcdef.
    text.WriteTextPiece(QStringLiteral("old content"), temp, 1);
    text.WriteTextPiece(QStringLiteral("ab"), temp, 1);
    text.WriteTextPiece(QStringLiteral("cd"), temp, 2);
    text.WriteTextPiece(QStringLiteral("ef"), temp, 3);
    EXPECT_EQ(read(temp), QByteArray("abcdef"));
}

TEST_F(EncodingFiles, Utf8CheckSeesSequencesAcrossBlockBoundaries) {
    // Each case places its bytes around the 1 MiB mark. The valid cases straddle it with a three-
    // or four-byte sequence, and the invalid ones end mid-sequence, put a Windows-1252 byte right
    // after it, or begin with stray continuation bytes just before it.
    const qsizetype block = 1 << 20;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool valid;
    };
    const QByteArray euro = QStringLiteral("\u20ac").toUtf8();
    const Case cases[] = {
        {"euro straddling", QByteArray(block - 1, 'a') + euro, true},
        {"emoji straddling", QByteArray(block - 2, 'a') + QStringLiteral("\U0001F600").toUtf8(), true},
        {"cut at the end", QByteArray(block - 1, 'a') + euro.left(2), false},
        {"1252 byte after a block", QByteArray(block, 'a') + Bytes({0xE9, 'x'}), false},
        {"stray continuation", QByteArray(block - 1, 'a') + Bytes({0x80, 0x80, 0x80, 0x80}), false},
    };
    for (const Case& source : cases) {
        // A fresh object per case, so no flag from the previous file carries over to
        // DetectUnicode.
        Rftsfso text(*m_fileSystem, UnmarkedText::Utf8WhenValid);
        text.DetectUnicode(write(QStringLiteral("f"), source.bytes));
        QString joined;
        for (const QString& piece : text.ReadTextPieces(path(QStringLiteral("f")))) {
            joined += piece;
        }
        // Valid input must decode as UTF-8 and anything else as Windows-1252. For example, the
        // euro cut to two bytes at the very end makes the whole file decode as 1252, not only its
        // tail.
        const QString expected =
            source.valid ? QString::fromUtf8(source.bytes) : text::DecodeWindows1252(source.bytes);
        EXPECT_EQ(joined, expected) << source.name;
    }
}

}  // namespace
}  // namespace quillbrook::import
