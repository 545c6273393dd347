/*
 * Checks the two helpers that guard text put into XML. One escapes markup and drops characters or
 * broken UTF-8 that XML cannot hold, the other accepts a colour only as six hex digits. Both run
 * through tables of inputs.
 */
#include "TarnoEngine/XmlText.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarno;

TEST(XmlText, EscapesMarkupAndDropsWhatXmlForbids)
{
    struct Case
    {
        const char* name;
        std::string input;
        std::string expected;
    };
    // Some literals are split after a hex escape because C++ takes all following hex digits into
    // it, so "\x80b" would be one escape.
    const Case cases[] = {
        {"markup", "a<b&c>\"d'e", "a&lt;b&amp;c&gt;&quot;d'e"},
        {"controls dropped, tab and line feed kept", std::string("x\x01\x08\ty\n\x1Fz"), "x\ty\nz"},
        {"nul dropped", std::string("a\0b", 3), "ab"},
        {"carriage return kept as a reference", "a\rb", "a&#13;b"},
        {"multibyte kept", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"U+FFFE and U+FFFF dropped",
         "a\xEF\xBF\xBE\xEF\xBF\xBF"
         "b",
         "ab"},
        {"U+FFFD kept", "\xEF\xBF\xBD", "\xEF\xBF\xBD"},
        {"stray continuation and truncated sequence dropped",
         "a\x80"
         "b\xE2\x82",
         "ab"},
        {"overlong and surrogate encodings dropped",
         "a\xC0\xBC"
         "b\xED\xA0\x80"
         "c",
         "abc"},
        {"C1 control kept (allowed in XML 1.0)", "\xC2\x85", "\xC2\x85"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XmlText::escaped(c.input), c.expected);
    }
}

TEST(XmlText, HexColourIsExactlySixHexDigits)
{
    EXPECT_TRUE(XmlText::isHexColor("FF00aa"));
    EXPECT_TRUE(XmlText::isHexColor("000000"));
    // "GG0000" and the one with the quote have six characters, so a length check alone would let
    // them pass.
    for (const char* bad : {"", "FFF", "#FF0000", "FF00001", "GG0000", "FF\"/><", "auto"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(XmlText::isHexColor(bad));
    }
}
