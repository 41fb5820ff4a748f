/*
 * Checks that DecideEncoding judges the entire input, not just a leading block, both for UTF-8
 * validity and for whether FF FE 00 00 starts UTF-32.
 */
#include "text/textencoding.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace quillbrook::text {
namespace {

QByteArray bytes(std::initializer_list<int> values) {
    QByteArray result;
    for (const int value : values) {
        result.append(static_cast<char>(value));
    }
    return result;
}

TEST(EncodingRule, ValidityIsJudgedOnTheWholeTextNotItsStart) {
    // Far beyond the first block the rule reads.
    QByteArray late(3 << 20, 'a');
    late.append(static_cast<char>(0xE9));
    EXPECT_EQ(DecideEncoding(late, EncodingRule::MarkElseUtf8WhenValid).encoding, TextEncoding::Windows1252);
    QByteArray utf32 = bytes({0xFF, 0xFE, 0, 0});
    for (int i = 0; i < 300000; ++i) {
        utf32 += bytes({'a', 0, 0, 0});
    }
    EXPECT_EQ(DecideEncoding(utf32, EncodingRule::MarkElseUtf16LE).encoding, TextEncoding::Utf32LE);
    // Read little-endian, this unit is 0x110000, above the largest code point. One such unit after
    // 1,200,004 valid bytes turns the decision back to UTF-16LE.
    utf32 += bytes({0, 0, 0x11, 0});
    EXPECT_EQ(DecideEncoding(utf32, EncodingRule::MarkElseUtf16LE).encoding, TextEncoding::Utf16LE);
}

}  // namespace
}  // namespace quillbrook::text
