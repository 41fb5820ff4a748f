/*
 * Tests the conversion between native path bytes and QString. Valid UTF-8 decodes normally. Each
 * byte of an invalid sequence becomes the unit 0xDC00 plus that byte, for example 0xE9 to 0xDCE9,
 * and EncodePath must restore the exact bytes. A seeded random round trip, file URLs, stray
 * surrogates and the display form ShownPath are also covered.
 */
#include "base/nativepath.h"

#include <gtest/gtest.h>

#include <random>

namespace quillbrook::base {
namespace {

// native is the byte form on disk; decoded is the QString that DecodePath must give and EncodePath
// must turn back into native.
struct DecodeCase {
    const char* name;
    QByteArray native;
    QString decoded;
};

class DecodePathTest : public ::testing::TestWithParam<DecodeCase> {};

// EncodedPathLength must agree with the byte count, so a caller can size a path without encoding
// it.
TEST_P(DecodePathTest, DecodesAndEncodesBack) {
    const DecodeCase& row = GetParam();
    EXPECT_EQ(DecodePath(row.native), row.decoded);
    EXPECT_EQ(EncodePath(row.decoded), row.native);
    EXPECT_EQ(EncodedPathLength(row.decoded), row.native.size());
}

// Builds a string from raw UTF-16 units, because a C++ string literal cannot spell a lone
// surrogate such as 0xDCE9.
QString units(std::initializer_list<char16_t> codes) {
    QString text;
    for (const char16_t code : codes) {
        text.append(QChar(code));
    }
    return text;
}

// Overlong, EncodedSurrogate and BeyondUnicode are well shaped but invalid, so every byte is
// escaped. ValidAfterInvalid shows decoding resumes right after one bad byte.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodePathTest,
    ::testing::Values(DecodeCase{"Ascii", "/tmp/a.csv", QStringLiteral("/tmp/a.csv")},
                      DecodeCase{"Utf8TwoBytes", "caf\xC3\xA9", QStringLiteral(u"caf\u00E9")},
                      DecodeCase{"Utf8FourBytes", "\xF0\x9F\x98\x80", QStringLiteral(u"\U0001F600")},
                      DecodeCase{"Latin1Byte", "caf\xE9.csv",
                                 QStringLiteral("caf") + units({0xDCE9}) + QStringLiteral(".csv")},
                      DecodeCase{"LoneContinuation", "\x80", units({0xDC80})},
                      DecodeCase{"TruncatedSequence", "\xE2\x82", units({0xDCE2, 0xDC82})},
                      DecodeCase{"Overlong", "\xC0\xAF", units({0xDCC0, 0xDCAF})},
                      DecodeCase{"EncodedSurrogate", "\xED\xA0\x80", units({0xDCED, 0xDCA0, 0xDC80})},
                      DecodeCase{"BeyondUnicode", "\xF4\x90\x80\x80",
                                 units({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
                      DecodeCase{"HighestByte", "\xFF", units({0xDCFF})},
                      DecodeCase{"ValidAfterInvalid", "\xE9\xC3\xA9", units({0xDCE9, 0x00E9})}),
    [](const ::testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

// The fixed seed makes any failing input repeat. Bytes run from 1 to 255, so NUL never appears,
// and length 0 tests the empty path.
TEST(NativePath, EveryByteStringComesBackUnchanged) {
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(1, 255);
    std::uniform_int_distribution<int> length(0, 24);
    for (int round = 0; round < 5000; ++round) {
        QByteArray native;
        for (int i = length(random); i > 0; --i) {
            native.append(static_cast<char>(byte(random)));
        }
        // The hex of the input is printed so a failing byte string can be copied into a table row.
        ASSERT_EQ(EncodePath(DecodePath(native)), native) << native.toHex().constData();
    }
}

// Escaped bytes must reach the URL as the original bytes, %E9 and %E0, not as UTF-8 of some
// character. A valid UTF-8 path must match what QUrl::fromLocalFile gives, and both must map back.
TEST(NativePath, FileAddressesCarryTheBytes) {
    const QString latin1 = DecodePath("/d\xE9j\xE0/a b.csv");
    EXPECT_EQ(FileUrl(latin1).toEncoded(), QByteArray("file:///d%E9j%E0/a%20b.csv"));
    EXPECT_EQ(PathOfFileUrl(FileUrl(latin1)), latin1);
    const QString utf8 = QStringLiteral(u"/caf\u00E9/\U0001F600.csv");
    EXPECT_EQ(FileUrl(utf8), QUrl::fromLocalFile(utf8));
    EXPECT_EQ(PathOfFileUrl(FileUrl(utf8)), utf8);
}

// 0xD800 is not one of the escape units, so no original byte exists and the replacement
// character's UTF-8 bytes are written instead.
TEST(NativePath, StraySurrogateIsWrittenAsReplacement) {
    EXPECT_EQ(EncodePath(units({u'a', 0xD800, u'b'})), QByteArray("a\xEF\xBF\xBD"
                                                                  "b"));
}

// Only escape units and unpaired surrogates become U+FFFD; a valid surrogate pair such as the
// emoji is shown unchanged.
TEST(NativePath, ShownPathReplacesReservedCodesOnly) {
    EXPECT_EQ(ShownPath(DecodePath("caf\xE9 \xF0\x9F\x98\x80.csv")),
              QStringLiteral(u"caf\uFFFD \U0001F600.csv"));
    EXPECT_EQ(ShownPath(units({0xD83D})), QStringLiteral(u"\uFFFD"));
}

}  // namespace
}  // namespace quillbrook::base
