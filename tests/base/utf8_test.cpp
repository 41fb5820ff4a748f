#include "base/utf8.h"

#include <QString>

#include <gtest/gtest.h>

namespace quillbrook::base {
namespace {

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

TEST(Utf8Encoding, EveryLengthRoundTripsThroughTheSequenceDecoder) {
    for (const char32_t codePoint : {U'a', U'\u00e9', U'\u20ac', U'\U0001F600', U'\U0010FFFF'}) {
        QByteArray bytes;
        AppendUtf8(bytes, codePoint);
        EXPECT_EQ(bytes, QString::fromUcs4(&codePoint, 1).toUtf8());
        char32_t decoded = 0;
        EXPECT_EQ(DecodeUtf8Sequence(bytes, decoded), bytes.size());
        EXPECT_EQ(decoded, codePoint);
    }
}

TEST(Ascii, HoldsOnlyBelowU0080) {
    EXPECT_TRUE(IsAscii(QByteArrayView("0123456789abcdefghij")));
    EXPECT_FALSE(IsAscii(QByteArrayView("0123456789abcdef\x80")));
    EXPECT_TRUE(IsAscii(QStringView(u"plain")));
    EXPECT_FALSE(IsAscii(QStringView(u"caf\u00e9")));
}

}  // namespace
}  // namespace quillbrook::base
