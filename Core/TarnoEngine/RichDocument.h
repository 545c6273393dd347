#pragma once

// The document model every reader and writer exchanges. All types are plain
// values; the one shared object is the DocumentImageStore, held by
// std::shared_ptr so that the package behind lazily loaded images lives as
// long as any document or image run refers to it.
//
// Text is UTF-8. Colours are six hexadecimal digits RRGGBB without "#".
// Lengths are points unless a field names another unit.

#include "FormatKit/Bytes.h"
#include "TarnoEngine/KeptProperties.h"
#include "TarnoEngine/PictureAnchor.h"
#include "TarnoEngine/SectionSettings.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tarno {

class DocumentImageStore;
struct KeptPackage;

// A paragraph's own tab stop. Positions are measured from the left edge of
// the text area, as the paragraph's indents are.
struct TabStop
{
    enum class Alignment
    {
        left,
        center,
        right,
        decimal
    };
    // What fills the gap a tab leaves before the stop.
    enum class Leader
    {
        none,
        dot,
        hyphen,
        underscore,
        middleDot
    };

    double position = 0;
    Alignment alignment = Alignment::left;
    Leader leader = Leader::none;

    bool operator==(const TabStop&) const = default;
};

// A field whose result the reader showed as text (a table of contents, a
// page reference, any field the application does not compute): a save
// writes it back around that text, with its instruction, so that other
// programs can update it.
struct FieldSpan
{
    std::string id; // tells two neighbouring fields of the same instruction apart
    std::string instruction;
    // A form field's own settings (its name, a check box's size and state,
    // a text field's length), as the file's markup held them, so that the
    // field stays one that other programs let the user fill in. Empty for
    // any other field.
    std::string formData;

    bool operator==(const FieldSpan&) const = default;
};

// Run formatting. The default value is the empty style.
struct CharacterStyle
{
    std::optional<std::string> fontName;
    std::optional<double> fontSize;
    bool isBold = false;
    bool isItalic = false;
    bool isUnderline = false;
    bool isStrikethrough = false;
    // Lower-case letters drawn as capitals of a smaller size.
    bool isSmallCaps = false;
    // Every letter drawn as a capital; the text itself keeps its case.
    bool isAllCaps = false;
    // Struck through with two lines (isStrikethrough stays for one).
    bool isDoubleStrikethrough = false;
    // The letters cast a shadow, are drawn hollow, or stand out of the
    // page (embossed) or are pressed into it (engraved).
    bool hasShadow = false;
    bool isOutline = false;
    bool isEmbossed = false;
    bool isEngraved = false;
    std::optional<std::string> color;
    std::optional<std::string> highlightColor;
    bool isSuperscript = false;
    bool isSubscript = false;
    // Its characters are right-to-left text (Arabic, Hebrew, Persian...):
    // digits and punctuation among them take its direction too.
    bool isRightToLeft = false;
    // Hidden text: kept, but not shown or printed. A paragraph all of
    // whose text and mark are hidden takes no room on its page.
    bool isHidden = false;
    std::optional<std::string> hyperlinkURL;
    // The comments whose range holds these characters, by DocumentComment
    // id. An empty text run carrying ids anchors those comments at its
    // place, with no range. Never inherited from a style.
    std::vector<std::string> commentIds;
    // The fields whose result holds these characters, outermost first.
    // Never inherited from a style.
    std::vector<FieldSpan> fields;
    // Bookmarks that start at these characters (a page reference names
    // one). Never inherited from a style.
    std::vector<std::string> bookmarks;
    // What the run's DOCX w:rPr held that no field above stands for. Never
    // inherited from a style.
    KeptProperties keptProperties;

    // Style inheritance: *this is the more specific style, `base` the one it
    // inherits from. Own values win; the flags are OR-ed, so a flag set
    // anywhere up the chain cannot be cleared further down.
    CharacterStyle merging(const CharacterStyle& base) const;

    bool operator==(const CharacterStyle&) const = default;
};

// The run formatting of a paragraph's own mark, the character that ends it:
// an empty paragraph's line and a list item's label take its face and size.
// Held once for the many paragraphs that share it, compared by value; empty
// where the paragraph's file states none (documents made here).
class MarkStyle
{
public:
    MarkStyle() = default;
    explicit MarkStyle(CharacterStyle style)
        : m_style(std::make_shared<const CharacterStyle>(std::move(style)))
    {
    }

    explicit operator bool() const { return m_style != nullptr; }
    const CharacterStyle& operator*() const { return *m_style; }
    const CharacterStyle* operator->() const { return m_style.get(); }

    bool operator==(const MarkStyle& other) const
    {
        return m_style == other.m_style || (m_style && other.m_style && *m_style == *other.m_style);
    }

private:
    std::shared_ptr<const CharacterStyle> m_style;
};

// One line of a paragraph's, a table's or a cell's border.
struct BorderLine
{
    enum class Style
    {
        none, // stated as no line: it removes what lies beneath
        solid,
        dotted,
        dashed,
        doubled,
        // A thin and a thick line: thinThick has the thin one towards what
        // the border frames (the text, the cell) and the thick one outside,
        // thickThin the other way round.
        thinThick,
        thickThin
    };

    Style style = Style::solid;
    double width = 0.5;               // points
    std::optional<std::string> color; // RRGGBB; absent: the automatic colour (black)

    bool visible() const { return style != Style::none && width > 0; }
    bool operator==(const BorderLine&) const = default;
};

// The thin line of a thinThick or thickThin pair, and the gap beside it,
// as parts of the thick line's width.
inline constexpr double thinLineShare = 0.25;

// True for the lines drawn as two: doubled, thinThick and thickThin.
constexpr bool isTwoLines(BorderLine::Style style)
{
    return style == BorderLine::Style::doubled || style == BorderLine::Style::thinThick ||
           style == BorderLine::Style::thickThin;
}

// A paragraph set in a frame of its own, as a DOCX w:framePr states it: a
// box its lines fill, as wide as stated or else as its text, placed across
// the column, the margins or the page by an alignment or an offset, and
// down by its position in the text or an offset. Optional fields are those
// the file may leave out, kept so that a save writes what it read.
struct FramePlacement
{
    enum class Anchor
    {
        text,
        margin,
        page
    };
    enum class Alignment
    {
        left,
        center,
        right,
        inside,
        outside
    };
    enum class VerticalAlignment
    {
        inLine,
        top,
        center,
        bottom,
        inside,
        outside
    };
    enum class Wrap
    {
        automatic,
        notBeside,
        around,
        tight,
        through,
        none
    };
    enum class HeightRule
    {
        automatic,
        atLeast,
        exact
    };
    enum class DropCap
    {
        none,
        drop,
        margin
    };

    std::optional<double> width;  // points
    std::optional<double> height; // points, read by heightRule
    HeightRule heightRule = HeightRule::automatic;
    std::optional<Anchor> horizontalAnchor;
    std::optional<Anchor> verticalAnchor;
    std::optional<Alignment> horizontalAlignment; // wins over x
    double x = 0;                                 // points from the horizontal anchor's left edge
    std::optional<VerticalAlignment> verticalAlignment;
    double y = 0; // points from the vertical anchor's top edge
    std::optional<Wrap> wrap;
    // The room kept between the frame and the text beside it, above and
    // below it.
    double horizontalSpace = 0;
    double verticalSpace = 0;
    DropCap dropCap = DropCap::none;
    int dropCapLines = 0; // the lines a drop cap reaches down, 0 unstated
    bool anchorLocked = false;

    // What the frame is placed across: the column where the file does not
    // say, as other programs read such frames.
    Anchor horizontalFrom() const { return horizontalAnchor.value_or(Anchor::text); }
    // The frame stands at the foot of the page, above its bottom margin or
    // at the paper's edge, whatever text comes before it: set at the
    // bottom against the margins or the page. Other frames keep their
    // place in the text, where they are drawn across their column.
    bool standsAtFoot() const
    {
        return dropCap == DropCap::none && verticalAlignment == VerticalAlignment::bottom &&
               verticalAnchor != Anchor::text;
    }
    bool operator==(const FramePlacement&) const = default;
};

struct ParagraphStyle
{
    enum class TextAlignment
    {
        left,
        center,
        right,
        justified
    };
    enum class ListType
    {
        bullet,
        numbered,
        lowerAlpha,
        upperAlpha,
        lowerRoman,
        upperRoman,
        // Decimal numbers in full-width digits ("１", "１２"), as East Asian
        // documents number their chapters.
        fullWidthNumbered
    };
    // How lineSpacing reads: a multiple of single spacing, or a line height
    // in points that is fixed or a minimum.
    enum class LineRule
    {
        multiple,
        exact,
        atLeast
    };

    // Left and right here are the paragraph's start and end: a right-to-left
    // paragraph starts at the right, so its left alignment and indent are
    // on the right of the page, as the files have them.
    TextAlignment alignment = TextAlignment::left;
    bool isRightToLeft = false;
    std::optional<int> headingLevel;
    // The heading's look (size, weight, spacing) is what its file's own
    // style of that name makes it: the editor's look for its level stays
    // away, as it does for any other paragraph of the file.
    bool headingStyledByFile = false;
    std::optional<ListType> listType;
    int listLevel = 0;
    // Which list the item belongs to: items with one id count as one list
    // whatever stands between them, so a numbered list interrupted by
    // another list goes on where it stopped. 0 leaves it to the neighbours:
    // the list then ends at the first paragraph that is no item.
    int listId = 0;
    // The number the item's list counts from at the item's level; absent
    // is 1.
    std::optional<int> listStart;
    // Where the levels above the item's count from, by level, those not 1.
    // A level that no item has counted yet shows its start in the labels
    // below it: clauses "%1.%2" of a list whose first level starts at 3
    // and holds no item read "3.1", "3.2".
    std::map<int, int> listLevelStarts;
    // The item's label as its file defines the item's level: "%1" to "%9"
    // stand for the numbers of levels 0 to 8 of its list, each counted in
    // its level's format (the item's own in listType), and the rest is
    // text, so "%1.%2." reads "3.1." and "(%1)" reads "(iv)". Empty: the
    // item shows no label and does not count (a list header). Absent: the
    // editor's own label, "%N." for level N-1.
    std::optional<std::string> listLabel;
    // The item's level is numbered in legal style: a file states it, and a
    // save gives it back (the label itself shows each level as above).
    bool legalNumbering = false;
    // The face a bullet label is drawn in where its look rests on it (a
    // letter "o" in Courier New reads as a hollow circle); absent: the
    // text's.
    std::optional<std::string> listLabelFont;
    double spacingBefore = 0;
    double spacingAfter = 8.0;
    // The space before or after is the format's automatic one
    // (autoSpacingPoints) in place of the value above, which the file still
    // states and gets back.
    bool autoSpacingBefore = false;
    bool autoSpacingAfter = false;
    // Next to a paragraph of its own style it drops its space on that side.
    bool contextualSpacing = false;
    // The name its file gives the paragraph's style (a DOCX style id, an ODT
    // paragraph style name), empty where the file names none: what
    // contextualSpacing compares. Kept for that alone: a save writes its
    // own styles.
    std::string styleName;
    double lineSpacing = 1.15;
    double indent = 0;
    double indentRight = 0;
    double firstLineIndent = 0; // negative = hanging indent
    bool isPageBreakBefore = false;
    // Its lines keep to the line grid of a section that sets one.
    bool snapToGrid = true;
    // A border exists only when its colour is present. Sizes are in eighths
    // of a point; absent means the consumer's default (4 top, bottom and right,
    // 16 left).
    std::optional<std::string> topBorderColor;
    std::optional<int> topBorderSize;
    std::optional<std::string> leftBorderColor;
    std::optional<int> leftBorderSize;
    std::optional<std::string> bottomBorderColor;
    std::optional<int> bottomBorderSize;
    std::optional<std::string> rightBorderColor;
    std::optional<int> rightBorderSize;
    // Points between the text and its top and bottom border, which the
    // paragraph makes room for with the border's width; absent, a border
    // is drawn at the text and takes no room.
    std::optional<int> topBorderSpace;
    std::optional<int> bottomBorderSpace;
    // The line each border is drawn with: solid, doubled or a thin and a
    // thick line.
    BorderLine::Style topBorderStyle = BorderLine::Style::solid;
    BorderLine::Style leftBorderStyle = BorderLine::Style::solid;
    BorderLine::Style bottomBorderStyle = BorderLine::Style::solid;
    BorderLine::Style rightBorderStyle = BorderLine::Style::solid;
    std::optional<std::string> backgroundColor;
    std::optional<std::string> codeLanguage;
    // How lineSpacing reads.
    LineRule lineRule = LineRule::multiple;
    // The paragraph's own tab stops, by position; past the last one tabs
    // fall on the default interval.
    std::vector<TabStop> tabStops;
    // Absent: the paragraph stands in the column like any other.
    std::optional<FramePlacement> frame;
    // Its mark's formatting, where its file states one.
    MarkStyle markStyle;
    // The formatting its style gives its text (over the file's defaults),
    // where its file has styles: a line of nothing but spaces is as tall as
    // this face, whatever the spaces' own, as office documents set it.
    MarkStyle styleText;
    // What its DOCX w:pPr held that no field above stands for.
    KeptProperties keptProperties;

    bool operator==(const ParagraphStyle&) const = default;
};

// The space automatic spacing leaves before or after a paragraph, in points.
inline constexpr double autoSpacingPoints = 14;

// The paragraph an opened DOCX or ODT file gets where neither its defaults
// nor its styles say otherwise: no space around it and single lines. The
// model's own defaults are those of documents made here.
ParagraphStyle fileFormatParagraphDefaults();

// True for every list type but bullet.
constexpr bool isNumbered(ParagraphStyle::ListType type)
{
    return type != ParagraphStyle::ListType::bullet;
}

// The label every level takes unless its file says otherwise: the level's
// own number and a full stop ("%2." at level 1).
std::string defaultListLabel(int level);
// The levels a label shows, in the order it shows them ("%1.%2." 0 and 1).
std::vector<int> listLabelLevels(std::string_view label);

// Ends a section and its page, as U+000C ends a page.
inline constexpr char sectionBreakCharacter = '\x1D';

struct TextRun
{
    std::string text; // may hold U+000C (page break), U+001D (section break) and U+2028
    CharacterStyle style;

    bool operator==(const TextRun&) const = default;
};

// A second encoding of a picture, kept beside one whose format not every
// program draws (a PDF with a PNG of it): the application draws it where it
// cannot draw the first, and a save writes both.
struct ImageFallback
{
    // The bytes, or a part path in the picture's own store.
    std::shared_ptr<const Bytes> imageData;
    std::optional<std::string> imagePath;
    // Where the two came from a DOCX file's alternate content: what its
    // choice required ("wps") and the namespaces those prefixes named, so
    // that a save asks readers for the same.
    std::string requirement;
    std::vector<std::pair<std::string, std::string>> namespaces; // prefix, URI

    bool operator==(const ImageFallback&) const = default;
};

struct KeptMarkup;

// An image: either its bytes, or a store and a part path to load them
// from on first use. It stands in its line, or where its anchor places it.
struct ImageRun
{
    std::shared_ptr<const Bytes> imageData;
    std::shared_ptr<DocumentImageStore> imageStore;
    std::optional<std::string> imagePath;
    double width = 0;
    double height = 0;
    std::optional<std::string> altText;
    std::optional<ImageFallback> fallback;
    // Absent: the picture stands in its line, as a character of the text.
    std::optional<PictureAnchor> anchor;
    // The embedded object (an equation, say) this picture is the preview
    // of, kept as a DOCX story held it: a DOCX save writes the object, the
    // other formats the picture.
    std::shared_ptr<const KeptMarkup> object;

    static ImageRun withData(Bytes data, double width, double height,
                             std::optional<std::string> altText = std::nullopt);
    static ImageRun lazy(std::shared_ptr<DocumentImageStore> store, std::string path, double width,
                         double height, std::optional<std::string> altText = std::nullopt);

    // The inline bytes, else the store's bytes for the path, else null.
    std::shared_ptr<const Bytes> resolveImageData() const;
    // The same for the fallback; null without one.
    std::shared_ptr<const Bytes> resolveFallbackData() const;

    bool operator==(const ImageRun&) const = default;
};

struct FootnoteReference
{
    std::string id; // a key of RichDocument::footnotes, or of endnotes
    // An endnote's reference: the note is in RichDocument::endnotes, a
    // series numbered apart from the footnotes (the two number from 1 each
    // in the files, so their ids may be the same).
    bool isEndnote = false;
    // The mark the reference shows in place of a number ("*"); empty for a
    // numbered note. A marked note takes no number: the numbered ones
    // count on past it.
    std::string customMark{};

    bool operator==(const FootnoteReference&) const = default;
};

struct LineBreak
{
    bool operator==(const LineBreak&) const = default;
};

struct Tab
{
    bool operator==(const Tab&) const = default;
};

// An element of a DOCX story the model has no form for (a drawn shape, a
// chart), kept as it was read so that a DOCX save writes it back; other
// formats leave it out, and nothing shows it. Runs holding the same markup
// are the same element.
struct KeptElement
{
    std::shared_ptr<const KeptMarkup> markup;

    bool operator==(const KeptElement&) const = default;
};

using Run = std::variant<TextRun, ImageRun, FootnoteReference, LineBreak, Tab, KeptElement>;

struct Paragraph;
// The breaks a writer cuts a paragraph after: section breaks, whose end a
// format keeps with the paragraph before, or also the page breaks between
// text, for a format that has a page break only before a paragraph.
enum class ParagraphCut
{
    sectionBreaks,
    sectionAndPageBreaks
};
// The paragraph cut after each such break that has content after it (a
// page break also needs content before it): every piece but the last ends
// with its break, the text after a break goes on in a piece of the same
// look that neither breaks before it nor is a further list item. Empty
// when there is nothing to cut (no break, or breaks only at the ends), so
// that the common case copies nothing.
std::vector<Paragraph> splitAfterBreaks(const Paragraph& paragraph, ParagraphCut cut);
std::vector<Paragraph> splitAfterSectionBreaks(const Paragraph& paragraph);
// Its last run is text that ends with a section break.
bool endsWithSectionBreak(const Paragraph& paragraph);

struct Paragraph
{
    std::vector<Run> runs;
    ParagraphStyle style;
    // Of a paragraph of a text box the reader shows after the paragraph
    // whose kept markup holds the box: that markup. A DOCX save that writes
    // the markup leaves the paragraph out while it reads as it did.
    std::shared_ptr<const KeptMarkup> shownBy;

    bool operator==(const Paragraph&) const = default;
};

// The edges a table or a cell states. A cell's absent edge is the table's
// at that place (its outer edge, or the line between rows or columns); a
// table's absent edge draws nothing.
struct BorderEdges
{
    std::optional<BorderLine> top;
    std::optional<BorderLine> left;
    std::optional<BorderLine> bottom;
    std::optional<BorderLine> right;
    std::optional<BorderLine> insideH; // between rows (tables only)
    std::optional<BorderLine> insideV; // between columns (tables only)

    bool empty() const { return !top && !left && !bottom && !right && !insideH && !insideV; }
    bool operator==(const BorderEdges&) const = default;
};

// The room between a cell's edges and its text, side by side, in points.
// An absent side is the one beneath: a cell's is its table's, a table's
// none.
struct CellMargins
{
    std::optional<double> top;
    std::optional<double> left;
    std::optional<double> bottom;
    std::optional<double> right;

    bool empty() const { return !top && !left && !bottom && !right; }
    bool operator==(const CellMargins&) const = default;
};

struct NestedTable;

struct TableCell
{
    enum class VerticalMerge
    {
        restart,
        continues
    };
    // Where the cell's content stands between its top and bottom edges.
    enum class VerticalAlignment
    {
        top,
        center,
        bottom
    };

    std::vector<Paragraph> paragraphs;
    std::optional<double> width;
    std::optional<VerticalMerge> verticalMerge;
    std::optional<std::string> backgroundColor;
    int columnSpan = 1;
    // A width stated as a share of the table's width, in percent; `width`
    // wins where both are present.
    std::optional<double> widthPercent;
    // Tables inside the cell, in the order they stand; each comes before
    // the paragraph its index names, or after the last one.
    std::vector<NestedTable> nestedTables;
    // The edges the cell states over the table's.
    BorderEdges borders;
    // The sides of its room the cell states over the table's.
    CellMargins margins;
    // Absent: at the top, as a cell made here has it.
    std::optional<VerticalAlignment> verticalAlignment;
    // What its DOCX w:tcPr held that no field above stands for.
    KeptProperties keptProperties;

    bool operator==(const TableCell&) const = default;
};

// A row's height as its file states it, in points.
struct RowHeight
{
    enum class Rule
    {
        atLeast, // taller where its text needs more
        exact    // this tall whatever its text
    };

    double points = 0;
    Rule rule = Rule::atLeast;

    bool operator==(const RowHeight&) const = default;
};

struct TableRow
{
    std::vector<TableCell> cells;
    // Absent: as tall as its content.
    std::optional<RowHeight> height;
    // A header row, shown again at the top of every page the table goes on
    // to. Only the rows from the table's first on count as its header.
    bool isHeader = false;
    // What its DOCX w:trPr held that no field above stands for.
    KeptProperties keptProperties;

    bool operator==(const TableRow&) const = default;
};

struct DocTable
{
    // Where the table stands between the text's edges.
    enum class Alignment
    {
        left, // moved right by `indent`
        center,
        right
    };

    std::vector<TableRow> rows;
    // Whether a table whose edges are not stated one by one (`borders`
    // absent) has the plain grid of a table made here.
    bool hasBorders = true;
    // The edges as the file states them, its table style's included; when
    // present, `hasBorders` says nothing.
    std::optional<BorderEdges> borders;
    // The column widths the file's grid gives, left to right; empty when it
    // gives none.
    std::vector<double> gridColumns;
    // The table's own width, in points or in percent of the text width.
    std::optional<double> width;
    std::optional<double> widthPercent;
    // From the text's left edge to the table's.
    double indent = 0;
    Alignment alignment = Alignment::left;
    // Its columns run from the right: each row's first cell stands at the
    // table's right edge. A cell's left edge and left line are then its
    // start's, at its right, as the cells are read.
    bool isRightToLeft = false;
    // The room inside its cells as the file states it, its style's and its
    // format's default included; absent for a table made here, whose cells
    // have the editor's own.
    std::optional<CellMargins> cellMargins;
    // What its DOCX w:tblPr held that no field above stands for.
    KeptProperties keptProperties;

    bool operator==(const DocTable&) const = default;
};

struct NestedTable
{
    std::size_t beforeParagraph = 0; // an index into the cell's paragraphs
    DocTable table;

    bool operator==(const NestedTable&) const = default;
};

// How deep tables nest inside cells; deeper tables are read as the
// paragraphs of the innermost cell kept.
constexpr std::size_t maxTableNesting = 8;

// The cell's paragraphs and nested tables in the order they stand (a table
// whose index lies past the last paragraph comes last).
using CellContent = std::variant<const Paragraph*, const DocTable*>;
std::vector<CellContent> cellContent(const TableCell& cell);

using DocumentBlock = std::variant<Paragraph, DocTable>;

struct DocumentComment
{
    std::string id;
    std::string author;
    std::string date; // as the source gave it, ISO 8601 where it follows that
    std::string text; // its paragraphs separated by "\n"
    // Where the comment lies when no run names it in its commentIds: index
    // of the comment's paragraph among the document's paragraph blocks in
    // body order (tables skipped), the whole paragraph commented.
    int paragraphIndex = 0;
    // The commented range in UTF-16 code units from the start of the whole
    // text, where the producer knows it; else 0 and 0.
    int rangeStart = 0;
    int rangeLength = 0;
    std::string initials; // the author's, as the file gives them

    bool operator==(const DocumentComment&) const = default;
};

struct DocumentMetadata
{
    using Date = std::chrono::system_clock::time_point;

    std::optional<std::string> title;
    std::optional<std::string> author;
    std::optional<Date> created;
    std::optional<Date> modified;

    bool operator==(const DocumentMetadata&) const = default;
};

// The paper and its margins as a file states them.
struct PageSetup
{
    double width = 612;
    double height = 792;
    double marginTop = 72;
    double marginBottom = 72;
    double marginLeft = 72;
    double marginRight = 72;
    // From the paper's top edge to the header, and from its bottom edge to
    // the footer.
    double headerDistance = 36;
    double footerDistance = 36;
    // The gap kept between a header taller than the top margin leaves it
    // and the text, and between the text and such a footer.
    double headerSpacing = 0;
    double footerSpacing = 0;

    bool operator==(const PageSetup&) const = default;
};

// How the pages are numbered: the style of the numbers the page fields
// show, and the number of the first page.
struct PageNumbering
{
    enum class Format
    {
        decimal,
        upperRoman,
        lowerRoman,
        upperLetter,
        lowerLetter
    };

    Format format = Format::decimal;
    int start = 1;
    // The name of a style the file gives that is none of the above (a
    // DOCX "arabicAbjad"): its numbers show as decimal, and a save writes
    // the name back while the format stays decimal.
    std::string formatName;

    bool operator==(const PageNumbering&) const = default;
};

// A section after the first: the text from the section break that starts
// it to the next one (or the end), laid out on its own pages. What it does
// not state is the section's before it.
struct DocumentSection
{
    SectionStart start = SectionStart::nextPage;
    // Absent: the page of the section before.
    std::optional<PageSetup> page;
    // The style of its page numbers, and the number of its first page when
    // it numbers anew; absent, its pages count on from the section before.
    PageNumbering::Format pageNumberFormat = PageNumbering::Format::decimal;
    std::string pageNumberFormatName; // as PageNumbering::formatName
    std::optional<int> pageNumberStart;
    // Its first page shows the first-page zones (never inherited).
    bool differentFirstPage = false;
    TextColumns columns;
    LineGrid lineGrid;
    // Over the document's footnoteNumbering, part by part.
    NoteNumbering footnoteNumbering;
    // Its own header and footer zones; absent: the section before's.
    std::optional<std::vector<DocumentBlock>> headerBlocks;
    std::optional<std::vector<DocumentBlock>> footerBlocks;
    std::optional<std::vector<DocumentBlock>> firstPageHeaderBlocks;
    std::optional<std::vector<DocumentBlock>> firstPageFooterBlocks;
    std::optional<std::vector<DocumentBlock>> evenHeaderBlocks;
    std::optional<std::vector<DocumentBlock>> evenFooterBlocks;
    // What its DOCX w:sectPr held that no field above stands for.
    KeptProperties keptProperties;

    bool operator==(const DocumentSection&) const = default;
};

// The section a break starts after `previous` when nothing says more: the
// same page, page number style, columns, line grid and notes, its zones the
// previous ones, its pages numbered on, on a new page. Its first page shows
// no first-page zones: only a section that says so does.
DocumentSection continuedSection(const DocumentSection& previous);

// What a file held that the model cannot keep: a save writes the document
// without it, so opening the file says so.
struct UnkeptContent
{
    // Insertions and deletions awaiting review: read as if accepted.
    bool trackedChanges = false;
    // How many of each a DOCX save does not keep. Text boxes and frames:
    // their text flows into the body.
    int textBoxes = 0;
    // Embedded (OLE) objects that show no picture or whose markup cannot
    // be written back; equations apart, as users know them by that name.
    int equations = 0;
    int embeddedObjects = 0;
    // Drawn shapes that neither show as a picture nor are written back.
    int drawings = 0;

    UnkeptContent& operator+=(const UnkeptContent& other)
    {
        trackedChanges = trackedChanges || other.trackedChanges;
        textBoxes += other.textBoxes;
        equations += other.equations;
        embeddedObjects += other.embeddedObjects;
        drawings += other.drawings;
        return *this;
    }
    bool any() const
    {
        return trackedChanges || textBoxes > 0 || equations > 0 || embeddedObjects > 0 || drawings > 0;
    }
    bool operator==(const UnkeptContent&) const = default;
};

struct RichDocument
{
    std::vector<DocumentBlock> blocks;
    DocumentMetadata metadata;
    std::shared_ptr<DocumentImageStore> imageStore;
    // The first section's header and footer content, as the body holds it
    // (a header may be a table); empty by default.
    std::vector<DocumentBlock> headerBlocks;
    std::vector<DocumentBlock> footerBlocks;
    // The first page's own header and footer (shown while differentFirstPage
    // is set) and the even pages' own (shown while oddEvenHeaders is set).
    std::vector<DocumentBlock> firstPageHeaderBlocks;
    std::vector<DocumentBlock> firstPageFooterBlocks;
    std::vector<DocumentBlock> evenHeaderBlocks;
    std::vector<DocumentBlock> evenFooterBlocks;
    bool differentFirstPage = false;
    bool oddEvenHeaders = false;
    std::map<std::string, std::vector<Paragraph>> footnotes; // by footnote id
    std::map<std::string, std::vector<Paragraph>> endnotes;  // by endnote id
    std::vector<DocumentComment> comments;
    // The page of the first section (the whole document's when it has
    // one); absent when the file states none.
    std::optional<PageSetup> pageSetup;
    // How the first section numbers its pages.
    PageNumbering pageNumbering;
    // The first section's columns, line grid and its own footnote
    // numbering, over the document's (its page, page numbers, zones and
    // first-page switch are the fields above).
    TextColumns columns;
    LineGrid lineGrid;
    NoteNumbering sectionFootnoteNumbering;
    // What the first section's DOCX w:sectPr held that the fields above do
    // not stand for (DocumentSection::keptProperties).
    KeptProperties sectionKeptProperties;
    // How footnotes are numbered wherever a section does not say.
    NoteNumbering footnoteNumbering;
    // Between two paragraphs only the larger of the first one's space after
    // and the second one's space before shows, as a word processor's DOCX
    // settings ask unless they turn web-style paragraph spacing off; else
    // the two add up.
    bool largerSpacingBetweenParagraphs = false;
    // Lines are as high as their fonts' ascent and descent, without the
    // gap a face asks for between lines, as an older word processor's
    // files may ask.
    bool linesWithoutFontGap = false;
    // The sections after the first, in body order: the n-th starts after
    // the n-th section break (U+001D) of the body's own paragraphs, those
    // outside tables. A break beyond the list starts a section like the
    // one before it, on a new page.
    std::vector<DocumentSection> laterSections;
    // The colour every page is painted (RRGGBB); absent, pages are white.
    std::optional<std::string> pageColor;
    // Set by the readers; never written.
    UnkeptContent unkept;
    // What a DOCX package held that a DOCX save writes back as it was
    // (its styles, settings and other parts); none for other formats.
    std::shared_ptr<const KeptPackage> keptPackage;

    RichDocument() = default;
    explicit RichDocument(std::vector<DocumentBlock> blocks, DocumentMetadata metadata = {});
    // Every paragraph wrapped, in order, as a paragraph block.
    static RichDocument fromParagraphs(std::vector<Paragraph> paragraphs, DocumentMetadata metadata = {});

    // The paragraphs of the paragraph blocks in order; paragraphs inside
    // tables are not included.
    std::vector<Paragraph> paragraphs() const;

    bool operator==(const RichDocument&) const = default;
};

// The first section of a document as a section: its page, page numbering,
// first-page switch, columns, footnote numbering and zones.
DocumentSection firstSectionOf(const RichDocument& document);

// How many text runs of the body name each comment id, counted as the
// writers write the body: table cells included, a paragraph cut at its
// breaks (as `cut` says) by its pieces. A writer opens a comment's range
// before the first of them and closes it after the last.
std::map<std::string, int> bodyCommentRunCounts(const RichDocument& document,
                                                ParagraphCut cut = ParagraphCut::sectionBreaks);

} // namespace tarno
