// Sections of a DOCX body: what each w:sectPr states is read into the
// document's first section and its later sections, and written back
// section by section, headers and footers included.

#include "DocxTestSupport.h"

#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/DocxWriter.h"

#include <gtest/gtest.h>

#include <string>

using namespace tarno;

namespace {

using Format = PageNumbering::Format;

// Wraps one paragraph with one run in the given root element. The text goes in unescaped, so it
// must hold no markup characters.
std::string headerPart(std::string_view root, std::string_view text)
{
    return docxtest::partXml(root, "<w:p><w:r><w:t>" + std::string(text) + "</w:t></w:r></w:p>");
}

// Three sections: a portrait one numbered in roman from 1 with two columns,
// headers and a first page of its own; a landscape one numbering on in
// arabic from 1, starting on an odd page, with a header of its own; a
// portrait one that starts on the same page and keeps the second's header.
// Footnotes restart on each page, in the settings and in the second section.
Bytes threeSections()
{
    // A w:sectPr inside a paragraph's properties closes the section which that paragraph ends,
    // while the last section's stands directly in the body. The first break paragraph has no text
    // and the second holds "end", so both shapes of a closing paragraph are read. Lengths are in
    // twentieths of a point, so a width of 12240 is 612 points.
    const std::string body =
        R"(<w:p><w:r><w:t>one</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rH1"/>)"
        R"(<w:headerReference w:type="first" r:id="rH1F"/>)"
        R"(<w:pgSz w:w="12240" w:h="15840"/><w:pgMar w:top="1440" w:right="1440" w:bottom="1440" )"
        R"(w:left="1440" w:header="720" w:footer="720" w:gutter="0"/>)"
        R"(<w:pgNumType w:fmt="lowerRoman" w:start="1"/><w:cols w:num="2" w:space="360" w:sep="1"/>)"
        R"(<w:titlePg/></w:sectPr></w:pPr></w:p>)"
        R"(<w:p><w:r><w:t>two</w:t></w:r></w:p>)"
        R"(<w:p><w:pPr><w:sectPr><w:headerReference w:type="default" r:id="rH2"/>)"
        R"(<w:footnotePr><w:numFmt w:val="lowerLetter"/><w:numRestart w:val="eachPage"/></w:footnotePr>)"
        R"(<w:type w:val="oddPage"/><w:pgSz w:w="15840" w:h="12240" w:orient="landscape"/>)"
        R"(<w:pgMar w:top="720" w:right="1080" w:bottom="720" w:left="1080" w:header="360" )"
        R"(w:footer="360" w:gutter="0"/><w:pgNumType w:start="1"/>)"
        R"(<w:cols w:num="2" w:equalWidth="0"><w:col w:w="8000" w:space="720"/><w:col w:w="4960"/></w:cols>)"
        R"(</w:sectPr></w:pPr><w:r><w:t>end</w:t></w:r></w:p>)"
        R"(<w:p><w:r><w:t>three</w:t></w:r></w:p>)"
        R"(<w:sectPr><w:type w:val="continuous"/><w:pgSz w:w="12240" w:h="15840"/></w:sectPr>)";
    // The ids must match the r:id values in the body, since that is how a header reference reaches
    // its part. The settings part has an id too, but the body never names it: it is reached by the
    // relationship's type.
    const std::string relationships =
        docxtest::relationshipsXml(docxtest::relationship("rH1", "header", "header1.xml") +
                                   docxtest::relationship("rH1F", "header", "header2.xml") +
                                   docxtest::relationship("rH2", "header", "header3.xml") +
                                   docxtest::relationship("rS", "settings", "settings.xml"));
    // The first section states no w:footnotePr, so the restart and the start of 3 expected for the
    // document can come from the settings part alone.
    return docxtest::packageWithBody(
        body, {{"word/_rels/document.xml.rels", relationships},
               {"word/header1.xml", headerPart("hdr", "Front matter")},
               {"word/header2.xml", headerPart("hdr", "Title page")},
               {"word/header3.xml", headerPart("hdr", "Wide tables")},
               {"word/settings.xml",
                docxtest::partXml("settings", R"(<w:footnotePr><w:numRestart w:val="eachPage"/>)"
                                              R"(<w:numStart w:val="3"/></w:footnotePr>)")}});
}

// Tells a zone that states nothing, shown as "(inherited)", from one stated empty, which gives an
// empty string. Paragraph texts are joined without a separator, and blocks of other kinds add
// nothing.
std::string zoneText(const std::optional<std::vector<DocumentBlock>>& blocks)
{
    if (!blocks)
        return "(inherited)";
    std::string text;
    for (const DocumentBlock& block : *blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            text += docxtest::plainText(*paragraph);
    }
    return text;
}

// Holds for a freshly parsed document as well as for one saved and parsed again, so both tests
// share it. An ASSERT here leaves only this function, not the calling test, and guards the
// optional or the index used right after it.
void expectThreeSections(const RichDocument& document)
{
    // The first section is the document's own.
    ASSERT_TRUE(document.pageSetup);
    // 12240 / 20 = 612 and 15840 / 20 = 792 points.
    EXPECT_DOUBLE_EQ(document.pageSetup->width, 612);
    EXPECT_DOUBLE_EQ(document.pageSetup->height, 792);
    EXPECT_EQ(document.pageNumbering, (PageNumbering{Format::lowerRoman, 1}));
    EXPECT_EQ(document.columns.count, 2);
    // The w:space of 360 twentieths is 18 points.
    EXPECT_DOUBLE_EQ(document.columns.spacing, 18);
    EXPECT_TRUE(document.columns.separator);
    EXPECT_TRUE(document.differentFirstPage);
    EXPECT_EQ(zoneText(document.headerBlocks), "Front matter");
    EXPECT_EQ(zoneText(document.firstPageHeaderBlocks), "Title page");
    EXPECT_EQ(document.footnoteNumbering.restart, NoteNumbering::Restart::eachPage);
    EXPECT_EQ(document.footnoteNumbering.start, 3);

    // The first section lives in the document's own fields, so three sections leave two here, and
    // index 0 is the second one.
    ASSERT_EQ(document.laterSections.size(), 2u);
    const DocumentSection& wide = document.laterSections[0];
    // The type stands in the w:sectPr that closes this section, yet says how the same section
    // begins, not the next.
    EXPECT_EQ(wide.start, SectionStart::oddPage);
    ASSERT_TRUE(wide.page);
    // The file already states the landscape page with its longer side as the width, 15840 / 20 =
    // 792. Turning the page again because of w:orient would swap the sides back.
    EXPECT_DOUBLE_EQ(wide.page->width, 792);
    EXPECT_DOUBLE_EQ(wide.page->height, 612);
    EXPECT_DOUBLE_EQ(wide.page->marginLeft, 54);
    EXPECT_DOUBLE_EQ(wide.page->headerDistance, 18);
    // This section's w:pgNumType has a start but no format. It falls back to decimal and does not
    // take over the first section's roman.
    EXPECT_EQ(wide.pageNumberFormat, Format::decimal);
    EXPECT_EQ(wide.pageNumberStart, 1);
    EXPECT_FALSE(wide.differentFirstPage);
    EXPECT_EQ(wide.columns.count, 2);
    ASSERT_EQ(wide.columns.columns.size(), 2u);
    // Columns of unequal width carry their own sizes: 8000 / 20 = 400 points wide, with 720 / 20 =
    // 36 points after it.
    EXPECT_DOUBLE_EQ(wide.columns.columns[0].width, 400);
    EXPECT_DOUBLE_EQ(wide.columns.columns[0].spaceAfter, 36);
    EXPECT_EQ(wide.footnoteNumbering.format, NoteNumbering::Format::lowerLetter);
    EXPECT_EQ(wide.footnoteNumbering.restart, NoteNumbering::Restart::eachPage);
    // A header reference gives the section blocks of its own, while the footer, which no section
    // names, stays unset.
    EXPECT_EQ(zoneText(wide.headerBlocks), "Wide tables");
    EXPECT_EQ(zoneText(wide.footerBlocks), "(inherited)");

    const DocumentSection& last = document.laterSections[1];
    EXPECT_EQ(last.start, SectionStart::continuous);
    ASSERT_TRUE(last.page);
    EXPECT_DOUBLE_EQ(last.page->width, 612);
    // Without w:pgNumType there is no start value, so the numbering runs on from the section
    // before.
    EXPECT_FALSE(last.pageNumberStart);
    // Columns are not carried over: a section without w:cols has a single column, though the one
    // before it has two. Headers differ, and a missing reference there means the earlier header
    // goes on.
    EXPECT_TRUE(last.columns.isSingle());
    EXPECT_EQ(zoneText(last.headerBlocks), "(inherited)");

    // A break ends each section but the last.
    EXPECT_EQ(docxtest::describeBody(document), std::string("one / \x1D / two / end\x1D / three"));
}

} // namespace

TEST(DocxSections, EverySectionIsReadWithItsOwnSettings)
{
    expectThreeSections(DocxParser::parse(threeSections()));
}

TEST(DocxSections, EverySectionIsWrittenBackWithItsOwnSettings)
{
    const RichDocument read = DocxParser::parse(threeSections());
    const Bytes saved = DocxParser::writeToData(read);
    // The saved file must meet the same expectations as the source, so a setting lost or moved to
    // another section by the writer shows up here.
    expectThreeSections(DocxParser::parse(saved));
    // The second section's header is a part of its own; the third section
    // names none and so goes on with it.
    const Bytes part = OOXMLArchive(saved).readPart("word/document.xml");
    const std::string document(part.begin(), part.end());
    std::size_t sections = 0;
    // Matches the bare opening tag, so the count relies on the writer giving w:sectPr no
    // attributes. Stepping on by one character keeps find from returning the same match again.
    for (std::size_t at = document.find("<w:sectPr>"); at != std::string::npos;
         at = document.find("<w:sectPr>", at + 1))
        ++sections;
    EXPECT_EQ(sections, 3u);
    // The last opening tag belongs to the body's closing section, so a search from there to the
    // end of the part covers the third section and not the two before it.
    const std::size_t last = document.rfind("<w:sectPr>");
    EXPECT_EQ(document.find("headerReference", last), std::string::npos);
}

TEST(DocxSections, AModelWithoutSectionSettingsWritesNoneOfThem)
{
    RichDocument document;
    // The break character at the end of the text is what splits the body here. The model's
    // laterSections stays empty, so the writer has to produce a section that has no entry of its
    // own.
    document.blocks.emplace_back(Paragraph{{TextRun{"one\x1D", {}}}, {}});
    document.blocks.emplace_back(Paragraph{{TextRun{"two", {}}}, {}});
    const Bytes saved = DocxParser::writeToData(document);
    const Bytes part = OOXMLArchive(saved).readPart("word/document.xml");
    const std::string xml(part.begin(), part.end());
    // The whole part is searched for the bare names, so an attribute called w:type on some other
    // element would fail this as well.
    for (const char* absent : {"w:type", "w:cols", "w:footnotePr", "w:pgNumType", "w:titlePg", "w:docGrid"}) {
        SCOPED_TRACE(absent);
        EXPECT_EQ(xml.find(absent), std::string::npos);
    }
    const RichDocument again = DocxParser::parse(saved);
    ASSERT_EQ(again.laterSections.size(), 1u);
    // The break comes back as one later section equal to a default one, so the save added no
    // setting that the model did not hold.
    EXPECT_EQ(again.laterSections[0], DocumentSection{});
    EXPECT_FALSE(OOXMLArchive(saved).hasPart("word/settings.xml"));
}

TEST(DocxSections, APageNumberStyleShownAsDecimalKeepsItsNameThroughASave)
{
    // Three sections state a style with a start, a style alone, and a value whose decoded form,
    // a"b, contains a quote. Written back unescaped, that quote would end the attribute early.
    const std::string body =
        R"(<w:p><w:pPr><w:sectPr><w:pgNumType w:fmt="arabicAbjad" w:start="3"/></w:sectPr></w:pPr>)"
        R"(<w:r><w:t>one</w:t></w:r></w:p><w:p><w:pPr><w:sectPr><w:pgNumType w:fmt="hebrew1"/></w:sectPr></w:pPr>)"
        R"(<w:r><w:t>two</w:t></w:r></w:p><w:p><w:r><w:t>three</w:t></w:r></w:p>)"
        R"(<w:sectPr><w:pgNumType w:fmt="a&quot;b"/></w:sectPr>)";
    const RichDocument read = DocxParser::parse(docxtest::packageWithBody(body));
    // The format says how numbers are shown and the name beside it remembers what the file said,
    // so an unsupported style shows as decimal without being lost.
    const auto expectNames = [](const RichDocument& document) {
        EXPECT_EQ(document.pageNumbering.format, Format::decimal);
        EXPECT_EQ(document.pageNumbering.formatName, "arabicAbjad");
        EXPECT_EQ(document.pageNumbering.start, 3);
        ASSERT_EQ(document.laterSections.size(), 2u);
        EXPECT_EQ(document.laterSections[0].pageNumberFormatName, "hebrew1");
        // A value that is no style's name is not written back.
        EXPECT_EQ(document.laterSections[1].pageNumberFormatName, "");
    };
    expectNames(read);
    const Bytes saved = DocxParser::writeToData(read);
    const Bytes part = OOXMLArchive(saved).readPart("word/document.xml");
    const std::string xml(part.begin(), part.end());
    // Compares the element as a literal string, so the format has to come before the start. The
    // whole part is printed when it is not found.
    EXPECT_NE(xml.find(R"(<w:pgNumType w:fmt="arabicAbjad" w:start="3"/>)"), std::string::npos) << xml;
    expectNames(DocxParser::parse(saved));

    // A style chosen here replaces the file's own name.
    RichDocument chosen = read;
    // Only the format changes, and formatName still holds "arabicAbjad" in this copy. The writer
    // must therefore let a format other than decimal win over the remembered name.
    chosen.pageNumbering.format = Format::upperRoman;
    const Bytes rewritten = OOXMLArchive(DocxParser::writeToData(chosen)).readPart("word/document.xml");
    EXPECT_NE(std::string(rewritten.begin(), rewritten.end()).find(R"(w:fmt="upperRoman")"),
              std::string::npos);
}

TEST(DocxSections, EachSectionKeepsItsLineGridThroughASave)
{
    using Type = LineGrid::Type;
    struct Case
    {
        const char* name;
        const char* docGrid; // the element as a section states it
        LineGrid expected;
    };
    // The pitch is stated in twentieths of a point, so 360 gives 18 and 291 gives 14.55, while
    // charSpace is kept as the raw number. A pitch that is zero, negative, too large or unreadable
    // leaves the optional empty but does not discard the grid's type.
    const Case cases[] = {
        {"lines", R"(<w:docGrid w:type="lines" w:linePitch="360"/>)", {Type::lines, 18, std::nullopt}},
        {"lines and characters",
         R"(<w:docGrid w:type="linesAndChars" w:linePitch="291" w:charSpace="-3426"/>)",
         {Type::linesAndChars, 14.55, -3426}},
        {"characters snap",
         R"(<w:docGrid w:type="snapToChars" w:linePitch="400"/>)",
         {Type::snapToChars, 20, {}}},
        // What most documents state: a pitch without a grid.
        {"pitch only", R"(<w:docGrid w:linePitch="360"/>)", {Type::none, 18, {}}},
        {"no grid element", "", {}},
        {"unknown type", R"(<w:docGrid w:type="diagonal" w:linePitch="360"/>)", {Type::none, 18, {}}},
        {"no pitch", R"(<w:docGrid w:type="lines" w:linePitch="0"/>)", {Type::lines, std::nullopt, {}}},
        {"negative pitch",
         R"(<w:docGrid w:type="lines" w:linePitch="-360"/>)",
         {Type::lines, std::nullopt, {}}},
        {"pitch past any page",
         R"(<w:docGrid w:type="lines" w:linePitch="99999999"/>)",
         {Type::lines, std::nullopt, {}}},
        {"unreadable",
         R"(<w:docGrid w:type="lines" w:linePitch="wide" w:charSpace="9999999999"/>)",
         {Type::lines, std::nullopt, {}}},
    };
    // Each case is a section of its own, the last closing the body.
    std::string body;
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        // A case without a grid element still gets an empty w:sectPr. Without it two cases would
        // merge into one section and the indexes after it would no longer line up.
        const std::string properties = std::string("<w:sectPr>") + cases[k].docGrid + "</w:sectPr>";
        body += "<w:p>";
        if (k + 1 < std::size(cases))
            body += "<w:pPr>" + properties + "</w:pPr>";
        body += "<w:r><w:t>" + std::string(cases[k].name) + "</w:t></w:r></w:p>";
        if (k + 1 == std::size(cases))
            body += properties;
    }
    // Puts the document's own grid first and the later sections' after it in order, so entry k
    // belongs to cases[k].
    const auto grids = [](const RichDocument& document) {
        std::vector<LineGrid> all{document.lineGrid};
        for (const DocumentSection& section : document.laterSections)
            all.push_back(section.lineGrid);
        return all;
    };
    const RichDocument read = DocxParser::parse(docxtest::packageWithBody(body));
    const RichDocument again = DocxParser::parse(DocxParser::writeToData(read));
    // The pairs hold pointers, so neither document is copied, and both deduce the same type, as
    // the initializer list requires.
    for (const auto& [name, document] : {std::pair{"read", &read}, std::pair{"saved", &again}}) {
        SCOPED_TRACE(name);
        const std::vector<LineGrid> found = grids(*document);
        ASSERT_EQ(found.size(), std::size(cases));
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            SCOPED_TRACE(cases[k].name);
            EXPECT_EQ(found[k].type, cases[k].expected.type);
            // Presence is compared first and the values only when both exist. A missing pitch is
            // then reported as a failure instead of being dereferenced.
            EXPECT_EQ(found[k].pitch.has_value(), cases[k].expected.pitch.has_value());
            if (found[k].pitch && cases[k].expected.pitch)
                EXPECT_DOUBLE_EQ(*found[k].pitch, *cases[k].expected.pitch);
            // Compares the optionals whole, so an absent value must stay absent. In the unreadable
            // case 9999999999 does not fit a 32-bit integer and is expected to give none.
            EXPECT_EQ(found[k].charSpace, cases[k].expected.charSpace);
        }
    }
}

TEST(DocxSections, AParagraphOffTheLineGridStaysOffThroughASave)
{
    struct Case
    {
        const char* text;
        const char* properties;
        bool snaps;
    };
    // The paragraph's own element wins over its style, and one without w:val counts as on, which
    // is how "styled but back on" undoes the style's 0.
    const Case cases[] = {
        {"plain", "", true},
        {"own", R"(<w:snapToGrid w:val="0"/>)", false},
        {"styled", R"(<w:pStyle w:val="Free"/>)", false},
        {"styled but back on", R"(<w:pStyle w:val="Free"/><w:snapToGrid/>)", true},
        // The paragraph mark's w:snapToGrid is about the character grid.
        {"mark", R"(<w:rPr><w:snapToGrid w:val="0"/></w:rPr>)", true},
    };
    std::string body;
    for (const Case& c : cases)
        body +=
            std::string("<w:p><w:pPr>") + c.properties + "</w:pPr><w:r><w:t>" + c.text + "</w:t></w:r></w:p>";
    // The style turns the setting off for paragraphs and on for characters. A reader that mixed up
    // the two would let the 1 in the run properties cancel the 0, and the "styled" case would
    // fail.
    const std::string styles =
        R"(<w:style w:type="paragraph" w:styleId="Free"><w:name w:val="Free"/><w:pPr><w:snapToGrid w:val="0"/>)"
        R"(</w:pPr><w:rPr><w:snapToGrid w:val="1"/></w:rPr></w:style>)";
    const RichDocument read = DocxParser::parse(docxtest::packageWithBody(
        body, {{"word/styles.xml", docxtest::partXml("styles", styles)},
               {"word/_rels/document.xml.rels",
                docxtest::relationshipsXml(docxtest::relationship("rSt", "styles", "styles.xml"))}}));
    const RichDocument again = DocxParser::parse(DocxParser::writeToData(read));
    for (const auto& [name, document] : {std::pair{"read", &read}, std::pair{"saved", &again}}) {
        SCOPED_TRACE(name);
        // Results are matched to cases by position, so the count is asserted before indexing.
        const std::vector<Paragraph> paragraphs = document->paragraphs();
        ASSERT_EQ(paragraphs.size(), std::size(cases));
        for (std::size_t k = 0; k < std::size(cases); ++k) {
            SCOPED_TRACE(cases[k].text);
            EXPECT_EQ(paragraphs[k].style.snapToGrid, cases[k].snaps);
        }
    }
}

TEST(DocxSections, AnEmptyZoneIsWrittenOnlyWhereItHidesTheOneBeforeIt)
{
    // Sections that state their header empty: the first two follow a
    // document without one, the fourth follows the third's own.
    const auto empty = std::optional<std::vector<DocumentBlock>>(std::vector<DocumentBlock>{});
    // Both constants are optionals that hold a value: one an empty list, the other a single
    // paragraph. An unset optional would mean that the section states nothing.
    const auto own = std::optional<std::vector<DocumentBlock>>(
        std::vector<DocumentBlock>{Paragraph{{TextRun{"Chapter", {}}}, {}}});
    RichDocument document;
    // Four of the five paragraphs end in a break, which makes five sections: the document's own
    // and one for each of the four entries added below.
    for (int n = 0; n < 5; ++n)
        document.blocks.emplace_back(Paragraph{{TextRun{n < 4 ? "text\x1D" : "text", {}}}, {}});
    // Each footer is stated empty, but no section before has one to hide, so none needs a part.
    // Headers run empty, empty, own, empty, and just the last two make a difference to what a page
    // shows.
    for (const auto* header : {&empty, &empty, &own, &empty}) {
        DocumentSection section;
        section.headerBlocks = *header;
        section.footerBlocks = empty;
        document.laterSections.push_back(section);
    }
    const Bytes saved = DocxParser::writeToData(document);
    int zoneParts = 0;
    // Each comparison adds 0 or 1. Relationship parts lie under word/_rels and so are not counted.
    for (const std::string& name : OOXMLArchive(saved).listEntries())
        zoneParts += name.starts_with("word/header") || name.starts_with("word/footer");
    EXPECT_EQ(zoneParts, 2); // the third section's header, and the empty one that ends it

    const RichDocument again = DocxParser::parse(saved);
    ASSERT_EQ(again.laterSections.size(), 4u);
    // The stated empty zone comes back as unset. With no header before it, both forms show the
    // same, so leaving it out loses nothing visible.
    EXPECT_EQ(zoneText(again.laterSections[0].headerBlocks), "(inherited)");
    EXPECT_EQ(zoneText(again.laterSections[1].footerBlocks), "(inherited)");
    EXPECT_EQ(zoneText(again.laterSections[2].headerBlocks), "Chapter");
    // An empty string rather than "(inherited)" proves that the empty header was written as a
    // part. Had it been left out, "Chapter" would run on into this section.
    EXPECT_EQ(zoneText(again.laterSections[3].headerBlocks), "");
}
