// What places things apart from the lines, through a save: anchored
// pictures (where from, how far, wrap, in front or behind), framed
// paragraphs and the column grid of tables whose cells span columns.

#include "DocxTestSupport.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarno {
namespace {

using namespace docxtest;

// Feeds hand-written WordprocessingML to the DOCX parser, compares the placement it reads with
// expected values, then saves, parses again and compares once more. Pictures are built from the
// inside out: placement makes the position elements, anchoredPicture wraps them in a drawing, and
// packageWithPicture puts that drawing in both a body and a header. Frames and tables go through
// readBody instead. The XML counts in EMU (12700 a point) or twips (20 a point) while the model
// holds points, so the expected numbers are the converted ones.
const std::string png = fixture::toString(
    Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x48,
          0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
          0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00, 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78,
          0x9C, 0x63, 0xF8, 0xCF, 0xC0, 0xF0, 0x1F, 0x00, 0x05, 0x00, 0x01, 0xFF, 0x89, 0x99,
          0x3D, 0x1D, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82});

// A picture anchored with `attributes` on wp:anchor and `placement` (the
// wp:positionH, wp:positionV and wrap elements) inside it.
std::string anchoredPicture(std::string_view attributes, std::string_view placement)
{
    // With simplePos="0" the position comes from wp:positionH and wp:positionV, and the
    // wp:simplePos element at 0, 0 has no effect. Since simplePos and locked are written here,
    // `attributes` must not repeat them: an attribute given twice is not well-formed XML.
    // `placement` has to bring the extent, as nothing else here does.
    return R"(<w:r><w:drawing><wp:anchor simplePos="0" locked="0" )" + std::string(attributes) +
           R"(><wp:simplePos x="0" y="0"/>)" + std::string(placement) +
           R"(<wp:docPr id="1" name="Logo"/><a:graphic><a:graphicData>)"
           R"(<pic:pic xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">)"
           R"(<pic:blipFill><a:blip r:embed="rPng"/></pic:blipFill></pic:pic></a:graphicData></a:graphic>)"
           "</wp:anchor></w:drawing></w:r>";
}

// The placement before the extent, as the schema orders it.
std::string placement(std::string_view positions, std::string_view wrap)
{
    // The extent is 100 by 50 points: 1270000 / 12700 and 635000 / 12700.
    return std::string(positions) + R"(<wp:extent cx="1270000" cy="635000"/>)" + std::string(wrap);
}

// A body and a header of one paragraph each that hold `picture` after a
// word.
Bytes packageWithPicture(const std::string& picture)
{
    // The same XML goes into two parts, so the rPng it names must exist in the relationships of
    // each.
    const std::string paragraph = "<w:p><w:r><w:t>Text</w:t></w:r>" + picture + "</w:p>";
    // Both relationships lead to one media entry, but each is resolved from its own part: the
    // document's list serves the body, header1.xml.rels the header.
    return packageWithBody(
        paragraph + R"(<w:sectPr><w:headerReference w:type="default" r:id="rHead"/></w:sectPr>)",
        {{"word/_rels/document.xml.rels", relationshipsXml(relationship("rHead", "header", "header1.xml") +
                                                           relationship("rPng", "image", "media/logo.png"))},
         {"word/header1.xml", partXml("hdr", paragraph)},
         {"word/_rels/header1.xml.rels", relationshipsXml(relationship("rPng", "image", "media/logo.png"))},
         {"word/media/logo.png", png}});
}

// Gives the anchor of the first picture in the top-level paragraphs. An empty result can mean a
// picture without an anchor or no picture at all, so the second case also records a failure;
// otherwise two documents that had both lost the picture would compare as equal.
std::optional<PictureAnchor> anchorIn(const std::vector<DocumentBlock>& blocks)
{
    for (const DocumentBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            for (const Run& run : paragraph->runs) {
                if (const auto* image = std::get_if<ImageRun>(&run))
                    return image->anchor;
            }
        }
    }
    ADD_FAILURE() << "no picture";
    return std::nullopt;
}

std::string partText(const Bytes& package, const std::string& part)
{
    return fixture::toString(OOXMLArchive(package).readPart(part));
}

TEST(PlacementFidelity, AnchoredPicturesKeepWhereTheyStandThroughASave)
{
    using Anchor = PictureAnchor;
    struct Case
    {
        const char* name;
        std::string attributes;
        std::string placement;
        Anchor expected;
    };
    // Only what differs from a default PictureAnchor is set. The column and paragraph origins and
    // the absence of wrap in the XML below are therefore expected to match the defaults.
    Anchor logo; // a header logo behind the text, out into the margin
    logo.behindText = true;
    // -457200 / 12700 is -36 and, for the vertical offset, -228600 / 12700 is -18. Negative
    // offsets have to keep their sign, as they take the logo to the left of the column and above
    // the paragraph.
    logo.horizontalOffset = -36;
    logo.verticalOffset = -18;
    // 114300 / 12700 is 9 on both sides.
    logo.distanceLeft = logo.distanceRight = 9;
    // The value of relativeHeight as it stands: it is an order, not a length, so it is not
    // converted.
    logo.stackOrder = 251658240;
    Anchor centred; // centred on the page, a little below the margin's top
    centred.horizontalFrom = Anchor::HorizontalFrom::page;
    // One axis is aligned and the other offset, so the two must be read and saved independently of
    // each other.
    centred.horizontalAlignment = Anchor::Alignment::center;
    centred.verticalFrom = Anchor::VerticalFrom::margin;
    // 76200 / 12700 is 6.
    centred.verticalOffset = 6;
    centred.allowOverlap = false;
    centred.layoutInCell = false;
    Anchor corner; // in the bottom right corner of the right margin
    corner.horizontalFrom = Anchor::HorizontalFrom::rightMargin;
    corner.horizontalAlignment = Anchor::Alignment::end;
    corner.verticalFrom = Anchor::VerticalFrom::bottomMargin;
    // The XML says "right" on one axis and "bottom" on the other; the model uses `end` for both,
    // so the writer has to pick the word that fits the axis.
    corner.verticalAlignment = Anchor::Alignment::end;
    const std::string column =
        R"(<wp:positionH relativeFrom="column"><wp:posOffset>-457200</wp:posOffset></wp:positionH>)"
        R"(<wp:positionV relativeFrom="paragraph"><wp:posOffset>-228600</wp:posOffset></wp:positionV>)";
    for (const Case& c : {
             Case{"behind the text, out into the margin",
                  R"(distT="0" distB="0" distL="114300" distR="114300" relativeHeight="251658240" )"
                  R"(behindDoc="1" layoutInCell="1" allowOverlap="1")",
                  placement(column, "<wp:wrapNone/>"), logo},
             Case{"aligned on the page",
                  R"(distT="0" distB="0" distL="0" distR="0" relativeHeight="0" behindDoc="0" )"
                  R"(layoutInCell="0" allowOverlap="0")",
                  placement(R"(<wp:positionH relativeFrom="page"><wp:align>center</wp:align></wp:positionH>)"
                            R"(<wp:positionV relativeFrom="margin"><wp:posOffset>76200</wp:posOffset>)"
                            "</wp:positionV>",
                            "<wp:wrapNone/>"),
                  centred},
             Case{"in a corner of the margins",
                  R"(distT="0" distB="0" distL="0" distR="0" relativeHeight="0" behindDoc="0" )"
                  R"(layoutInCell="1" allowOverlap="1")",
                  placement(R"(<wp:positionH relativeFrom="rightMargin"><wp:align>right</wp:align>)"
                            R"(</wp:positionH><wp:positionV relativeFrom="bottomMargin">)"
                            "<wp:align>bottom</wp:align></wp:positionV>",
                            "<wp:wrapNone/>"),
                  corner},
         }) {
        SCOPED_TRACE(c.name);
        // Every case is checked four times: body and header as read, then body and header after a
        // save.
        const Bytes original = packageWithPicture(anchoredPicture(c.attributes, c.placement));
        const RichDocument read = DocxParser::parse(original);
        // An optional is compared with a plain anchor, so a picture read without an anchor fails
        // too: an empty optional equals no value.
        EXPECT_EQ(anchorIn(read.blocks), c.expected) << "body";
        EXPECT_EQ(anchorIn(read.headerBlocks), c.expected) << "header";
        const Bytes saved = DocxParser::writeToData(read);
        const RichDocument back = DocxParser::parse(saved);
        EXPECT_EQ(anchorIn(back.blocks), c.expected) << "body saved";
        EXPECT_EQ(anchorIn(back.headerBlocks), c.expected) << "header saved";
        // The body's picture must not turn into an inline one on the way out.
        EXPECT_EQ(partText(saved, "word/document.xml").find("<wp:inline"), std::string::npos);
    }
}

TEST(PlacementFidelity, APictureTheTextWrapsAroundKeepsItsAnchorAndWrapInTheBodyAndInAHeader)
{
    // Wrap and side are separate fields: wp:wrapSquare gives the first and its wrapText the
    // second. The vertical offset is 0, while the horizontal place is an alignment.
    const std::string square =
        anchoredPicture(R"(distT="0" distB="0" distL="0" distR="0" relativeHeight="2" behindDoc="0" )"
                        R"(layoutInCell="1" allowOverlap="1")",
                        placement(R"(<wp:positionH relativeFrom="margin"><wp:align>right</wp:align>)"
                                  R"(</wp:positionH><wp:positionV relativeFrom="paragraph"><wp:posOffset>0)"
                                  "</wp:posOffset></wp:positionV>",
                                  R"(<wp:wrapSquare wrapText="right"/>)"));
    const RichDocument read = DocxParser::parse(packageWithPicture(square));
    const std::optional<PictureAnchor> header = anchorIn(read.headerBlocks);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->wrap, PictureAnchor::Wrap::square);
    EXPECT_EQ(header->wrapSide, PictureAnchor::WrapSide::right);
    EXPECT_EQ(header->horizontalAlignment, PictureAnchor::Alignment::end);
    // The fields are checked one by one on the header alone; equality then carries those checks
    // over to the body and, further down, to both after the save. The ASSERT above matters for
    // this, as two empty anchors would be equal.
    EXPECT_EQ(anchorIn(read.blocks), header);
    const RichDocument back = DocxParser::parse(DocxParser::writeToData(read));
    EXPECT_EQ(anchorIn(back.headerBlocks), header);
    EXPECT_EQ(anchorIn(back.blocks), header);
}

TEST(PlacementFidelity, FramedParagraphsKeepTheirFrameThroughASave)
{
    struct Case
    {
        const char* name;
        std::string element;
        FramePlacement expected;
    };
    // Fields the XML does not mention stay at their defaults, so the comparison also catches a
    // value the parser makes up.
    FramePlacement pageNumber;
    pageNumber.wrap = FramePlacement::Wrap::around;
    pageNumber.verticalAnchor = FramePlacement::Anchor::text;
    pageNumber.horizontalAnchor = FramePlacement::Anchor::margin;
    pageNumber.horizontalAlignment = FramePlacement::Alignment::right;
    // w:y="1" is one twip, 1 / 20 of a point. Rounding to whole points would turn it into 0 and
    // lose the offset.
    pageNumber.y = 0.05;
    FramePlacement boxed;
    // All lengths of the box are twips divided by 20: 2000 gives 100, 720 gives 36, 180 gives 9,
    // 90 gives 4.5, 1440 gives 72 and 2880 gives 144.
    boxed.width = 100;
    boxed.height = 36;
    boxed.heightRule = FramePlacement::HeightRule::exact;
    boxed.horizontalSpace = 9;
    boxed.verticalSpace = 4.5;
    boxed.wrap = FramePlacement::Wrap::notBeside;
    boxed.horizontalAnchor = FramePlacement::Anchor::page;
    boxed.verticalAnchor = FramePlacement::Anchor::page;
    boxed.x = 72;
    boxed.y = 144;
    FramePlacement dropCap;
    dropCap.dropCap = FramePlacement::DropCap::drop;
    // A number of text lines, taken over without conversion.
    dropCap.dropCapLines = 3;
    dropCap.wrap = FramePlacement::Wrap::around;
    dropCap.verticalAnchor = FramePlacement::Anchor::text;
    dropCap.horizontalAnchor = FramePlacement::Anchor::text;
    for (
        const Case& c : {
            Case{
                "a page number at the right",
                R"(<w:framePr w:wrap="around" w:vAnchor="text" w:hAnchor="margin" w:xAlign="right" w:y="1"/>)",
                pageNumber},
            Case{"a box at a place on the page",
                 R"(<w:framePr w:w="2000" w:h="720" w:hRule="exact" w:hSpace="180" w:vSpace="90" )"
                 R"(w:wrap="notBeside" w:hAnchor="page" w:vAnchor="page" w:x="1440" w:y="2880"/>)",
                 boxed},
            Case{
                "a drop cap",
                R"(<w:framePr w:dropCap="drop" w:lines="3" w:wrap="around" w:vAnchor="text" w:hAnchor="text"/>)",
                dropCap},
        }) {
        SCOPED_TRACE(c.name);
        const RichDocument read =
            readBody("<w:p><w:pPr>" + c.element + "</w:pPr><w:r><w:t>framed</w:t></w:r></w:p>");
        EXPECT_EQ(paragraphAt(read, 0).style.frame, c.expected);
        // A frame that was read into the paragraph style must not also be reported as a text box
        // that was not kept.
        EXPECT_FALSE(read.unkept.textBoxes);
        const RichDocument back = DocxParser::parse(DocxParser::writeToData(read));
        EXPECT_EQ(paragraphAt(back, 0).style.frame, c.expected);
    }
}

TEST(PlacementFidelity, ASpannedGridOfUnevenColumnsIsSavedAsItsGrid)
{
    // Every cell spans columns of its own widths: no cell alone tells
    // what a column is, the grid does.
    const std::vector<int> grid{500, 3000, 800, 2000, 400, 2660};
    std::string xml = "<w:tbl><w:tblGrid>";
    for (const int width : grid)
        xml += R"(<w:gridCol w:w=")" + std::to_string(width) + R"("/>)";
    xml += "</w:tblGrid>";
    // `width` must be the sum of the grid columns the cell covers, or the cells would contradict
    // the grid.
    const auto cell = [](int span, int width) {
        return R"(<w:tc><w:tcPr><w:tcW w:w=")" + std::to_string(width) +
               R"(" w:type="dxa"/><w:gridSpan w:val=")" + std::to_string(span) +
               R"("/></w:tcPr><w:p><w:r><w:t>cell</w:t></w:r></w:p></w:tc>)";
    };
    // The cells here cover 500 + 3000, then 800 + 2000 + 400, then 2660. In the next row they
    // cover 500, then 3000 + 800, then 2000 + 400 + 2660. No cell in either row ends between the
    // columns of 2000 and 400, so those two widths can be known only from the grid.
    xml += "<w:tr>" + cell(2, 3500) + cell(3, 3200) + cell(1, 2660) + "</w:tr>";
    xml += "<w:tr>" + cell(1, 500) + cell(2, 3800) + cell(3, 5060) + "</w:tr></w:tbl>";
    // An empty paragraph follows the table, which stays block 0.
    const RichDocument read = readBody(xml + "<w:p/>");
    const RichDocument back = DocxParser::parse(DocxParser::writeToData(read));
    const std::vector<double>& columns = tableAt(back, 0).gridColumns;
    // Fatal, because the loop below uses the index of one list on the other.
    ASSERT_EQ(columns.size(), grid.size());
    // Points times 20 are twips again; a difference of one twip is allowed for rounding on the
    // way.
    for (std::size_t k = 0; k < grid.size(); ++k)
        EXPECT_NEAR(columns[k] * 20, grid[k], 1) << "column " << k;
}

} // namespace
} // namespace tarno
