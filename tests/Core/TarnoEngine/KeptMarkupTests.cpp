// What a DOCX story holds that the model has no form for (shapes, charts)
// travels through a DOCX save as it was: its markup, the relationships it
// names and the parts they lead to, never a part outside the package.

#include "DocxTestSupport.h"
#include "KeptShapesDocx.h"

#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxRelationshipsParser.h"
#include "TarnoEngine/DocxWriter.h"
#include "TarnoEngine/KeptMarkup.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>

namespace tarno {
namespace {

using namespace docxtest;

std::vector<const KeptMarkup*> keptIn(const std::vector<DocumentBlock>& blocks)
{
    std::vector<const KeptMarkup*> kept;
    for (const DocumentBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            for (const Run& run : paragraph->runs) {
                if (const auto* element = std::get_if<KeptElement>(&run))
                    kept.push_back(element->markup.get());
            }
        }
    }
    return kept;
}

std::string joined(const KeptMarkup& markup)
{
    std::string text;
    for (const std::string& piece : markup.pieces)
        text += piece + "#";
    return text;
}

std::string partText(const OOXMLArchive& archive, const std::string& path)
{
    const Bytes bytes = archive.readPart(path);
    return std::string(bytes.begin(), bytes.end());
}

std::size_t count(const std::string& text, const std::string& what)
{
    std::size_t found = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++found;
    return found;
}

TEST(KeptMarkup, HeaderShapesAreKeptWithTheirNamespacesAndRelationships)
{
    const RichDocument document = DocxParser::parse(keptshapes::package(false));
    const auto kept = keptIn(document.headerBlocks);
    ASSERT_EQ(kept.size(), 2u);
    // The rule: its link is a relationship, its drawing id a hole, the
    // prefixes it uses declared on it, wp14 still ignorable.
    const std::string rule = joined(*kept[0]);
    EXPECT_EQ(rule.rfind("<w:drawing xmlns:", 0), 0u) << rule;
    EXPECT_NE(
        rule.find("xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\""),
        std::string::npos);
    EXPECT_NE(rule.find("<wp:wrapNone/>"), std::string::npos);
    EXPECT_NE(rule.find("xmlns:wp14="), std::string::npos);
    EXPECT_NE(rule.find(":Ignorable=\"wp14\""), std::string::npos);
    EXPECT_NE(rule.find("cmpd=\"dbl\""), std::string::npos);
    ASSERT_EQ(kept[0]->relationships.size(), 1u);
    EXPECT_TRUE(kept[0]->relationships[0].isExternal);
    EXPECT_EQ(kept[0]->relationships[0].target, "https://example.com/?a=1&b=2");
    EXPECT_TRUE(kept[0]->shownParagraphs.empty());
    // The circle keeps both its forms, and names the paragraph its text box
    // shows after the header's.
    const std::string circle = joined(*kept[1]);
    EXPECT_EQ(circle.rfind("<mc:AlternateContent", 0), 0u);
    EXPECT_NE(circle.find("<mc:Fallback><w:pict><v:oval"), std::string::npos);
    EXPECT_EQ(kept[1]->shownParagraphs, std::vector<std::string>{"{page}"});
    EXPECT_EQ(describe(std::get<Paragraph>(document.headerBlocks.at(0))), "<kept>|<kept>|Annual report");
    EXPECT_EQ(std::get<Paragraph>(document.headerBlocks.at(1)).shownBy.get(), kept[1]);
}

TEST(KeptMarkup, ADocxSaveWritesTheHeaderShapesBackOnce)
{
    const Bytes saved = DocxParser::writeToData(DocxParser::parse(keptshapes::package(false)));
    const OOXMLArchive archive(saved);
    const std::string header = partText(archive, "word/header1.xml");
    EXPECT_NE(header.find("prst=\"line\""), std::string::npos) << header;
    EXPECT_NE(header.find("prst=\"ellipse\""), std::string::npos);
    // The text box's paragraph is in its shape and its fallback, and
    // nowhere else.
    EXPECT_EQ(count(header, "PAGE"), 2u) << header;
    EXPECT_NE(header.find("Annual report"), std::string::npos);
    // The link the rule names is the header's own relationship.
    std::smatch link;
    ASSERT_TRUE(std::regex_search(header, link, std::regex("hlinkClick r:id=\"([^\"]+)\"")));
    const DocxRelationshipTable relationships =
        DocxRelationshipsParser::parse(archive.readPart("word/_rels/header1.xml.rels"));
    ASSERT_TRUE(relationships.contains(link[1]));
    EXPECT_EQ(relationships.at(link[1]).target, "https://example.com/?a=1&b=2");
    EXPECT_TRUE(relationships.at(link[1]).isExternal);

    // Read again, it holds the same, and its drawing ids are its own.
    const RichDocument again = DocxParser::parse(saved);
    EXPECT_EQ(keptIn(again.headerBlocks).size(), 2u);
    std::set<std::string> ids;
    const std::regex drawingId("docPr id=\"([0-9]+)\"");
    for (auto it = std::sregex_iterator(header.begin(), header.end(), drawingId);
         it != std::sregex_iterator(); ++it)
        EXPECT_TRUE(ids.insert((*it)[1]).second) << "drawing id " << (*it)[1] << " twice";
}

TEST(KeptMarkup, AChartTravelsWithItsPartsAndOneOutsideThePackageIsNotKept)
{
    const RichDocument document = DocxParser::parse(keptshapes::package(true));
    const auto kept = keptIn(document.blocks);
    ASSERT_EQ(kept.size(), 1u);
    ASSERT_EQ(kept[0]->parts.size(), 2u);
    EXPECT_EQ(kept[0]->parts[0].path, "word/charts/chart1.xml");
    EXPECT_EQ(kept[0]->parts[0].contentType,
              "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
    EXPECT_EQ(kept[0]->parts[1].path, "word/embeddings/Book1.xlsx");

    const OOXMLArchive archive(DocxParser::writeToData(document));
    const std::string body = partText(archive, "word/document.xml");
    std::smatch chart;
    ASSERT_TRUE(std::regex_search(body, chart, std::regex("c:chart r:id=\"([^\"]+)\"")));
    EXPECT_EQ(count(body, "<c:chart "), 1u);
    const DocxRelationshipTable relationships =
        DocxRelationshipsParser::parse(archive.readPart("word/_rels/document.xml.rels"));
    ASSERT_TRUE(relationships.contains(chart[1]));
    const auto chartPath =
        DocxRelationshipsParser::resolveTarget("word/document.xml", relationships.at(chart[1]).target);
    ASSERT_TRUE(chartPath);
    EXPECT_EQ(partText(archive, *chartPath),
              partText(OOXMLArchive(keptshapes::package(true)), "word/charts/chart1.xml"));
    // Its workbook comes along, named by the chart's own relationship.
    const DocxRelationshipTable chartRelationships = DocxRelationshipsParser::parse(
        archive.readPart(DocxRelationshipsParser::relationshipsPartPath(*chartPath)));
    ASSERT_TRUE(chartRelationships.contains("rId1"));
    const auto workbook =
        DocxRelationshipsParser::resolveTarget(*chartPath, chartRelationships.at("rId1").target);
    ASSERT_TRUE(workbook && archive.hasPart(*workbook));
    EXPECT_EQ(partText(archive, *workbook), "PK workbook bytes");
    // Both typed as they were.
    const std::string types = partText(archive, "[Content_Types].xml");
    EXPECT_NE(
        types.find("PartName=\"/" + *chartPath +
                   "\" ContentType=\"application/vnd.openxmlformats-officedocument.drawingml.chart+xml\""),
        std::string::npos)
        << types;
    EXPECT_NE(types.find("PartName=\"/" + *workbook + "\""), std::string::npos);
}

TEST(KeptMarkup, ATextBoxParagraphIsWrittenWhenItWasChangedOrIsNoneOfTheBoxs)
{
    RichDocument document = DocxParser::parse(keptshapes::package(false));
    ASSERT_GE(document.headerBlocks.size(), 2u);
    auto& shown = std::get<Paragraph>(document.headerBlocks[1]);
    ASSERT_EQ(plainText(shown), "{page}");
    RichDocument changed = document;
    std::get<Paragraph>(changed.headerBlocks[1]).runs = {TextRun{"Page {page}", {}}};
    const std::string header = partText(OOXMLArchive(DocxParser::writeToData(changed)), "word/header1.xml");
    EXPECT_NE(header.find(">Page <"), std::string::npos) << header;
    // The box's paragraph gone, one of the same text that is not the box's
    // stays.
    RichDocument replaced = document;
    replaced.headerBlocks[1] = Paragraph{{TextRun{"{page}", {}}}, {}};
    EXPECT_EQ(count(partText(OOXMLArchive(DocxParser::writeToData(replaced)), "word/header1.xml"), "PAGE"),
              3u);
}

} // namespace
} // namespace tarno
