/*
 * Tests DecideEncoding, DecodeWholeText and TextReader together from one table of byte inputs.
 * Each row gives a rule, its bytes, the encoding and mark length the rule should pick, and the
 * resulting text. The parameterised test first checks the whole-buffer functions. It then feeds
 * the same bytes through MemoryBytes at every block size from one byte to one past the input
 * length, reading once as UTF-16 and, after a rewind, once as UTF-8. A character cut across blocks
 * must therefore decode the same way. A last test compares all 256 byte values with the
 * Windows-1252 codec.
 */
#include "text/textdecoder.h"

#include "text/codepage.h"
#include "text/regularfile.h"
#include "text/textencoding.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace quillbrook::text {

// Names the encoding when a comparison fails.
inline void PrintTo(TextEncoding encoding, std::ostream* out) {
    // The array is indexed by the enumerator's integer value, so its order has to follow the order
    // of TextEncoding's enumerators.
    constexpr const char* names[] = {"Utf8", "Utf16LE", "Utf16BE", "Utf32LE", "Utf32BE", "Windows1252"};
    *out << names[static_cast<int>(encoding)];
}

namespace {

// Builds bytes from ints, so rows can list values above 0x7F and NULs without char literal
// escapes.
QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (const int value : values) {
        result.append(static_cast<char>(value));
    }
    return result;
}

// The whole literal, embedded NULs and lone surrogates included.
template <std::size_t Size>
QString text(const char16_t (&characters)[Size]) {
    // Size - 1 drops the literal's terminating NUL. Building from a pointer and a length, rather
    // than a null-terminated string, keeps NULs inside the text.
    return QString(reinterpret_cast<const QChar*>(characters), static_cast<qsizetype>(Size - 1));
}

// One table row. markLength is how many leading bytes are taken as a mark and skipped, and it is 0
// when there is none, as in CodePageKeepsTheMark, where EF BB BF stay as text.
struct DecodeCase {
    const char* name;
    EncodingRule rule;
    QByteArray input;
    TextEncoding encoding;
    int markLength;
    QString text;
};

/// Reads the input through TextReader in blocks of blockBytes, as UTF-16 and as UTF-8.
std::pair<QString, std::string> readInBlocks(const DecodeCase& row, qsizetype blockBytes) {
    MemoryBytes source(row.input, blockBytes);
    const DecidedEncoding decided = DecideEncoding(source, row.rule);
    QString wide;
    TextReader wideReader(source, decided, blockBytes);
    // appendNext adds each decoded block to wide, and the loop ends when it returns false, so the
    // body has nothing to do.
    while (wideReader.appendNext(wide)) {
    }
    // The UTF-16 reader has consumed the source, so the source goes back to its start before the
    // UTF-8 reader reads it again.
    source.rewind();
    std::string narrow;
    TextReader narrowReader(source, decided, blockBytes);
    // An empty piece ends the loop, so nextUtf8 must not return an empty view before the input is
    // used up.
    for (std::string_view piece = narrowReader.nextUtf8(); !piece.empty(); piece = narrowReader.nextUtf8()) {
        narrow += piece;
    }
    return {wide, narrow};
}

class EncodingRuleAndDecoder : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(EncodingRuleAndDecoder, DecidesTheEncodingAndDecodesAlikeAtEveryBlockBoundary) {
    const DecodeCase& row = GetParam();
    // Here DecideEncoding gets the whole QByteArray, while readInBlocks gives it a MemoryBytes
    // source, so both forms are checked against the same row.
    const DecidedEncoding decided = DecideEncoding(row.input, row.rule);
    EXPECT_EQ(decided.encoding, row.encoding);
    EXPECT_EQ(decided.markLength, row.markLength);
    EXPECT_EQ(DecodeWholeText(row.input, row.rule), row.text);
    // Block sizes from one byte up cut every character at every place it can be cut.
    for (qsizetype block = 1; block <= row.input.size() + 1; ++block) {
        // The bound input.size() + 1 also covers a block larger than the whole input; for a
        // 12-byte UTF-32 row, that means block sizes 1 to 13.
        const auto [wide, narrow] = readInBlocks(row, block);
        EXPECT_EQ(wide, row.text) << "blocks of " << block;
        // The UTF-8 reader is compared with the expected text converted by toStdString, so each
        // U+FFFD must appear as its UTF-8 bytes too.
        EXPECT_EQ(narrow, row.text.toStdString()) << "blocks of " << block << " as UTF-8";
    }
}

using E = TextEncoding;
using R = EncodingRule;

// Each row reads as rule, bytes, expected encoding, mark length and text. For example,
// FfFe0000OddLengthIsUtf16 has six bytes. After FF FE 00 00 only two remain, which is not a whole
// four-byte unit, so the decision falls back to UTF-16LE with a two-byte mark, and 00 00 becomes a
// NUL before "a". In the last row, the UTF-8 rule ignores the FF FE mark, and each of those two
// bytes, invalid as UTF-8, becomes U+FFFD.
INSTANTIATE_TEST_SUITE_P(
    Table, EncodingRuleAndDecoder,
    ::testing::Values(
        // Every mark.
        DecodeCase{"Utf8Mark", R::MarkElseWindows1252, bytes({0xEF, 0xBB, 0xBF, 'a', 0xC3, 0xA9}), E::Utf8, 3,
                   text(u"a\u00E9")},
        DecodeCase{"Utf16LeMark", R::MarkElseWindows1252, bytes({0xFF, 0xFE, 'a', 0, 0xAC, 0x20}), E::Utf16LE,
                   2, text(u"a\u20AC")},
        DecodeCase{"Utf16BeMark", R::MarkElseWindows1252, bytes({0xFE, 0xFF, 0, 'a', 0x20, 0xAC}), E::Utf16BE,
                   2, text(u"a\u20AC")},
        DecodeCase{"Utf32LeMark", R::MarkElseUtf8WhenValid,
                   bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0, 0x00, 0xF6, 0x01, 0}), E::Utf32LE, 4,
                   text(u"a\U0001F600")},
        DecodeCase{"Utf32BeMark", R::MarkElseUtf8WhenValid,
                   bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 0x01, 0xF6, 0x00}), E::Utf32BE, 4,
                   text(u"a\U0001F600")},
        DecodeCase{"MarkAlone", R::MarkElseUtf8WhenValid, bytes({0xFF, 0xFE}), E::Utf16LE, 2, QString()},
        // FF FE 00 00: UTF-32 only when every unit after it is a code point.
        DecodeCase{"FfFe0000Alone", R::MarkElseUtf8WhenValid, bytes({0xFF, 0xFE, 0, 0}), E::Utf32LE, 4,
                   QString()},
        DecodeCase{"FfFe0000OddLengthIsUtf16", R::MarkElseWindows1252, bytes({0xFF, 0xFE, 0, 0, 'a', 0}),
                   E::Utf16LE, 2, text(u"\0a")},
        DecodeCase{"FfFe0000UnitAboveMaxIsUtf16", R::MarkElseUtf16LE,
                   bytes({0xFF, 0xFE, 0, 0, 0, 0, 0x11, 0}), E::Utf16LE, 2, text(u"\0\0\u0011")},
        DecodeCase{"FfFe0000SurrogateUnitIsUtf16", R::MarkElseUtf8WhenValid,
                   bytes({0xFF, 0xFE, 0, 0, 0x00, 0xD8, 0, 0}), E::Utf16LE, 2, text(u"\0\uFFFD\0")},
        DecodeCase{"FfFe0000ValidUnitsAreUtf32", R::MarkElseUtf8WhenValid,
                   bytes({0xFF, 0xFE, 0, 0, 'a', 0, 0, 0}), E::Utf32LE, 4, text(u"a")},
        // U+0000 and U+FEFF first are text.
        DecodeCase{"Utf16BeNulFirst", R::MarkElseUtf8WhenValid, bytes({0xFE, 0xFF, 0, 0, 0, 'a'}), E::Utf16BE,
                   2, text(u"\0a")},
        DecodeCase{"Utf8NulFirst", R::MarkElseUtf8WhenValid, bytes({0, 'a'}), E::Utf8, 0, text(u"\0a")},
        DecodeCase{"Utf8SecondMarkIsText", R::MarkElseUtf8WhenValid,
                   bytes({0xEF, 0xBB, 0xBF, 0xEF, 0xBB, 0xBF, 'x'}), E::Utf8, 3, text(u"\uFEFFx")},
        DecodeCase{"Utf16LeSecondMarkIsText", R::MarkElseWindows1252, bytes({0xFF, 0xFE, 0xFF, 0xFE, 'x', 0}),
                   E::Utf16LE, 2, text(u"\uFEFFx")},
        DecodeCase{"Utf16BeSecondMarkIsText", R::MarkElseWindows1252, bytes({0xFE, 0xFF, 0xFE, 0xFF, 0, 'x'}),
                   E::Utf16BE, 2, text(u"\uFEFFx")},
        DecodeCase{"Utf32BeSecondMarkIsText", R::MarkElseWindows1252,
                   bytes({0, 0, 0xFE, 0xFF, 0, 0, 0xFE, 0xFF}), E::Utf32BE, 4, text(u"\uFEFF")},
        DecodeCase{"UnmarkedFeffIsText", R::MarkElseUtf8WhenValid, bytes({'a', 0xEF, 0xBB, 0xBF}), E::Utf8, 0,
                   text(u"a\uFEFF")},
        // Broken units.
        DecodeCase{"Utf16OddTrailingByte", R::MarkElseUtf8WhenValid, bytes({0xFF, 0xFE, 'a', 0, 'b'}),
                   E::Utf16LE, 2, text(u"a\uFFFD")},
        DecodeCase{"Utf16PairCutByTheEnd", R::MarkElseUtf8WhenValid, bytes({0xFF, 0xFE, 'a', 0, 0x3D, 0xD8}),
                   E::Utf16LE, 2, text(u"a\uFFFD")},
        DecodeCase{"Utf16LoneLowAndHigh", R::MarkElseUtf8WhenValid,
                   bytes({0xFE, 0xFF, 0xDE, 0x00, 0xD8, 0x3D, 0, 'a', 0xD8, 0x3D, 0xDE, 0x00}), E::Utf16BE, 2,
                   text(u"\uFFFD\uFFFDa\U0001F600")},
        DecodeCase{"Utf32BeNoCodePoints", R::MarkElseUtf8WhenValid,
                   bytes({0, 0, 0xFE, 0xFF, 0, 0x11, 0, 0, 0, 0, 0xDC, 0, 0xFF, 0xFF, 0xFF, 0xFF}),
                   E::Utf32BE, 4, text(u"\uFFFD\uFFFD\uFFFD")},
        DecodeCase{"Utf32TruncatedLastUnit", R::MarkElseUtf8WhenValid,
                   bytes({0, 0, 0xFE, 0xFF, 0, 0, 0, 'a', 0, 'b'}), E::Utf32BE, 4, text(u"a\uFFFD")},
        // Without a mark.
        DecodeCase{"Utf8WithoutMark", R::MarkElseUtf8WhenValid,
                   bytes({0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80}), E::Utf8, 0,
                   text(u"\u00E9\u20AC\U0001F600")},
        DecodeCase{"InvalidUtf8AtStartIsWindows1252", R::MarkElseUtf8WhenValid,
                   bytes({0xE9, 't', 0xC3, 0xA9}), E::Windows1252, 0, text(u"\u00E9t\u00C3\u00A9")},
        DecodeCase{"InvalidUtf8InTheMiddleIsWindows1252", R::MarkElseUtf8WhenValid,
                   bytes({0xC3, 0xA9, 0xC0, 0xAF, 'x'}), E::Windows1252, 0,
                   text(u"\u00C3\u00A9\u00C0\u00AFx")},
        DecodeCase{"Utf8CutAtTheEndIsWindows1252", R::MarkElseUtf8WhenValid, bytes({'a', 0xE2, 0x82}),
                   E::Windows1252, 0, text(u"a\u00E2\u201A")},
        DecodeCase{"ValidUtf8UnderTheCodePageRule", R::MarkElseWindows1252, bytes({0xC3, 0xA9}),
                   E::Windows1252, 0, text(u"\u00C3\u00A9")},
        DecodeCase{"UnmarkedUtf16", R::MarkElseUtf16LE, bytes({'h', 0, 'i', 0}), E::Utf16LE, 0, text(u"hi")},
        DecodeCase{"Empty", R::MarkElseUtf8WhenValid, QByteArray(), E::Utf8, 0, QString()},
        DecodeCase{"EmptyUnicode", R::MarkElseUtf16LE, QByteArray(), E::Utf16LE, 0, QString()},
        // Marked UTF-8 that breaks: each broken byte becomes U+FFFD, at the start, in the middle, at the end.
        DecodeCase{"MarkedUtf8BrokenAtStart", R::MarkElseUtf8WhenValid, bytes({0xEF, 0xBB, 0xBF, 0xFF, 'a'}),
                   E::Utf8, 3, text(u"\uFFFDa")},
        DecodeCase{"MarkedUtf8BrokenInTheMiddle", R::MarkElseUtf8WhenValid,
                   bytes({0xEF, 0xBB, 0xBF, 'a', 0xE2, 0x82, 'b', 0xED, 0xA0, 0x80}), E::Utf8, 3,
                   text(u"a\uFFFD\uFFFDb\uFFFD\uFFFD\uFFFD")},
        DecodeCase{"MarkedUtf8BrokenAtTheEnd", R::MarkElseUtf8WhenValid,
                   bytes({0xEF, 0xBB, 0xBF, 'a', 0xF0, 0x9F, 0x98}), E::Utf8, 3,
                   text(u"a\uFFFD\uFFFD\uFFFD")},
        DecodeCase{"MarkedUtf8BrokenBeforeASecondMark", R::MarkElseUtf8WhenValid,
                   bytes({0xEF, 0xBB, 0xBF, 0xC0, 0xEF, 0xBB, 0xBF}), E::Utf8, 3, text(u"\uFFFD\uFEFF")},
        // Fixed rules of the text streams.
        DecodeCase{"CodePageKeepsTheMark", R::Windows1252, bytes({0xEF, 0xBB, 0xBF, 'a', 0x80, 0}),
                   E::Windows1252, 0, text(u"\u00EF\u00BB\u00BFa\u20AC\0")},
        DecodeCase{"Utf8RuleSkipsItsMark", R::Utf8, bytes({0xEF, 0xBB, 0xBF, 'a'}), E::Utf8, 3, text(u"a")},
        DecodeCase{"Utf8RuleIgnoresOtherMarks", R::Utf8, bytes({0xFF, 0xFE, 'a', 0}), E::Utf8, 0,
                   text(u"\uFFFD\uFFFDa\0")}),
    [](const auto& info) { return std::string(info.param.name); });

// Without a mark, these 256 bytes are not valid UTF-8, so the UTF-8-when-valid rule gives the same
// text as the Windows-1252 decoder. Under the code-page rule each byte decodes to one character,
// so encoding the result again returns the original bytes.
TEST(EncodingRule, AllWindows1252BytesDecodeOneToOne) {
    QByteArray all;
    for (int value = 0; value < 256; ++value) {
        all.append(static_cast<char>(value));
    }
    EXPECT_EQ(DecodeWholeText(all, EncodingRule::MarkElseUtf8WhenValid), DecodeWindows1252(all));
    EXPECT_EQ(EncodeWindows1252(DecodeWholeText(all, EncodingRule::MarkElseWindows1252)), all);
}

}  // namespace
}  // namespace quillbrook::text
