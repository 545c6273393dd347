/*
 * Feeds small ODT packages, built in memory from XML strings, to ODTParser::parse and checks the
 * RichDocument or the exception that comes out. Most tests hand a body fragment and its styles to
 * the read helper, then look into the result through paragraphAt, tableAt, plainText and textRuns,
 * which come from the test support. Block counts are mostly asserted before blocks are indexed, so
 * a wrong count ends the test at that point. The tests share no document or other state and can
 * run in any order. Expected lengths are in points, and colours are six upper-case hex digits
 * without the hash.
 */
#include "ODTTestSupport.h"

#include "FormatKit/FormatKitError.h"
#include "TarnoEngine/ODTError.h"
#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTStylesParser.h"
#include "TarnoEngine/TableBorders.h"

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::odtfixture;

namespace {

// Lets a test state only the XML it is about. automaticStyles goes into the content part beside
// the body, while styles is the text of a separate styles part, so the second and third arguments
// are not interchangeable. extra adds further package entries, such as pictures, and is taken by
// value so that it can be moved on.
RichDocument read(std::string_view body, std::string_view automaticStyles = {},
                  const std::string& styles = {}, std::vector<fixture::PackageEntry> extra = {})
{
    return ODTParser::parse(odt(content(body, automaticStyles), styles, std::move(extra)));
}

} // namespace

TEST(ODTReader, PackageErrorsCarryTheirDescriptions)
{
    // The package holds a mimetype entry and nothing else, so the parser has to name the part it
    // could not find. FAIL() returns from the test instead of throwing, so the catch below does
    // not swallow it, and the remaining checks are skipped.
    try {
        ODTParser::parse(fixture::makePackage({{"mimetype", "application/vnd.oasis.opendocument.text"}}));
        FAIL() << "no error";
    } catch (const ODTError& error) {
        EXPECT_STREQ(error.what(), "Required part missing from ODT: content.xml");
    }
    try {
        // The paragraph is still open when office:body closes, which makes the XML malformed.
        ODTParser::parse(odt("<office:document-content><office:body><text:p>x</office:body>"));
        FAIL() << "no error";
    } catch (const ODTError& error) {
        EXPECT_EQ(error.kind(), ODTError::Kind::xmlParsingFailed);
        // rfind with position 0 can match only at the very start, so it gives 0 when the message
        // begins with this prefix and npos otherwise. What follows the prefix is left open, and
        // the whole message is printed on a mismatch.
        EXPECT_EQ(std::string(error.what()).rfind("Failed to parse ODT XML: ", 0), 0u) << error.what();
    }
    // Entities declared in a DOCTYPE are never expanded: the part is refused.
    EXPECT_THROW(ODTParser::parse(odt("<!DOCTYPE d [<!ENTITY e \"boom\">]><d>&e;</d>")), ODTError);
    // Bytes that are no zip archive surface as FormatKitError. EXPECT_THROW also accepts a type
    // derived from the one named.
    EXPECT_THROW(ODTParser::parse(fixture::toBytes("not a zip")), FormatKitError);
}

TEST(ODTReader, ReadsWithoutStylesAndIgnoresParagraphsOutsideTheBody)
{
    // The part is spelled out here because the test needs a paragraph that stands before
    // office:body, beside the body instead of within it.
    const std::string xml = "<?xml version=\"1.0\"?><office:document-content" + std::string(namespaces) +
                            "><text:p>outside</text:p><office:body><office:text><text:p>inside</text:p>"
                            "<text:p/></office:text></office:body></office:document-content>";
    const RichDocument document = ODTParser::parse(odt(xml));
    ASSERT_EQ(document.blocks.size(), 2u);
    EXPECT_EQ(plainText(paragraphAt(document, 0)), "inside");
    // An empty text:p still makes a block, one without runs, so blank lines of the source survive.
    // That is why two blocks are expected.
    EXPECT_TRUE(paragraphAt(document, 1).runs.empty());
    EXPECT_TRUE(document.footnotes.empty());
    // The image store is present even though the document has no pictures.
    EXPECT_TRUE(document.imageStore);
}

TEST(ODTReader, WhitespaceFollowsTheOpenDocumentRule)
{
    // body is the XML inside a single text:p, and expected is the plain text after whitespace
    // handling. name only labels a failure.
    struct Case
    {
        const char* name;
        std::string body;
        std::string expected;
    };
    // Literal white space collapses and is trimmed at the paragraph's ends, while text:s, text:tab
    // and text:line-break are explicit and stay. The two kinds add up: in the sixth case the typed
    // space gives one and text:s gives another, so "a" and "b" end up two spaces apart. The third
    // case shows that a span boundary does not restart the collapsing: the space before the span
    // already counts, so both spaces inside it vanish.
    const Case cases[] = {
        {"tabs and line ends are spaces, runs collapse", "a \n\t  b\r\nc", "a b c"},
        {"leading and trailing spaces go", "\n   word   \n", "word"},
        {"collapse across a span", "a <text:span>  b</text:span>", "a b"},
        {"text:s without count", "a<text:s/>b", "a b"},
        {"text:s with count", "a<text:s text:c=\"3\"/>b", "a   b"},
        {"text:s adds to a collapsed space", "a <text:s/>b", "a  b"},
        {"text:s at the start stays", "<text:s text:c=\"2\"/>b", "  b"},
        {"explicit tab and line break", "a<text:tab/>b<text:line-break/>c", "a\tb\nc"},
        {"negative count is one space", "a<text:s text:c=\"-4\"/>b", "a b"},
        {"garbage count is one space", "a<text:s text:c=\"x\"/>b", "a b"},
    };
    for (const Case& c : cases) {
        // Names the case in the failure output, since all cases share the same assertions.
        SCOPED_TRACE(c.name);
        const RichDocument document = read("<text:p>" + c.body + "</text:p>");
        ASSERT_EQ(document.blocks.size(), 1u);
        EXPECT_EQ(plainText(paragraphAt(document, 0)), c.expected);
    }
    // A hostile count is bounded instead of exhausting memory.
    const RichDocument huge = read("<text:p><text:s text:c=\"999999999999\"/></text:p>");
    // The requested count does not fit in 32 bits. The result is cut to 10000 spaces, and unlike
    // the negative and unreadable counts above it does not fall back to one space.
    EXPECT_EQ(plainText(paragraphAt(huge, 0)).size(), 10000u);
}

TEST(ODTReader, TabsAndBreaksOutsideParagraphsAreDropped)
{
    // The tab and the break are siblings of the paragraph. They must neither open a paragraph of
    // their own, which would raise the block count, nor leak into the text of the one that
    // follows.
    const RichDocument document = read("<text:tab/><text:line-break/><text:p>x</text:p>");
    ASSERT_EQ(document.blocks.size(), 1u);
    EXPECT_EQ(plainText(paragraphAt(document, 0)), "x");
}

// A paragraph starts from the file's default paragraph style, else from no
// space around it and single lines; its own style and parents win over that.
TEST(ODTReader, ParagraphsStartFromTheDefaultStyleOrTheFormatDefaults)
{
    // The same two paragraphs are read against two styles parts, first without and then with
    // default styles, so any difference in the results comes from the defaults alone.
    const std::string body = "<text:p>plain</text:p><text:p text:style-name=\"Loose\">loose</text:p>";
    // Loose sets only the bottom margin. Whatever else its paragraph shows must therefore come
    // from the layer beneath it.
    const std::string loose = "<style:style style:name=\"Loose\" style:family=\"paragraph\">"
                              "<style:paragraph-properties fo:margin-bottom=\"12pt\"/></style:style>";
    const RichDocument bare = read(body, {}, stylesPart(loose));
    // Comparing the whole style catches a stray value in a property that this test does not name.
    EXPECT_EQ(paragraphAt(bare, 0).style, fileFormatParagraphDefaults());
    EXPECT_EQ(paragraphAt(bare, 1).style.spacingAfter, 12);
    EXPECT_EQ(paragraphAt(bare, 1).style.lineSpacing, 1);

    // The second default style belongs to the table family and carries a 30pt bottom margin.
    // Defaults are kept apart by family, so that value must not reach a paragraph: the plain one
    // below gets 4, not 30.
    const RichDocument defaulted =
        read(body, {},
             stylesPart("<style:default-style style:family=\"paragraph\"><style:paragraph-properties "
                        "fo:margin-top=\"2pt\" fo:margin-bottom=\"4pt\" fo:line-height=\"150%\"/>"
                        "</style:default-style><style:default-style style:family=\"table\">"
                        "<style:paragraph-properties fo:margin-bottom=\"30pt\"/></style:default-style>" +
                        loose));
    const ParagraphStyle& plain = paragraphAt(defaulted, 0).style;
    EXPECT_EQ(plain.spacingBefore, 2);
    EXPECT_EQ(plain.spacingAfter, 4);
    // A line height in percent becomes a factor, so 150% reads as 1.5.
    EXPECT_EQ(plain.lineSpacing, 1.5);
    // The layers merge property by property: 2 before and 1.5 line spacing come from the default
    // style, while the 12 of Loose replaces the default 4 after.
    const ParagraphStyle& styled = paragraphAt(defaulted, 1).style;
    EXPECT_EQ(styled.spacingBefore, 2);
    EXPECT_EQ(styled.spacingAfter, 12);
    EXPECT_EQ(styled.lineSpacing, 1.5);
}

TEST(ODTReader, HeadingLevels)
{
    // The style is called Heading but sets only the alignment, so a heading level can come only
    // from the text:h element.
    const std::string styles =
        stylesPart("<style:style style:name=\"Heading\" style:family=\"paragraph\">"
                   "<style:paragraph-properties fo:text-align=\"center\"/></style:style>");
    const RichDocument document =
        read("<text:h>a</text:h><text:h text:outline-level=\"0\">b</text:h>"
             "<text:h text:outline-level=\"3\" text:style-name=\"Unknown\">c</text:h>"
             "<text:h text:outline-level=\"2\" text:style-name=\"Heading\">d</text:h><text:p>e</text:p>",
             {}, styles);
    ASSERT_EQ(document.blocks.size(), 5u);
    // A text:h without an outline level counts as level 1, whereas an explicit 0, as in the next
    // check, is kept as 0 and not raised to 1.
    EXPECT_EQ(paragraphAt(document, 0).style.headingLevel, 1);
    EXPECT_EQ(paragraphAt(document, 1).style.headingLevel, 0);
    // A style name that is defined nowhere is no error. The paragraph keeps the format defaults
    // plus its level, and comparing the whole style proves that nothing else changed.
    ParagraphStyle expected = fileFormatParagraphDefaults();
    expected.headingLevel = 3;
    EXPECT_EQ(paragraphAt(document, 2).style, expected);
    // Level and alignment reach the same paragraph from two sources, the level from the element's
    // attribute and the centring from its style.
    EXPECT_EQ(paragraphAt(document, 3).style.headingLevel, 2);
    EXPECT_EQ(paragraphAt(document, 3).style.alignment, ParagraphStyle::TextAlignment::center);
    EXPECT_FALSE(paragraphAt(document, 4).style.headingLevel);
}

TEST(ODTReader, FormattingIsAStackOfParagraphSpanAndLink)
{
    // Bold sets weight and colour, while Plain and Italic set one property apiece. A span that
    // replaced the formatting around it, instead of laying its own on top, would lose the colour.
    const std::string styles =
        "<style:style style:name=\"Bold\" style:family=\"paragraph\"><style:text-properties "
        "fo:font-weight=\"bold\" fo:color=\"#112233\"/></style:style>"
        "<style:style style:name=\"Plain\" style:family=\"text\"><style:text-properties "
        "fo:font-weight=\"normal\"/></style:style>"
        "<style:style style:name=\"Italic\" style:family=\"text\"><style:text-properties "
        "fo:font-style=\"italic\"/></style:style>";
    const RichDocument document = read(
        "<text:p text:style-name=\"Bold\">a<text:span text:style-name=\"Plain\">b</text:span>c"
        "<text:span text:style-name=\"Italic\">d</text:span>"
        "<text:a xlink:href=\"http://x.test/?a&amp;b\">e<text:span text:style-name=\"Italic\">f</text:span>"
        "</text:a>g</text:p>",
        styles);
    const auto runs = textRuns(paragraphAt(document, 0));
    // Neighbouring letters differ in weight, slant or link, so each of the seven letters has to be
    // a run of its own.
    ASSERT_EQ(runs.size(), 7u);
    // The colour is the same for all runs because only the paragraph style sets it. The link
    // target is expected with a bare ampersand, since the XML entity is decoded on reading.
    const auto check = [&](std::size_t i, const char* text, bool bold, bool italic, bool link) {
        SCOPED_TRACE(text);
        EXPECT_EQ(runs[i].text, text);
        EXPECT_EQ(runs[i].style.isBold, bold);
        EXPECT_EQ(runs[i].style.isItalic, italic);
        EXPECT_EQ(runs[i].style.color, std::optional<std::string>("112233"));
        EXPECT_EQ(runs[i].style.hyperlinkURL,
                  link ? std::optional<std::string>("http://x.test/?a&b") : std::optional<std::string>());
    };
    // Closing an element must bring back what was in force before it. "b" turns the inherited bold
    // off and "c" has it again; "f" carries link and italic together, and "g" has lost both.
    check(0, "a", true, false, false);
    check(1, "b", false, false, false);
    check(2, "c", true, false, false);
    check(3, "d", true, true, false);
    check(4, "e", true, false, true);
    check(5, "f", true, true, true);
    check(6, "g", true, false, false);
}

TEST(ODTReader, ImagesTakeTheirSizeFromTheFrame)
{
    // What follows the PNG signature is no image data, so the sizes expected below cannot be read
    // from the picture and have to come from the XML attributes.
    const std::string png = "\x89PNG\r\n\x1a\nfake";
    // frame and own are attribute strings for the draw:frame and the draw:image. A non-empty one
    // must begin with a space, because it is appended directly to the element name.
    const auto image = [](std::string frame, std::string own) {
        return "<draw:frame" + frame + "><draw:image xlink:href=\"Pictures/a.png\"" + own + "/></draw:frame>";
    };
    const RichDocument document = read(
        "<text:p>" + image(" svg:width=\"25mm\" svg:height=\"1in\"", "") + image("", " svg:width=\"2in\"") +
            image(" svg:width=\"12pc\" svg:height=\"96px\"", "") + image(" svg:width=\"50%\"", "") +
            "<draw:frame svg:width=\"1cm\"><draw:image xlink:href=\"./Pictures/a.png\"/>"
            "<draw:image xlink:href=\"Pictures/fallback.png\"/><svg:desc>A picture</svg:desc></draw:frame>"
            "</text:p>",
        {}, {}, {{"Pictures/a.png", png}});
    const Paragraph& paragraph = paragraphAt(document, 0);
    // Six draw:image elements give five runs, because the last frame holds a picture and an
    // alternative for it, and only one of them is taken.
    ASSERT_EQ(paragraph.runs.size(), 5u);
    struct Size
    {
        double width, height;
    };
    // Missing or unusable lengths become 100, as the 50% width shows. 12pc is 12 × 12 = 144 points
    // and 96px is 72. Metric lengths use 2.83465 points per millimetre, so 25mm gives 70.86625.
    // The exact 72 / 25.4 would give about 70.86614, which is outside the tolerance of 1e-6.
    const Size expected[] = {{70.86625, 72}, {144, 100}, {144, 72}, {100, 100}, {28.3465, 100}};
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const auto& run = std::get<ImageRun>(paragraph.runs[i]);
        EXPECT_NEAR(run.width, expected[i].width, 1e-6);
        EXPECT_NEAR(run.height, expected[i].height, 1e-6);
        // The bytes are fetched only now, after read has returned, so the document must still be
        // able to reach them. The fifth picture also proves that the leading "./" in its path
        // leads to the same package entry.
        const auto bytes = run.resolveImageData();
        ASSERT_TRUE(bytes);
        EXPECT_EQ(fixture::toString(*bytes), png);
    }
    // svg:desc comes after the pictures in the frame, so its text has to be attached to a run that
    // already exists.
    EXPECT_EQ(std::get<ImageRun>(paragraph.runs[4]).altText, "A picture");
}

TEST(ODTReader, ADescriptionKeepsItsTextAcrossWhatOpensInsideIt)
{
    // A note and a text box inside the description open further containers
    // while its text is being read.
    const RichDocument document = read(
        "<text:p><draw:frame svg:width=\"1cm\"><draw:image xlink:href=\"Pictures/a.png\"/><svg:desc>before"
        "<text:note><text:note-body><draw:text-box><text:p>n</text:p></draw:text-box></text:note-body>"
        "</text:note> after</svg:desc></draw:frame></text:p>",
        {}, {}, {{"Pictures/a.png", "\x89PNG\r\n\x1a\nfake"}});
    const Paragraph& paragraph = paragraphAt(document, 0);
    // Only the first run matters here, so the number of runs is left open. The assertion is needed
    // because front() on an empty vector is undefined.
    ASSERT_FALSE(paragraph.runs.empty());
    const auto* image = std::get_if<ImageRun>(&paragraph.runs.front());
    ASSERT_TRUE(image);
    // The text is "before", the note's "n" and " after" joined in reading order. Nothing is
    // inserted around the nested paragraph, and the space before "after" survives.
    EXPECT_EQ(image->altText, "beforen after");
}

TEST(ODTReader, ListsKeepKindsAndLevels)
{
    using ListType = ParagraphStyle::ListType;
    // text:level counts from 1 whereas listLevel counts from 0, so the level 4 bullet is expected
    // at listLevel 3. No level 5 is defined, which the list nested deepest relies on.
    const std::string listStyle = "<text:list-style style:name=\"L1\">"
                                  "<text:list-level-style-number text:level=\"1\" style:num-format=\"1\"/>"
                                  "<text:list-level-style-number text:level=\"2\" style:num-format=\"a\"/>"
                                  "<text:list-level-style-number text:level=\"3\" style:num-format=\"I\"/>"
                                  "<text:list-level-style-bullet text:level=\"4\" text:bullet-char=\"-\"/>"
                                  "</text:list-style>";
    // The inner lists name no style and take theirs from the outermost list. Numbering_20_123 is
    // not defined in the styles passed here, yet its item is expected to be numbered, while the
    // list without any style name gives a bullet.
    const RichDocument document = read(
        "<text:list text:style-name=\"L1\"><text:list-item><text:p>one</text:p>"
        "<text:list><text:list-item><text:p>a</text:p><text:list><text:list-item><text:p>I</text:p>"
        "<text:list><text:list-item><text:p>dot</text:p><text:list><text:list-item><text:p>deeper</text:p>"
        "</text:list-item></text:list></text:list-item></text:list></text:list-item></text:list>"
        "</text:list-item></text:list></text:list-item><text:list-item><text:p>two</text:p></text:list-item>"
        "</text:list>"
        "<text:list text:style-name=\"Numbering_20_123\"><text:list-item><text:p>n</text:p></text:list-item>"
        "</text:list><text:list><text:list-item><text:h text:outline-level=\"2\">b</text:h></text:list-item>"
        "</text:list><text:p>after</text:p>",
        listStyle);
    struct Expected
    {
        const char* text;
        std::optional<ListType> type;
        int level;
    };
    // "two" follows three nested levels and more, yet is back at level 0 with the outer numbering,
    // so closing a list has to restore the level around it. "after" checks that nothing of the
    // list remains once the last one is closed.
    const Expected expected[] = {
        {"one", ListType::numbered, 0}, {"a", ListType::lowerAlpha, 1},  {"I", ListType::upperRoman, 2},
        {"dot", ListType::bullet, 3},   {"deeper", ListType::bullet, 4}, {"two", ListType::numbered, 0},
        {"n", ListType::numbered, 0},   {"b", ListType::bullet, 0},      {"after", std::nullopt, 0}};
    ASSERT_EQ(document.blocks.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(expected[i].text);
        const Paragraph& paragraph = paragraphAt(document, i);
        EXPECT_EQ(plainText(paragraph), expected[i].text);
        EXPECT_EQ(paragraph.style.listType, expected[i].type);
        EXPECT_EQ(paragraph.style.listLevel, expected[i].level);
    }
    // Block 7 is the text:h inside a list item. It keeps its heading level along with the list
    // type and level checked in the loop.
    EXPECT_EQ(paragraphAt(document, 7).style.headingLevel, 2);
}

TEST(ODTReader, NotesKeepTheirKindCommentsStayOnTheirParagraph)
{
    const RichDocument document =
        read("<text:p>before<text:note text:id=\"ftn9\" text:note-class=\"footnote\">"
             "<text:note-citation>9</text:note-citation><text:note-body><text:p>first</text:p>"
             "<text:p>second</text:p></text:note-body></text:note> after"
             "<text:note text:note-class=\"endnote\"><text:note-body><text:p>end</text:p></text:note-body>"
             "</text:note></text:p>"
             "<text:p>x<office:annotation><dc:creator xmlns:dc=\"d\">me</dc:creator><text:p>remark</text:p>"
             "</office:annotation>y</text:p>");
    // The paragraphs inside the notes and the comment do not become body blocks, so only the two
    // outer ones count.
    ASSERT_EQ(document.blocks.size(), 2u);
    const Paragraph& paragraph = paragraphAt(document, 0);
    // The runs are text, footnote reference, text, endnote reference. The citation "9" leaves no
    // run of its own.
    ASSERT_EQ(paragraph.runs.size(), 4u);
    EXPECT_EQ(std::get<TextRun>(paragraph.runs[0]).text, "before");
    // Ids are given out anew: the source calls this note ftn9, but its reference and its key in
    // the footnotes map are both "1".
    EXPECT_EQ(std::get<FootnoteReference>(paragraph.runs[1]).id, "1");
    EXPECT_EQ(std::get<TextRun>(paragraph.runs[2]).text, " after");
    // An endnote is numbered in its own series.
    EXPECT_EQ(std::get<FootnoteReference>(paragraph.runs[3]), (FootnoteReference{"1", true}));
    EXPECT_FALSE(std::get<FootnoteReference>(paragraph.runs[1]).isEndnote);
    ASSERT_EQ(document.footnotes.size(), 1u);
    // A note keeps its paragraphs apart instead of joining them into one text.
    ASSERT_EQ(document.footnotes.at("1").size(), 2u);
    EXPECT_EQ(plainText(document.footnotes.at("1")[1]), "second");
    // Footnotes and endnotes live in separate maps, so both can use the key "1". The isEndnote
    // flag of the reference tells which map to look in.
    ASSERT_EQ(document.endnotes.size(), 1u);
    EXPECT_EQ(plainText(document.endnotes.at("1")[0]), "end");
    // A comment belongs to its paragraph, and its text stays out of the body.
    EXPECT_EQ(plainText(paragraphAt(document, 1)), "xy");
    ASSERT_EQ(document.comments.size(), 1u);
    EXPECT_EQ(document.comments[0].text, "remark");
    EXPECT_EQ(document.comments[0].author, "me");
    // The index counts blocks from 0, so 1 is the second paragraph, the one whose text reads "xy".
    EXPECT_EQ(document.comments[0].paragraphIndex, 1);
}

TEST(ODTReader, TablesKeepWidthsSpansMergesAndBackgrounds)
{
    const std::string styles =
        "<style:style style:name=\"A\" style:family=\"table-column\"><style:table-column-properties "
        "style:column-width=\"1in\"/></style:style>"
        "<style:style style:name=\"B\" style:family=\"table-column\"><style:table-column-properties "
        "style:column-width=\"2cm\"/></style:style>"
        "<style:style style:name=\"Shaded\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:background-color=\"#ffcc00\" fo:border=\"0.5pt solid #000000\"/></style:style>";
    // The grid has three columns of 72, 56.693 and 56.693 points, the last two from one repeated
    // column element. In the first row the covered cell lies under a column span; in the second
    // row it lies under the row span of "tall".
    const RichDocument document = read(
        "<table:table><table:table-column table:style-name=\"A\"/>"
        "<table:table-column table:style-name=\"B\" table:number-columns-repeated=\"2\"/>"
        "<table:table-row><table:table-cell table:number-columns-spanned=\"2\" table:style-name=\"Shaded\">"
        "<text:p>wide</text:p></table:table-cell><table:covered-table-cell/>"
        "<table:table-cell table:number-rows-spanned=\"2\"><text:p>tall</text:p></table:table-cell>"
        "</table:table-row><table:table-row><table:table-cell><text:p>x</text:p></table:table-cell>"
        "<table:table-cell><table:table><table:table-row><table:table-cell><text:p>inner</text:p>"
        "</table:table-cell></table:table-row></table:table><text:p>after inner</text:p></table:table-cell>"
        "<table:covered-table-cell><text:p/></table:covered-table-cell></table:table-row></table:table>",
        styles);
    ASSERT_EQ(document.blocks.size(), 1u);
    const DocTable& table = tableAt(document, 0);
    EXPECT_TRUE(table.hasBorders);
    ASSERT_EQ(table.rows.size(), 2u);
    // A cell covered by a column span yields no cell. The row therefore has two cells for three
    // columns, and an index into cells is not a column number.
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    const TableCell& wide = table.rows[0].cells[0];
    EXPECT_EQ(wide.columnSpan, 2);
    // A spanning cell is as wide as the columns it covers together: 72 + 56.693 = 128.693.
    EXPECT_NEAR(*wide.width, 72 + 56.693, 1e-6);
    EXPECT_EQ(wide.backgroundColor, "FFCC00");
    const TableCell& tall = table.rows[0].cells[1];
    EXPECT_EQ(tall.verticalMerge, TableCell::VerticalMerge::restart);
    // Here the covered cell does count. It is kept as the continuation of the vertical merge,
    // which the cell above marks with restart.
    ASSERT_EQ(table.rows[1].cells.size(), 3u);
    // A table in a cell stays a table, before the paragraph that follows it.
    const TableCell& nested = table.rows[1].cells[1];
    ASSERT_EQ(nested.paragraphs.size(), 1u);
    EXPECT_EQ(plainText(nested.paragraphs[0]), "after inner");
    ASSERT_EQ(nested.nestedTables.size(), 1u);
    // The position is an index into the cell's own paragraphs; 0 places the inner table ahead of
    // "after inner".
    EXPECT_EQ(nested.nestedTables[0].beforeParagraph, 0u);
    const DocTable& inner = nested.nestedTables[0].table;
    ASSERT_EQ(inner.rows.size(), 1u);
    ASSERT_EQ(inner.rows[0].cells.size(), 1u);
    EXPECT_EQ(plainText(inner.rows[0].cells[0].paragraphs.at(0)), "inner");
    EXPECT_EQ(table.rows[1].cells[2].verticalMerge, TableCell::VerticalMerge::continues);
    // The continuing cell still takes the width of the third column, so the column position has to
    // advance correctly past the cells before it.
    EXPECT_NEAR(*table.rows[1].cells[2].width, 56.693, 1e-6);

    // Cells that all say "no border" make a borderless table.
    const RichDocument plain =
        read("<table:table><table:table-row><table:table-cell table:style-name=\"N\"><text:p>a</text:p>"
             "</table:table-cell></table:table-row></table:table>",
             "<style:style style:name=\"N\" style:family=\"table-cell\"><style:table-cell-properties "
             "fo:border=\"none\"/></style:style>");
    EXPECT_FALSE(tableAt(plain, 0).hasBorders);

    // Each cell's edges as its style gives them; a cell without border
    // properties draws no line, as the office suite shows it.
    const RichDocument edges = read(
        "<table:table><table:table-row><table:table-cell table:style-name=\"E\"><text:p>a</text:p>"
        "</table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>"
        "</table:table>",
        "<style:style style:name=\"E\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:border=\"0.5pt solid #000000\" fo:border-top=\"none\" fo:border-bottom=\"1pt dotted #ff0000\"/>"
        "</style:style>");
    const DocTable& edged = tableAt(edges, 0);
    // The table's own borders are set but empty, which differs from not being set at all. The
    // lines are carried by the cells alone.
    ASSERT_TRUE(edged.borders);
    EXPECT_TRUE(edged.borders->empty());
    const BorderLine thin{BorderLine::Style::solid, 0.5, "000000"};
    // The first edge is the top and the third the bottom. Each is overridden by its own property,
    // while the second and fourth keep the line given by fo:border. An explicit "none" is stored
    // as a line of style none, unlike the last two edges, which are simply unset.
    EXPECT_EQ(edged.rows.at(0).cells.at(0).borders,
              (BorderEdges{BorderLine{BorderLine::Style::none, 0, std::nullopt},
                           thin,
                           BorderLine{BorderLine::Style::dotted, 1, "FF0000"},
                           thin,
                           {},
                           {}}));
    EXPECT_TRUE(edged.rows.at(0).cells.at(1).borders.empty());
}

// A cell is padded as its style says, side by side over fo:padding; a cell
// whose style says nothing has no padding.
TEST(ODTReader, CellPaddingFromTheCellStyle)
{
    const RichDocument document =
        read("<table:table><table:table-row><table:table-cell table:style-name=\"P\"><text:p>a</text:p>"
             "</table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>"
             "</table:table>",
             "<style:style style:name=\"P\" style:family=\"table-cell\"><style:table-cell-properties "
             "fo:padding=\"0.1in\" fo:padding-left=\"2pt\" fo:padding-bottom=\"-3pt\"/></style:style>");
    const DocTable& table = tableAt(document, 0);
    // The order is top, left, bottom, right. 0.1in gives 7.2 points for the top and right, and the
    // left has its own 2. The negative bottom value becomes 0; it does not fall back to the
    // general 7.2.
    EXPECT_EQ(cellRoom(table, table.rows.at(0).cells.at(0)), (CellMargins{7.2, 2, 0, 7.2}));
    EXPECT_EQ(cellRoom(table, table.rows.at(0).cells.at(1)), (CellMargins{0, 0, 0, 0}));
}

TEST(ODTReader, TablesKeepTheirWidthIndentAndColumnShares)
{
    // Both tables use the same columns, with shares of 1000 and 3000, that is a quarter and three
    // quarters. T states a length for its width and Half only a percentage. The 9pt margin on Half
    // is there to be ignored.
    const std::string styles =
        "<style:style style:name=\"T\" style:family=\"table\"><style:table-properties style:width=\"300pt\" "
        "fo:margin-left=\"36pt\" table:align=\"left\"/></style:style>"
        "<style:style style:name=\"Half\" style:family=\"table\"><style:table-properties "
        "style:rel-width=\"50%\" table:align=\"margins\" fo:margin-left=\"9pt\"/></style:style>"
        "<style:style style:name=\"One\" style:family=\"table-column\"><style:table-column-properties "
        "style:rel-column-width=\"1000*\"/></style:style>"
        "<style:style style:name=\"Three\" style:family=\"table-column\"><style:table-column-properties "
        "style:rel-column-width=\"3000*\"/></style:style>";
    const std::string row = "<table:table-row><table:table-cell><text:p>a</text:p></table:table-cell>"
                            "<table:table-cell><text:p>b</text:p></table:table-cell></table:table-row>";
    const std::string columns =
        "<table:table-column table:style-name=\"One\"/><table:table-column table:style-name=\"Three\"/>";
    const RichDocument document =
        read("<table:table table:style-name=\"T\">" + columns + row + "</table:table>" +
                 "<table:table table:style-name=\"Half\">" + columns + row + "</table:table>",
             styles);
    ASSERT_EQ(document.blocks.size(), 2u);
    // Shares of a stated width become lengths.
    const DocTable& stated = tableAt(document, 0);
    EXPECT_EQ(stated.width, 300.0);
    EXPECT_EQ(stated.indent, 36.0);
    // 300 × 1000 / 4000 = 75 and 300 × 3000 / 4000 = 225. A cell takes the same length as its
    // column.
    EXPECT_EQ(stated.gridColumns, (std::vector<double>{75, 225}));
    EXPECT_EQ(stated.rows[0].cells[1].width, 225.0);
    // Without one they stay shares; a table set against the margins has no indent.
    const DocTable& half = tableAt(document, 1);
    EXPECT_EQ(half.widthPercent, 50.0);
    EXPECT_EQ(half.indent, 0.0);
    EXPECT_TRUE(half.gridColumns.empty());
    // With no length to divide, the absolute width stays unset and the percentage is filled in
    // instead. The percentages are shares of the table itself: 25 and 75, not halved by the
    // table's own 50%.
    EXPECT_EQ(half.rows[0].cells[0].width, std::nullopt);
    EXPECT_EQ(half.rows[0].cells[0].widthPercent, 25.0);
    EXPECT_EQ(half.rows[0].cells[1].widthPercent, 75.0);
}

TEST(ODTReader, TextBoxesAndStrayRowsKeepTheirText)
{
    const RichDocument document = read(
        "<text:p>outer<draw:frame><draw:text-box><text:p>boxed</text:p></draw:text-box></draw:frame> tail"
        "</text:p><table:table-row><table:table-cell><text:p>stray</text:p></table:table-cell>"
        "</table:table-row>");
    // The text box is lifted out of its paragraph and follows it as a block of its own, so the
    // text around it closes up to "outer tail". A row outside any table makes no table, but its
    // paragraph is kept.
    ASSERT_EQ(document.blocks.size(), 3u);
    EXPECT_EQ(plainText(paragraphAt(document, 0)), "outer tail");
    EXPECT_EQ(plainText(paragraphAt(document, 1)), "boxed");
    EXPECT_EQ(plainText(paragraphAt(document, 2)), "stray");
}

TEST(ODTReader, FramesAnchoredToAParagraphStandAboveItWhereTheirStylePutsThem)
{
    // The graphic styles give only a position and the paragraph styles only spacing or a page
    // break, so the checks below can tell which source a property came from.
    const std::string styles =
        R"(<style:style style:name="fr1" style:family="graphic"><style:graphic-properties)"
        R"( style:horizontal-pos="center"/></style:style>)"
        R"(<style:style style:name="fr2" style:family="graphic"><style:graphic-properties)"
        R"( style:horizontal-pos="right"/></style:style>)"
        R"(<style:style style:name="Caption" style:family="paragraph"><style:paragraph-properties)"
        R"( fo:margin-top="6pt"/></style:style>)"
        R"(<style:style style:name="Break" style:family="paragraph"><style:paragraph-properties)"
        R"( fo:break-before="page"/></style:style>)";
    const std::string picture = R"(<draw:image xlink:href="Pictures/a.png"/>)";
    const RichDocument document = read(
        // A captioned frame: its picture above its caption, centred as the
        // frame is.
        R"(<text:p>Anchor <draw:frame draw:style-name="fr1" text:anchor-type="paragraph" svg:width="100pt">)"
        R"(<draw:text-box><text:p text:style-name="Caption"><draw:frame text:anchor-type="as-char")"
        R"( svg:width="100pt" svg:height="50pt">)" +
            picture +
            R"(</draw:frame><text:line-break/>Figure 1: caption</text:p></draw:text-box></draw:frame>text</text:p>)"
            // A picture of its own, on the page the paragraph starts.
            R"(<text:p text:style-name="Break">Second<draw:frame draw:style-name="fr2" text:anchor-type="char")"
            R"( svg:width="20pt" svg:height="10pt">)" +
            picture +
            R"(</draw:frame></text:p>)"
            // In the line, a picture stays in the line.
            R"(<text:p>Third<draw:frame text:anchor-type="as-char" svg:width="20pt" svg:height="10pt">)" +
            picture + "</draw:frame></text:p>",
        styles);
    // Two frames stand as blocks above their paragraphs, which makes four blocks. The third
    // picture is anchored as a character and adds none.
    ASSERT_EQ(document.blocks.size(), 5u);
    const Paragraph& captioned = paragraphAt(document, 0);
    // The picture inside the text box is itself anchored as a character, so it stays in the
    // caption paragraph, followed by the line break and the caption text.
    ASSERT_EQ(captioned.runs.size(), 3u);
    const auto& image = std::get<ImageRun>(captioned.runs[0]);
    EXPECT_EQ(image.width, 100);
    EXPECT_EQ(image.height, 50);
    EXPECT_TRUE(std::holds_alternative<LineBreak>(captioned.runs[1]));
    // plainText leaves the picture out and renders the line break as a newline, hence the leading
    // "\n".
    EXPECT_EQ(plainText(captioned), "\nFigure 1: caption");
    // The centring comes from the outer frame's style and the 6 points above from the caption's
    // own paragraph style; lifting the caption out must combine the two.
    EXPECT_EQ(captioned.style.alignment, ParagraphStyle::TextAlignment::center);
    EXPECT_EQ(captioned.style.spacingBefore, 6);
    EXPECT_EQ(plainText(paragraphAt(document, 1)), "Anchor text");

    const Paragraph& right = paragraphAt(document, 2);
    ASSERT_EQ(right.runs.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<ImageRun>(right.runs[0]));
    EXPECT_EQ(right.style.alignment, ParagraphStyle::TextAlignment::right);
    // The picture now precedes its paragraph, so the page break moves to the picture. Left on the
    // paragraph, it would strand the picture on the page before; set on both, it would break
    // twice.
    EXPECT_TRUE(right.style.isPageBreakBefore);
    EXPECT_FALSE(paragraphAt(document, 3).style.isPageBreakBefore);
    EXPECT_EQ(plainText(paragraphAt(document, 3)), "Second");

    const Paragraph& inLine = paragraphAt(document, 4);
    // The text run and the picture share one paragraph, in source order.
    ASSERT_EQ(inLine.runs.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<ImageRun>(inLine.runs[1]));
}
