/*
 * Reads relationship XML into a table keyed by id, resolves targets against the part that names
 * them, and compares the texts of the DOCX errors. No package is opened: the parser gets bytes
 * built in the test, and the path and error checks pass plain strings to static functions. A
 * target that has no place inside the package resolves to std::nullopt rather than to an error, so
 * a caller has to test the result before using it.
 */
#include "DocxTestSupport.h"

#include "TarnoEngine/DocxError.h"
#include "TarnoEngine/DocxRelationshipsParser.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace docxtest;

TEST(DocxRelationshipsParser, ShortensTypesAndKeepsTheLaterOfTwoIds)
{
    // Four ids survive. The second r1 replaces the first, and r4 counts despite its namespace
    // prefix. r5 has no Target, r6 sits in an element of another name, and the tag of r7 is not
    // closed; that error at the end leaves the entries before it in the table.
    const auto table = DocxRelationshipsParser::parse(fixture::toBytes(relationshipsXml(
        relationship("r1", "image", "media/a.png") +
        relationship("r2", "hyperlink", "https://x.test/", R"(TargetMode="External")") +
        relationship("r3", "header", "header1.xml") + relationship("r1", "image", "media/b.png") +
        R"(<p:Relationship xmlns:p="x" Id="r4" Type="t" Target="prefixed.xml"/>)"
        R"(<Relationship Id="r5" Type="t"/><MyRelationship Id="r6" Type="t" Target="x"/>)"
        R"(<Relationship Id="r7" Type="t" Target="after-an-error")")));
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(table.at("r1").type, "image");
    EXPECT_EQ(table.at("r1").target, "media/b.png");
    EXPECT_EQ(table.at("r2").type, "hyperlink");
    EXPECT_TRUE(table.at("r2").isExternal);
    EXPECT_FALSE(table.at("r1").isExternal);
    // Image and hyperlink types come back as short words, but a header's type stays the full URI,
    // so code that compares types must expect both forms.
    EXPECT_EQ(table.at("r3").type,
              "http://schemas.openxmlformats.org/officeDocument/2006/relationships/header");
    EXPECT_EQ(table.at("r4").target, "prefixed.xml");
}

TEST(DocxRelationshipsParser, ResolvesTargetsInsideThePackage)
{
    struct Case
    {
        std::string source;
        std::string target;
        std::optional<std::string> expected;
    };
    // Relative targets start from the source part's folder: "../media/image1.png" seen from word/
    // drops "word" and leaves "media/image1.png". One more ".." would climb above the package
    // root, which gives no result.
    const std::vector<Case> cases{
        {"word/document.xml", "media/image1.png", "word/media/image1.png"},
        {"word/document.xml", "../media/image1.png", "media/image1.png"},
        {"word/document.xml", "/word/media/image1.png", "word/media/image1.png"},
        {"word/document.xml", "./media//x.png", "word/media/x.png"},
        {"word/document.xml", "media/a.png#frag", "word/media/a.png"},
        {"word/document.xml", "../../etc/passwd", std::nullopt},
        {"word/document.xml", "/../x.png", std::nullopt},
        {"word/document.xml", "http://example.com/x.png", std::nullopt},
        {"word/document.xml", "C:\\x.png", std::nullopt},
        {"word/document.xml", "", std::nullopt},
        {"word/sub/header1.xml", "../media/x.png", "word/media/x.png"},
        {"document.xml", "media/x.png", "media/x.png"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.source + " -> " + entry.target);
        EXPECT_EQ(DocxRelationshipsParser::resolveTarget(entry.source, entry.target), entry.expected);
    }
    EXPECT_EQ(DocxRelationshipsParser::relationshipsPartPath("word/document.xml"),
              "word/_rels/document.xml.rels");
    EXPECT_EQ(DocxRelationshipsParser::relationshipsPartPath("word/header2.xml"),
              "word/_rels/header2.xml.rels");
}

TEST(DocxError, DescriptionsAreTheFixedTextsWithTheirDetail)
{
    // The detail follows a fixed text, and an empty detail is replaced by "Unknown".
    EXPECT_STREQ(DocxError::xmlParsingFailed("junk after document element").what(),
                 "Failed to parse DOCX XML: junk after document element");
    EXPECT_STREQ(DocxError::xmlParsingFailed("").what(), "Failed to parse DOCX XML: Unknown");
    EXPECT_STREQ(DocxError::missingRequiredPart("word/document.xml").what(),
                 "Required part missing from DOCX: word/document.xml");
    EXPECT_STREQ(DocxError::notImplemented("Charts").what(), "Charts is not yet implemented");
    EXPECT_EQ(DocxError::missingRequiredPart("p").kind(), DocxError::Kind::missingRequiredPart);
}

} // namespace
} // namespace tarno
