// Sections in OpenDocument: a later section that starts a page has a master
// page of its own, with its page layout (paper, page numbers, columns, odd
// or even first page) and its zones; footnote numbering is the notes
// configuration.

#include "ODTTestSupport.h"

#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTWriter.h"

#include <gtest/gtest.h>

using namespace tarno;

namespace {

using Format = PageNumbering::Format;

Paragraph paragraph(std::string text)
{
    return Paragraph{{TextRun{std::move(text), {}}}, {}};
}

std::string zoneText(const std::optional<std::vector<DocumentBlock>>& blocks)
{
    if (!blocks)
        return "(inherited)";
    std::string text;
    for (const DocumentBlock& block : *blocks) {
        if (const auto* read = std::get_if<Paragraph>(&block))
            text += odtfixture::plainText(*read);
    }
    return text;
}

// Roman pages, then a landscape section from an odd page numbered from 1 in
// two columns with a header of its own, then a portrait one going on.
RichDocument threeSections()
{
    RichDocument model;
    model.pageSetup = PageSetup{};
    model.pageNumbering = {Format::lowerRoman, 1};
    model.headerBlocks = {paragraph("Front matter")};
    model.footnoteNumbering.restart = NoteNumbering::Restart::eachPage;
    model.footnoteNumbering.start = 3;
    model.blocks = {paragraph("one\x1D"), paragraph("two\x1D"), paragraph("three")};
    DocumentSection wide;
    wide.start = SectionStart::oddPage;
    wide.page = PageSetup{};
    std::swap(wide.page->width, wide.page->height);
    wide.pageNumberStart = 1;
    wide.columns.count = 2;
    wide.columns.spacing = 18;
    wide.headerBlocks = std::vector<DocumentBlock>{paragraph("Wide tables")};
    DocumentSection tall;
    tall.page = PageSetup{};
    model.laterSections = {wide, tall};
    return model;
}

} // namespace

TEST(ODTSections, EachSectionThatStartsAPageKeepsItsSettings)
{
    const RichDocument again = ODTParser::parse(ODTWriter::writeToData(threeSections()));
    EXPECT_EQ(again.pageNumbering.format, Format::lowerRoman);
    EXPECT_EQ(again.footnoteNumbering.restart, NoteNumbering::Restart::eachPage);
    EXPECT_EQ(again.footnoteNumbering.start, 3);
    ASSERT_EQ(again.laterSections.size(), 2u);
    const DocumentSection& wide = again.laterSections[0];
    EXPECT_EQ(wide.start, SectionStart::oddPage);
    ASSERT_TRUE(wide.page);
    EXPECT_NEAR(wide.page->width, 792, 0.01);
    EXPECT_NEAR(wide.page->height, 612, 0.01);
    EXPECT_EQ(wide.pageNumberFormat, Format::decimal);
    EXPECT_EQ(wide.pageNumberStart, 1);
    EXPECT_EQ(wide.columns.count, 2);
    EXPECT_NEAR(wide.columns.spacing, 18, 0.01);
    EXPECT_EQ(zoneText(wide.headerBlocks), "Wide tables");
    const DocumentSection& tall = again.laterSections[1];
    EXPECT_EQ(tall.start, SectionStart::nextPage);
    ASSERT_TRUE(tall.page);
    EXPECT_NEAR(tall.page->width, 612, 0.01);
    EXPECT_FALSE(tall.pageNumberStart);
    // The third section goes on with the second's header.
    EXPECT_EQ(zoneText(tall.headerBlocks), "Wide tables");
}

TEST(ODTSections, ASectionGoingOnOnItsPageStartsNoPage)
{
    // The format starts a master page only on a new page: a continuous
    // section on the same paper is written without one rather than with a
    // page break the document does not have.
    RichDocument model;
    model.blocks = {paragraph("one\x1D"), paragraph("two")};
    DocumentSection continuous;
    continuous.start = SectionStart::continuous;
    model.laterSections = {continuous};
    const Bytes saved = ODTWriter::writeToData(model);
    const std::string content = odtfixture::part(saved, "content.xml");
    EXPECT_EQ(content.find("master-page-name"), std::string::npos);
    EXPECT_EQ(content.find("fo:break-before"), std::string::npos);
    EXPECT_TRUE(ODTParser::parse(saved).laterSections.empty());
}
