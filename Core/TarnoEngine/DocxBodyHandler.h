#pragma once

#include "TarnoEngine/DocxBodyElements.h"
#include "TarnoEngine/DocxBodyParser.h"
#include "TarnoEngine/DocxContentTypes.h"
#include "TarnoEngine/DocxKeptProperties.h"
#include "TarnoEngine/DocxPartHandler.h"
#include "TarnoEngine/DocxTableLook.h"
#include "TarnoEngine/OpenCommentRanges.h"

#include <array>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tarno::docxbody {

// Nesting caps. Past each, content is still read, but as part of the
// innermost level kept, so a file never decides how much state we hold.
// Paragraphs nest only through text boxes, a few levels in real documents.
constexpr std::size_t maxParagraphNesting = 32;
// Fields nest inside fields' instructions and results (IF, nested REF).
constexpr std::size_t maxFieldNesting = 32;
constexpr std::size_t maxHyperlinkNesting = 32;
constexpr std::size_t maxAlternateContentNesting = 32;
constexpr std::size_t maxContentControlNesting = 32;
// Only the field type at the start of an instruction matters.
constexpr std::size_t maxInstructionBytes = 1024;
// Bookmarks waiting for the text they start at.
constexpr std::size_t maxPendingBookmarks = 64;

// Default size of an image whose drawing gives no extent.
constexpr double defaultImageWidth = 200;
constexpr double defaultImageHeight = 150;
// Note text is small.
constexpr double noteFontSize = 10;
// Hyperlink runs are shown in the usual link colour, underlined.
constexpr std::string_view hyperlinkColor = "0563C1";

// A paragraph with the comment ranges that start in it.
struct ParagraphEntry
{
    Paragraph paragraph;
    std::vector<std::string> commentIds;
    // Its mark ends a section (a w:sectPr in its properties).
    bool endsSection = false;
};

// One open paragraph. Paragraphs nest through text boxes: the inner ones are
// collected in `trailing` and emitted right after the paragraph that holds
// them, so their text is neither lost nor mixed into the outer runs.
struct ParagraphFrame
{
    ParagraphEntry entry;
    // What the paragraph's style gives each of its runs.
    CharacterStyle baseCharStyle;
    // The formatting of the open run (or, before the first run, of the
    // paragraph mark).
    CharacterStyle charStyle;
    bool runOpen = false;
    std::string runText;
    // The complex-script face and size its style gives each of its runs,
    // and the open run's.
    DocxComplexScript baseComplexScript;
    DocxComplexScript complexScript;
    // The open run is marked complex script (w:cs).
    bool markedComplex = false;
    // The numbering instance the paragraph is an item of, its style's or
    // its own.
    std::optional<std::string> numberingId;
    std::vector<ParagraphEntry> trailing;
    // Its floating pictures, each shown above it as a paragraph of its own.
    std::vector<Paragraph> leading;
    bool markDeleted = false;
    // Its mark's formatting is settled (its properties ended).
    bool markRead = false;
    // The kept fields open where it starts, when they hold a table of
    // contents: a line of the table that shows none of its text still
    // belongs to it.
    std::vector<FieldSpan> tableOfContentsAtStart;
};

struct FinishedParagraph
{
    ParagraphEntry entry;
    std::vector<ParagraphEntry> trailing;
    std::vector<Paragraph> leading;
};

struct FieldFrame
{
    std::string instruction;
    bool inResult = false;
    // A placeholder stands for the result, whose shown text is then dropped.
    bool resultReplaced = false;
    // A check box form field is ticked as its w:checked says, else as its
    // w:default does.
    bool isCheckBox = false;
    std::optional<bool> checkBoxChecked;
    bool checkBoxDefault = false;
    // A form field's w:ffData, as read (FieldSpan::formData).
    std::string formData;
    // Its shown result is kept with the field around it.
    bool kept = false;
};

// An open alternate-content block. Its first choice is read; a picture that
// choice holds waits here for the fallback's picture, which becomes its
// fallback (a PNG beside a PDF), and is placed when the block ends.
struct AlternateContentFrame
{
    bool choiceRead = false;
    bool inChoice = false;
    // Namespaces the block itself declares (prefix, URI).
    std::vector<std::pair<std::string, std::string>> namespaces;
    std::optional<ImageRun> picture;
    bool pictureFloats = false;
    ParagraphStyle::TextAlignment pictureAlignment = ParagraphStyle::TextAlignment::left;
    std::string requirement;
    std::optional<std::string> fallbackId; // relationship id of the fallback's picture
};

// An open content control; a check box shows its state, not its content.
struct ContentControlFrame
{
    std::optional<bool> checkBox;
    bool contentHidden = false;
    // A document part of the table of contents gallery whose table was
    // not read yet: the first field kept inside it is the table, whatever
    // its instruction calls it.
    bool tableOfContents = false;
    std::size_t keptFieldsBefore = 0; // open kept fields where it starts
};

// The state of one pass over a story part, shared by the files that read
// its paragraphs and runs, formatting, tables, sections, fields and images.
class BodyHandler : public DocxPartHandler<BodyHandler>
{
public:
    explicit BodyHandler(const DocxBodyParser::Context& context) : m_context(context) {}

    DocxBodyParser::Result finish();
    // The body blocks read so far, taken out of the result: nothing later
    // in the part changes them.
    void takeSettledBlocks(std::vector<DocumentBlock>& into);
    std::size_t settledBlockCount() const { return m_result.blocks.size(); }

    // elementFor sorts out what is passed over in the same lookup, and a
    // deleted row or paragraph mark must be noted before its content goes.
    static bool isSkipped(std::string_view) { return false; }

    void startContent(std::string_view name, const XmlAttributes& attributes);
    void skippedContent(std::string_view name, const XmlAttributes& attributes);
    void endContent(std::string_view);
    void contentCharacters(std::string_view text);

private:
    bool isOpen(Element element) const { return m_open[static_cast<std::size_t>(element)] > 0; }
    bool structuralTableOpen() const { return !m_tables.empty() && m_flatTableDepth == 0; }
    std::optional<TableCell>& openCell() { return m_tables.back().cell; }
    ParagraphFrame* frame() { return m_frames.empty() ? nullptr : &m_frames.back(); }

    void charge(std::size_t characters);
    // Records content of `name` that the model does not keep.
    void noteUnkept(std::string_view name, const XmlAttributes& attributes);
    // Text of the open run (w:t, or a character an element stands for).
    void runCharacters(std::string_view text);
    void start(Element element, const XmlAttributes& attributes);
    void end(Element element);

    // Paragraphs and runs.
    void startParagraph();
    void endParagraph();
    // A note's paragraphs (a table in a note gives its cells' paragraphs)
    // with the fixed look of note text: no paragraph formatting but a little
    // space after, and 10-point runs where the file sets no size.
    void endNote();
    // Puts a finished outermost paragraph, and the text-box paragraphs that
    // follow it, where it belongs: the open cell, or the body.
    void place(FinishedParagraph paragraph);
    // A deleted paragraph mark with nothing after it in its story stays a
    // paragraph of its own.
    void placeCarry(std::optional<FinishedParagraph>& carry);
    void emitBodyParagraph(ParagraphEntry entry);
    // The paragraph's mark takes the formatting its properties gave it,
    // over its style's.
    void settleMark(ParagraphFrame& open);
    void startRun();
    void endRun();
    void flushRunText(ParagraphFrame& open);
    // A w:sym character: its Unicode equivalent, or the symbol font's own
    // character in that font where no table knows it.
    void symbol(const XmlAttributes& attributes);
    // An inline object lands after the text its run has collected so far.
    void addInline(Run run);
    void lineOrPageBreak(const XmlAttributes& attributes);
    void startHyperlink(const XmlAttributes& attributes);

    // Sections.
    void sectionProperty(Element element, const XmlAttributes& attributes);
    void endSection();
    static void appendSectionBreak(Paragraph& paragraph);

    // Paragraph and run formatting, list membership.
    void applyParagraphStyle(std::string_view styleId);
    // The style of the table whose cell the open paragraph stands in
    // directly: its paragraph and run formatting lie beneath the
    // paragraph's own style, over the document defaults.
    const ParsedStyle* cellTableStyle();
    const ParsedStyle* lookStyle(const std::optional<std::string>& styleId) const;
    void positionalTab(const XmlAttributes& attributes);
    void paragraphProperty(Element element, const XmlAttributes& attributes);
    void shading(const XmlAttributes& attributes);
    void borderEdge(Element element, const XmlAttributes& attributes);
    void runProperty(Element element, const XmlAttributes& attributes);
    // Makes the paragraph an item of numbering instance `numberingId` at
    // its level ("0": of no list).
    void applyNumbering(ParagraphFrame& open, std::string_view numberingId);
    static void applyListLevel(ParagraphStyle& style, const DocxListLevel& level);
    static void clearList(ParagraphStyle& style);
    static void applyLevelIndents(ParagraphStyle& style, const DocxListLevel& level);
    // Each numbering instance is a list of its own, numbered 1, 2, ... in the
    // order the part first uses them.
    int listIdFor(std::string_view numberingId);

    // Tables.
    void tableElement(Element element, const XmlAttributes& attributes);
    // A w:tcW or w:tblW by its w:type: dxa (the default) in twentieths of a
    // point, pct in fiftieths of a percent or as "N%"; auto and nil state no
    // width, so the column takes its share of what is left.
    static void readWidth(const XmlAttributes& attributes, std::optional<double>& points,
                          std::optional<double>& percent);
    void endTableElement(Element element);
    // The table's edges: its style's (or the default table style's), with
    // its own over them.
    BorderEdges tableBorders(const std::optional<std::string>& styleId, const BorderEdges& own) const;
    // The room inside the table's cells: its own over its style's (or the
    // default table style's) over the format's.
    CellMargins cellMargins(const std::optional<std::string>& styleId, const CellMargins& own) const;
    DocTable::Alignment tableAlignment(const std::optional<std::string>& styleId,
                                       const std::optional<DocTable::Alignment>& own) const;

    // Images: DrawingML pictures, and the VML ones of older files (a
    // v:imagedata inside a w:pict shape, sized by the shape's style).
    void image(const XmlAttributes& attributes);
    void vmlShape(const XmlAttributes& attributes);
    void vmlImageData(const XmlAttributes& attributes);
    // Where the VML shapes and groups of a w:pict stand, so that a
    // floating text box that holds nothing but pictures gives its pictures
    // its place instead of lines after its paragraph.
    void vmlElementStart(std::string_view name, const XmlAttributes& attributes);
    void vmlElementEnd(std::string_view name);
    void placeBoxedPictures();
    // The picture of relationship `id` at the pending size, in the open run,
    // or above the open paragraph when it floats.
    void addPicture(std::string_view id);
    // The picture a relationship id names, at the given size; nothing when
    // it names none or cannot be read.
    std::optional<ImageRun> pictureFor(std::string_view id, double width, double height,
                                       std::optional<std::string> description);
    void placePicture(ImageRun picture, bool floats, ParagraphStyle::TextAlignment alignment);
    // The parts of a wp:anchor: where it is placed from, its offset or
    // alignment there (as its element ends), and its wrap.
    void anchorElement(Element element, const XmlAttributes& attributes);
    void endAnchorPlacement(Element element);
    void startAlternateContent(const XmlAttributes& attributes);
    void startChoice(const XmlAttributes& attributes);
    void endAlternateContent();
    // Where a floating picture stands by its horizontal alignment ("center",
    // "right", "outside"; anything else is the left).
    static ParagraphStyle::TextAlignment floatAlignment(std::string_view value);

    // Kept markup: a drawing, a VML picture or alternate content in a run
    // that reads into nothing of the model (a shape, a chart) stays in the
    // run as it was read.
    void startKeeping(Element element);
    void endKeeping();
    // The markup with the relationships it names resolved, and the parts
    // they lead to; none when one cannot be (an unknown id, a missing part).
    std::optional<KeptMarkup> keptMarkupFor(KeptMarkupRecorder::Markup markup);
    // The styles the markup names, each after the styles it is based on.
    std::vector<KeptStyle> keptStylesFor(const std::vector<std::string>& pieces);
    const DocxContentTypes& contentTypes();

    // Kept properties: the children of a run's, a paragraph's, a table's,
    // a row's, a cell's or a section's properties that the model has no
    // field for are written down as they are read, and go with what they
    // belong to when its properties end.
    void startPropertyContent(Element element, std::string_view name);
    void endPropertyContent(Element element);
    // One shared set for each distinct list of children.
    KeptProperties sharedKeptProperties(std::vector<KeptProperty> children);
    // Whether the model stands for a property element's child.
    bool isModelledChild(docx::PropertyElement parent, Element element, std::string_view name);

    // Fields.
    // Whether the field, if it were shown now, would be visible: no enclosing
    // field is in its instruction or has its result replaced.
    bool enclosingFieldsVisible(int ownHiddenCount) const { return m_hiddenFieldDepth - ownHiddenCount == 0; }
    void placePlaceholder(std::string_view placeholder);
    void fieldCharacter(std::string_view type);
    // The ballot box a check box shows: U+2612 ticked, U+2610 not.
    static std::string_view ballotBox(bool ticked) { return ticked ? "\u2612" : "\u2610"; }
    // A check box's settings, of a form field or a content control, and
    // the gallery a content control's document part belongs to.
    void controlProperty(Element element, const XmlAttributes& attributes);
    // What a field shows in place of its result: a check box's box, or in
    // a header or footer a page field's token.
    std::optional<std::string_view> fieldPlaceholder(const FieldFrame& field) const;
    void contentControl(Element element, bool starts);
    void startSimpleField(std::string_view instruction);
    // Pushes a field whose result runs are shown; false when there is no
    // instruction to write back.
    bool keepField(std::string_view instruction, std::string formData = {});
    // A check box form field: its box, as a character that carries the
    // field, so that a save writes the field back and not the character.
    void placeCheckBoxField(const FieldFrame& field);
    // A form field's w:ffData is written down as it is read, for the field
    // it belongs to.
    void startFormData();
    void endFormData();
    // The open run takes the fields open from here on.
    void keptFieldsChanged();

    const DocxBodyParser::Context& m_context;
    DocxBodyParser::Result m_result;
    std::unordered_map<std::string, int> m_listIds;

    std::vector<Element> m_stack;
    std::array<int, static_cast<std::size_t>(Element::count)> m_open{};

    std::vector<ParagraphFrame> m_frames;
    // The mark formatting given last: the paragraphs that have the same
    // share it.
    MarkStyle m_lastMark;
    // The same for the formatting paragraphs' styles give their text.
    MarkStyle m_lastStyleText;
    int m_ignoredParagraphDepth = 0;
    int m_paragraphIndex = 0;
    std::vector<std::string> m_pendingCommentIds;
    // Each run read takes the comments whose range is open over it.
    OpenCommentRanges m_openCommentRanges;
    std::unordered_set<std::string> m_rangedCommentIds;

    // The tables being read, the outermost first.
    struct OpenTable
    {
        DocTable table;
        std::optional<TableRow> row;
        std::optional<TableCell> cell;
        bool rowDeleted = false;
        std::optional<FinishedParagraph> cellCarry;
        // The table style named, and the edges the table states over it.
        std::optional<std::string> styleId;
        BorderEdges ownBorders;
        // The edges the open row's exceptions (w:tblPrEx) state: each of its
        // cells draws them on its own four sides, where it states none.
        BorderEdges rowBorders;
        CellMargins ownMargins;
        std::optional<DocTable::Alignment> ownAlignment;
        // Which of its style's conditional formats the table shows, and
        // where its cells state a fill of their own, row by row: their
        // style's fills go where they state none once all rows are read.
        DocxTableLook look;
        std::vector<std::vector<bool>> statesFill;
        std::vector<bool> rowStatesFill;
        bool cellStatesFill = false;
        // The open cell's table style with the conditional formats its
        // place gives it, worked out for its first paragraph.
        std::optional<ParsedStyle> cellStyle;
    };
    std::vector<OpenTable> m_tables;
    int m_flatTableDepth = 0;
    std::optional<FinishedParagraph> m_bodyCarry;

    double m_pendingImageWidth = 0;
    double m_pendingImageHeight = 0;
    std::optional<std::string> m_pendingImageDescription;
    bool m_vmlShapeSkipped = false;
    // The picture being read floats (wp:anchor, an absolutely placed VML
    // shape), placed at the left, centre or right.
    bool m_pendingImageFloats = false;
    ParagraphStyle::TextAlignment m_pendingImageAlignment = ParagraphStyle::TextAlignment::left;
    // Where a DrawingML anchor places the picture being read, and the text
    // of the wp:posOffset or wp:align being read (it may come in pieces).
    std::optional<PictureAnchor> m_pendingAnchor;
    std::string m_placementText;

    // A VML shape or group open inside a w:pict: its box in points, from
    // the origin its anchor measures from (a group's children state theirs
    // in the group's own units).
    struct VmlBox
    {
        std::size_t depth = 0; // of its element in m_stack
        bool floats = false;
        double left = 0, top = 0, width = 0, height = 0;
        double originX = 0, originY = 0, unitX = 1, unitY = 1; // a group's units
        PictureAnchor::HorizontalFrom horizontalFrom = PictureAnchor::HorizontalFrom::column;
        PictureAnchor::VerticalFrom verticalFrom = PictureAnchor::VerticalFrom::paragraph;
        bool behindText = false;
        bool wrapped = false;                   // a w10:wrap makes the text flow around it
        double insetLeft = 7.2, insetTop = 3.6; // of a text box's text
    };
    std::vector<VmlBox> m_vmlBoxes;
    // The text boxes of the floating shape being read whose paragraphs
    // hold nothing but pictures: the trailing paragraphs [first, end) of
    // the open paragraph and the box they stood in.
    struct BoxedPictures
    {
        std::size_t first = 0, end = 0;
        VmlBox box;
    };
    std::vector<BoxedPictures> m_boxedPictures;
    std::optional<std::pair<std::size_t, std::size_t>> m_openTextBox; // depth, first trailing

    std::vector<std::optional<std::string>> m_hyperlinks;
    int m_hyperlinkOverflow = 0;

    std::vector<FieldFrame> m_fields;
    int m_fieldOverflow = 0;
    std::optional<KeptMarkupRecorder> m_formDataRecorder;
    enum class SimpleField : char
    {
        replaced, // by a placeholder
        kept,     // on m_keptFields
        shown,    // its result as plain text
    };
    std::vector<SimpleField> m_simpleFields;
    int m_simpleFieldOverflow = 0;
    // Open fields whose text is not shown (instructions, replaced results).
    int m_hiddenFieldDepth = 0;
    // Open fields whose shown result the runs carry, outermost first.
    std::vector<FieldSpan> m_keptFields;
    int m_keptFieldCount = 0;
    // Bookmarks started since the last shown text, which they go to.
    std::vector<std::string> m_pendingBookmarks;

    // The section whose properties are being read, and whether its
    // columns share the width equally (w:equalWidth), as they do unless
    // it says otherwise.
    DocxBodyParser::SectionRead m_section;
    bool m_equalColumns = true;
    std::optional<std::string> m_noteId; // the note being read, in a notes part
    bool m_separatorSpacePending = false;
    // The open run's footnote reference shows the run's text as its mark
    // (w:customMarkFollows): the index of the reference among the
    // paragraph's runs.
    std::optional<std::size_t> m_customMarkRun;

    std::vector<ContentControlFrame> m_contentControls;
    int m_contentControlOverflow = 0;

    std::vector<AlternateContentFrame> m_alternateContent;
    int m_alternateContentOverflow = 0;
    // Namespaces the part's root declares (prefix, URI), for what an
    // alternate content's choice requirement.
    std::vector<std::pair<std::string, std::string>> m_rootNamespaces;
    // The prefixes the root's mc:Ignorable names.
    std::vector<std::string> m_rootIgnorable;

    // The element being written down, where it stands (its depth on the
    // stack, its paragraph), and the pictures placed and text-box
    // paragraphs that paragraph held when it started.
    struct Keeping
    {
        Element element = Element::other;
        std::size_t depth = 0;
        std::size_t frame = 0;
        std::size_t pictures = 0;
        std::size_t trailing = 0;
        // What it holds that a save drops unless it is kept.
        UnkeptContent held;
    };
    std::optional<Keeping> m_keeping;
    std::optional<KeptMarkupRecorder> m_keptRecorder;
    std::size_t m_picturesPlaced = 0;
    // The last picture placed stands above its paragraph, not in its runs.
    bool m_lastPictureAbove = false;
    std::optional<DocxContentTypes> m_contentTypes;
    // The styles part's styles as written, by id, with the id each is based
    // on; read when kept markup first names a style.
    struct FileStyle
    {
        KeptStyle style;
        std::string basedOn;
    };
    std::optional<std::map<std::string, FileStyle>> m_fileStyles;

    // A property element being read whose unmodelled children are kept:
    // which one, its depth on the stack, and the children so far. The mark's
    // run properties and a section's stand inside a paragraph's.
    struct OpenProperties
    {
        docx::PropertyElement element = docx::PropertyElement::run;
        std::size_t depth = 0;
        std::vector<KeptProperty> children;
    };
    std::vector<OpenProperties> m_openProperties;
    std::optional<KeptMarkupRecorder> m_propertyRecorder;
    KeptMarkupRecorder::Leaves m_propertyLeaves;
    // isModelledChild's answers for the children elementFor names, each of
    // which has one name: -1 while not yet asked.
    std::array<std::array<std::int8_t, 256>, 8> m_modelledChildren = [] {
        std::array<std::array<std::int8_t, 256>, 8> unknown{};
        for (auto& row : unknown)
            row.fill(-1);
        return unknown;
    }();
    std::string m_propertyName;
    std::unordered_map<std::string, KeptProperties> m_sharedKeptProperties;
    // The look-up key of the set being shared, made in one buffer kept from
    // set to set.
    std::string m_sharedKeptKey;
};

} // namespace tarno::docxbody
