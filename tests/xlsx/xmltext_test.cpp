/*
 * Tests the text escaping used when writing spreadsheet XML. Table cases pin the exact output of
 * AppendCellText, and a seeded random round trip checks that escaped text holds only characters
 * XML allows and decodes back to the input through a small reference reader. Further tests cover
 * attribute escaping, the XmlCanHold check, the two length counts and column-letter naming.
 */
#include "xlsx/xmltext.h"

#include <gtest/gtest.h>

#include <random>

namespace quillbrook::xlsx {
namespace {

// One table row: name becomes the generated test name, text is the input, and written is the exact
// XML expected.
struct EscapeCase {
    const char* name;
    std::string text;
    std::string written;
};

class CellTextEscape : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(CellTextEscape, WritesTheExpectedXml) {
    std::string out;
    AppendCellText(out, GetParam().text);
    EXPECT_EQ(out, GetParam().written);
}

// Control characters become _xHHHH_, a literal text that would read as such an escape gets its
// underscore written as _x005F_, and each invalid UTF-8 byte becomes U+FFFD (EF BF BD).
INSTANTIATE_TEST_SUITE_P(
    Cases, CellTextEscape,
    ::testing::Values(
        EscapeCase{"Plain", "abc 123", "abc 123"}, EscapeCase{"Markup", "<&>\"'", "&lt;&amp;&gt;\"'"},
        EscapeCase{"TabAndLineFeedStay", "a\tb\nc", "a\tb\nc"},
        EscapeCase{"CarriageReturn", "a\rb", "a&#13;b"},
        EscapeCase{"Nul", std::string("a\0b", 3), "a_x0000_b"},
        EscapeCase{"UnitSeparator", "\x1F", "_x001F_"}, EscapeCase{"DeleteStays", "\x7F", "\x7F"},
        EscapeCase{"EscapeLookalike", "_x0041_", "_x005F_x0041_"},
        EscapeCase{"LookalikeBeforeControl", "_x0041\x05", "_x005F_x0041_x0005_"},
        EscapeCase{"LowerCaseLookalike", "_xabcd", "_x005F_xabcd"},
        EscapeCase{"ShortLookalike", "_x004_", "_x004_"}, EscapeCase{"OtherLetter", "_y0041_", "_y0041_"},
        EscapeCase{"NonCharacters", "\xEF\xBF\xBE\xEF\xBF\xBF", "_xFFFE__xFFFF_"},
        EscapeCase{"LoneSurrogate", "\xED\xA0\x80", "_xD800_"},
        EscapeCase{"FourByteCharacter", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        EscapeCase{"InvalidByte", "a\xFF", "a\xEF\xBF\xBD"},
        EscapeCase{"TruncatedSequence", "\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        EscapeCase{"OverlongNul", "\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return std::string(info.param.name); });

/// What a reader gets from a <t> element's content: entities, then the format's escapes, left to right.
std::string readAsSpreadsheet(std::string_view xml) {
    std::string text;
    for (std::size_t at = 0; at < xml.size();) {
        if (xml[at] == '&') {
            // The escaper writes only complete entities, so a ';' is assumed to follow every '&'.
            const std::size_t end = xml.find(';', at);
            const std::string_view entity = xml.substr(at, end - at + 1);
            // Any entity other than these three is taken to be &amp;.
            text += entity == "&lt;" ? '<' : entity == "&gt;" ? '>' : entity == "&#13;" ? '\r' : '&';
            at = end + 1;
        } else if (xml.substr(at, 2) == "_x" && xml.size() - at >= 7 && xml[at + 6] == '_' &&
                   xml.substr(at + 2, 4).find_first_not_of("0123456789ABCDEFabcdef") ==
                       std::string_view::npos) {
            const unsigned unit = std::stoul(std::string(xml.substr(at + 2, 4)), nullptr, 16);
            if (unit < 0x80) {
                text += static_cast<char>(unit);
            } else {
                // Only U+FFFE and U+FFFF are escaped above ASCII in these strings.
                text += "\xEF\xBF";
                text += static_cast<char>(0x80 | (unit & 0x3F));
            }
            at += 7;
        } else {
            text += xml[at++];
        }
    }
    return text;
}

// True when xml has no control byte other than tab and line feed (a carriage return must appear as
// &#13;) and no U+FFFE or U+FFFF.
bool xmlCanHoldAll(std::string_view xml) {
    for (const char c : xml) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
            return false;
        }
    }
    return xml.find("\xEF\xBF\xBE") == std::string_view::npos &&
           xml.find("\xEF\xBF\xBF") == std::string_view::npos;
}

TEST(CellText, RandomTextReadsBackAsItWas) {
    // Pieces such as "_x", "00", "4", "1" and "_" combine into partial and complete escape
    // lookalikes, next to controls and markup.
    const std::vector<std::string> pieces = {
        "_",  "x",    "X",    "0", "4", "1", "F", "a", "_x",           "_x00",         "\r",
        "\n", "\x01", "\x1F", "<", "&", ">", ";", "é", "\xEF\xBF\xBE", "\xEF\xBF\xBF", " "};
    // A fixed seed makes any failure reproducible.
    std::mt19937 random(12);
    std::uniform_int_distribution<std::size_t> piece(0, pieces.size() - 1);
    // Lengths start at zero, so empty text is covered too.
    std::uniform_int_distribution<int> length(0, 12);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (int count = length(random); count > 0; --count) {
            text += pieces[piece(random)];
        }
        std::string xml;
        AppendCellText(xml, text);
        ASSERT_TRUE(xmlCanHoldAll(xml)) << text;
        ASSERT_EQ(readAsSpreadsheet(xml), text) << xml;
    }
}

TEST(AttributeText, KeepsWhiteSpaceAndQuotesThroughNormalisation) {
    std::string out;
    AppendAttributeText(out, "a\t\"b\"\r\n<&>");
    // Tab, CR and LF become character references so attribute-value normalisation cannot turn them
    // into spaces.
    EXPECT_EQ(out, "a&#9;&quot;b&quot;&#13;&#10;&lt;&amp;&gt;");
}

TEST(XmlCanHold, RefusesWhatNoXmlDocumentHolds) {
    EXPECT_TRUE(XmlCanHold("Sheet \xC3\xA9 \xF0\x9F\x98\x80\t"));
    // Rejected in turn: a control character, NUL, U+FFFF, an encoded lone surrogate and a
    // truncated two-byte lead.
    for (const std::string& text : {std::string("a\x01"), std::string(1, '\0'), std::string("\xEF\xBF\xBF"),
                                    std::string("\xED\xA0\x80"), std::string("\xC3")}) {
        EXPECT_FALSE(XmlCanHold(text)) << text;
    }
}

TEST(Lengths, CountCharactersAsTheFormatAndTheEyeDo) {
    // "a" counts 1, "é" 1 and the four-byte emoji 2 UTF-16 units, giving 4; counting characters
    // gives 3.
    EXPECT_EQ(Utf16Length("a\xC3\xA9\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(DisplayLength("a\xC3\xA9\xF0\x9F\x98\x80"), 3u);
}

TEST(ColumnLetters, CountInBase26WithoutZero) {
    // After Z the count carries with no zero digit: 26 is AA, 702 is AAA, and 16383 is XFD.
    const std::vector<std::pair<int, std::string>> cases = {{0, "A"},    {25, "Z"},    {26, "AA"},
                                                            {701, "ZZ"}, {702, "AAA"}, {16383, "XFD"}};
    for (const auto& [column, letters] : cases) {
        EXPECT_EQ(ColumnLetters(column), letters) << column;
    }
}

}  // namespace
}  // namespace quillbrook::xlsx
