/*
 * Checks how OpenDocument styles are read, inherited and applied to text. Some tests paste style
 * elements into a styles part with style() and table(), then ask the resulting ODTStyleTable to
 * resolve a name, which shows the merged paragraph and character properties without a document
 * around them. Others pack content and styles into a package, run the whole ODTParser and look at
 * the paragraphs and runs that come out, so they also cover how default styles, page layouts and
 * spans meet. Each test builds its own XML and shares no state with the others.
 */
#include "ODTTestSupport.h"

#include "TarnoEngine/ODTParser.h"
#include "TarnoEngine/ODTStylesParser.h"

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::odtfixture;

namespace {

// Parses the given elements as a styles part on their own, with no package or content. The caller
// supplies only what goes inside the part; stylesPart() puts the rest around it.
ODTStyleTable table(std::string_view styles)
{
    return ODTStylesParser::parse(fixture::toBytes(stylesPart(styles)));
}

// Builds one paragraph style as XML text. Name, inner and parent are pasted in unescaped, so a
// caller that needs a quote inside an attribute has to write the entity itself, as style Q does
// below.
std::string style(std::string_view name, std::string_view inner, std::string_view parent = {})
{
    std::string out = "<style:style style:name=\"" + std::string(name) + "\" style:family=\"paragraph\"";
    // With no parent the attribute is left out altogether rather than written empty, so the style
    // is a root of its chain.
    if (!parent.empty())
        out += " style:parent-style-name=\"" + std::string(parent) + "\"";
    return out + ">" + std::string(inner) + "</style:style>";
}

} // namespace

// Covers the two value parsers that the style properties rest on. A value they can't turn into
// points or a six-digit colour gives nullopt rather than zero or black, so the caller can tell
// "not stated" from a real value.
TEST(ODTStyles, LengthsAndColours)
{
    struct Length
    {
        const char* text;
        std::optional<double> points;
    };
    // Results are in points: 0.5in is 0.5 * 72 = 36, and 12px is 9, at 0.75 points a pixel. A bare
    // number counts as points, and surrounding blanks are dropped. Relative units (em, %), a unit
    // without a number, and a number too large for a double are refused.
    const Length lengths[] = {{"0.5in", 36},
                              {"1cm", 28.3465},
                              {"10mm", 28.3465},
                              {"12pt", 12},
                              {"12", 12},
                              {" 2cm\t", 56.693},
                              {"12px", 9},
                              {"1pc", 12},
                              {"-0.25in", -18},
                              {"12em", std::nullopt},
                              {"120%", std::nullopt},
                              {"cm", std::nullopt},
                              {"", std::nullopt},
                              {"1e999pt", std::nullopt}};
    for (const Length& length : lengths) {
        SCOPED_TRACE(length.text);
        const auto parsed = parseODTLength(length.text);
        // Checked before the values are compared: once both sides agree on whether there is a
        // length, the dereference of length.points below is sound.
        ASSERT_EQ(parsed.has_value(), length.points.has_value());
        if (parsed) {
            // The tolerance is far tighter than the rounding in the table, so the centimetre
            // factor has to be exactly 28.3465; the fuller 28.346457 would fail here.
            EXPECT_NEAR(*parsed, *length.points, 1e-9);
        }
    }
    // Colours come back as six upper-case digits without the hash, whichever case they were
    // written in, and the hash itself is optional.
    EXPECT_EQ(parseODTColor("#ff0000"), "FF0000");
    EXPECT_EQ(parseODTColor(" 00aaBB "), "00AABB");
    EXPECT_EQ(parseODTColor("transparent"), std::nullopt);
    EXPECT_EQ(parseODTColor("#12345"), std::nullopt);
    EXPECT_EQ(parseODTColor("#12345G"), std::nullopt);
}

TEST(ODTStyles, PropertiesAreRead)
{
    // P states nearly every property once, and mixes the border shorthand with a left side of its
    // own to show that the single side wins. Its font is named through a font-face declaration,
    // while Q gives the family directly. Q also sets bold under a foreign prefix.
    const ODTStyleTable styles = table(
        "<style:font-face style:name=\"Serif Face\" svg:font-family=\"'Liberation Serif'\"/>" +
        style(
            "P",
            "<style:paragraph-properties fo:text-align=\"end\" fo:margin-top=\"0.5in\" "
            "fo:margin-bottom=\"6pt\" "
            "fo:margin-left=\"1cm\" fo:margin-right=\"2pt\" fo:text-indent=\"-3pt\" fo:line-height=\"150%\" "
            "fo:break-before=\"page\" fo:background-color=\"#eeeeee\" fo:border=\"1pt solid #ff0000\" "
            "fo:border-left=\"none\"/>"
            "<style:text-properties style:font-name=\"Serif Face\" fo:font-size=\"120%\" "
            "fo:font-weight=\"700\" "
            "fo:font-style=\"oblique\" style:text-underline-style=\"wave\" "
            "style:text-line-through-style=\"none\" "
            "fo:color=\"#102030\" fo:background-color=\"transparent\" style:text-position=\"-33% 58%\"/>") +
        style("Q", "<style:paragraph-properties fo:line-height=\"0.5cm\"/><style:text-properties "
                   "fo:font-family=\"'Quoted &quot;Name&quot;'\" xsl:font-weight=\"bold\" "
                   "style:text-position=\"super\"/>") +
        "<style:style style:family=\"paragraph\"><style:text-properties "
        "fo:font-weight=\"bold\"/></style:style>");
    EXPECT_EQ(styles.styles.size(), 2u); // the nameless style leaves no entry

    const auto p = styles.resolve("P");
    ASSERT_TRUE(p);
    const ParagraphStyle& paragraph = p->paragraphStyle;
    // With no writing mode stated the paragraph runs left to right, so "end" is the right edge.
    EXPECT_EQ(paragraph.alignment, ParagraphStyle::TextAlignment::right);
    EXPECT_DOUBLE_EQ(paragraph.spacingBefore, 36);
    EXPECT_DOUBLE_EQ(paragraph.spacingAfter, 6);
    EXPECT_DOUBLE_EQ(paragraph.indent, 28.3465);
    EXPECT_DOUBLE_EQ(paragraph.indentRight, 2);
    EXPECT_DOUBLE_EQ(paragraph.firstLineIndent, -3);
    // A percentage becomes a multiple of the line, 150% giving 1.5, unlike the length in Q, which
    // becomes points.
    EXPECT_DOUBLE_EQ(paragraph.lineSpacing, 1.5);
    EXPECT_TRUE(paragraph.isPageBreakBefore);
    EXPECT_EQ(paragraph.backgroundColor, "EEEEEE");
    EXPECT_EQ(paragraph.topBorderColor, "FF0000");
    // Border widths are counted in eighths of a point, so 1pt reads as 8.
    EXPECT_EQ(paragraph.topBorderSize, 8);
    EXPECT_EQ(paragraph.bottomBorderColor, "FF0000");
    // The shorthand set a red border on the sides, and fo:border-left="none" takes this one away
    // again.
    EXPECT_FALSE(paragraph.leftBorderColor);
    const CharacterStyle& character = p->characterStyle;
    // The name "Serif Face" is looked up among the font faces, and the single quotes around the
    // family are removed.
    EXPECT_EQ(character.fontName, "Liberation Serif");
    EXPECT_FALSE(character.fontSize); // a percentage leaves the size to the paragraph
    EXPECT_TRUE(character.isBold);
    EXPECT_TRUE(character.isItalic);
    EXPECT_TRUE(character.isUnderline);
    EXPECT_FALSE(character.isStrikethrough);
    EXPECT_EQ(character.color, "102030");
    EXPECT_FALSE(character.highlightColor);
    // The sign of the percentage decides: -33% lowers the text, so it is a subscript. Q uses the
    // keyword "super" for the opposite case.
    EXPECT_TRUE(character.isSubscript);
    EXPECT_FALSE(character.isSuperscript);

    const auto q = styles.resolve("Q");
    ASSERT_TRUE(q);
    EXPECT_DOUBLE_EQ(q->paragraphStyle.lineSpacing, 14.17325); // a length is an exact line height
    EXPECT_EQ(q->paragraphStyle.lineRule, ParagraphStyle::LineRule::exact);
    // Only the outer single quotes go; the inner double quotes, written as entities, are part of
    // the name.
    EXPECT_EQ(q->characterStyle.fontName, "Quoted \"Name\"");
    EXPECT_FALSE(q->characterStyle.isBold); // another prefix for the namespace is not read
    EXPECT_TRUE(q->characterStyle.isSuperscript);
}

TEST(ODTStyles, FontSizesAreHeldToTheBoundsEveryReaderKeeps)
{
    const ODTStyleTable styles = table(
        style("Huge",
              "<style:text-properties fo:font-size=\"100000pt\" style:font-size-complex=\"1e6pt\"/>") +
        style("Tiny", "<style:text-properties fo:font-size=\"0.2pt\" style:font-size-complex=\"0.01in\"/>") +
        style("Plain", "<style:text-properties fo:font-size=\"12pt\" style:font-size-complex=\"14pt\"/>"));
    // Sizes are clamped to 1 through 1638 points, not dropped: 100000pt becomes 1638, and 0.01in,
    // which is 0.72pt, becomes 1. The complex-script size is held to the same bounds separately,
    // and Plain shows that values within them pass unchanged.
    const struct
    {
        const char* name;
        double size;
        double complexSize;
    } cases[] = {{"Huge", 1638, 1638}, {"Tiny", 1, 1}, {"Plain", 12, 14}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto resolved = styles.resolve(c.name);
        ASSERT_TRUE(resolved);
        EXPECT_EQ(resolved->characterStyle.fontSize, c.size);
        EXPECT_EQ(resolved->complexFontSize, c.complexSize);
    }
}

// Resolving walks from the named style up through its parents, and a property is taken from the
// nearest style that states it. The walk has to end for parent loops and for very long chains as
// well.
TEST(ODTStyles, NearerStylesWinPropertyByProperty)
{
    std::string chain;
    // C0 <- C1 <- ... <- C12: C12 is the farthest ancestor.
    for (int i = 0; i <= 12; ++i) {
        const std::string parent = i < 12 ? "C" + std::to_string(i + 1) : "";
        std::string properties;
        // Only C10 and C11 state anything, one property each, so what C0 ends up with shows
        // exactly how far up the walk went.
        if (i == 10)
            properties = "<style:text-properties fo:color=\"#0000AA\"/>";
        if (i == 11)
            properties = "<style:text-properties fo:font-size=\"30pt\"/>";
        chain += style("C" + std::to_string(i), properties, parent);
    }
    const ODTStyleTable styles = table(
        style("Standard",
              "<style:paragraph-properties fo:margin-top=\"5pt\" fo:text-align=\"center\"/>"
              "<style:text-properties style:font-name=\"Base\" fo:font-size=\"11pt\" fo:font-weight=\"bold\" "
              "fo:color=\"#111111\"/>") +
        style("Child",
              "<style:paragraph-properties fo:margin-bottom=\"3pt\"/><style:text-properties "
              "fo:font-weight=\"normal\" fo:font-size=\"14pt\"/>",
              "Standard") +
        style("Grandchild", "<style:text-properties fo:font-style=\"italic\"/>", "Child") +
        style("Self", "<style:text-properties fo:font-style=\"italic\"/>", "Self") +
        style("Ping", "<style:text-properties fo:font-size=\"9pt\"/>", "Pong") +
        style("Pong", "<style:text-properties fo:font-weight=\"bold\"/>", "Ping") + chain);

    // Each value comes from a different depth: italic from Grandchild itself, size 14 and the
    // bottom margin from Child, and the face, colour, top margin and centring from Standard.
    // Child's 14pt hides Standard's 11pt, but setting a size does not hide the colour beside it.
    const auto grandchild = styles.resolve("Grandchild");
    ASSERT_TRUE(grandchild);
    EXPECT_EQ(grandchild->characterStyle.fontName, "Base");
    EXPECT_EQ(grandchild->characterStyle.fontSize, 14);
    EXPECT_FALSE(grandchild->characterStyle.isBold); // "normal" switches the inherited bold off
    EXPECT_TRUE(grandchild->characterStyle.isItalic);
    EXPECT_EQ(grandchild->characterStyle.color, "111111");
    EXPECT_DOUBLE_EQ(grandchild->paragraphStyle.spacingBefore, 5);
    EXPECT_DOUBLE_EQ(grandchild->paragraphStyle.spacingAfter, 3);
    EXPECT_EQ(grandchild->paragraphStyle.alignment, ParagraphStyle::TextAlignment::center);
    // None of the three styles states a line height, so this is the paragraph default.
    EXPECT_DOUBLE_EQ(grandchild->paragraphStyle.lineSpacing, 1.15);

    // A style that is its own parent, and a pair that name each other, still resolve. Ping keeps
    // its own size and takes bold from Pong before the loop closes.
    EXPECT_TRUE(styles.resolve("Self")->characterStyle.isItalic);
    const auto ping = styles.resolve("Ping");
    EXPECT_EQ(ping->characterStyle.fontSize, 9);
    EXPECT_TRUE(ping->characterStyle.isBold);

    const auto deep = styles.resolve("C0");
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->characterStyle.color, "0000AA"); // the tenth ancestor counts
    EXPECT_FALSE(deep->characterStyle.fontSize);     // the eleventh does not
    EXPECT_FALSE(styles.resolve("Missing"));
}

TEST(ODTStyles, ContentStylesOverrideStylesPartAndApplyToText)
{
    // P1 exists in both parts with different properties, and P2 in the content has its parent in
    // the styles part.
    const std::string stylesXml =
        stylesPart(style("P1", "<style:text-properties fo:font-weight=\"bold\"/>") +
                   style("Named", "<style:paragraph-properties fo:text-align=\"justify\"/>"
                                  "<style:text-properties fo:font-size=\"20pt\"/>"));
    const std::string automatic =
        style("P1", "<style:text-properties fo:font-style=\"italic\"/>") +
        style("P2", "<style:paragraph-properties fo:margin-left=\"1in\"/>", "Named");
    const RichDocument document = ODTParser::parse(
        odt(content("<text:p text:style-name=\"P1\">a</text:p><text:p text:style-name=\"P2\">b</text:p>",
                    automatic),
            stylesXml));
    const TextRun a = textRuns(paragraphAt(document, 0)).at(0);
    // The content's P1 replaces the other one whole. Were the two merged, the run would be bold as
    // well as italic.
    EXPECT_TRUE(a.style.isItalic);
    EXPECT_FALSE(a.style.isBold);
    const Paragraph& b = paragraphAt(document, 1);
    // 1in is 72 points. The alignment and the size come from Named, so a parent is found across
    // the two parts.
    EXPECT_DOUBLE_EQ(b.style.indent, 72);
    EXPECT_EQ(b.style.alignment, ParagraphStyle::TextAlignment::justified);
    EXPECT_EQ(textRuns(b).at(0).style.fontSize, 20);

    // A malformed "styles.xml" is not an error.
    const RichDocument tolerant =
        ODTParser::parse(odt(content("<text:p>x</text:p>"), "<office:document-styles><broken"));
    EXPECT_EQ(plainText(paragraphAt(tolerant, 0)), "x");
}

// A paragraph runs as its page does unless it states a direction; the suite
// writes a right-to-left paragraph's alignment as the page's left and right,
// and its complex-script text has a face and size of its own.
TEST(ODTStyles, DirectionAlignmentAndComplexScriptFaces)
{
    // The default style's writing mode "page" defers to the page, and the master page Standard
    // leads through layout pm1 to rl-tb. Paragraphs that state no direction therefore run right to
    // left here.
    const std::string stylesXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles" + std::string(namespaces) +
        "><office:styles><style:default-style style:family=\"paragraph\"><style:paragraph-properties "
        "style:writing-mode=\"page\"/><style:text-properties style:font-name-complex=\"Eastern\" "
        "style:font-size-complex=\"14pt\"/></style:default-style>"
        "</office:styles><office:automatic-styles><style:page-layout style:name=\"pm1\">"
        "<style:page-layout-properties style:writing-mode=\"rl-tb\"/></style:page-layout>"
        "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\" "
        "style:page-layout-name=\"pm1\"/></office:master-styles></office:document-styles>";
    const std::string automatic =
        style("End", "<style:paragraph-properties fo:text-align=\"end\"/>") +
        style("Ltr", "<style:paragraph-properties fo:text-align=\"end\" style:writing-mode=\"lr-tb\"/>"
                     "<style:text-properties style:font-name=\"Western\" fo:font-size=\"12pt\"/>") +
        style("Start", "<style:paragraph-properties fo:text-align=\"start\" style:writing-mode=\"rl-tb\"/>");
    const RichDocument document =
        ODTParser::parse(odt(content("<text:p text:style-name=\"End\">\u0633\u0644\u0627\u0645</text:p>"
                                     "<text:p text:style-name=\"Ltr\">Latin</text:p>"
                                     "<text:p text:style-name=\"Start\">x</text:p><text:p>y</text:p>",
                                     automatic),
                             stylesXml));
    using Alignment = ParagraphStyle::TextAlignment;
    // In paragraph order: "end" is left when running right to left and right when running left to
    // right, and "start" is right when running right to left. The last paragraph states no
    // alignment and stays left, although its direction still comes from the page.
    const struct
    {
        bool rightToLeft;
        Alignment alignment;
    } expected[] = {{true, Alignment::left},
                    {false, Alignment::right},
                    {true, Alignment::right},
                    {true, Alignment::left}};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(paragraphAt(document, i).style.isRightToLeft, expected[i].rightToLeft);
        EXPECT_EQ(paragraphAt(document, i).style.alignment, expected[i].alignment);
    }
    // The first run is in Arabic script, so it takes the complex face and size of the default
    // style, its own style naming neither. The Latin run ignores them and uses the ordinary face
    // and size of its style.
    const TextRun persian = textRuns(paragraphAt(document, 0)).at(0);
    EXPECT_EQ(persian.style.fontName, "Eastern");
    EXPECT_EQ(persian.style.fontSize, 14);
    const TextRun latin = textRuns(paragraphAt(document, 1)).at(0);
    EXPECT_EQ(latin.style.fontName, "Western");
    EXPECT_EQ(latin.style.fontSize, 12);
}

// The default paragraph style's face and size are the body text's, beneath
// every style that names none; a nearer style or span still wins.
TEST(ODTStyles, TheDefaultStylesFaceAndSizeReachTheBodyText)
{
    const std::string stylesXml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles" + std::string(namespaces) +
        "><office:font-face-decls><style:font-face style:name=\"Liberation Serif\" "
        "svg:font-family=\"'Liberation Serif'\"/></office:font-face-decls><office:styles>"
        "<style:default-style style:family=\"paragraph\"><style:text-properties "
        "style:font-name=\"Liberation Serif\" fo:font-size=\"11pt\"/></style:default-style>" +
        style("Standard", "") + style("Big", "<style:text-properties fo:font-size=\"16pt\"/>", "Standard") +
        "</office:styles></office:document-styles>";
    // A text style, used on a span, that names a face but no size.
    const std::string automatic =
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
        "style:font-name=\"Own Face\"/></style:style>";
    const RichDocument document = ODTParser::parse(odt(
        content(
            "<text:p>none</text:p><text:p text:style-name=\"Standard\">standard</text:p>"
            "<text:p text:style-name=\"Big\">big <text:span text:style-name=\"T1\">own</text:span></text:p>",
            automatic),
        stylesXml));
    // The first paragraph names no style and the second names Standard, which is empty; both have
    // to reach the default style.
    for (std::size_t index = 0; index < 2; ++index) {
        const TextRun run = textRuns(paragraphAt(document, index)).at(0);
        EXPECT_EQ(run.style.fontName, "Liberation Serif") << index;
        EXPECT_EQ(run.style.fontSize, 11) << index;
    }
    // Face and size fall back separately: Big states 16pt but no face, so the face still comes
    // from the default style. The span is a run of its own, and its face wins over both.
    const auto big = textRuns(paragraphAt(document, 2));
    EXPECT_EQ(big.at(0).style.fontName, "Liberation Serif");
    EXPECT_EQ(big.at(0).style.fontSize, 16);
    EXPECT_EQ(big.at(1).style.fontName, "Own Face");
}
