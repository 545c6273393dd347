#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/DocxThemeParser.h"
#include "TarnoEngine/RichDocument.h"
#include "TarnoEngine/XmlReader.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarno {

// One w:tab of a w:tabs: a stop to add, or one to clear from the stops a
// style passed down.
struct DocxTabChange
{
    TabStop stop;
    bool clear = false;
};

// The stops after `changes`, in file order: each replaces or clears the
// stop at its position. Sorted by position.
void applyTabChanges(std::vector<TabStop>& stops, const std::vector<DocxTabChange>& changes);

// What a w:tab inside w:tabs states; absent for a stop the model has no
// kind for (bar, num) or no readable position.
std::optional<DocxTabChange> docxTabChange(const XmlAttributes& attributes);
// The w:leader of a w:tab or w:ptab.
TabStop::Leader docxTabLeader(const XmlAttributes& attributes);

// The paragraph formatting a style states: absent where it says nothing, so
// that an explicit 0 differs from a value left to the styles beneath.
struct DocxParagraphProperties
{
    std::optional<ParagraphStyle::TextAlignment> alignment;
    std::optional<double> spacingBefore;
    std::optional<double> spacingAfter;
    // The line spacing and its rule, which always come together.
    std::optional<std::pair<double, ParagraphStyle::LineRule>> line;
    std::optional<double> indent;
    std::optional<double> indentRight;
    std::optional<double> firstLineIndent;
    // w:bidi: the paragraph runs right to left.
    std::optional<bool> rightToLeft;
    // w:snapToGrid: the lines keep to the section's line grid.
    std::optional<bool> snapToGrid;
    // w:spacing's w:beforeAutospacing and w:afterAutospacing.
    std::optional<bool> autoSpacingBefore;
    std::optional<bool> autoSpacingAfter;
    // w:contextualSpacing: no space next to a paragraph of the same style.
    std::optional<bool> contextualSpacing;
    // w:pageBreakBefore: the style's paragraphs start a page.
    std::optional<bool> pageBreakBefore;
    // w:numPr: the list the style's paragraphs are items of (a numbering
    // instance, "0" for none) and their level in it.
    std::optional<std::string> numberingId;
    std::optional<int> numberingLevel;
    // The style's w:tabs over those of its base styles, in the order they
    // apply.
    std::vector<DocxTabChange> tabs;

    // Fills what these properties leave open from `base`.
    void inheritFrom(const DocxParagraphProperties& base);
    // Sets in `style` every property stated here.
    void applyTo(ParagraphStyle& style) const;
};

// The face and size complex-script text takes (w:rFonts w:cs, w:szCs): a
// run shows them in place of its others when it is right-to-left, marked
// complex (w:cs) or holds such text.
struct DocxComplexScript
{
    std::optional<std::string> fontName;
    std::optional<double> fontSize;

    // Fills what these leave open from `base`.
    void inheritFrom(const DocxComplexScript& base);
};

// The run formatting a table style's conditional format states: the values
// it sets (its set optional fields), and each switch (bold, italic...) it
// turns on or off.
struct DocxRunChange
{
    CharacterStyle values;
    std::vector<std::pair<bool CharacterStyle::*, bool>> switches;

    void applyTo(CharacterStyle& style) const;
};

// What a table style, or one of its conditional formats, gives a cell of
// its own (w:tcPr): its fill as written ("auto", stated as none, hides a
// fill beneath it) and where its content stands.
struct DocxCellLook
{
    std::optional<std::string> fill;
    std::optional<TableCell::VerticalAlignment> verticalAlignment;

    // Fills what this leaves open from `beneath`.
    void inheritFrom(const DocxCellLook& beneath);
};

// The parts of a table a table style formats apart (w:tblStylePr's
// w:type), in the order their formats apply, each over those before it.
enum class DocxTableCondition
{
    band1Vert,
    band2Vert,
    band1Horz,
    band2Horz,
    firstCol,
    lastCol,
    firstRow,
    lastRow,
    nwCell,
    neCell,
    swCell,
    seCell,
    count
};
std::optional<DocxTableCondition> docxTableCondition(std::string_view type);

// One conditional format of a table style.
struct DocxTableConditional
{
    DocxParagraphProperties paragraph;
    DocxRunChange run;
    DocxCellLook cell;

    // Fills what this leaves open from the same format of a base style.
    void inheritFrom(const DocxTableConditional& base);
};

// A table style's conditional formats, by DocxTableCondition.
using DocxTableConditionals =
    std::array<std::optional<DocxTableConditional>, std::size_t(DocxTableCondition::count)>;

// One style of "word/styles.xml" as the body reader applies it, with the
// formatting of its base styles merged in. The paragraph formatting carries
// no heading level or list type.
struct ParsedStyle
{
    // Its w:name, as written; not inherited.
    std::string name;
    DocxParagraphProperties paragraph;
    CharacterStyle characterStyle;
    DocxComplexScript complexScript;
    std::optional<std::string> basedOn;
    // A table style's w:tblPr/w:tblBorders, edge by edge over its base's.
    BorderEdges tableBorders;
    // Its w:tblPr/w:tblCellMar, side by side over its base's.
    CellMargins cellMargins;
    // Its w:tblPr/w:jc, or its base's.
    std::optional<DocTable::Alignment> tableAlignment;
    // A table style's w:tcPr, for every cell of its tables, and its
    // conditional formats, with its base's where it has none; how many rows
    // and columns make one band (absent: one). The formats are many times
    // the size of the rest and only table styles have any: they are held
    // apart, and shared with the styles based on the style that add none
    // of their own, so a long chain of other styles carries none of them.
    DocxCellLook cellLook;
    std::shared_ptr<const DocxTableConditionals> conditionals;
    std::optional<int> rowBandSize;
    std::optional<int> columnBandSize;

    // The style's conditional format for `condition`, or null.
    const DocxTableConditional* conditional(DocxTableCondition condition) const
    {
        return conditionals && (*conditionals)[std::size_t(condition)]
                   ? &*(*conditionals)[std::size_t(condition)]
                   : nullptr;
    }
};

// w:vAlign's place of a cell's content: "center", "bottom", else the top.
TableCell::VerticalAlignment docxCellVerticalAlignment(std::optional<std::string_view> val);

// w:jc's alignment; absent for a value the model has no alignment for.
std::optional<ParagraphStyle::TextAlignment> docxAlignment(std::optional<std::string_view> val);
// A table's w:jc; absent for a value that places no table (both,
// distribute and the like).
std::optional<DocTable::Alignment> docxTableAlignment(std::optional<std::string_view> val);

// The family of a w:rFonts: a theme attribute resolved through `theme`,
// else w:ascii, else w:hAnsi; absent when it names none (East Asian and
// complex-script fonts only).
std::optional<std::string> docxFontOf(const XmlAttributes& attributes, const DocxThemeFonts& theme);

// The complex-script family of a w:rFonts, w:cs; absent when it names none
// (the theme's complex-script faces are not read).
std::optional<std::string> docxComplexFontOf(const XmlAttributes& attributes);

// w:spacing's w:line under its w:lineRule: "exact" and "atLeast" give points
// (twentieths), anything else a multiple of single spacing (240ths). Absent
// for an unreadable value.
std::optional<std::pair<double, ParagraphStyle::LineRule>>
docxLineSpacing(std::string_view line, std::optional<std::string_view> rule);

// What a w:spacing element states (before, after, line) and what a w:ind
// element states (left or start, right or end, first line or hanging).
DocxParagraphProperties docxSpacing(const XmlAttributes& attributes);
DocxParagraphProperties docxIndents(const XmlAttributes& attributes);

// The line a border's w:val names ("nil" and "none" are none).
BorderLine::Style docxBorderStyle(std::string_view val);
// The w:val a line is written with.
std::string_view docxBorderValue(BorderLine::Style style);
// One edge of w:tblBorders or w:tcBorders: its w:val (none and nil state no
// line), w:sz in eighths of a point and w:color ("auto": the automatic one).
BorderLine docxBorderLine(const XmlAttributes& attributes);
// The edge a border element's local name names (w:start and w:end are the
// left and right edges of left-to-right text); null for other names.
std::optional<BorderLine>* docxBorderEdge(BorderEdges& edges, std::string_view name);
// One side of w:tblCellMar or w:tcMar: its w:w in twentieths of a point (nil
// states none), absent for a width of another type or an unreadable one.
std::optional<double> docxCellMargin(const XmlAttributes& attributes);
// The side a margin element's local name names, as docxBorderEdge; null for
// other names.
std::optional<double>* docxCellMarginSide(CellMargins& margins, std::string_view name);
// The room the format gives a cell when neither the table, its style nor
// the document's default table style says otherwise: a twentieth of an inch
// and a half on each side, none above and below.
CellMargins docxDefaultCellMargins();
// How far the text of a table's first cell stands from the table's edge
// as a reader finds it: the cell's own left margin, else the table's,
// else the format's. A w:tblInd measured to the text is the table's
// indent plus this.
double docxFirstCellTextInset(const DocTable& table);

// The size of text in a file whose styles part states no size anywhere
// (points).
inline constexpr double docxUnstatedFontSize = 10;
// The first w:compatibilityMode whose w:tblInd is measured to the table's
// edge; a table made here is written that way round too.
inline constexpr long long docxTableEdgeIndentMode = 15;

using DocxStyleTable = std::unordered_map<std::string, ParsedStyle>;

// What every paragraph and run starts from before its own styles: the
// document defaults (w:docDefaults), and beneath a paragraph without a style
// the default paragraph style as well. A file that sets none of them gives
// the format's defaults.
struct DocxStyleDefaults
{
    // w:rPrDefault alone: beneath a paragraph style, which brings its own
    // base styles.
    CharacterStyle documentCharacter;
    DocxComplexScript documentComplexScript;
    // w:rPrDefault with the default paragraph style over it.
    CharacterStyle paragraphCharacter;
    DocxComplexScript paragraphComplexScript;
    // w:pPrDefault alone, over the format's defaults.
    ParagraphStyle documentParagraph = fileFormatParagraphDefaults();
    // w:pPrDefault with the default paragraph style over it.
    ParagraphStyle paragraph = fileFormatParagraphDefaults();
    // The borders of the default table style, which a table that names no
    // style of its own takes.
    BorderEdges tableBorders;
    // The default table style's cell margins and alignment, likewise.
    CellMargins cellMargins;
    std::optional<DocTable::Alignment> tableAlignment;
    // The default table style itself, whose looks such a table shows too.
    std::optional<std::string> tableStyleId;
    // The file measures a table's w:tblInd to the text of its first cell,
    // as files of the format's versions before docxTableEdgeIndentMode do,
    // not to the table's edge. Set from the settings part, not the styles.
    bool tableIndentToText = false;
    // The width of the text a positional tab (w:ptab) measures from: the
    // page's, once its sections are read.
    double textWidth = 468;
};

// Reads the styles part into a table by w:styleId, with w:basedOn inheritance
// resolved. Malformed XML keeps the styles completed before the error.
class DocxStylesParser
{
public:
    DocxStylesParser() = delete;

    // Theme attributes of w:rFonts resolve through `theme`. With `defaults`,
    // the document and default paragraph style's formatting go there.
    static DocxStyleTable parse(const Bytes& xml, const DocxThemeFonts& theme = {},
                                DocxStyleDefaults* defaults = nullptr);
};

} // namespace tarno
