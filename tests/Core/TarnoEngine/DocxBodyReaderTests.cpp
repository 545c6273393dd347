// The DOCX body reader: paragraph and run formatting, styles, lists,
// tracked changes, fields, hyperlinks, nesting, footnotes.

#include "DocxTestSupport.h"

#include "TarnoEngine/DocxStylesParser.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>

namespace tarno {
namespace {

using namespace docxtest;

// One paragraph whose properties and first run are given; the style, list
// and numbering parts are the same for every case.
const std::string stylesPart = partXml("styles", R"(
    <w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="40"/></w:rPr></w:rPrDefault></w:docDefaults>
    <w:style w:styleId="Base"><w:pPr><w:spacing w:after="240"/></w:pPr><w:rPr><w:b/><w:sz w:val="24"/><w:rFonts w:ascii="Base Font"/><w:color w:val="112233"/></w:rPr></w:style>
    <w:style w:styleId="Child"><w:basedOn w:val="Base"/><w:rPr><w:i/></w:rPr></w:style>
    <w:style w:styleId="NotBold"><w:basedOn w:val="Base"/><w:rPr><w:b w:val="0"/><w:sz w:val="20"/></w:rPr></w:style>
    <w:style w:styleId="Loop1"><w:basedOn w:val="Loop2"/><w:rPr><w:i/></w:rPr></w:style>
    <w:style w:styleId="Loop2"><w:basedOn w:val="Loop1"/><w:rPr><w:strike/></w:rPr></w:style>
    <w:style w:styleId="Self"><w:basedOn w:val="Self"/><w:rPr><w:u w:val="single"/></w:rPr></w:style>
    <w:style w:styleId="Spaced"><w:pPr><w:jc w:val="center"/><w:spacing w:before="120" w:after="0" w:line="276"/><w:ind w:left="720" w:right="360"/></w:pPr></w:style>
    <w:style w:styleId="Tight"><w:basedOn w:val="Spaced"/><w:pPr><w:jc w:val="left"/><w:spacing w:before="0" w:after="160"/></w:pPr></w:style>
    <w:style w:styleId="Red"><w:rPr><w:color w:val="FF0000"/><w:b/></w:rPr></w:style>
    <w:style w:styleId="heading 7"/>
    <w:style w:styleId="Outlined"><w:pPr><w:numPr><w:ilvl w:val="2"/><w:numId w:val="8"/></w:numPr><w:ind w:start="720" w:hanging="720"/></w:pPr></w:style>
    <w:style w:styleId="Marked"><w:pPr><w:color w:val="00FF00"/></w:pPr><w:rPr><w:highlight w:val="darkGreen"/><w:rFonts w:eastAsia="SimSun"/></w:rPr></w:style>
    <w:style w:styleId="Broken"><w:pPr><w:jc w:val="right"/></w:pPr><w:rPr><w:rPrChange><w:rPr><w:b/></w:rPr></w:rPrChange></w:rPr></w:style>)");

// Lists that count from 1, as most do (a level stating no start counts from 0).
const std::string numberingPart = partXml("numbering", R"(
    <w:abstractNum w:abstractNumId="10"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="bullet"/></w:lvl><w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="decimal"/></w:lvl><w:lvl w:ilvl="8"><w:start w:val="1"/><w:numFmt w:val="upperRoman"/></w:lvl></w:abstractNum>
    <w:abstractNum w:abstractNumId="11"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="lowerLetter"/></w:lvl><w:lvl w:ilvl="1"><w:start w:val="1"/><w:numFmt w:val="none"/></w:lvl></w:abstractNum>
    <w:num w:numId="5"><w:abstractNumId w:val="10"/></w:num>
    <w:num w:numId="6"><w:abstractNumId w:val="11"/></w:num>
    <w:num w:numId="7"><w:abstractNumId w:val="12"/></w:num>
    <w:abstractNum w:abstractNumId="12"><w:lvl w:ilvl="0"><w:start w:val="1"/><w:numFmt w:val="decimal"/></w:lvl></w:abstractNum>
    <w:abstractNum w:abstractNumId="13"><w:lvl w:ilvl="0"><w:numFmt w:val="none"/><w:suff w:val="nothing"/><w:lvlText w:val=""/><w:pPr><w:ind w:start="0" w:hanging="0"/></w:pPr></w:lvl><w:lvl w:ilvl="2"><w:numFmt w:val="none"/><w:suff w:val="nothing"/><w:lvlText w:val=""/><w:pPr><w:ind w:start="0" w:hanging="0"/></w:pPr></w:lvl></w:abstractNum>
    <w:num w:numId="8"><w:abstractNumId w:val="13"/></w:num>)");

// Wraps the given property XML in a single paragraph with a single run whose text is "x", reads it
// as a body and hands back block 0. The style and numbering parts go in with each call, so a case
// can name a style or list without carrying its definition. The paragraph is returned by value
// because the document that holds it ends with this function.
Paragraph readParagraph(std::string_view pPr, std::string_view rPr = "")
{
    // The w:pPr and w:rPr elements are written even when the strings are empty. A case with no
    // properties therefore tests empty property elements, not absent ones.
    const auto document = readBody("<w:p><w:pPr>" + std::string(pPr) + "</w:pPr><w:r><w:rPr>" +
                                       std::string(rPr) + "</w:rPr><w:t>x</w:t></w:r></w:p>",
                                   {{"word/styles.xml", stylesPart}, {"word/numbering.xml", numberingPart}});
    return paragraphAt(document, 0);
}

// One row of the paragraph table: the XML that goes inside w:pPr, and a function stating which
// fields should differ from the defaults. Fields the function leaves alone are still compared, so
// a row also claims that nothing else changed.
struct ParagraphCase
{
    const char* name;
    std::string pPr;
    // Takes the style by reference and edits it in place. An empty body means the XML must leave
    // the defaults as they are, which is how ignored or unparsable values are stated.
    std::function<void(ParagraphStyle&)> expect; // applied to the format's defaults
};

// Each case is read through readParagraph and its whole ParagraphStyle is compared with the
// defaults as edited by the case. Two nested styles, markStyle and styleText, are checked against
// the run first and then copied into the expected value, so that the final comparison covers the
// remaining fields without every case having to spell them out.
TEST(DocxBodyReader, ParagraphProperties)
{
    using Align = ParagraphStyle::TextAlignment;
    using List = ParagraphStyle::ListType;
    // Lengths are in twentieths of a point, so an after of 160 is 8 points. A list level the
    // definition lacks keeps its number but takes the kind of level 0: level 3 of instance 6 is
    // lowerAlpha at level 3. Level 4000000000 is held to 8, where instance 5 has upperRoman, and
    // -3 becomes 0, its bullet level. Instance 7 stands before the definition it names and reads
    // as a bullet, though that definition says decimal. A left bar brings an indent of 20 unless
    // the paragraph states its own, even 0.
    const std::vector<ParagraphCase> cases{
        {"nothing", "", [](ParagraphStyle&) {}},
        {"line 360 exact is 18 points, before 240",
         R"(<w:spacing w:before="240" w:line="360" w:lineRule="exact"/>)",
         [](auto& s) {
             // With the exact rule lineSpacing holds points, 360 / 20 = 18. Without it the same
             // field holds a multiple of single spacing, as in the Spaced style, where 276 / 240 =
             // 1.15.
             s.lineSpacing = 18, s.lineRule = ParagraphStyle::LineRule::exact, s.spacingBefore = 12;
         }},
        {"direct after 0 over a style's", R"(<w:pStyle w:val="Base"/><w:spacing w:after="0"/>)",
         [](auto& s) { s.spacingAfter = 0; }},
        {"direct 8 after", R"(<w:spacing w:after="160"/>)", [](auto& s) { s.spacingAfter = 8; }},
        {"negative indents", R"(<w:ind w:left="-360" w:right="-720"/>)",
         [](auto& s) { s.indent = -18, s.indentRight = -36; }},
        {"hanging wins over first line", R"(<w:ind w:firstLine="720" w:hanging="360"/>)",
         [](auto& s) { s.firstLineIndent = -18; }},
        {"start and end", R"(<w:ind w:start="1440" w:end="720"/>)",
         [](auto& s) { s.indent = 72, s.indentRight = 36; }},
        {"unparsable numbers", R"(<w:ind w:left="1in" w:right="nan"/><w:spacing w:before="inf"/>)",
         [](ParagraphStyle&) {}},
        {"jc distribute", R"(<w:jc w:val="distribute"/>)", [](ParagraphStyle&) {}},
        {"jc end", R"(<w:jc w:val="end"/>)", [](auto& s) { s.alignment = Align::right; }},
        {"jc both", R"(<w:jc w:val="both"/>)", [](auto& s) { s.alignment = Align::justified; }},
        {"page break before", "<w:pageBreakBefore/>", [](auto& s) { s.isPageBreakBefore = true; }},
        {"page break before off", R"(<w:pageBreakBefore w:val="off"/>)", [](ParagraphStyle&) {}},
        {"left bar", R"(<w:pBdr><w:left w:val="single" w:color="auto" w:sz="24"/></w:pBdr>)",
         [](auto& s) { s.leftBorderColor = "007AFF", s.leftBorderSize = 24, s.indent = 20; }},
        {"left bar then indent", R"(<w:pBdr><w:left w:val="single" w:sz="24"/></w:pBdr><w:ind w:left="0"/>)",
         [](auto& s) { s.leftBorderColor = "007AFF", s.leftBorderSize = 24; }},
        {"top none still a border", R"(<w:pBdr><w:top w:val="none" w:sz="0" w:color="auto"/></w:pBdr>)",
         [](auto& s) { s.topBorderColor = "999999", s.topBorderSize = 0, s.topBorderSpace = 0; }},
        {"bottom colour lower case",
         R"(<w:pBdr><w:bottom w:color="ab12cd" w:sz="x"/><w:right w:color="FF0000"/></w:pBdr>)",
         [](auto& s) {
             // The size "x" is no number, so the bottom border keeps its default size while the
             // border itself and its upper-cased colour still count. A bottom border that states
             // no space gets 0, where the default is something else to be overwritten. The right
             // edge has a colour but no such space to set.
             s.bottomBorderColor = "AB12CD", s.bottomBorderSpace = 0, s.rightBorderColor = "FF0000";
         }},
        {"malformed border colour", R"(<w:pBdr><w:bottom w:color="#FF0000"/></w:pBdr>)",
         [](auto& s) { s.bottomBorderColor = "999999", s.bottomBorderSpace = 0; }},
        {"border spacing, over the format's largest",
         R"(<w:pBdr><w:top w:val="single" w:sz="4" w:space="40"/><w:bottom w:val="single" w:sz="12" w:space="4"/>)"
         R"(</w:pBdr>)",
         [](auto& s) {
             // The top edge asks for a space of 40 and gets 31, the largest allowed. The bottom
             // edge's 4 is within the range and passes unchanged, which shows that the limit is
             // applied to each edge by itself. Neither edge names a colour, so both take "999999".
             s.topBorderColor = "999999", s.topBorderSize = 4, s.topBorderSpace = 31;
             s.bottomBorderColor = "999999", s.bottomBorderSize = 12, s.bottomBorderSpace = 4;
         }},
        {"shading", R"(<w:shd w:val="clear" w:fill="d9d9d9"/>)",
         [](auto& s) { s.backgroundColor = "D9D9D9"; }},
        {"shading auto", R"(<w:shd w:fill="auto"/>)", [](ParagraphStyle&) {}},
        {"paragraph mark shading", R"(<w:rPr><w:shd w:fill="FFFF00"/><w:b/></w:rPr>)",
         [](auto& s) { s.backgroundColor = "FFFF00"; }},
        {"list level and kind", R"(<w:numPr><w:ilvl w:val="1"/><w:numId w:val="5"/></w:numPr>)",
         [](auto& s) { s.listType = List::numbered, s.listLevel = 1; }},
        {"level missing from the instance", R"(<w:numPr><w:ilvl w:val="3"/><w:numId w:val="6"/></w:numPr>)",
         [](auto& s) { s.listType = List::lowerAlpha, s.listLevel = 3; }},
        {"format none", R"(<w:numPr><w:ilvl w:val="1"/><w:numId w:val="6"/></w:numPr>)",
         [](auto& s) { s.listType = List::numbered, s.listLevel = 1; }},
        {"unknown instance", R"(<w:numPr><w:numId w:val="99"/></w:numPr>)",
         [](auto& s) { s.listType = List::bullet; }},
        {"instance before its definition", R"(<w:numPr><w:numId w:val="7"/></w:numPr>)",
         [](auto& s) { s.listType = List::bullet; }},
        {"numId 0 removes the list", R"(<w:numPr><w:ilvl w:val="1"/><w:numId w:val="0"/></w:numPr>)",
         [](auto& s) { s.listLevel = 1; }},
        // Headings converted from older formats sit in a list that numbers
        // none of its levels: plain paragraphs, at its indents or their own.
        {"a list showing nothing, the paragraph's own hanging indent",
         R"(<w:pStyle w:val="Outlined"/><w:ind w:start="720" w:hanging="720"/>)",
         [](auto& s) { s.listLevel = 2, s.indent = 36, s.firstLineIndent = -36; }},
        {"a list showing nothing, its level's indents over the style's", R"(<w:pStyle w:val="Outlined"/>)",
         [](auto& s) { s.listLevel = 2; }},
        {"absurd level clamped", R"(<w:numPr><w:ilvl w:val="4000000000"/><w:numId w:val="5"/></w:numPr>)",
         [](auto& s) { s.listType = List::upperRoman, s.listLevel = 8; }},
        {"negative level", R"(<w:numPr><w:ilvl w:val="-3"/><w:numId w:val="5"/></w:numPr>)",
         [](auto& s) { s.listType = List::bullet; }},
        {"style: every field it sets, an explicit 0 among them", R"(<w:pStyle w:val="Spaced"/>)",
         [](auto& s) {
             // The lengths 120, 720 and 360 become 6, 36 and 18 points. The style's after of 0 has
             // no assignment here, so the case holds as long as the defaults it starts from have 0
             // there too.
             s.alignment = Align::center, s.spacingBefore = 6, s.lineSpacing = 1.15, s.indent = 36,
             s.indentRight = 18;
         }},
        {"style then direct formatting", R"(<w:pStyle w:val="Spaced"/><w:jc w:val="left"/>)",
         [](auto& s) { s.spacingBefore = 6, s.lineSpacing = 1.15, s.indent = 36, s.indentRight = 18; }},
        {"based-on spacing is inherited", R"(<w:pStyle w:val="Child"/>)",
         [](auto& s) { s.spacingAfter = 12; }},
        {"a base's line spacing under its child's own after", R"(<w:pStyle w:val="Tight"/>)",
         [](auto& s) { s.spacingAfter = 8, s.lineSpacing = 1.15, s.indent = 36, s.indentRight = 18; }},
        {"Heading2 missing from styles", R"(<w:pStyle w:val="Heading2"/>)",
         [](auto& s) { s.headingLevel = 2; }},
        {"heading 7 by prefix, a style of the file's own", R"(<w:pStyle w:val="heading 7"/>)",
         [](auto& s) { s.headingLevel = 7, s.headingStyledByFile = true; }},
        {"HEADING3 by prefix", R"(<w:pStyle w:val="HEADING3"/>)", [](auto& s) { s.headingLevel = 3; }},
        {"Heading10", R"(<w:pStyle w:val="Heading10"/>)", [](ParagraphStyle&) {}},
        {"heading0", R"(<w:pStyle w:val="heading0"/>)", [](ParagraphStyle&) {}},
        {"Title", R"(<w:pStyle w:val="Title"/>)", [](auto& s) { s.headingLevel = 1; }},
        {"Subtitle", R"(<w:pStyle w:val="Subtitle"/>)", [](auto& s) { s.headingLevel = 2; }},
        {"old formatting of a change",
         R"(<w:jc w:val="center"/><w:pPrChange><w:pPr><w:jc w:val="right"/></w:pPr></w:pPrChange>)",
         [](auto& s) { s.alignment = Align::center; }},
    };
    // Nothing carries over between rounds: the document is read again and the expected style is
    // built anew for every case.
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Starts from the defaults of the file format instead of a default-constructed
        // ParagraphStyle, since the body reader fills in what the format says about unstated
        // properties. The footnote test further down compares with a plain ParagraphStyle instead.
        ParagraphStyle expected = fileFormatParagraphDefaults();
        entry.expect(expected);
        // The id follows the order of use, not the file's numId: instances 5, 6, 7 and even the
        // undefined 99 come out as 1, as each document uses a single list. Where a case leaves
        // listType unset, as with numId 0 or a list that shows nothing, listId must stay unset
        // too, although listLevel may still be kept.
        if (expected.listType)
            expected.listId = 1; // the first numbering instance the part uses
        // The style the paragraph names, whether the part defines it or not.
        std::smatch named;
        // The raw string needs its own delimiter because the pattern contains a closing
        // parenthesis followed by a quote, which would end a plain raw string early. The match
        // refers to characters of entry.pPr, which outlives it; matching against a temporary
        // string would leave it dangling.
        if (std::regex_search(entry.pPr, named, std::regex(R"re(w:pStyle w:val="([^"]*)")re")))
            expected.styleName = named[1].str();
        // No run properties are passed, so whatever formatting the run has must come from the
        // document defaults and the paragraph style. The checks of markStyle and styleText below
        // rely on this.
        const auto paragraph = readParagraph(entry.pPr);
        // A mark with no formatting of its own is formatted as the text.
        ASSERT_TRUE(paragraph.style.markStyle);
        // The paragraph mark shading case is the one that puts a w:rPr inside its properties.
        // There the mark is bold while the run is not, so comparing the two would fail; the other
        // branch looks for the bold instead. A new case with mark formatting must also make the
        // mark bold, or this branch has to change.
        if (entry.pPr.find("<w:rPr>") == std::string::npos)
            EXPECT_EQ(*paragraph.style.markStyle, std::get<TextRun>(paragraph.runs.at(0)).style);
        else
            EXPECT_TRUE(paragraph.style.markStyle->isBold);
        // The mark's style has been checked above, so the value read is taken over. Without this
        // the whole-style comparison would fail for every case, as ASSERT_TRUE has just shown that
        // the field is set.
        expected.markStyle = paragraph.style.markStyle;
        // What the style gives its text is where the run starts from.
        ASSERT_TRUE(paragraph.style.styleText);
        // The run has no formatting of its own here, so where it starts from and where it ends up
        // are the same. With direct run formatting this equality would no longer hold.
        EXPECT_EQ(*paragraph.style.styleText, std::get<TextRun>(paragraph.runs.at(0)).style);
        expected.styleText = paragraph.style.styleText;
        // Compares the complete style, including fields the case says nothing about, and so
        // catches a property that leaks into a neighbouring one.
        EXPECT_EQ(paragraph.style, expected);
        // Guards against properties being read correctly while the run's text is lost, doubled or
        // joined by extra runs, such as a break for pageBreakBefore.
        EXPECT_EQ(describe(paragraph), "x");
    }
}

// One row of the run table. It has both paragraph and run properties because a run's final
// formatting draws on the paragraph's style as well as on its own.
struct RunCase
{
    const char* name;
    std::string pPr;
    std::string rPr;
    // The edits go on top of a style whose size is already 20. A case that expects another size
    // overwrites it, and one that states no size relies on it.
    std::function<void(CharacterStyle&)> expect; // applied to the empty style
};

// Checks the order in which formatting is layered: document defaults, then the paragraph's style
// with its bases, then the run's character style, then direct properties. Later layers replace
// just the fields they state. The finished CharacterStyle is compared as a whole.
TEST(DocxBodyReader, RunPropertiesAndCharacterStyles)
{
    // Sizes are in half points: 21 gives 10.5, and the result is held between 1 and 1638. A size
    // of NaN is ignored, leaving 20. An explicit off value is a statement of its own: NotBold
    // clears the bold it inherits from Base, and a colour of "auto" clears the red of the Red
    // style. Loop1 and Loop2 are based on each other, so each is visited once and gives its part,
    // italic from the first and strikethrough from the second. Of two vertAlign elements the later
    // one decides, so baseline undoes subscript.
    const std::vector<RunCase> cases{
        {"nothing: the document defaults", "", "", [](CharacterStyle&) {}},
        {"bold without value", "", "<w:b/>", [](auto& s) { s.isBold = true; }},
        {"switches off", "", R"(<w:b w:val="off"/><w:i w:val="false"/><w:strike w:val="0"/>)",
         [](CharacterStyle&) {}},
        {"switches on", "", R"(<w:b w:val="1"/><w:i w:val="on"/><w:strike w:val="true"/>)",
         [](auto& s) { s.isBold = s.isItalic = s.isStrikethrough = true; }},
        {"hidden", "", R"(<w:vanish/>)", [](auto& s) { s.isHidden = true; }},
        {"hidden switched off", "", R"(<w:vanish w:val="0"/>)", [](CharacterStyle&) {}},
        {"small capitals", "", R"(<w:smallCaps/>)", [](auto& s) { s.isSmallCaps = true; }},
        {"small capitals switched off", "", R"(<w:smallCaps w:val="false"/>)", [](CharacterStyle&) {}},
        {"underline kinds", "", R"(<w:u w:val="double"/>)", [](auto& s) { s.isUnderline = true; }},
        {"underline none", "", R"(<w:u w:val="none"/>)", [](CharacterStyle&) {}},
        {"size in half points", "", R"(<w:sz w:val="21"/>)", [](auto& s) { s.fontSize = 10.5; }},
        {"size clamped up", "", R"(<w:sz w:val="99999999"/>)", [](auto& s) { s.fontSize = 1638; }},
        {"size clamped down", "", R"(<w:sz w:val="0"/>)", [](auto& s) { s.fontSize = 1; }},
        {"size not finite", "", R"(<w:sz w:val="NaN"/>)", [](CharacterStyle&) {}},
        {"font", "", R"(<w:rFonts w:ascii="Georgia" w:hAnsi="Other"/>)",
         [](auto& s) { s.fontName = "Georgia"; }},
        {"a theme font without a theme keeps the style's", R"(<w:pStyle w:val="Base"/>)",
         R"(<w:rFonts w:asciiTheme="minorHAnsi"/>)",
         [](auto& s) { s.isBold = true, s.fontSize = 12, s.fontName = "Base Font", s.color = "112233"; }},
        {"colour upper-cased", "", R"(<w:color w:val="a1b2c3"/>)", [](auto& s) { s.color = "A1B2C3"; }},
        {"colour auto is none", R"(<w:pStyle w:val="Red"/>)", R"(<w:color w:val="auto"/>)",
         [](auto& s) { s.isBold = true; }},
        {"colour malformed is none", "", R"(<w:color w:val="red"/>)", [](CharacterStyle&) {}},
        {"highlight name", "", R"(<w:highlight w:val="darkBlue"/>)",
         [](auto& s) { s.highlightColor = "000080"; }},
        {"highlight LIGHTGRAY", "", R"(<w:highlight w:val="LIGHTGRAY"/>)",
         [](auto& s) { s.highlightColor = "C0C0C0"; }},
        {"highlight none", "", R"(<w:highlight w:val="none"/>)", [](CharacterStyle&) {}},
        {"superscript", "", R"(<w:vertAlign w:val="superscript"/>)", [](auto& s) { s.isSuperscript = true; }},
        {"vertAlign baseline", "", R"(<w:vertAlign w:val="subscript"/><w:vertAlign w:val="baseline"/>)",
         [](CharacterStyle&) {}},
        {"paragraph style gives its runs formatting", R"(<w:pStyle w:val="Child"/>)", "",
         [](auto& s) {
             // Child states just italic. The bold, the font, the colour and the size of 24 half
             // points, which is 12 points, reach the run through its base.
             s.isBold = s.isItalic = true, s.fontSize = 12, s.fontName = "Base Font", s.color = "112233";
         }},
        {"a style switching bold off is not bold", R"(<w:pStyle w:val="NotBold"/>)", "",
         [](auto& s) { s.fontSize = 10, s.fontName = "Base Font", s.color = "112233"; }},
        {"based-on cycles end", R"(<w:pStyle w:val="Loop1"/>)", "",
         [](auto& s) { s.isItalic = s.isStrikethrough = true; }},
        {"style colour only in run properties, highlight by name", R"(<w:pStyle w:val="Marked"/>)", "",
         [](auto& s) { s.highlightColor = "008000"; }},
        {"based on itself", R"(<w:pStyle w:val="Self"/>)", "", [](auto& s) { s.isUnderline = true; }},
        {"run style wins over the paragraph's, which fills what it leaves", R"(<w:pStyle w:val="Child"/>)",
         R"(<w:rStyle w:val="Red"/>)",
         [](auto& s) {
             // Red states colour and bold, so its FF0000 replaces the 112233 that Child inherits
             // from Base. Italic, size and font are left open by Red and stay as the paragraph's
             // style gives them.
             s.isBold = s.isItalic = true, s.fontSize = 12, s.fontName = "Base Font", s.color = "FF0000";
         }},
        {"direct formatting wins", R"(<w:pStyle w:val="Child"/>)", R"(<w:b w:val="0"/><w:sz w:val="30"/>)",
         [](auto& s) { s.isItalic = true, s.fontSize = 15, s.fontName = "Base Font", s.color = "112233"; }},
        {"previous formatting of a change is ignored", "",
         R"(<w:i/><w:rPrChange><w:rPr><w:b/><w:i w:val="0"/></w:rPr></w:rPrChange>)",
         [](auto& s) { s.isItalic = true; }},
        {"style with a tracked change", R"(<w:pStyle w:val="Broken"/>)", "", [](CharacterStyle&) {}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        CharacterStyle expected;
        // The style part's defaults state 40 half points, hence 20. If that number in stylesPart
        // changes, this one and the one in the hyperlink test must follow.
        expected.fontSize = 20; // the document defaults, beneath every style
        entry.expect(expected);
        const auto paragraph = readParagraph(entry.pPr, entry.rPr);
        // Stops the case unless there is exactly the expected text, since the next line reads run
        // 0.
        ASSERT_EQ(describe(paragraph), "x");
        EXPECT_EQ(textRunAt(paragraph, 0).style, expected);
    }
}

// One row of a content test: a body and the text form describeBody gives it. It suits cases about
// which text survives and in what order; formatting does not appear in that form and needs checks
// of its own.
struct BodyCase
{
    const char* name;
    // Goes into the body as it stands, so a case supplies its own w:p or w:tbl elements and may
    // hold several blocks.
    std::string body;
    // Runs are parted by "|" and blocks by " / ". Things that are not text show as marks, such as
    // <br>, <tab>, <fn:2>, <table> and <kept>. A "|" can also be a run's own text, so it has to be
    // read with the case's XML beside it.
    std::string expected; // describeBody
};

// Reads each body on its own and compares its text form. The extra package parts are passed along
// unchanged for every case, so they must suit all the cases of one call.
void expectBodies(const std::vector<BodyCase>& cases, std::vector<PackageEntry> more = {})
{
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // EXPECT rather than ASSERT, so a failing case does not hide the ones after it.
        EXPECT_EQ(describeBody(readBody(entry.body, more)), entry.expected);
    }
}

// Covers what a run can hold besides plain text, and which elements must add nothing. Order
// matters throughout: a break between two texts has to stay between them and not be gathered at
// either end.
TEST(DocxBodyReader, RunsBreaksAndText)
{
    // A page break is kept as a form feed within the run's text, so "A", break, "B" is one run,
    // while a line break splits the same content in three. The tab case with w:tabs tells a tab
    // character in a run from a tab stop in the properties, which share the element name w:tab. A
    // footnote reference with an empty id yields no run. An empty w:t and a run without content
    // add none either.
    expectBodies({
        {"break keeps order", "<w:p><w:r><w:t>A</w:t><w:br/><w:t>B</w:t></w:r></w:p>", "A|<br>|B"},
        {"tab then text", "<w:p><w:r><w:tab/><w:t>x</w:t></w:r></w:p>", "<tab>|x"},
        {"tab stops are no tabs",
         R"(<w:p><w:pPr><w:tabs><w:tab w:val="left" w:pos="720"/></w:tabs></w:pPr></w:p>)", ""},
        {"column break is a line break", R"(<w:p><w:r><w:br w:type="column"/></w:r></w:p>)", "<br>"},
        {"page break is U+000C in the run text",
         R"(<w:p><w:r><w:t>A</w:t><w:br w:type="page"/><w:t>B</w:t></w:r></w:p>)", "A\fB"},
        {"spaces kept, whitespace between elements not text",
         "<w:p>\n  <w:r>\n    <w:t>  </w:t>\n  </w:r>\n</w:p>", "  "},
        {"empty text adds no run", "<w:p><w:r><w:t></w:t></w:r><w:r/></w:p>", ""},
        {"two runs two styles",
         "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:rPr><w:b/></w:rPr><w:t>b</w:t></w:r></w:p>", "a|b"},
        {"footnote reference",
         R"(<w:p><w:r><w:t>a</w:t><w:footnoteReference w:id="2"/></w:r><w:r><w:footnoteReference w:id=""/></w:r></w:p>)",
         "a|<fn:2>"},
        {"paragraph in a table outside cells is dropped",
         "<w:tbl><w:p><w:r><w:t>lost</w:t></w:r></w:p></w:tbl>", "<table>"},
        {"sections and bookmarks add nothing",
         R"(<w:p><w:bookmarkStart w:id="0" w:name="b"/><w:sdt><w:sdtContent><w:smartTag><w:r><w:t>in</w:t></w:r></w:smartTag></w:sdtContent></w:sdt></w:p><w:sectPr><w:pgSz w:w="12240"/></w:sectPr>)",
         "in"},
        {"math runs read as text", R"(<w:p><m:oMath xmlns:m="m"><m:r><m:t>x+1</m:t></m:r></m:oMath></w:p>)",
         "x+1"},
    });
    // The text form shows the form feed but not the paragraph's flags, so the same body is read
    // again to look at the style itself.
    const auto pageBreak =
        paragraphAt(readBody(R"(<w:p><w:r><w:t>A</w:t><w:br w:type="page"/><w:t>B</w:t></w:r></w:p>)"), 0);
    // The break inside the text must not also set the flag that belongs to w:pageBreakBefore, or
    // one break in the file would be recorded in two places.
    EXPECT_FALSE(pageBreak.style.isPageBreakBefore);
}

// The document is read as if each tracked change had been accepted: deletions disappear,
// insertions stay, and a deleted paragraph mark merges its paragraph with the one that follows.
// The text cases show what remains; the checks after them cover row counts, formatting and table
// cells, which the text form leaves out.
TEST(DocxBodyReader, TrackedChangesReadAsAccepted)
{
    // In "||moved" the first bar is the text of the middle run and the second parts it from the
    // moved run. With deleted marks in a row, a takes in b and c, an empty paragraph adds nothing,
    // and d has a mark that stays, so joining ends there: "a|b|c|d", then e as a separate block.
    // Joining needs a paragraph right behind the deleted mark. In the table case neither a, which
    // is followed by a table, nor z, which is last, has one.
    expectBodies({
        {"deleted text is gone, inserted text stays",
         R"(<w:p><w:r><w:t>keep </w:t></w:r><w:del><w:r><w:delText>gone</w:delText></w:r></w:del><w:ins><w:r><w:t>new</w:t></w:r></w:ins></w:p>)",
         "keep |new"},
        {"moved text appears once, at its destination",
         R"(<w:p><w:moveFrom><w:r><w:t>moved</w:t></w:r></w:moveFrom><w:r><w:t>|</w:t></w:r><w:moveTo><w:r><w:t>moved</w:t></w:r></w:moveTo></w:p>)",
         "||moved"},
        {"a deleted paragraph mark joins the paragraph to the next",
         R"(<w:p><w:pPr><w:rPr><w:del w:id="1"/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:r><w:t>b</w:t></w:r></w:p>)",
         "a|b"},
        {"deleted marks in a row join every paragraph in order",
         R"(<w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr><w:r><w:t>b</w:t></w:r><w:r><w:t>c</w:t></w:r></w:p><w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr></w:p><w:p><w:r><w:t>d</w:t></w:r></w:p><w:p><w:r><w:t>e</w:t></w:r></w:p>)",
         "a|b|c|d / e"},
        {"a wholly deleted paragraph leaves nothing",
         R"(<w:p><w:pPr><w:rPr><w:del w:id="1"/></w:rPr></w:pPr><w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p><w:p><w:r><w:t>next</w:t></w:r></w:p>)",
         "next"},
        {"a deleted mark before a table or the end stays",
         R"(<w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:tbl/><w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr><w:r><w:t>z</w:t></w:r></w:p>)",
         "a / <table> / z"},
        {"deleted row is gone",
         R"(<w:tbl><w:tr><w:trPr><w:del w:id="1"/></w:trPr><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)",
         "<table>"},
    });
    // The case above shows <table> whether or not the deleted row is still inside, so the same
    // body is read again to count rows. The auto variable holds its own copy of the table, which
    // lets the temporary document end with this statement.
    const auto table = tableAt(
        readBody(
            R"(<w:tbl><w:tr><w:trPr><w:del w:id="1"/></w:trPr><w:tc><w:p/></w:tc></w:tr><w:tr><w:tc><w:p/></w:tc></w:tr></w:tbl>)"),
        0);
    // Two rows go in and the one with w:del in its row properties is left out entirely, not kept
    // as an empty row.
    EXPECT_EQ(table.rows.size(), 1u);

    // The joined paragraph keeps the formatting of the second, whose mark stays.
    const auto joined = readBody(
        R"(<w:p><w:pPr><w:jc w:val="right"/><w:rPr><w:del/></w:rPr></w:pPr><w:r><w:t>a</w:t></w:r></w:p><w:p><w:pPr><w:jc w:val="center"/></w:pPr><w:r><w:t>b</w:t></w:r></w:p>)");
    // The two paragraphs must have become one block before the alignment of block 0 says anything
    // about the joined result.
    ASSERT_EQ(joined.blocks.size(), 1u);
    // The first paragraph asks for right and the second for center. Getting right here would mean
    // the text of b was added to a's paragraph without taking over b's properties.
    EXPECT_EQ(paragraphAt(joined, 0).style.alignment, ParagraphStyle::TextAlignment::center);
    // The same joining inside cells. In the first cell c runs on into d. In the second cell e has
    // a deleted mark but is the last paragraph there, so it stays as it is; joining must not reach
    // across the end of a cell.
    const auto cell = tableAt(
        readBody(
            R"(<w:tbl><w:tr><w:tc><w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr><w:r><w:t>c</w:t></w:r></w:p><w:p><w:r><w:t>d</w:t></w:r></w:p></w:tc><w:tc><w:p><w:pPr><w:rPr><w:del/></w:rPr></w:pPr><w:r><w:t>e</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"),
        0);
    EXPECT_EQ(describe(cell.rows.at(0).cells.at(0).paragraphs.at(0)), "c|d");
    EXPECT_EQ(describe(cell.rows.at(0).cells.at(1).paragraphs.at(0)), "e");
}

// Builds the run sequence of a complex field: begin, instruction, then optionally separate and the
// stored result, then end. Each marker sits in its own run, so a reader has to keep its field
// state from one run to the next. With separate set to false the result argument is not used.
// Calls can be nested by placing the output within another field's runs.
std::string complexField(std::string_view instruction, std::string_view result, bool separate = true)
{
    std::string xml =
        R"(<w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText xml:space="preserve">)" +
        std::string(instruction) + "</w:instrText></w:r>";
    // The separator and the result go in together, because a result only exists behind a
    // separator. Leaving both out gives a field that has an instruction but no shown text.
    if (separate)
        xml += R"(<w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>)" + std::string(result) +
               "</w:t></w:r>";
    return xml + R"(<w:r><w:fldChar w:fldCharType="end"/></w:r>)";
}

// In the body a field is worth the result stored in the file: the instruction is dropped and the
// text behind the separator is kept, even for PAGE. The header test that follows expects tokens
// for the same instruction.
TEST(DocxBodyReader, FieldsKeepTheirShownResultInTheBody)
{
    // The table of contents field opens in one paragraph and closes in the next, with a PAGEREF
    // field nested in each. Field depth must therefore survive the end of a paragraph, and an
    // inner end must not close the outer field. In the IF case the nested field stands before the
    // outer separator, so "inner" counts as part of the instruction and is not shown, while "yes"
    // is. An end or separate with no begin has to leave the state untouched so that "t" is still
    // read.
    expectBodies({
        {"page number", "<w:p>" + complexField(" PAGE ", "3") + "</w:p>", "3"},
        {"cross-reference", "<w:p>" + complexField(R"(REF _Ref1 \h)", "Figure 2") + "</w:p>", "Figure 2"},
        {"no separator, no text", "<w:p>" + complexField("PAGE", "", false) + "</w:p>", ""},
        {"simple field", R"(<w:p><w:fldSimple w:instr="PAGE"><w:r><w:t>1</w:t></w:r></w:fldSimple></w:p>)",
         "1"},
        {"table of contents keeps its entries",
         R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>TOC \o "1-3"</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>Intro</w:t></w:r>)" +
             complexField(R"(PAGEREF _Toc1 \h)", "1") + "</w:p><w:p><w:r><w:t>Next</w:t></w:r>" +
             complexField(R"(PAGEREF _Toc2 \h)", "4") +
             R"(<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>)",
         "Intro|1 / Next|4"},
        {"field inside an instruction",
         R"(<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>IF </w:instrText></w:r>)" +
             complexField("MERGEFIELD a", "inner") +
             R"(<w:r><w:instrText> = 1 "yes"</w:instrText></w:r><w:r><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>yes</w:t></w:r><w:r><w:fldChar w:fldCharType="end"/></w:r><w:r><w:t>!</w:t></w:r></w:p>)",
         "yes|!"},
        {"unbalanced ends are harmless",
         R"(<w:p><w:r><w:fldChar w:fldCharType="end"/><w:fldChar w:fldCharType="separate"/><w:t>t</w:t></w:r></w:p>)",
         "t"},
    });
}

// In a header, fields for page number, page count and date turn into tokens in place of their
// stored result, since that result would be the same on every page. Other fields keep their text
// as they do in the body.
TEST(DocxBodyReader, HeaderFieldsBecomeTokens)
{
    // The id rH ties the section's headerReference to word/header1.xml. Both sides must use the
    // same id, or no header is found and each case reads "(none)".
    const auto rels = relationshipsXml(relationship("rH", "header", "header1.xml"));
    // Puts the content in the single paragraph of a header part, reads the package and returns the
    // text form of the first header block.
    const auto headerWith = [&](const std::string& content) {
        const auto document =
            readBody(R"(<w:p/><w:sectPr><w:headerReference w:type="default" r:id="rH"/></w:sectPr>)",
                     {{"word/_rels/document.xml.rels", rels},
                      {"word/header1.xml", partXml("hdr", "<w:p>" + content + "</w:p>")}});
        // An empty header gives a readable string, so a lost header shows as a plain mismatch
        // instead of an access past the end. The string is made while the document is still alive.
        // A first block that is not a paragraph would make std::get throw.
        return document.headerBlocks.empty() ? std::string("(none)")
                                             : describe(std::get<Paragraph>(document.headerBlocks[0]));
    };
    // Same idea as BodyCase, but the content is placed inside a paragraph that headerWith
    // supplies, so it consists of runs or simple fields and not of w:p elements.
    struct Case
    {
        const char* name;
        std::string content;
        std::string expected;
    };
    // The keyword is compared as a whole word and without regard to case: "savedate" is a date,
    // while PAGEREF is not PAGE and keeps its 7. Switches behind the keyword, such as a date
    // picture, do not matter. Without a separator the token still appears, although such a field
    // shows nothing in the body. Text within the field is swallowed on both sides of the
    // separator: in the case with A, B and 5, A stands before the begin and stays, while B and 5
    // give way to one token, hence "A|{page}".
    const std::vector<Case> cases{
        {"page", complexField(" PAGE ", "3"), "{page}"},
        {"pages", complexField(R"(NUMPAGES \* Arabic)", "9"), "{pages}"},
        {"section pages", complexField("SECTIONPAGES", "9"), "{pages}"},
        {"date with a picture", complexField(R"(DATE \@ "d MMMM yyyy")", "1 May"), "{date}"},
        {"save date", complexField("savedate", "1 May"), "{date}"},
        {"no separator", complexField("PAGE", "", false), "{page}"},
        {"other fields keep their result", complexField("FILENAME", "report.docx"), "report.docx"},
        {"page reference is not the page", complexField(R"(PAGEREF _Toc1 \h)", "7"), "7"},
        {"text before the separator",
         R"(<w:r><w:fldChar w:fldCharType="begin"/><w:instrText>PAGE</w:instrText><w:t>A</w:t><w:fldChar w:fldCharType="separate"/></w:r><w:r><w:t>5</w:t><w:fldChar w:fldCharType="end"/></w:r>)",
         "{page}"},
        {"run text then separator",
         R"(<w:r><w:t>A</w:t></w:r><w:r><w:fldChar w:fldCharType="begin"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r><w:r><w:t>B</w:t><w:fldChar w:fldCharType="separate"/><w:t>5</w:t><w:fldChar w:fldCharType="end"/></w:r>)",
         "A|{page}"},
        {"simple page", R"(<w:fldSimple w:instr=" PAGE "><w:r><w:t>1</w:t></w:r></w:fldSimple>)", "{page}"},
        {"simple author", R"(<w:fldSimple w:instr="AUTHOR"><w:r><w:t>Ann</w:t></w:r></w:fldSimple>)", "Ann"},
        {"page x of y",
         R"(<w:r><w:t xml:space="preserve">Page </w:t></w:r>)" + complexField("PAGE", "2") +
             R"(<w:r><w:t xml:space="preserve"> of </w:t></w:r>)" + complexField("NUMPAGES", "5"),
         "Page |{page}| of |{pages}"},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Compares the text form alone, so it shows where tokens stand among the runs but nothing
        // about their formatting.
        EXPECT_EQ(headerWith(entry.content), entry.expected);
    }
}

// Follows one paragraph with external, nested internal and wrongly typed links, and checks each
// run's complete style. A link adds its URL, colour and underline, but colours the run states
// nearer to itself win over the link's.
TEST(DocxBodyReader, Hyperlinks)
{
    // Two relationships of different kinds. The second is an image, so a hyperlink element that
    // uses its id must come out as ordinary text instead of linking to the picture.
    const auto rels = relationshipsXml(
        relationship("rL", "hyperlink", "https://example.com/a", R"(TargetMode="External")") +
        relationship("rI", "image", "media/x.png"));
    // The runs are numbered 0 to 5 in reading order: styled and green in the outer link, anchor in
    // the link nested within it, again back in the outer one, after outside, and last the run with
    // the image id. The line breaks and spaces between the elements are not text and must not add
    // runs, which would shift these numbers.
    const auto document = readBody(
        R"(<w:p><w:hyperlink r:id="rL"><w:r><w:rPr><w:rStyle w:val="Red"/></w:rPr><w:t>styled</w:t></w:r><w:r><w:rPr><w:color w:val="00FF00"/></w:rPr><w:t>green</w:t></w:r>
             <w:hyperlink w:anchor="inner"><w:r><w:t>anchor</w:t></w:r></w:hyperlink><w:r><w:t>again</w:t></w:r></w:hyperlink>
           <w:r><w:t>after</w:t></w:r><w:hyperlink r:id="rI"><w:r><w:t>image id</w:t></w:r></w:hyperlink></w:p>)",
        {{"word/_rels/document.xml.rels", rels}, {"word/styles.xml", stylesPart}});
    const auto& paragraph = paragraphAt(document, 0);
    // The indexes used below depend on this order and count, so the test ends here if either is
    // off.
    ASSERT_EQ(describe(paragraph), "styled|green|anchor|again|after|image id");
    CharacterStyle plain;
    plain.fontSize = 20; // the document defaults
    // Built from plain, so the link differs from ordinary text in exactly the three fields set
    // next. The style part in use has no hyperlink character style; the colour and underline come
    // from the reader itself.
    CharacterStyle link = plain;
    link.hyperlinkURL = "https://example.com/a";
    link.color = "0563C1";
    link.isUnderline = true;
    // The Red style states bold and a colour but no underline. The run therefore keeps the link's
    // URL and underline and takes the other two from the style.
    auto styled = link;
    styled.isBold = true; // the run style's own colour is nearer the run than the link's
    styled.color = "FF0000";
    EXPECT_EQ(textRunAt(paragraph, 0).style, styled);
    // A colour set directly on the run replaces the link's colour, and the underline and URL stay.
    auto green = link;
    green.color = "00FF00";
    EXPECT_EQ(textRunAt(paragraph, 1).style, green);
    EXPECT_EQ(textRunAt(paragraph, 2).style, plain); // an internal link has no URL
    EXPECT_EQ(textRunAt(paragraph, 3).style, link);  // the outer link resumes
    // Link formatting must end with the closing tag of the hyperlink. This run comes right behind
    // it, so a state that is not reset would show here.
    EXPECT_EQ(textRunAt(paragraph, 4).style, plain);
    // The id resolves to a relationship, but one of the image kind, so neither URL nor link
    // formatting may appear.
    EXPECT_EQ(textRunAt(paragraph, 5).style, plain);
}

// Text boxes and nested tables hold paragraphs inside paragraphs or cells. Their text has to be
// kept once, in a sensible place, without disturbing the paragraph or cell that was being read
// when they began.
TEST(DocxBodyReader, NestedContentKeepsItsText)
{
    // A text box is stored twice, as a drawing in mc:Choice and again as a fallback for other
    // readers. The fallback repeats "box 1", so reading both branches would show as a doubled
    // block. The prefix-laden nesting also makes the reader find w:txbxContent deep below elements
    // it has no other use for.
    const std::string textBox =
        R"(<mc:AlternateContent><mc:Choice Requires="wps"><w:drawing><wp:anchor><wp:extent cx="100" cy="100"/><a:graphic><a:graphicData><wps:wsp><wps:txbx><w:txbxContent>
             <w:p><w:r><w:t>box 1</w:t></w:r></w:p><w:p><w:r><w:t>box 2</w:t></w:r></w:p>
           </w:txbxContent></wps:txbx></wps:wsp></a:graphicData></a:graphic></wp:anchor></w:drawing></mc:Choice>
           <mc:Fallback><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>box 1</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent>)";
    // The paragraph around the box must survive the interruption: "after" still joins "before" in
    // one block, with <kept> marking where the drawing stood, and the box's two paragraphs follow
    // as blocks of their own before "next". Of several choices just the first is read, even when
    // the second has text as well. A box in the older w:pict form is handled the same way without
    // any mc:AlternateContent around it.
    expectBodies({
        {"text box after its paragraph, fallback skipped",
         R"(<w:p><w:r><w:t>before</w:t>)" + textBox +
             R"(<w:t>after</w:t></w:r></w:p><w:p><w:r><w:t>next</w:t></w:r></w:p>)",
         "before|<kept>|after / box 1 / box 2 / next"},
        {"only the first choice",
         R"(<w:p><w:r><mc:AlternateContent><mc:Choice Requires="a"><w:t>one</w:t></mc:Choice><mc:Choice Requires="b"><w:t>two</w:t></mc:Choice></mc:AlternateContent></w:r></w:p>)",
         "one"},
        {"legacy text box without alternative content",
         R"(<w:p><w:r><w:pict><v:shape><v:textbox><w:txbxContent><w:p><w:r><w:t>vml</w:t></w:r></w:p></w:txbxContent></v:textbox></v:shape></w:pict></w:r></w:p>)",
         "<kept> / vml"},
    });

    // One document for several questions about cells. The first cell holds x, an inner table and
    // z; the second has a percentage width and an oversized span; the second row has an automatic
    // width and a text box within a cell. Inner and outer cells state different properties, so a
    // mix-up shows in the checks below.
    const auto document = readBody(R"(
        <w:tbl><w:tr>
          <w:tc><w:tcPr><w:tcW w:w="2880" w:type="dxa"/></w:tcPr><w:p><w:r><w:t>x</w:t></w:r></w:p>
            <w:tbl><w:tr><w:tc><w:tcPr><w:shd w:fill="FF0000"/><w:gridSpan w:val="5"/></w:tcPr><w:p><w:r><w:t>y1</w:t></w:r></w:p></w:tc>
              <w:tc><w:p><w:r><w:t>y2</w:t></w:r></w:p></w:tc></w:tr></w:tbl>
            <w:p><w:r><w:t>z</w:t></w:r></w:p></w:tc>
          <w:tc><w:tcPr><w:tcW w:w="5000" w:type="pct"/><w:gridSpan w:val="100000"/><w:shd w:fill="auto"/></w:tcPr><w:p><w:r><w:t>second</w:t></w:r></w:p></w:tc>
        </w:tr><w:tr><w:tc><w:tcPr><w:tcW w:w="0" w:type="auto"/><w:gridSpan w:val="1"/></w:tcPr><w:p><w:r><w:t>row 2</w:t><w:drawing><wp:anchor><a:graphic><wps:txbx><w:txbxContent><w:p><w:r><w:t>cell box</w:t></w:r></w:p></w:txbxContent></wps:txbx></a:graphic></wp:anchor></w:drawing></w:r></w:p></w:tc></w:tr></w:tbl>)");
    const auto& table = tableAt(document, 0);
    ASSERT_EQ(table.rows.size(), 2u);
    // The inner table's y1 and y2 must not be counted as cells of the outer row, which would give
    // four here.
    ASSERT_EQ(table.rows[0].cells.size(), 2u);
    // The table in the first cell stays a table between "x" and "z", its
    // own widths, spans and shading kept apart from the outer cell's.
    const auto& first = table.rows[0].cells[0];
    ASSERT_EQ(first.paragraphs.size(), 2u);
    EXPECT_EQ(describe(first.paragraphs[0]) + "," + describe(first.paragraphs[1]), "x,z");
    // The width is in twentieths of a point: 2880 / 20 = 144.
    EXPECT_EQ(first.width, 144);
    // The inner cell with y1 has shading FF0000 and a span of 5. The outer cell states neither, so
    // a value here would have leaked out of the inner table.
    EXPECT_EQ(first.backgroundColor, std::nullopt);
    EXPECT_EQ(first.columnSpan, 1);
    ASSERT_EQ(first.nestedTables.size(), 1u);
    // The position is an index into the outer cell's own paragraphs: 1 places the table in front
    // of z and behind x. It has to be adjusted when paragraphs are added or removed before it.
    EXPECT_EQ(first.nestedTables[0].beforeParagraph, 1u);
    const auto& inner = first.nestedTables[0].table;
    ASSERT_EQ(inner.rows.size(), 1u);
    ASSERT_EQ(inner.rows[0].cells.size(), 2u);
    EXPECT_EQ(describe(inner.rows[0].cells[0].paragraphs.at(0)), "y1");
    // The counterpart of the checks on the outer cell: the values that must not appear there have
    // to be present here.
    EXPECT_EQ(inner.rows[0].cells[0].backgroundColor, "FF0000");
    EXPECT_EQ(inner.rows[0].cells[0].columnSpan, 5);
    EXPECT_EQ(describe(inner.rows[0].cells[1].paragraphs.at(0)), "y2");
    const auto& second = table.rows[0].cells[1];
    EXPECT_EQ(second.widthPercent, 100); // 5000 fiftieths of a percent
    // The file asks for 100000 columns. Limiting the number keeps later work per column within
    // bounds, whatever the file says.
    EXPECT_EQ(second.columnSpan, 1024);  // a hostile span is cut
    // A fill of "auto" states no colour, as with paragraph shading, so the field stays empty.
    EXPECT_EQ(second.backgroundColor, std::nullopt);
    const auto& below = table.rows[1].cells.at(0);
    EXPECT_EQ(below.width, std::nullopt); // auto states no width
    EXPECT_EQ(below.columnSpan, 1);
    // The text box is inside the cell's paragraph, so its content becomes a second paragraph of
    // that same cell and not a block behind the table.
    ASSERT_EQ(below.paragraphs.size(), 2u);
    EXPECT_EQ(describe(below.paragraphs[1]), "cell box");
}

// Each edge as the file states it: the table style's (the default table
// style's when none is named), the table's own over them, and a cell's own
// over those; a "none" edge removes that edge alone.
TEST(DocxBodyReader, TableBordersEdgeByEdge)
{
    // Plain is the default table style and has a bottom line alone. Grid states six edges, plus a
    // heavier double top for the first row that must not be taken as the table's own top. Dotted
    // is based on Grid and restates just the line between rows, so its other five edges have to
    // come from the base.
    const std::string styles = partXml("styles", R"(
        <w:style w:type="table" w:default="1" w:styleId="Plain"><w:tblPr><w:tblBorders><w:bottom w:val="single" w:sz="8" w:color="0000FF"/></w:tblBorders></w:tblPr></w:style>
        <w:style w:type="table" w:styleId="Grid"><w:tblPr><w:tblBorders>
          <w:top w:val="single" w:sz="4" w:color="auto"/><w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/>
          <w:right w:val="single" w:sz="4"/><w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/>
        </w:tblBorders></w:tblPr>
          <w:tblStylePr w:type="firstRow"><w:tblPr><w:tblBorders><w:top w:val="double" w:sz="24"/></w:tblBorders></w:tblPr></w:tblStylePr></w:style>
        <w:style w:type="table" w:styleId="Dotted"><w:basedOn w:val="Grid"/><w:tblPr><w:tblBorders><w:insideH w:val="dotted" w:sz="12" w:color="FF0000"/></w:tblBorders></w:tblPr></w:style>)");
    // Reads a table with one cell and the given table and cell properties. The styles are the same
    // each time, so what differs between two results comes from the arguments.
    const auto tableOf = [&](const std::string& tblPr, const std::string& tcPr = "") {
        return tableAt(readBody("<w:tbl><w:tblPr>" + tblPr + "</w:tblPr><w:tr><w:tc><w:tcPr>" + tcPr +
                                    "</w:tcPr><w:p/></w:tc></w:tr></w:tbl>",
                                {{"word/styles.xml", styles}}),
                       0);
    };
    using Style = BorderLine::Style;
    // Border sizes are in eighths of a point, so 4 becomes 0.5. No colour and a colour of "auto"
    // both leave the colour empty. The edges of BorderEdges are listed as top, left, bottom,
    // right, then the lines between rows and between columns.
    const BorderLine thin{Style::solid, 0.5, std::nullopt};
    // An explicit absence of a line, which is a value of its own and differs from an empty edge.
    // It matters for cells, where an empty edge leaves the matter to the table.
    const BorderLine none{Style::none, 0, std::nullopt};

    // The named style is not in the part, and the table must still be read with the edges it
    // states itself. "nil" and "none" both mean no line; the one line left is 8 / 8 = 1 point
    // thick with its colour in upper case.
    const DocTable insideOnly =
        tableOf(R"(<w:tblStyle w:val="Missing"/><w:tblBorders><w:top w:val="nil"/><w:bottom w:val="none"/>)"
                R"(<w:insideH w:val="single" w:sz="8" w:color="ff0000"/></w:tblBorders>)");
    ASSERT_TRUE(insideOnly.borders);
    EXPECT_EQ(*insideOnly.borders, (BorderEdges{{}, {}, {}, {}, BorderLine{Style::solid, 1, "FF0000"}, {}}));
    // A single line between rows is enough for the table to count as having borders, even though
    // it has no outer frame.
    EXPECT_TRUE(insideOnly.hasBorders);

    // The table's own properties name one edge. Just that one is removed and the other five still
    // come from Grid, so the edges are merged one at a time and not replaced as a set.
    const DocTable grid =
        tableOf(R"(<w:tblStyle w:val="Grid"/><w:tblBorders><w:insideV w:val="nil"/></w:tblBorders>)");
    EXPECT_EQ(*grid.borders, (BorderEdges{thin, thin, thin, thin, thin, {}}));

    // The line between rows is Dotted's own, 12 / 8 = 1.5 points. The thin ones come from Grid
    // through w:basedOn, and the first row's double line appears nowhere.
    const DocTable inherited = tableOf(R"(<w:tblStyle w:val="Dotted"/>)");
    EXPECT_EQ(*inherited.borders,
              (BorderEdges{thin, thin, thin, thin, BorderLine{Style::dotted, 1.5, "FF0000"}, thin}));

    // No style named: the default table style's; a table of no lines says so.
    const DocTable plain = tableOf("");
    EXPECT_EQ(*plain.borders, (BorderEdges{{}, {}, BorderLine{Style::solid, 1, "0000FF"}, {}, {}, {}}));
    // The default table style gives a bottom line and the table removes it, so nothing is left and
    // hasBorders must be false. Without the default style's line this case would prove nothing.
    const DocTable bare = tableOf(R"(<w:tblBorders><w:bottom w:val="nil"/></w:tblBorders>)");
    EXPECT_FALSE(bare.hasBorders);

    // The cell states its top, its end and a line between rows. The last one must be left out of
    // the cell's edges.
    const DocTable cell =
        tableOf(R"(<w:tblStyle w:val="Grid"/>)",
                R"(<w:tcBorders><w:top w:val="nil"/><w:end w:val="double" w:sz="12" w:color="00FF00"/>)"
                R"(<w:insideH w:val="single"/></w:tcBorders>)");
    // Here "nil" is kept as an explicit none, so that it can hide the thin top line of Grid; for a
    // table the same word simply leaves the edge empty. "end" is read as right. Edges the cell
    // does not state stay empty and are not filled from the table.
    EXPECT_EQ(cell.rows.at(0).cells.at(0).borders,
              (BorderEdges{none, {}, {}, BorderLine{Style::doubled, 1.5, "00FF00"}, {}, {}}));
    // Earlier properties of a tracked change are not the table's.
    EXPECT_EQ(
        tableOf(R"(<w:tblBorders><w:top w:val="single" w:sz="4"/></w:tblBorders><w:tblPrChange><w:tblPr>)"
                R"(<w:tblBorders><w:top w:val="none"/></w:tblBorders></w:tblPr></w:tblPrChange>)")
            .borders->top,
        thin);
}

// A row's own exceptions to its table's edges (w:tblPrEx) frame each cell of
// that row, as the office suite draws them: their top, left, bottom and
// right lines go round every cell that states none of its own there, the
// lines between rows and columns they give go unused, and neither the
// table nor its other rows take them. A tracked change's earlier
// exceptions are no one's.
TEST(DocxBodyReader, ARowsExceptionEdgesFrameEachOfItsCells)
{
    // Writes one edge element with its size in eighths of a point. The colour is "auto", so the
    // expected lines have no colour.
    const auto line = [](std::string_view edge, int eighths) {
        return "<w:" + std::string(edge) + R"( w:val="single" w:sz=")" + std::to_string(eighths) +
               R"(" w:space="0" w:color="auto"/>)";
    };
    // The four outer edges are 18 eighths and the inner ones 6. The earlier exceptions in
    // w:tblPrExChange give a top of 4 and come last, so a reader that failed to skip them would
    // end up with a top of 0.5 instead of 2.25.
    const std::string exceptions =
        "<w:tblPrEx><w:tblBorders>" + line("top", 18) + line("left", 18) + line("bottom", 18) +
        line("right", 18) + line("insideH", 6) + line("insideV", 6) +
        "</w:tblBorders><w:tblPrExChange><w:tblPrEx><w:tblBorders>" + line("top", 4) +
        "</w:tblBorders></w:tblPrEx></w:tblPrExChange></w:tblPrEx>";
    const std::string cell = "<w:tc><w:p/></w:tc>";
    // This cell removes its own top, which puts a cell's statement against the row's exception.
    const std::string openTop =
        R"(<w:tc><w:tcPr><w:tcBorders><w:top w:val="nil"/></w:tcBorders></w:tcPr><w:p/></w:tc>)";
    // The first row has two cells and no exceptions. The second has the exceptions, one cell that
    // states nothing and one with its top removed. The table itself has a top line of 12, a size
    // used nowhere else, so each line can be traced to its source.
    const DocTable table = tableAt(
        readBody("<w:tbl><w:tblPr><w:tblBorders>" + line("top", 12) + "</w:tblBorders></w:tblPr><w:tr>" +
                 cell + cell + "</w:tr><w:tr>" + exceptions + cell + openTop + "</w:tr></w:tbl>"),
        0);
    using Style = BorderLine::Style;
    // 18 / 8 = 2.25 points, the size of the row's outer lines.
    const BorderLine thick{Style::solid, 2.25, std::nullopt};
    const BorderLine none{Style::none, 0, std::nullopt};
    ASSERT_TRUE(table.borders);
    // The table keeps its single top line of 12 / 8 = 1.5 points. The exceptions stand inside a
    // row and must not be merged into the table's edges.
    EXPECT_EQ(*table.borders, (BorderEdges{BorderLine{Style::solid, 1.5, std::nullopt}, {}, {}, {}, {}, {}}));
    ASSERT_EQ(table.rows.size(), 2u);
    // The row before the exceptions is untouched, and its cells do not copy the table's top line
    // either; their edges stay empty.
    for (const TableCell& first : table.rows[0].cells)
        EXPECT_EQ(first.borders, BorderEdges{});
    ASSERT_EQ(table.rows[1].cells.size(), 2u);
    // The inner edges, stated with size 6, are dropped, so the last two stay empty although the
    // row gives them.
    EXPECT_EQ(table.rows[1].cells[0].borders, (BorderEdges{thick, thick, thick, thick, {}, {}}));
    // The cell's own "nil" holds against the row's thick top, while the other three sides still
    // take the row's line. Cell edges therefore have to be merged side by side with the exceptions
    // beneath them.
    EXPECT_EQ(table.rows[1].cells[1].borders, (BorderEdges{none, thick, thick, thick, {}, {}}));
}

// The room inside cells: the format's when nothing says otherwise, the
// table style's (through its base, or the default table style's when none is
// named), the table's own over it, a cell's own over that.
// A cell's paragraphs stand on their table's style, over the document
// defaults and under their own style; what the style sets for its first
// row alone stays there.
TEST(DocxBodyReader, CellParagraphsStandOnTheirTablesStyle)
{
    // Each layer has its own numbers so that a result shows where it came from. The defaults give
    // 12 point text with 10 after and a line of 1.15. Grid gives 10 point text with 0 after and a
    // line of 1, and for its first row 20 after and bold. Spaced states just a before, Large an
    // after and a size.
    const std::string styles = partXml("styles", R"(
        <w:docDefaults><w:rPrDefault><w:rPr><w:sz w:val="24"/></w:rPr></w:rPrDefault>
        <w:pPrDefault><w:pPr><w:spacing w:after="200" w:line="276" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
        <w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/></w:style>
        <w:style w:type="paragraph" w:styleId="Spaced"><w:pPr><w:spacing w:before="120"/></w:pPr></w:style>
        <w:style w:type="paragraph" w:styleId="Large"><w:pPr><w:spacing w:after="60"/></w:pPr><w:rPr><w:sz w:val="32"/></w:rPr></w:style>
        <w:style w:type="table" w:styleId="Grid"><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr>
        <w:rPr><w:sz w:val="20"/></w:rPr><w:tblStylePr w:type="firstRow"><w:pPr><w:spacing w:after="400"/></w:pPr>
        <w:rPr><w:b/></w:rPr></w:tblStylePr></w:style>)");
    const auto cell = [](std::string_view pPr) {
        return "<w:tc><w:p><w:pPr>" + std::string(pPr) + "</w:pPr><w:r><w:t>x</w:t></w:r></w:p></w:tc>";
    };
    // Two rows are needed: the first takes the style's firstRow formatting, and the second shows
    // that it ends there. The paragraph behind the table shows that the table's style ends with
    // the table.
    const auto document = readBody(
        "<w:tbl><w:tblPr><w:tblStyle w:val=\"Grid\"/></w:tblPr><w:tr>" + cell("") + "</w:tr><w:tr>" + cell("") +
            cell(R"(<w:pStyle w:val="Spaced"/>)") + cell(R"(<w:pStyle w:val="Large"/>)") +
            cell(R"(<w:spacing w:after="100"/>)") + "</w:tr></w:tbl><w:p><w:r><w:t>body</w:t></w:r></w:p>",
        {{"word/styles.xml", styles}});
    // The firstRow part states 400, which is 20 points, over the 0 that Grid gives the whole
    // table. Bold comes from the same part and reaches the run.
    const Paragraph& header = tableAt(document, 0).rows.at(0).cells.at(0).paragraphs.at(0);
    EXPECT_DOUBLE_EQ(header.style.spacingAfter, 20);
    EXPECT_TRUE(textRunAt(header, 0).style.isBold);
    const auto& cells = tableAt(document, 0).rows.at(1).cells;
    // The loop below uses one index for the cells and the expected rows, so the counts must agree
    // first.
    ASSERT_EQ(cells.size(), 4u);
    struct Expected
    {
        double after, line, before, size;
    };
    // The plain cell has Grid's values. Spaced adds 120 / 20 = 6 before and leaves the rest to
    // Grid. Large sets 60 / 20 = 3 after and 32 / 2 = 16 points, with Grid's line of 1 still
    // beneath it. The last has a direct after of 100 / 20 = 5. A line of 1.15 anywhere would mean
    // the document defaults were laid over the table style.
    const std::vector<Expected> expected{{0, 1, 0, 10}, {0, 1, 6, 10}, {3, 1, 0, 16}, {5, 1, 0, 10}};
    for (std::size_t k = 0; k < cells.size(); ++k) {
        SCOPED_TRACE(k);
        const Paragraph& paragraph = cells[k].paragraphs.at(0);
        EXPECT_DOUBLE_EQ(paragraph.style.spacingAfter, expected[k].after);
        EXPECT_DOUBLE_EQ(paragraph.style.lineSpacing, expected[k].line);
        EXPECT_DOUBLE_EQ(paragraph.style.spacingBefore, expected[k].before);
        EXPECT_EQ(textRunAt(paragraph, 0).style.fontSize, expected[k].size);
        // The bold belongs to the first row alone, so it must be absent in the second.
        EXPECT_FALSE(textRunAt(paragraph, 0).style.isBold);
    }
    // Outside the table the document defaults apply again: 200 / 20 = 10 after, 276 / 240 = 1.15
    // lines and 24 / 2 = 12 points. The table is block 0, hence index 1.
    const Paragraph& body = paragraphAt(document, 1);
    EXPECT_DOUBLE_EQ(body.style.spacingAfter, 10);
    EXPECT_DOUBLE_EQ(body.style.lineSpacing, 1.15);
    EXPECT_EQ(textRunAt(body, 0).style.fontSize, 12);
}

// Margins are settled for each side by itself, from the format's values up through the table style
// to the table's own. A cell's margins are kept apart from the result and hold just the sides the
// cell states.
TEST(DocxBodyReader, CellMarginsSideBySide)
{
    // The default style sets the left side to 200, which is 10 points. Roomy sets top and right,
    // and its first-row value of 999 must not reach the table. Roomier adds a bottom of 40 and
    // takes the other two from Roomy.
    const std::string styles = partXml("styles", R"(
        <w:style w:type="table" w:default="1" w:styleId="Normal"><w:tblPr><w:tblCellMar><w:left w:w="200" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>
        <w:style w:type="table" w:styleId="Roomy"><w:tblPr><w:tblCellMar><w:top w:w="100" w:type="dxa"/><w:right w:w="300" w:type="dxa"/></w:tblCellMar></w:tblPr>
          <w:tblStylePr w:type="firstRow"><w:tblPr><w:tblCellMar><w:top w:w="999" w:type="dxa"/></w:tblCellMar></w:tblPr></w:tblStylePr></w:style>
        <w:style w:type="table" w:styleId="Roomier"><w:basedOn w:val="Roomy"/><w:tblPr><w:tblCellMar><w:bottom w:w="40" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)");
    // Builds a one-cell table whose row has an exception margin of 777 on the left, which would
    // show as 38.85 points. No expected value contains it, so a row's exception margins have to be
    // left out of both the table's and the cell's.
    const auto tableOf = [&](const std::string& tblPr, const std::string& tcPr = "", bool withStyles = true) {
        std::vector<fixture::PackageEntry> parts;
        // Without the part there is no default table style either, and the margins fall back to
        // those of the format: 5.4 left and right, 0 above and below.
        if (withStyles)
            parts.push_back({"word/styles.xml", styles});
        return tableAt(
            readBody("<w:tbl><w:tblPr>" + tblPr +
                         R"(</w:tblPr><w:tr><w:tblPrEx><w:tblCellMar><w:left w:w="777" w:type="dxa"/>)"
                         "</w:tblCellMar></w:tblPrEx><w:tc><w:tcPr>" +
                         tcPr + "</w:tcPr><w:p/></w:tc></w:tr></w:tbl>",
                     parts),
            0);
    };
    struct Case
    {
        const char* name;
        std::string tblPr;
        bool withStyles;
        // The sides are in the order top, left, bottom, right, in points.
        CellMargins expected;
    };
    // With Roomier the left side is 5.4 and not 10, since a named style replaces the default table
    // style instead of adding to it. The table's own top of 0 beats Roomy's 5, so 0 counts as a
    // statement. "start" is read as left, 60 / 20 = 3, and an end of type nil gives a right margin
    // of 0. A percentage or an unreadable number is ignored, which leaves the side as the layer
    // below has it.
    const std::vector<Case> cases{
        {"nothing stated: the format's", "", false, {0, 5.4, 0, 5.4}},
        {"the default table style's", "", true, {0, 10, 0, 5.4}},
        {"a named style's over its base's", R"(<w:tblStyle w:val="Roomier"/>)", true, {5, 5.4, 2, 15}},
        {"the table's own over its style's",
         R"(<w:tblStyle w:val="Roomy"/><w:tblCellMar><w:top w:w="0" w:type="dxa"/><w:start w:w="60" w:type="dxa"/>)"
         R"(<w:end w:type="nil"/></w:tblCellMar>)",
         true,
         {0, 3, 0, 0}},
        {"a width of another type states nothing",
         R"(<w:tblCellMar><w:left w:w="50" w:type="pct"/><w:bottom w:w="oops"/></w:tblCellMar>)",
         false,
         {0, 5.4, 0, 5.4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DocTable table = tableOf(c.tblPr, "", c.withStyles);
        ASSERT_TRUE(table.cellMargins);
        EXPECT_EQ(*table.cellMargins, c.expected);
        // The table's margins are not copied into its cells. An empty value there means the cell
        // follows its table.
        EXPECT_TRUE(table.rows.at(0).cells.at(0).margins.empty());
    }
    // Gives margins to the cell alone, and leaves the styles out so that they cannot supply any.
    const DocTable cell = tableOf(
        "", R"(<w:tcMar><w:top w:w="80" w:type="dxa"/><w:right w:w="0" w:type="dxa"/></w:tcMar>)", false);
    // 80 / 20 = 4 on top. The right side is a stated 0, which differs from the two unstated sides:
    // those leave the table's margin in force, while 0 removes it.
    EXPECT_EQ(cell.rows.at(0).cells.at(0).margins, (CellMargins{4, std::nullopt, std::nullopt, 0}));
}

// Notes are stored by the id that the text refers to. The test covers which notes are kept, what
// text remains of them, and which part of their formatting survives.
TEST(DocxBodyReader, Footnotes)
{
    // Seven notes, of which two are kept, "1" and "2". The typed ones and the one with an empty id
    // are dropped. The last breaks off inside its paragraph, so the part is not well formed from
    // there on; the notes before it must still be read, and the unfinished one is left out.
    const auto footnotes = partXml("footnotes", R"(
        <w:footnote w:type="separator" w:id="-1"><w:p><w:r><w:separator/><w:t>sep</w:t></w:r></w:p></w:footnote>
        <w:footnote w:type="continuationSeparator" w:id="0"><w:p><w:r><w:t>sep</w:t></w:r></w:p></w:footnote>
        <w:footnote w:type="continuationNotice" w:id="5"><w:p><w:r><w:t>notice</w:t></w:r></w:p></w:footnote>
        <w:footnote w:id=""><w:p><w:r><w:t>no id</w:t></w:r></w:p></w:footnote>
        <w:footnote w:id="1"><w:p><w:pPr><w:pStyle w:val="FootnoteText"/><w:jc w:val="center"/><w:ind w:left="272" w:hanging="272"/><w:shd w:val="clear" w:fill="FFFF00"/></w:pPr><w:r><w:rPr><w:vertAlign w:val="superscript"/></w:rPr><w:footnoteRef/></w:r><w:r><w:rPr><w:b/><w:i w:val="off"/></w:rPr><w:t xml:space="preserve"> one</w:t><w:t xml:space="preserve"> two</w:t></w:r><w:r><w:instrText>PAGE</w:instrText><w:delText>x</w:delText></w:r></w:p><w:p><w:pPr><w:spacing w:before="120" w:line="280" w:lineRule="exact"/></w:pPr></w:p></w:footnote>
        <w:footnote w:id="2"><w:p><w:r><w:rPr><w:b w:val="0"/><w:i w:val="1"/></w:rPr><w:t>plain</w:t></w:r><w:del><w:r><w:delText>gone</w:delText></w:r></w:del></w:p></w:footnote>
        <w:footnote w:id="3"><w:p><w:r><w:t>cut</w:t></w:r>)");
    // Body text is spaced out; note text is set close, as most files have it.
    const auto styles = partXml("styles", R"(
        <w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after="200" w:line="276" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>
        <w:style w:type="paragraph" w:styleId="FootnoteText"><w:name w:val="footnote text"/><w:pPr><w:spacing w:after="0" w:line="240" w:lineRule="auto"/></w:pPr></w:style>)");
    const auto document =
        readBody("<w:p/>", {{"word/footnotes.xml", footnotes}, {"word/styles.xml", styles}});
    // The continuation notice is left out like the separators: no text
    // refers to it.
    ASSERT_EQ(document.footnotes.size(), 2u);
    // The notice has an ordinary positive id, so it has to be recognised by its type. Testing for
    // ids below 1 would let it through.
    EXPECT_EQ(document.footnotes.count("5"), 0u);

    // The one space after the reference mark separates it from the text.
    const auto& first = document.footnotes.at("1");
    ASSERT_EQ(first.size(), 2u);
    // The two w:t elements of the run make one text. The instruction text without a field and the
    // deleted text without a w:del around it add nothing, and neither does the reference mark.
    EXPECT_EQ(describe(first[0]), "one two");
    // The second paragraph has properties but no runs, and it is still kept as part of the note.
    EXPECT_TRUE(first[1].runs.empty());
    // A note's paragraphs keep their lines as their file sets them, and no
    // other paragraph formatting (the shading).
    ParagraphStyle closeSet;
    // Starts from a plain ParagraphStyle, so the yellow shading, the mark's style and the style's
    // text must all be absent from a note's paragraph for the comparison to hold.
    closeSet.alignment = ParagraphStyle::TextAlignment::center;
    closeSet.spacingAfter = 0;
    closeSet.lineSpacing = 1;
    // 272 / 20 = 13.6, with the hanging indent as a negative first line of the same size. The
    // after of 0 and the line of 240 / 240 = 1 come from the FootnoteText style, which overrides
    // the document defaults of 10 and 1.15.
    closeSet.indent = 13.6;
    closeSet.firstLineIndent = -13.6;
    closeSet.styleName = "FootnoteText";
    EXPECT_EQ(first[0].style, closeSet);
    // This paragraph names no style, so the after of 200 / 20 = 10 comes from the document
    // defaults. Its own properties give 120 / 20 = 6 before and an exact line of 280 / 20 = 14
    // points, which replaces both the default's 276 and its automatic rule.
    ParagraphStyle ownSpacing;
    ownSpacing.spacingBefore = 6;
    ownSpacing.spacingAfter = 10;
    ownSpacing.lineSpacing = 14;
    ownSpacing.lineRule = ParagraphStyle::LineRule::exact;
    EXPECT_EQ(first[1].style, ownSpacing);
    // Neither the style part nor the note states a size, and the text gets 10. The w:i with the
    // value "off" must not make it italic.
    CharacterStyle bold;
    bold.fontSize = 10;
    bold.isBold = true;
    EXPECT_EQ(textRunAt(first[0], 0).style, bold);

    const auto& second = document.footnotes.at("2").at(0);
    // The deletion inside the note is left out, just as tracked changes are treated as accepted in
    // the body.
    EXPECT_EQ(describe(second), "plain");
    CharacterStyle italic;
    italic.fontSize = 10;
    italic.isItalic = true;
    // The values "0" and "1" work as off and on here too, so the run is italic and not bold.
    EXPECT_EQ(textRunAt(second, 0).style, italic);
}

} // namespace
} // namespace tarno
