// The empty paragraph that ends a document after its last table is the
// file's own: a save keeps it, as the office suite reads it. Qt keeps a
// block after every table; only the one the renderer marks as its own is
// left out.

#include "../../../Core/TarnoEngine/ExternalTool.h"
#include "Document/TarnoDocument.h"
#include "Platform/ContentType.h"
#include "SuiteFidelity.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

using suitefidelity::open;

const std::string table =
    R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/></w:tblPr>)"
    R"(<w:tblGrid><w:gridCol w:w="4000"/></w:tblGrid><w:tr><w:tc>)"
    R"(<w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>Cell</w:t></w:r></w:p>)"
    R"(</w:tc></w:tr></w:tbl>)";
const std::string before = "<w:p><w:r><w:t>Before</w:t></w:r></w:p>";
// Spaced out, so that it shows on the page.
const std::string emptyLast = R"(<w:p><w:pPr><w:spacing w:before="600"/></w:pPr></w:p>)";

// "P" for each paragraph, "T" for each table.
std::string shapeOf(const RichDocument& model)
{
    std::string shape;
    for (const DocumentBlock& block : model.blocks)
        shape += std::holds_alternative<Paragraph>(block) ? 'P' : 'T';
    return shape;
}

TEST(LastParagraphFidelity, TheEmptyParagraphAfterTheLastTableSurvivesASave)
{
    const struct
    {
        const char* name;
        std::string body;
        const char* shape;
    } cases[] = {
        {"an empty paragraph ends it", before + table + emptyLast, "PTP"},
        {"the table ends it", before + table, "PT"},
        {"text ends it", before + table + "<w:p><w:r><w:t>After</w:t></w:r></w:p>", "PTP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TarnoDocument opened = open(suitefidelity::wordPackage(c.body), ContentType::docx());
        ASSERT_EQ(shapeOf(*opened.richDocument), c.shape);
        for (const ContentType& type : {ContentType::docx(), ContentType::odt()}) {
            SCOPED_TRACE(type.identifier().toStdString());
            const TarnoDocument again = open(suitefidelity::savedAfterEdit(opened, type), type);
            EXPECT_EQ(shapeOf(*again.richDocument), c.shape);
        }
    }
}

TEST(LastParagraphFidelity, TheSuiteReadsTheSaveWithItsLastParagraph)
{
    const auto soffice = testing::findTool("soffice");
    if (!soffice)
        GTEST_SKIP() << "the office suite is not installed";
    const Bytes original = suitefidelity::wordPackage(before + table + emptyLast);
    TarnoDocument opened = open(original, ContentType::docx());
    suitefidelity::SuiteRun suite;
    suite.add("original.docx", original);
    suite.add("saved.docx", suitefidelity::savedAfterEdit(opened, ContentType::docx()));
    ASSERT_TRUE(suite.convert(*soffice, "fodt"));
    const auto paragraphs = [&](const std::string& name) {
        return suitefidelity::occurrences(suite.converted(name), "<text:p");
    };
    ASSERT_GT(paragraphs("original.docx"), 0u);
    EXPECT_EQ(paragraphs("saved.docx"), paragraphs("original.docx"));
}

} // namespace
} // namespace tarno
