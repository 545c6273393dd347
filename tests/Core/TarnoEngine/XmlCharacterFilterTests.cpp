// Removing the characters XML does not allow from a text that comes in
// pieces gives what removing them from the whole text gives.

#include "TarnoEngine/XmlCharacterFilter.h"

#include <gtest/gtest.h>

#include <string>

namespace tarno {
namespace {

std::string removedWhole(const std::string& text)
{
    const Bytes kept = removeDisallowedXmlCharacters(Bytes(text.begin(), text.end()));
    return std::string(kept.begin(), kept.end());
}

TEST(XmlCharacterPieces, CutAnywhereTheTextComesOutAsWhole)
{
    const struct
    {
        const char* name;
        std::string text;
        bool valid;
        bool removed;
    } cases[] = {
        {"nothing to remove", "plain \xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E text", true, false},
        {"controls and U+FFFF between characters of every length",
         "a\x01\xC3\xA9\x1F\xE2\x82\xAC\xEF\xBF\xBF\xF0\x9D\x84\x9E\xEF\xBF\xBE\tb", true, true},
        {"no UTF-8 from the start", std::string("\xFF\xFE<\x00?\x00", 6), false, false},
        {"a character the text ends inside", "ends in \xE2\x82", false, false},
        {"a broken character", "broken \xE2\x28\xA1 here", false, false},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const std::string expected = removedWhole(testCase.text);
        // Every cut into two pieces, and pieces of one byte.
        for (std::size_t cut = 0; cut <= testCase.text.size() + 1; ++cut) {
            SCOPED_TRACE(cut);
            XmlCharacterPieces pieces;
            std::string out;
            if (cut <= testCase.text.size()) {
                pieces.add(std::string_view(testCase.text).substr(0, cut), out);
                pieces.add(std::string_view(testCase.text).substr(cut), out);
            } else {
                for (const char c : testCase.text)
                    pieces.add(std::string_view(&c, 1), out);
            }
            pieces.finish(out);
            EXPECT_EQ(out, expected);
            EXPECT_EQ(pieces.valid(), testCase.valid);
            EXPECT_EQ(pieces.removedAny(), testCase.removed);
        }
    }
}

// Known only at the end: the text is no UTF-8 after a removal, which the
// whole removal would not have made.
TEST(XmlCharacterPieces, SaysWhenTheTextProvesNoUtf8AfterARemoval)
{
    XmlCharacterPieces pieces;
    std::string out;
    pieces.add("a\x01", out);
    pieces.add("b\xFF", out);
    pieces.finish(out);
    EXPECT_EQ(out, "ab\xFF");
    EXPECT_FALSE(pieces.valid());
    EXPECT_TRUE(pieces.removedAny());
    EXPECT_EQ(removedWhole("a\x01"
                           "b\xFF"),
              "a\x01"
              "b\xFF");
}

} // namespace
} // namespace tarno
