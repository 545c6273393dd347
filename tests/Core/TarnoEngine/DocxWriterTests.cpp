// The XML the DOCX writer produces, part by part, without a package.

#include "TarnoEngine/DocxWriter.h"
#include "TarnoEngine/XmlReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace tarno;

namespace {

using ListType = ParagraphStyle::ListType;

// The map is keyed and sorted by path, so the writer's order is lost here; pathsOf is the helper
// for checking order. Binary parts such as images are skipped.
std::map<std::string, std::string> xmlPartsOf(const RichDocument& document,
                                              DocxListDefinitions lists = DocxListDefinitions::shared)
{
    std::map<std::string, std::string> parts;
    for (const auto& part : DocxWriter(document, {}, lists).generateParts()) {
        if (part.isXML()) {
            parts[part.path] = part.xml;
        }
    }
    return parts;
}

// Lists binary parts too, in the order the writer returns them.
std::vector<std::string> pathsOf(const RichDocument& document)
{
    std::vector<std::string> paths;
    for (const auto& part : DocxWriter(document).generateParts()) {
        paths.push_back(part.path);
    }
    return paths;
}

// A missing main part makes at() throw, so the test fails here rather than comparing against an
// empty string.
std::string bodyOf(const RichDocument& document)
{
    return xmlPartsOf(document).at("word/document.xml");
}

RichDocument documentOf(std::vector<Paragraph> paragraphs)
{
    return RichDocument::fromParagraphs(std::move(paragraphs));
}

Paragraph paragraphOf(std::vector<Run> runs, ParagraphStyle style = {})
{
    return Paragraph{std::move(runs), std::move(style)};
}

TextRun textRun(std::string text, CharacterStyle style = {})
{
    return TextRun{std::move(text), std::move(style)};
}

// The w:pPr of the only paragraph of a one-paragraph document.
std::string paragraphPropertiesOf(const ParagraphStyle& style)
{
    // The paragraph has no runs, so the first w:pPr found is the one under test. The 8 is the
    // length of the closing tag, which keeps that tag in the result.
    const std::string body = bodyOf(documentOf({paragraphOf({}, style)}));
    const auto start = body.find("<w:pPr>");
    const auto end = body.find("</w:pPr>");
    return body.substr(start, end + 8 - start);
}

std::size_t countOf(const std::string& haystack, const std::string& needle)
{
    std::size_t count = 0;
    // The search resumes one character after each hit, so overlapping hits count too: "aa" occurs
    // twice in "aaa". The needles used in the tests begin with a tag or an attribute name and
    // cannot overlap themselves.
    for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        ++count;
    }
    return count;
}

// Parsing needs a handler, but here just the verdict matters, so the inherited callbacks are left
// as they are.
struct NullHandler : XmlHandler
{
};

bool isWellFormed(const std::string& xml)
{
    NullHandler handler;
    return XmlReader::parse(xml, handler).ok;
}

Bytes pngBytes()
{
    // The PNG signature followed by zeros up to 40 bytes. It is no decodable image: the tests pass
    // no format with the data, so the expected .png extension has to come from these leading
    // bytes.
    Bytes data = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    data.resize(40, 0);
    return data;
}

Bytes gifBytes()
{
    // Same idea as pngBytes, with the six-character GIF signature.
    Bytes data = {'G', 'I', 'F', '8', '9', 'a'};
    data.resize(40, 0);
    return data;
}

} // namespace

// The smallest document fixes the baseline: later tests expect their additional parts after these
// six.
TEST(DocxWriter, OneEmptyParagraphGivesTheSixCorePartsInOrder)
{
    const auto document = documentOf({Paragraph{}});
    EXPECT_EQ(
        pathsOf(document),
        (std::vector<std::string>{"[Content_Types].xml", "_rels/.rels", "word/document.xml",
                                  "word/styles.xml", "word/numbering.xml", "word/_rels/document.xml.rels"}));
    const auto parts = xmlPartsOf(document);
    // Counting the opening tag with its trailing space avoids matching a longer element name.
    // Three of the six parts have a content type entry of their own.
    EXPECT_EQ(countOf(parts.at("[Content_Types].xml"), "<Override "), 3u);
    EXPECT_NE(parts.at("word/document.xml").find("<w:body><w:p><w:pPr></w:pPr></w:p></w:body></w:document>"),
              std::string::npos);
    // Without header or footer blocks there is nothing for a section to reference, so no section
    // properties are written.
    EXPECT_EQ(parts.at("word/document.xml").find("<w:sectPr"), std::string::npos);
    for (const auto& [path, xml] : parts) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(isWellFormed(xml));
        EXPECT_EQ(xml.find("<?xml"), std::string::npos) << "the package writer adds the declaration";
    }
}

TEST(DocxWriter, ParagraphPropertiesFollowTheStyle)
{
    // One row per rule: a style and the exact w:pPr it must give. Comparing the whole element also
    // checks the order of its children, which the format's schema fixes.
    struct Case
    {
        const char* name;
        ParagraphStyle style;
        std::string expected;
    };
    // Starts from a default style and applies one change, so each row shows just what differs from
    // the default.
    const auto with = [](auto change) {
        ParagraphStyle style;
        change(style);
        return style;
    };
    // Spacing is in twentieths of a point and automatic line height in 240ths of a line: 160 is 8
    // points and 276 is 1.15 lines. A paragraph with a named style states all three values, even
    // w:before="0", because the style's own spacing would apply otherwise.
    const std::string defaultSpacing =
        "<w:spacing w:before=\"0\" w:after=\"160\" w:line=\"276\" w:lineRule=\"auto\"/>";
    // Points become twentieths: 12 gives 240, 14.35 gives 287, and a first line indent of -18
    // becomes a hanging 360. A plain paragraph with default spacing writes none; once one value
    // differs, w:after and w:line are both stated. List levels count from 0, so 12 is held at 8,
    // the ninth level. Headings 1 to 9 have styles, so 10 gets none. A value that is not finite,
    // or a colour that is not six hex digits, drops its element, and a border without a valid
    // colour goes even if it has a size.
    const Case cases[] = {
        {"default", {}, "<w:pPr></w:pPr>"},
        {"no space after", with([](auto& s) { s.spacingAfter = 0; }),
         "<w:pPr><w:spacing w:after=\"0\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr>"},
        {"space before", with([](auto& s) { s.spacingBefore = 12; }),
         "<w:pPr><w:spacing w:before=\"240\" w:after=\"160\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr>"},
        {"line spacing 1.5", with([](auto& s) { s.lineSpacing = 1.5; }),
         "<w:pPr><w:spacing w:after=\"160\" w:line=\"360\" w:lineRule=\"auto\"/></w:pPr>"},
        {"fractional points keep their unit", with([](auto& s) { s.spacingBefore = 14.35; }),
         "<w:pPr><w:spacing w:before=\"287\" w:after=\"160\" w:line=\"276\" w:lineRule=\"auto\"/></w:pPr>"},
        {"hanging indent", with([](auto& s) { s.firstLineIndent = -18; }),
         "<w:pPr><w:ind w:hanging=\"360\"/></w:pPr>"},
        {"indents", with([](auto& s) { s.indent = 36, s.indentRight = 10, s.firstLineIndent = 9; }),
         "<w:pPr><w:ind w:left=\"720\" w:right=\"200\" w:firstLine=\"180\"/></w:pPr>"},
        {"measurement not finite", with([](auto& s) { s.indent = std::numeric_limits<double>::quiet_NaN(); }),
         "<w:pPr></w:pPr>"},
        {"centred", with([](auto& s) { s.alignment = ParagraphStyle::TextAlignment::center; }),
         "<w:pPr><w:jc w:val=\"center\"/></w:pPr>"},
        {"justified", with([](auto& s) { s.alignment = ParagraphStyle::TextAlignment::justified; }),
         "<w:pPr><w:jc w:val=\"both\"/></w:pPr>"},
        {"heading 2 overrides its style's spacing", with([](auto& s) { s.headingLevel = 2; }),
         "<w:pPr><w:pStyle w:val=\"Heading2\"/>" + defaultSpacing + "</w:pPr>"},
        {"heading 9 has its style", with([](auto& s) { s.headingLevel = 9; }),
         "<w:pPr><w:pStyle w:val=\"Heading9\"/>" + defaultSpacing + "</w:pPr>"},
        {"heading 10 has no style", with([](auto& s) { s.headingLevel = 10; }), "<w:pPr></w:pPr>"},
        {"lower roman at level 1", with([](auto& s) { s.listType = ListType::lowerRoman, s.listLevel = 1; }),
         "<w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"5\"/>"
         "</w:numPr>" +
             defaultSpacing + "</w:pPr>"},
        {"heading that is a list item keeps one style",
         with([](auto& s) { s.headingLevel = 1, s.listType = ListType::numbered; }),
         "<w:pPr><w:pStyle w:val=\"Heading1\"/><w:numPr><w:ilvl w:val=\"0\"/><w:numId "
         "w:val=\"2\"/></w:numPr>" +
             defaultSpacing + "</w:pPr>"},
        {"list level past the format's nine",
         with([](auto& s) { s.listType = ListType::bullet, s.listLevel = 12; }),
         "<w:pPr><w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"8\"/><w:numId w:val=\"1\"/>"
         "</w:numPr>" +
             defaultSpacing + "</w:pPr>"},
        {"page break before", with([](auto& s) { s.isPageBreakBefore = true; }),
         "<w:pPr><w:pageBreakBefore/></w:pPr>"},
        {"default border sizes",
         with([](auto& s) { s.leftBorderColor = "FF0000", s.bottomBorderColor = "00ff00"; }),
         "<w:pPr><w:pBdr><w:left w:val=\"single\" w:sz=\"16\" w:space=\"8\" w:color=\"FF0000\"/>"
         "<w:bottom w:val=\"single\" w:sz=\"4\" w:space=\"1\" w:color=\"00ff00\"/></w:pBdr>"
         "<w:ind w:left=\"0\"/></w:pPr>"},
        {"border with size, shading", with([](auto& s) {
             // Border sizes are in eighths of a point, so 12 is 1.5 points; it replaces the 4 that
             // the bottom border above gets when no size is set.
             s.topBorderColor = "123456", s.topBorderSize = 12, s.backgroundColor = "EEEEEE";
         }),
         "<w:pPr><w:pBdr><w:top w:val=\"single\" w:sz=\"12\" w:space=\"1\" w:color=\"123456\"/></w:pBdr>"
         "<w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"EEEEEE\"/></w:pPr>"},
        {"hostile colours are not written",
         with([](auto& s) { s.topBorderColor = "\"/><x", s.backgroundColor = "red", s.topBorderSize = 9; }),
         "<w:pPr></w:pPr>"},
    };
    for (const auto& c : cases) {
        // Names the row in a failure message, since the rows share one assertion.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(paragraphPropertiesOf(c.style), c.expected);
    }
}

// A form feed splits the text into pieces with a page break run between them. Where the paragraph
// itself breaks before, leading form feeds are dropped, or the page would be broken twice.
TEST(DocxWriter, FormFeedsBecomePageBreaksAndABreakingParagraphGetsOnlyOne)
{
    constexpr const char* pageBreak = "<w:r><w:br w:type=\"page\"/></w:r>";
    // Builds one paragraph with one text run, so the counts below come from that text alone.
    const auto bodyFor = [](std::string text, bool breakBefore) {
        ParagraphStyle style;
        style.isPageBreakBefore = breakBefore;
        return bodyOf(documentOf({paragraphOf({textRun(std::move(text))}, style)}));
    };
    struct Case
    {
        const char* name;
        std::string text;
        bool breakBefore;
        std::size_t breaks;
        std::size_t textRuns;
    };
    // Empty pieces give no text run: "a\f\fb" has two breaks but two text runs, not three. Text
    // that is empty from the start still gives one. With a break before, "\f\fabc" loses both form
    // feeds, while "abc\fdef" keeps its one because it comes after text.
    const Case cases[] = {
        {"between two pieces", "ab\fcd", false, 1, 2},
        {"alone", "\f", false, 1, 0},
        {"two in a row", "a\f\fb", false, 2, 2},
        {"empty text still gives a run", "", false, 0, 1},
        {"alone in a paragraph that breaks before", "\f", true, 0, 0},
        {"leading ones in a paragraph that breaks before", "\f\fabc", true, 0, 1},
        {"after text in a paragraph that breaks before", "abc\fdef", true, 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string body = bodyFor(c.text, c.breakBefore);
        EXPECT_EQ(countOf(body, pageBreak), c.breaks);
        EXPECT_EQ(countOf(body, "<w:t "), c.textRuns);
        // Addition binds tighter than the comparison, so this asks whether the body breaks the
        // page in either form. A lone form feed in a paragraph that breaks before has no break
        // run, yet the paragraph property must still be there.
        EXPECT_EQ(countOf(body, "<w:pageBreakBefore/>") + countOf(body, pageBreak) >= 1,
                  c.breakBefore || c.breaks > 0);
    }
}

// Run properties are first checked on the writer function alone, then through a whole document for
// what links add.
TEST(DocxWriter, RunPropertiesAndHyperlinks)
{
    CharacterStyle rich;
    rich.fontName = "Times <New>";
    // Font sizes are written in half points, so 10.5 becomes 21; a writer rounding to whole points
    // would fail here.
    rich.fontSize = 10.5;
    rich.isBold = rich.isItalic = rich.isUnderline = rich.isStrikethrough = true;
    rich.color = "112233";
    rich.highlightColor = "ffff00";
    // Both flags set at once is a contradiction the format cannot express in one element;
    // superscript wins.
    rich.isSuperscript = rich.isSubscript = true;
    std::string out;
    DocxBodyWriter::appendRunProperties(out, rich, false);
    // The face name is escaped because it lands in attributes. The children are compared in their
    // exact order, and the yellow fill is written as a named highlight.
    EXPECT_EQ(out,
              "<w:rPr><w:rFonts w:ascii=\"Times &lt;New&gt;\" w:hAnsi=\"Times &lt;New&gt;\" w:cs=\"Times "
              "&lt;New&gt;\"/><w:b/><w:bCs/>"
              "<w:i/><w:iCs/><w:strike/><w:color w:val=\"112233\"/><w:sz w:val=\"21\"/><w:szCs w:val=\"21\"/>"
              "<w:highlight w:val=\"yellow\"/><w:u w:val=\"single\"/><w:vertAlign w:val=\"superscript\"/>"
              "</w:rPr>");

    // Neither value is a six-digit hex colour, so both are ignored. The last argument marks the
    // run as a link, which then falls back to the link colour and an underline.
    CharacterStyle hostile;
    hostile.color = "#12345\"";
    hostile.highlightColor = "javascript";
    out.clear();
    DocxBodyWriter::appendRunProperties(out, hostile, true);
    EXPECT_EQ(out, "<w:rPr><w:color w:val=\"0563C1\"/><w:u w:val=\"single\"/></w:rPr>");

    // Names also cover shades that are not pure palette colours, so 4472C4 counts as blue, and
    // letter case does not matter. White has no name and gives an empty optional.
    for (const auto& [color, name] : std::vector<std::pair<std::string, std::optional<std::string_view>>>{
             {"4472C4", "blue"}, {"d9d9d9", "lightGray"}, {"FFFFFF", std::nullopt}, {"000000", "black"}}) {
        EXPECT_EQ(DocxBodyWriter::highlightName(color), name) << color;
    }
    // A colour without a highlight name is shading of that colour, not yellow.
    CharacterStyle code;
    // The function appends to its output, so the string is cleared before each use.
    code.highlightColor = "F0F0F0";
    out.clear();
    DocxBodyWriter::appendRunProperties(out, code, false);
    EXPECT_EQ(out, "<w:rPr><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"F0F0F0\"/></w:rPr>");

    // Each linked piece gets its own relationship, also across a form feed.
    CharacterStyle link;
    link.hyperlinkURL = "https://example.com/?a=1&b=\"2\"";
    link.color = "FF0000";
    // The form feed cuts the linked text into two pieces, each in its own hyperlink element: "one"
    // takes rLink1 and "two" takes rLink2.
    const auto document = documentOf({paragraphOf({textRun("one\ftwo", link)})});
    const auto parts = xmlPartsOf(document);
    const std::string& body = parts.at("word/document.xml");
    EXPECT_EQ(countOf(body, "<w:hyperlink r:id=\"rLink1\">"), 1u);
    EXPECT_EQ(countOf(body, "<w:hyperlink r:id=\"rLink2\">"), 1u);
    // The run's own valid colour is kept on both pieces in place of the default link colour.
    EXPECT_EQ(countOf(body, "<w:color w:val=\"FF0000\"/>"), 2u);
    // The target sits in an attribute, so & and quotes are escaped. External mode tells readers
    // that the address is not a part inside the package.
    EXPECT_NE(
        parts.at("word/_rels/document.xml.rels")
            .find("Id=\"rLink1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
                  "hyperlink\" Target=\"https://example.com/?a=1&amp;b=&quot;2&quot;\" "
                  "TargetMode=\"External\"/>"),
        std::string::npos);
}

// Images and links draw numbers from one counter in document order: the PNG is 1, the link 2 and
// the GIF 3.
TEST(DocxWriter, ImagesKeepTheirFormatAndShareNumbersWithLinks)
{
    CharacterStyle link;
    link.hyperlinkURL = "https://example.com";
    // This image has no bytes to write. It must neither give a media part nor use up a number, or
    // the link would not be 2.
    auto missing = ImageRun::lazy(nullptr, "word/media/none.png", 10, 10);
    const auto document = documentOf({paragraphOf({
        ImageRun::withData(pngBytes(), 100, 50, "a \"chart\""),
        missing,
        textRun("link", link),
        ImageRun::withData(gifBytes(), 20, 10),
    })});

    const auto parts = DocxWriter(document).generateParts();
    std::vector<std::string> media;
    for (const auto& part : parts) {
        if (!part.isXML()) {
            media.push_back(part.path);
        }
    }
    // The number in the file name matches the relationship id, and the extension follows the
    // image's own format.
    EXPECT_EQ(media, (std::vector<std::string>{"word/media/image1.png", "word/media/image3.gif"}));
    // Media parts come after the XML parts, so the last image is the last part, with its bytes
    // unchanged.
    EXPECT_EQ(parts.back().path, "word/media/image3.gif");
    EXPECT_EQ(*parts.back().data, gifBytes());

    const auto xml = xmlPartsOf(document);
    const std::string& body = xml.at("word/document.xml");
    // Drawing sizes are in EMU, 12700 to a point: 100 by 50 points gives 1270000 by 635000. The
    // quotes in the description are escaped.
    EXPECT_NE(body.find("<wp:extent cx=\"1270000\" cy=\"635000\"/><wp:docPr id=\"1\" name=\"Picture 1\" "
                        "descr=\"a &quot;chart&quot;\"/>"),
              std::string::npos);
    EXPECT_NE(body.find("<a:blip r:embed=\"rImg3\"/>"), std::string::npos);
    // An image without a description gets the word "Image" as its alternative text.
    EXPECT_NE(body.find("descr=\"Image\""), std::string::npos);

    const std::string& rels = xml.at("word/_rels/document.xml.rels");
    // In the text the link stands between the two images, so this order shows that the
    // relationships are grouped by kind and not listed as they occur.
    const auto img1 = rels.find("Id=\"rImg1\"");
    const auto img3 = rels.find("Id=\"rImg3\"");
    const auto link2 = rels.find("Id=\"rLink2\"");
    ASSERT_NE(img1, std::string::npos);
    EXPECT_LT(img1, img3);
    EXPECT_LT(img3, link2) << "images are listed before links";
    EXPECT_NE(rels.find("Target=\"media/image3.gif\""), std::string::npos);
    // The type of an image is declared once for its extension, not for each part.
    EXPECT_NE(xml.at("[Content_Types].xml").find("<Default Extension=\"gif\" ContentType=\"image/gif\"/>"),
              std::string::npos);
}

TEST(DocxWriter, TablesWriteGridSpansMergesAndBorders)
{
    // An empty width means the cell states none, which the grid calculation then has to fill in. A
    // span of 1 is the plain case and writes no w:gridSpan.
    const auto cell = [](std::optional<double> width, int span = 1) {
        TableCell c;
        c.paragraphs = {paragraphOf({textRun("x")})};
        c.width = width;
        c.columnSpan = span;
        return c;
    };
    DocTable table;
    table.rows.push_back(TableRow{{cell(100), cell(std::nullopt), cell(50)}});
    // The second row covers 2 + 1 + 1 = 4 columns against three in the first, so the grid has to
    // follow the widest row.
    auto spanning = cell(200, 2);
    spanning.verticalMerge = TableCell::VerticalMerge::restart;
    spanning.backgroundColor = "D9D9D9";
    // A cell that continues a vertical merge, here without content. It still gets an empty
    // paragraph, since the format wants one in each cell, and its invalid colour gives no shading.
    auto covered = cell(std::nullopt);
    covered.verticalMerge = TableCell::VerticalMerge::continues;
    covered.paragraphs.clear();
    covered.backgroundColor = "no colour";
    table.rows.push_back(TableRow{{spanning, cell(30), covered}});
    table.hasBorders = false;
    // Widths are twentieths of a point. Column 1 is 100 points from the first row, column 2 half
    // of the spanning 200, and column 3 keeps the first row's 50 rather than the 30 below it.
    // Column 4 has no width in either row and gets 2400, or 120 points.
    const std::string body = bodyOf(RichDocument({table}));

    // Four columns (the second row spans two); the first row leaves column 2
    // without a width, which it takes as its share of the spanning cell.
    EXPECT_NE(
        body.find("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"1000\"/>"
                  "<w:gridCol w:w=\"2400\"/></w:tblGrid>"),
        std::string::npos)
        << body;
    // The spanning cell keeps its full width of 200 points, 4000, although the grid divides it
    // between two columns.
    EXPECT_NE(
        body.find("<w:tcPr><w:tcW w:w=\"4000\" w:type=\"dxa\"/><w:gridSpan w:val=\"2\"/>"
                  "<w:vMerge w:val=\"restart\"/><w:shd w:val=\"clear\" w:color=\"auto\" w:fill=\"D9D9D9\"/>"
                  "</w:tcPr>"),
        std::string::npos);
    EXPECT_NE(body.find("<w:tc><w:tcPr><w:vMerge/></w:tcPr><w:p></w:p></w:tc>"), std::string::npos);
    // Six edges are switched off: the four sides and the inner horizontal and vertical lines. They
    // are written as nil, not left out, so the absence of borders is explicit.
    EXPECT_EQ(countOf(body, "w:val=\"nil\"/>"), 6u);
    EXPECT_EQ(countOf(body, "w:val=\"single\""), 0u);
    EXPECT_EQ(countOf(body, "<w:gridSpan"), 1u);

    // The same first row alone: no spanning cell can lend column 2 a width, so it falls back to
    // 2400.
    DocTable simple;
    simple.rows.push_back(TableRow{{cell(100), cell(std::nullopt), cell(50)}});
    EXPECT_NE(
        bodyOf(RichDocument({simple}))
            .find("<w:tblGrid><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"2400\"/><w:gridCol w:w=\"1000\"/>"
                  "</w:tblGrid>"),
        std::string::npos);

    // A table without rows must still be written, with an empty grid and, as borders are on by
    // default, all six edges.
    DocTable empty;
    const std::string emptyBody = bodyOf(RichDocument({empty}));
    EXPECT_NE(emptyBody.find("<w:tblGrid></w:tblGrid></w:tbl>"), std::string::npos);
    EXPECT_EQ(countOf(emptyBody, "w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\""), 6u);
}

// Note ids in a document are free text, while the file needs numbers. Ids 0 and 1 belong to the
// two separators, so real notes start at 2 and each reference in the text has to be rewritten to
// match.
TEST(DocxWriter, FootnotesAreNumberedAfterTheSeparatorsWithReferencesRemapped)
{
    auto document = documentOf({paragraphOf({
        textRun("see"),
        FootnoteReference{"10"},
        FootnoteReference{"0"},
        FootnoteReference{"missing"},
        FootnoteReference{"x"},
    })});
    // Added in an order that differs from the expected one, so the result cannot come from
    // insertion order. Sorted by number, "0" becomes 2, "x" becomes 3 and "10" becomes 4.
    document.footnotes["10"] = {paragraphOf({textRun("ten")}), paragraphOf({textRun("more")})};
    document.footnotes["0"] = {paragraphOf({textRun("zero <&>"), LineBreak{}, textRun("b")})};
    document.footnotes["x"] = {paragraphOf({textRun("ex")})};
    const auto parts = xmlPartsOf(document);

    // "0" and "x" both count as 0 and keep their map order; "10" comes last.
    const std::string& notes = parts.at("word/footnotes.xml");
    EXPECT_NE(notes.find("<w:footnote w:type=\"separator\" w:id=\"0\">"), std::string::npos);
    EXPECT_NE(notes.find("<w:footnote w:type=\"continuationSeparator\" w:id=\"1\">"), std::string::npos);
    const auto zero = notes.find("<w:footnote w:id=\"2\">");
    const auto ex = notes.find("<w:footnote w:id=\"3\">");
    const auto ten = notes.find("<w:footnote w:id=\"4\">");
    // The position of the last note is used in substr below, which throws if nothing was found, so
    // the test stops here in that case.
    ASSERT_NE(ten, std::string::npos);
    EXPECT_LT(zero, notes.find("zero &lt;&amp;&gt;"));
    EXPECT_LT(zero, ex);
    EXPECT_LT(ex, notes.find(">ex<"));
    EXPECT_LT(ten, notes.find(">ten<"));
    // Readers show every mark: the number stands once, before the note's first paragraph.
    EXPECT_EQ(countOf(notes.substr(ten), "<w:footnoteRef/>"), 1u);
    // The second paragraph of the note goes straight from its properties to its text, without a
    // second number mark.
    EXPECT_NE(notes.find("</w:pPr><w:r><w:rPr></w:rPr><w:t xml:space=\"preserve\">more</w:t>"),
              std::string::npos)
        << notes.substr(ten);

    const std::string& body = parts.at("word/document.xml");
    // The references stay in reading order, 10, 0 and x, but carry the new ids 4, 2 and 3.
    const auto ref10 = body.find("<w:footnoteReference w:id=\"4\"/>");
    const auto ref0 = body.find("<w:footnoteReference w:id=\"2\"/>");
    const auto refX = body.find("<w:footnoteReference w:id=\"3\"/>");
    EXPECT_LT(ref10, ref0);
    EXPECT_LT(ref0, refX);
    EXPECT_EQ(countOf(body, "<w:footnoteReference"), 3u) << "a reference to no note is left out";

    const auto paths = pathsOf(document);
    // Index 6 is the first place after the six core parts.
    EXPECT_EQ(paths[6], "word/footnotes.xml");
    EXPECT_NE(parts.at("word/_rels/document.xml.rels").find("Id=\"rIdFootnotes\""), std::string::npos);
}

// Other programs lay the notes out in the note style's face and size: the
// style takes the look most of the notes' text has, not a face of its own.
TEST(DocxWriter, TheFootnoteStyleTakesTheFaceAndSizeOfMostNoteText)
{
    // The first note has 18 characters in this look, the second 5 in the other, so the first look
    // carries most of the text.
    CharacterStyle notes;
    notes.fontName = "B Lotus";
    notes.fontSize = 11;
    CharacterStyle aside;
    aside.fontName = "Courier";
    auto document =
        documentOf({paragraphOf({textRun("see"), FootnoteReference{"1"}, FootnoteReference{"2"}})});
    document.footnotes["1"] = {paragraphOf({textRun("a longer note text", notes)})};
    document.footnotes["2"] = {paragraphOf({textRun("short", aside)})};
    const std::string styles = xmlPartsOf(document).at("word/styles.xml");
    const auto footnoteStyle = styles.find(R"(w:styleId="FootnoteText")");
    // Cuts out one style, from its id to its closing tag, so that a face named by another style
    // cannot satisfy the checks.
    const std::string footnote =
        styles.substr(footnoteStyle, styles.find("</w:style>", footnoteStyle) - footnoteStyle);
    EXPECT_NE(footnote.find(R"(<w:rFonts w:ascii="B Lotus" w:hAnsi="B Lotus" w:cs="B Lotus"/>)"),
              std::string::npos)
        << footnote;
    // 11 points are 22 half points. The size is written twice, since complex scripts have their
    // own size element.
    EXPECT_NE(footnote.find(R"(<w:sz w:val="22"/><w:szCs w:val="22"/>)"), std::string::npos) << footnote;
    // Endnotes name no face: theirs keeps the format's 10 points.
    const auto endnoteStyle = styles.find(R"(w:styleId="EndnoteText")");
    const std::string endnote =
        styles.substr(endnoteStyle, styles.find("</w:style>", endnoteStyle) - endnoteStyle);
    EXPECT_EQ(endnote.find("w:rFonts"), std::string::npos) << endnote;
    EXPECT_NE(endnote.find(R"(<w:sz w:val="20"/>)"), std::string::npos) << endnote;
}

TEST(DocxWriter, CommentsAreAnchoredOnTheirParagraph)
{
    DocTable table;
    // The table puts a block and a cell paragraph between the two body paragraphs. Anchors that
    // counted either of them would land on the wrong text.
    table.rows.push_back(TableRow{{TableCell{{paragraphOf({textRun("cell")})}}}});
    RichDocument document({paragraphOf({textRun("first")}), table, paragraphOf({textRun("second")})});
    // The fifth value is the index among the body's paragraphs, so 1 is "second" despite the
    // table. Index 99 is past the end and falls to the last paragraph. The ids in the file are the
    // positions in this list, not the uuid strings.
    document.comments = {
        DocumentComment{"uuid-a", "Ann & Bo", "2024-01-02T03:04:05Z", "on second \"quoted\"", 1, 0, 0},
        DocumentComment{"uuid-b", "", "", "on first", 0, 0, 0},
        DocumentComment{"uuid-c", "", "", "far past the end", 99, 0, 0},
    };
    const auto parts = xmlPartsOf(document);

    const std::string& comments = parts.at("word/comments.xml");
    EXPECT_NE(
        comments.find("<w:comment w:id=\"0\" w:author=\"Ann &amp; Bo\" w:date=\"2024-01-02T03:04:05Z\"><w:p>"
                      "<w:r><w:t xml:space=\"preserve\">on second &quot;quoted&quot;</w:t></w:r></w:p>"
                      "</w:comment>"),
        std::string::npos);
    // An empty author or date leaves the attribute out rather than writing an empty one.
    EXPECT_NE(comments.find("<w:comment w:id=\"1\"><w:p>"), std::string::npos);

    const std::string& body = parts.at("word/document.xml");
    // Looks backwards from the text for the opening tag and forwards for the closing one. The
    // needle includes the closing bracket, so it cannot stop at the paragraph's w:pPr.
    const auto paragraphWith = [&](const std::string& text) {
        const auto at = body.find(text);
        const auto start = body.rfind("<w:p>", at);
        return body.substr(start, body.find("</w:p>", at) - start);
    };
    const std::string first = paragraphWith(">first<");
    // The range must open after the properties, which the format requires to come first, and
    // before the first run, so it covers all the text.
    EXPECT_NE(first.find("</w:pPr><w:commentRangeStart w:id=\"1\"/><w:r>"), std::string::npos);
    EXPECT_NE(first.find("<w:commentRangeEnd w:id=\"1\"/><w:r><w:commentReference w:id=\"1\"/></w:r>"),
              std::string::npos);
    const std::string second = paragraphWith(">second<");
    // Two comments share this paragraph, the one meant for it and the one past the end; their
    // ranges open in list order.
    EXPECT_NE(second.find("<w:commentRangeStart w:id=\"0\"/><w:commentRangeStart w:id=\"2\"/>"),
              std::string::npos);
    EXPECT_EQ(paragraphWith(">cell<").find("comment"), std::string::npos);
}

TEST(DocxWriter, ListsUseNumberingThatRestartsForEachList)
{
    ParagraphStyle numbered;
    numbered.listType = ListType::numbered;
    ParagraphStyle nestedLetters = numbered;
    nestedLetters.listType = ListType::lowerAlpha;
    nestedLetters.listLevel = 1;
    // The nested item sits inside the first list and must not end it: "two" continues at the same
    // numbering. The plain paragraph does end it, so "again one" begins a new list.
    const auto document = documentOf({
        paragraphOf({textRun("one")}, numbered),
        paragraphOf({textRun("one a")}, nestedLetters),
        paragraphOf({textRun("two")}, numbered),
        paragraphOf({textRun("between")}),
        paragraphOf({textRun("again one")}, numbered),
    });
    struct Case
    {
        // The two forms must give the same body; they differ in how the numbering part makes the
        // second list start again.
        DocxListDefinitions form;
        std::size_t decimalLevels; // nine per definition of numbered lists
        std::string secondList;
    };
    const Case cases[] = {
        // The two numbered lists look alike: they share a definition, and
        // the second states where it starts, or it would count on.
        {DocxListDefinitions::shared, 9,
         "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
         "<w:startOverride w:val=\"1\"/></w:lvlOverride></w:num>"},
        // Each list has a definition of its own and counts from its start,
        // with nothing said again on the list itself.
        {DocxListDefinitions::ownPerList, 18, "<w:num w:numId=\"7\"><w:abstractNumId w:val=\"6\"/></w:num>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.form));
        const auto parts = xmlPartsOf(document, c.form);
        const std::string& body = parts.at("word/document.xml");
        // "one" and "two" share instance 2 and the nested item uses 3. The six built-in kinds hold
        // instances 1 to 6, so the new list gets 7.
        EXPECT_EQ(countOf(body, "<w:numId w:val=\"2\"/>"), 2u);
        EXPECT_EQ(countOf(body, "<w:numId w:val=\"3\"/>"), 1u);
        EXPECT_EQ(countOf(body, "<w:numId w:val=\"7\"/>"), 1u);

        const std::string& numbering = parts.at("word/numbering.xml");
        // Each definition has nine levels in one format, so nine per kind. With a definition per
        // list, the second numbered list adds nine more decimal levels, 18 in all.
        for (const auto& [format, count] :
             std::vector<std::pair<std::string, std::size_t>>{{"bullet", 9},
                                                              {"decimal", c.decimalLevels},
                                                              {"lowerLetter", 9},
                                                              {"upperLetter", 9},
                                                              {"lowerRoman", 9},
                                                              {"upperRoman", 9}}) {
            EXPECT_EQ(countOf(numbering, "<w:numFmt w:val=\"" + format + "\"/>"), count) << format;
        }
        // Each level is indented by another 720, so the ninth stands at 9 * 720 = 6480.
        EXPECT_NE(numbering.find("<w:ind w:left=\"6480\" w:hanging=\"360\"/>"), std::string::npos);
        EXPECT_NE(numbering.find(c.secondList), std::string::npos) << numbering;
        // The needle matches the opening and the closing tag, so 2 means a single override.
        EXPECT_EQ(countOf(numbering, "w:lvlOverride"), c.form == DocxListDefinitions::shared ? 2u : 0u);
        // The first numbered list uses the built-in instance directly, without an override, in
        // both forms.
        EXPECT_NE(numbering.find("<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>"),
                  std::string::npos);
        // The format wants all definitions before the first instance. The space in the needle
        // keeps it from matching w:numbering or w:numFmt.
        EXPECT_LT(numbering.rfind("</w:abstractNum>"), numbering.find("<w:num "));
    }
}

// Lists of one look, each counting from where it starts (the third from 4):
// a definition for them all, so each list adds only its own instance.
TEST(DocxWriter, ListsOfOneLookShareOneDefinition)
{
    const auto lists = [](int count) {
        std::vector<Paragraph> blocks;
        // No paragraph separates the lists, so the changing listId alone tells them apart. The
        // third one, k = 2, starts from 4.
        for (int k = 0; k < count; ++k) {
            ParagraphStyle item;
            item.listType = ListType::numbered;
            item.listId = k + 1;
            if (k == 2)
                item.listStart = 4;
            blocks.push_back(paragraphOf({textRun("first")}, item));
            blocks.push_back(paragraphOf({textRun("second")}, item));
        }
        return xmlPartsOf(documentOf(blocks)).at("word/numbering.xml");
    };
    const std::string few = lists(10);
    const std::string many = lists(1010);
    // The six kinds of list the writer always defines, one of them shared.
    EXPECT_EQ(countOf(many, "<w:abstractNum "), 6u);
    // The first list uses a built-in instance and the other 1009 add one each: 6 + 1009 = 1015.
    EXPECT_EQ(countOf(many, "<w:num "), 1015u);
    // The two documents differ by 1000 lists, so this is the growth per list. One instance with
    // its override takes about 128 characters, while a nine-level definition per list would go far
    // past the limit.
    EXPECT_LT((many.size() - few.size()) / 1000, 150u);
    // The lists take instances 2, 7, 8 and so on, so 8 is the third list, with its own start
    // value.
    EXPECT_NE(many.find("<w:num w:numId=\"8\"><w:abstractNumId w:val=\"1\"/><w:lvlOverride w:ilvl=\"0\">"
                        "<w:startOverride w:val=\"4\"/></w:lvlOverride></w:num>"),
              std::string::npos);
}

TEST(DocxWriter, HeaderAndFooterBecomePartsReferencedFromTheSection)
{
    auto document = documentOf({paragraphOf({textRun("body")})});
    CharacterStyle link;
    link.hyperlinkURL = "https://example.com/header";
    // The header holds the document's first link and first image, so they take numbers 1 and 2
    // from the shared counter; hence image2.png below.
    document.headerBlocks = {paragraphOf({textRun("Head", link), ImageRun::withData(pngBytes(), 10, 10)})};
    document.footerBlocks = {paragraphOf({textRun("Page {page}")})};

    // The header gets a relationship part of its own because it has a link and an image. The
    // footer has neither, and no such part is listed for it.
    EXPECT_EQ(pathsOf(document),
              (std::vector<std::string>{
                  "[Content_Types].xml", "_rels/.rels", "word/document.xml", "word/styles.xml",
                  "word/numbering.xml", "word/_rels/document.xml.rels", "word/header1.xml",
                  "word/_rels/header1.xml.rels", "word/footer1.xml", "word/media/image2.png"}));
    const auto parts = xmlPartsOf(document);
    EXPECT_NE(parts.at("word/document.xml")
                  .find("<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rIdHeader\"/>"
                        "<w:footerReference w:type=\"default\" r:id=\"rIdFooter\"/></w:sectPr></w:body>"),
              std::string::npos);
    // Searching backwards from position 0 tests that the part starts with this tag.
    EXPECT_EQ(parts.at("word/header1.xml").rfind("<w:hdr ", 0), 0u);
    // The page token is a field other programs fill in.
    EXPECT_NE(parts.at("word/footer1.xml").find(">Page <"), std::string::npos);
    EXPECT_NE(parts.at("word/footer1.xml").find("<w:fldSimple w:instr=\" PAGE \">"), std::string::npos);
    // Relationship ids are looked up in the part that uses them, so the header needs its own
    // entries. The main part's list is expected to hold the same ids as well.
    for (const char* path : {"word/_rels/document.xml.rels", "word/_rels/header1.xml.rels"}) {
        EXPECT_NE(parts.at(path).find("Id=\"rLink1\""), std::string::npos) << path;
        EXPECT_NE(parts.at(path).find("Id=\"rImg2\""), std::string::npos) << path;
    }
    const std::string& rels = parts.at("word/_rels/document.xml.rels");
    EXPECT_NE(rels.find("Id=\"rIdHeader\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                        "relationships/header\" Target=\"header1.xml\""),
              std::string::npos);
    const std::string& types = parts.at("[Content_Types].xml");
    EXPECT_NE(types.find("PartName=\"/word/header1.xml\" ContentType=\"application/"
                         "vnd.openxmlformats-officedocument.wordprocessingml.header+xml\""),
              std::string::npos);
    EXPECT_NE(types.find("PartName=\"/word/footer1.xml\""), std::string::npos);
}

TEST(DocxWriter, HostileTextAndColoursStillGiveWellFormedParts)
{
    // Mixes characters that need escaping with ones XML 1.0 forbids even when escaped: control
    // characters and U+FFFF, the bytes EF BF BF. The lone FF byte is not UTF-8, and "]]>" may not
    // stand unescaped in text.
    const std::string nasty = std::string("<&\"'>\x01\x0B\x1F\f\xEF\xBF\xBF") + "\xFF" + "]]>";
    CharacterStyle style;
    style.fontName = nasty;
    // Would close the attribute and open an element of its own if it were pasted in unchecked.
    style.color = "\"/><w:x a=\"";
    style.highlightColor = nasty;
    style.hyperlinkURL = nasty;
    ParagraphStyle paragraphStyle;
    paragraphStyle.backgroundColor = nasty;
    // Begins with six valid hex digits, so a check of just the beginning would let the rest
    // through.
    paragraphStyle.leftBorderColor = "FF00FF\" w:x=\"1";
    // A huge width and a negative height: neither may give an attribute that breaks the part.
    auto image = ImageRun::withData(pngBytes(), 1e300, -5, nasty);
    TableCell cell{{paragraphOf({textRun(nasty, style)})}};
    // The cell combines an invalid colour, an endless width and a span far beyond what the format
    // allows.
    cell.backgroundColor = nasty;
    cell.width = std::numeric_limits<double>::infinity();
    cell.columnSpan = 1'000'000;
    DocTable table;
    table.rows.push_back(TableRow{{cell}});

    RichDocument document(
        {paragraphOf({textRun(nasty, style), image, FootnoteReference{nasty}}, paragraphStyle), table});
    // The same text serves as note id and reference, so the lookup succeeds and the note is really
    // written.
    document.footnotes[nasty] = {paragraphOf({textRun(nasty, style)})};
    document.comments = {DocumentComment{nasty, nasty, nasty, nasty, 0, 0, 0}};
    document.headerBlocks = {paragraphOf({textRun(nasty, style)})};

    // Covers each XML part, since the text also reaches the footnotes, the comments, the header
    // and, as a link target, the relationships.
    for (const auto& [path, xml] : xmlPartsOf(document)) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(isWellFormed(xml));
        // Both strings containing w:x are colours. Escaping them would still leave these letters
        // in the output, so this shows that invalid colours are dropped entirely.
        EXPECT_EQ(xml.find("w:x"), std::string::npos);
    }
    const std::string body = bodyOf(document);
    // The forbidden characters vanish and what surrounds them closes up. In a text run the form
    // feed would split the text, so this unbroken form has to come from an attribute, such as the
    // picture's description.
    EXPECT_NE(body.find("&lt;&amp;&quot;'&gt;]]&gt;"), std::string::npos);
    // The span of 1,000,000 is held at 1024.
    EXPECT_NE(body.find("<w:gridSpan w:val=\"1024\"/>"), std::string::npos);
}

TEST(DocxWriterTest, TabCharactersInTheTextAreWrittenAsTabs)
{
    // Readers take a tab character inside w:t for a space.
    const RichDocument document = RichDocument::fromParagraphs({Paragraph{{TextRun{"Left\tRight", {}}}, {}}});
    // The text is split at the tab into two w:t elements with a w:tab between them, all within one
    // run.
    const std::string body = bodyOf(document);
    EXPECT_NE(
        body.find("<w:t xml:space=\"preserve\">Left</w:t><w:tab/><w:t xml:space=\"preserve\">Right</w:t>"),
        std::string::npos);
    // No raw tab may remain anywhere in the part, not even as layout between elements.
    EXPECT_EQ(body.find('\t'), std::string::npos);
}
