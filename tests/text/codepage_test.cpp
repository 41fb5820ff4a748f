#include "text/codepage.h"

#include <gtest/gtest.h>

namespace quillbrook::text {
namespace {

TEST(Windows1252, EveryByteRoundTrips) {
    QByteArray all;
    for (int byte = 0; byte < 256; ++byte) {
        all.append(static_cast<char>(byte));
    }
    const QString text = DecodeWindows1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(EncodeWindows1252(text), all);
}

TEST(Windows1252, MapsTheSpecialBytes) {
    EXPECT_EQ(DecodeWindows1252("\x80\x81\x9f\xe9"), QStringLiteral("\u20ac\u0081\u0178\u00e9"));
}

TEST(Windows1252, UnmappableCharacterBecomesQuestionMark) {
    EXPECT_EQ(EncodeWindows1252(u"a\u4e2db\U0001F600"), QByteArray("a?b??"));
}

TEST(Utf8Validity, AcceptsWellFormedAndRefusesTheRest) {
    EXPECT_TRUE(IsValidUtf8(""));
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("\xe9t\xe9"));         // Windows-1252 text
    EXPECT_FALSE(IsValidUtf8("\xc0\xaf"));          // overlong
    EXPECT_FALSE(IsValidUtf8("\xed\xa0\x80"));      // surrogate
    EXPECT_FALSE(IsValidUtf8("\xf4\x90\x80\x80"));  // above U+10FFFF
    EXPECT_FALSE(IsValidUtf8("\xe2\x82"));          // cut short
}

}  // namespace
}  // namespace quillbrook::text

namespace quillbrook::text {
namespace {

TEST(CompleteUtf8Length, HoldsBackOnlyASequenceCutAtTheEnd) {
    const struct {
        QByteArray bytes;
        qsizetype complete;
    } table[] = {
        {"", 0},
        {"abc", 3},
        {"a\xc3", 1},              // two-byte sequence cut after its lead
        {"a\xc3\xa9", 3},          // whole
        {"a\xe2\x82", 1},          // three-byte sequence cut after two
        {"a\xf0\x9f\x98", 1},      // four-byte sequence cut after three
        {"a\xf0\x9f\x98\x80", 5},  // whole
        {"a\x80", 2},              // a stray continuation byte is left in for the validity check
        {"a\xf8", 2},              // so is a byte that can never lead
    };
    for (const auto& row : table) {
        EXPECT_EQ(CompleteUtf8Length(row.bytes), row.complete) << row.bytes.toHex().toStdString();
    }
}

}  // namespace
}  // namespace quillbrook::text
