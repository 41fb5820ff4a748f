/*
 * Checks the Windows-1252 conversion: every one of the 256 byte values decodes to one character
 * and encodes back unchanged, and characters outside the code page encode as question marks.
 */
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
    // The emoji takes two UTF-16 units and yields two question marks.
    EXPECT_EQ(EncodeWindows1252(u"a\u4e2db\U0001F600"), QByteArray("a?b??"));
}

}  // namespace
}  // namespace quillbrook::text
