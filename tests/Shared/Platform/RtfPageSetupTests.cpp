// The paper and margins read from an RTF file's document and section words.

#include "Platform/RtfPageSetup.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

TEST(RtfPageSetup, DocumentWordsThenTheSectionsOwnInPoints)
{
    const auto page = readRtfPageSetup(
        R"({\rtf1\ansi\paperw11906\paperh16838\margl1134\margr1134\margt1417\margb1417\headery709\footery709)"
        R"({\fonttbl{\f0 Times;}}{\header {\pard\margl5000 Head\par}}\sectd\marglsxn1440 \pard Text\par})");
    ASSERT_TRUE(page);
    EXPECT_DOUBLE_EQ(*page->width, 595.3);
    EXPECT_DOUBLE_EQ(*page->height, 841.9);
    // The section's left margin wins; the word inside the header's group is
    // none of the page's.
    EXPECT_DOUBLE_EQ(*page->marginLeft, 72);
    EXPECT_DOUBLE_EQ(*page->marginRight, 56.7);
    EXPECT_DOUBLE_EQ(*page->marginTop, 70.85);
    EXPECT_DOUBLE_EQ(*page->marginBottom, 70.85);
    EXPECT_DOUBLE_EQ(*page->headerDistance, 35.45);
    EXPECT_DOUBLE_EQ(*page->footerDistance, 35.45);
}

TEST(RtfPageSetup, NothingStatedOrNothingReadable)
{
    for (const char* rtf : {
             R"({\rtf1 plain \\paperw9000 text\par})",    // an escaped backslash is text
             R"({\rtf1{\*\generator \paperw9000;}text})", // inside a group
             R"({\rtf1\paperw-9000\margl text})",         // negative, or no number
             R"({\rtf1{\pict\bin4 }}}}\paperw9000}x})",   // raw bytes passed over: still in the picture
             "",
         }) {
        SCOPED_TRACE(rtf);
        EXPECT_EQ(readRtfPageSetup(rtf), std::nullopt);
    }
    // A page word right after raw bytes that hold braces is still read.
    const auto afterBinary = readRtfPageSetup(R"({\rtf1{\pict\bin2 }}}\paperw12240 x})");
    ASSERT_TRUE(afterBinary);
    EXPECT_DOUBLE_EQ(*afterBinary->width, 612);
}

} // namespace
} // namespace tarno
