#pragma once

// The state of one pass of the ODT content reader over a body (or over the
// first master page's headers and footers), shared by the files that read
// its paragraphs and spans, lists, tables, frames, notes and annotations.
// Private to those files; callers use ODTContentParser.

#include "TarnoEngine/ODTContentParser.h"
#include "TarnoEngine/OpenCommentRanges.h"
#include "TarnoEngine/ReadBudget.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarno {

namespace odtcontent {

// A whole decimal integer with an optional sign; nothing when the text is
// absent, empty or anything else.
std::optional<long long> parseInteger(std::optional<std::string_view> text);

} // namespace odtcontent

struct ODTContentParser::State
{
    static constexpr std::size_t npos = std::numeric_limits<std::size_t>::max();

    enum class ContainerKind
    {
        body,
        cell,
        noteBody,
        annotation,
        frame,
        textBox
    };

    struct Container
    {
        ContainerKind kind = ContainerKind::body;
        std::vector<Paragraph> paragraphs;     // cell and note body content
        std::vector<NestedTable> nestedTables; // cell content
        // frame: the paragraph (index into `paragraphs` of the state) it sits
        // in, and its picture
        std::size_t owner = npos;
        std::optional<double> width;
        std::optional<double> height;
        std::optional<std::string> imageHref;
        std::optional<std::string> fallbackHref; // a further image of the frame
        // Anchored to its paragraph (or a character of it) rather than
        // standing in the line: shown above the paragraph, placed as its
        // style says.
        bool floats = false;
        std::optional<ParagraphStyle::TextAlignment> alignment;
        // Set at the page's foot: the frame its paragraphs stand in.
        std::optional<FramePlacement> footFrame;
        std::string description;
        std::string title;
        // annotation: its author, date and the author's initials
        std::string author;
        std::string date;
        std::string initials;
    };

    // The formatting of the text being read, with the face and size its
    // complex-script text takes.
    struct Formatting
    {
        CharacterStyle style;
        std::optional<std::string> complexFontName;
        std::optional<double> complexFontSize;
    };

    struct OpenParagraph
    {
        std::vector<Run> runs;
        ParagraphStyle style;
        std::vector<Formatting> formatting; // never empty
        std::string text;                   // not yet made into a run
        bool hasContent = false;
        bool endsInCollapsibleSpace = false;
        std::size_t containerDepth = 0;
        std::vector<DocumentBlock> followers; // nested content kept after it
        std::vector<DocumentBlock> leaders;   // its floating frames, kept before it
    };

    struct VerticalSpan
    {
        int columns = 1;
        int remaining = 0;
        int startRow = 0;
        std::optional<double> width;
    };

    enum class CellMode
    {
        normal,
        continues,
        covered
    };

    struct OpenTable
    {
        std::vector<TableRow> rows;
        std::vector<std::optional<double>> columnWidths;
        std::vector<std::optional<double>> columnShares; // style:rel-column-width
        std::optional<double> width;
        std::optional<double> widthPercent;
        double indent = 0;
        DocTable::Alignment alignment = DocTable::Alignment::left;
        bool isRightToLeft = false;
        bool columnsSettled = false;
        bool inRow = false;
        // Inside table:table-header-rows: its rows are header rows.
        int headerRowsDepth = 0;
        TableRow row;
        int column = 0;
        int rowIndex = 0;
        std::map<int, VerticalSpan> verticalSpans;
        bool inCell = false;
        CellMode cellMode = CellMode::normal;
        TableCell cell;
    };

    struct OpenNote
    {
        std::vector<Paragraph> paragraphs;
        std::size_t owner = npos;
        bool endnote = false;
        // The mark its citation shows in place of a number (text:label).
        std::string label;
    };

    const ODTStyleTable& styles;
    std::shared_ptr<const OOXMLArchive> archive;
    std::shared_ptr<DocumentImageStore> imageStore;
    ReadBudget* budget = nullptr;

    std::vector<DocumentBlock> blocks;
    std::map<std::string, std::vector<Paragraph>> footnotes;
    std::map<std::string, std::vector<Paragraph>> endnotes;
    int noteCount = 0;
    int endnoteCount = 0;

    bool inBody = false;
    // Reading the first master page's headers and footers instead of a
    // body: the element of the zone being read, and what each zone held.
    bool readsZones = false;
    int masterPages = 0;
    // The master page whose zones are read (empty: the first), and whether
    // the master page being read is it.
    std::string zonesOfMaster;
    bool inZoneMaster = false;
    std::string openZone;
    std::map<std::string, std::vector<DocumentBlock>, std::less<>> zones;
    int skipDepth = 0;
    std::vector<Container> containers;
    std::vector<OpenParagraph> paragraphs;
    std::vector<OpenTable> tables;
    std::vector<OpenNote> notes;
    std::vector<std::string> lists; // effective list style name per open list
    // The model's id of the outermost open list, the id each xml:id names,
    // the last id given, and where each list counts from by level.
    int listId = 0;
    int listCount = 0;
    std::map<std::string, int> listIdsByXmlId;
    std::map<std::pair<int, int>, int> listStarts;
    std::optional<int> pendingListStart; // of the list item just opened
    // The list item just opened has not had its first paragraph, the one
    // that shows its label; a header's paragraphs, and those after an
    // item's first, show none.
    bool itemLabelPending = false;
    std::vector<bool> formattingPushed;
    // The text of svg:desc or svg:title of a frame, or of the author or date
    // of a comment, goes to this field of that container. It is named by
    // the container's place, not its address: an element inside it may
    // open further containers, which moves them all.
    struct Capture
    {
        std::size_t container = 0;
        std::string Container::*field = nullptr;
    };
    std::optional<Capture> capture;
    std::vector<DocumentComment> comments;
    // Names of the annotations that have an end (a range); an annotation
    // without one stands at its point.
    std::set<std::string, std::less<>> rangedAnnotations;
    // Each run read takes the ranged comments open over it.
    OpenCommentRanges openCommentRanges;
    // Fields around the text being read (a table of contents, page
    // references), outermost first; each element that opened one says so.
    std::vector<FieldSpan> keptFields;
    std::vector<bool> openedField; // by open bookmark reference or table of contents
    int keptFieldCount = 0;
    // Bookmarks started since the last text, which they go to.
    mutable std::vector<std::string> pendingBookmarks;
    void startBookmark(const XmlAttributes& attributes);
    void startBookmarkReference(const XmlAttributes& attributes);
    void endKeptFieldElement();
    void startTableOfContents();
    void tableOfContentsSource(const XmlAttributes& attributes);
    void keepField(std::string instruction);
    int bodyParagraphCount = 0; // paragraph blocks delivered to the body so far
    // The number the style of the body's first block gives the first page,
    // and the master page it names.
    std::optional<int> firstPageNumber;
    std::optional<std::string> firstMasterPage;
    // The sections after the first, each started by a master page: its
    // name, and the number its first page gets.
    struct SectionStartRead
    {
        std::string masterPage;
        std::optional<int> pageNumber;
        // A section of columns on the same page (a text:section, or the
        // text after one), which names no master page.
        std::optional<TextColumns> columnsOnPage;
    };
    std::vector<SectionStartRead> sectionStarts;
    // The columns the next block of the body starts a section of, on the
    // page it stands on: a text:section's, or the page's after one.
    std::optional<TextColumns> pendingColumns;
    // The first section's columns where the body starts with a
    // text:section.
    std::optional<TextColumns> firstColumns;
    // Open text:section elements of the body, and whether each set columns.
    std::vector<bool> columnSections;
    // The master page the body's text stands on so far.
    std::string currentMasterPage() const;
    void startColumnSection(const XmlAttributes& attributes);
    void endColumnSection();
    // A body block is about to be placed: a pending section of columns
    // starts before it.
    void startPendingColumns();
    // The section the next body block starts: a section break ends the
    // block before it, as the editor and the other formats hold breaks (a
    // paragraph that held its section's break would stand on the page
    // before).
    void breakSectionBeforeNextBlock(SectionStartRead start);
    std::map<std::string, std::optional<ParsedODTStyle>> resolved;

    State(const ODTStyleTable& styleTable, std::shared_ptr<const OOXMLArchive> package,
          std::shared_ptr<DocumentImageStore> store, ReadBudget* readBudget)
        : styles(styleTable), archive(std::move(package)), imageStore(std::move(store)), budget(readBudget)
    {
    }

    void chargeBlock()
    {
        if (budget)
            budget->addBlock();
    }

    void chargeCharacters(std::size_t count)
    {
        if (budget)
            budget->addCharacters(count);
    }

    // The innermost paragraph, when character data and inline elements at
    // this point belong to it (no frame, note body or cell opened since).
    OpenParagraph* directParagraph()
    {
        if (paragraphs.empty() || skipDepth > 0)
            return nullptr;
        OpenParagraph& top = paragraphs.back();
        return top.containerDepth == containers.size() ? &top : nullptr;
    }

    // The element dispatch, style lookup and the master page's zones
    // (ODTContentParser.cpp).
    const ParsedODTStyle* resolve(std::optional<std::string_view> name);
    void startZone(std::string_view local, const XmlAttributes& attributes);
    void start(std::string_view name, const XmlAttributes& attributes);
    void end(std::string_view name);
    void text(std::string_view data);

    // Paragraphs, spans and their text, and where each finished paragraph
    // or table goes (ODTContentParagraphs.cpp).
    void flush(OpenParagraph& paragraph) const;
    void addRun(OpenParagraph& paragraph, Run run) const;
    static void addCharacterData(OpenParagraph& paragraph, std::string_view data);
    // Defined, and so usable, only in ODTContentParagraphs.cpp.
    template <typename OnContainer, typename OnBody, typename OnFollower>
    void route(OnContainer&& toContainer, OnBody&& toBody, OnFollower&& toFollower);
    const Container* floatingFrame() const;
    void deliver(Paragraph paragraph);
    static void flatten(const DocTable& table, std::vector<Paragraph>& target);
    void deliver(DocTable table);
    void deliver(DocumentBlock block);
    void startParagraph(std::string_view local, const XmlAttributes& attributes);
    void endParagraph();
    void startSpan(std::string_view local, const XmlAttributes& attributes);
    void endSpan();
    void repeatedSpaces(const XmlAttributes& attributes);

    // Lists (ODTContentLists.cpp).
    void openList(const XmlAttributes& attributes);
    void startList(const XmlAttributes& attributes);
    void startListItem(std::string_view local, const XmlAttributes& attributes);
    // Makes the paragraph being opened an item of the innermost open list.
    void applyListLevel(ParagraphStyle& style, std::uint32_t paragraphFields);

    // Tables (ODTContentTables.cpp).
    void startTable(const XmlAttributes& attributes);
    void tableColumn(const XmlAttributes& attributes);
    void startRow(const XmlAttributes& attributes);
    void startCell(const XmlAttributes& attributes, bool covered);
    void endCell();
    void endRow();
    static void settleColumns(OpenTable& table);
    static std::optional<double> sharePercent(const OpenTable& table, int column, int columns);
    void endTable();

    // Frames and their images (ODTContentFrames.cpp).
    ImageRun makeImage(const std::string& href, double width, double height, std::optional<std::string> alt);
    void startFrame(const XmlAttributes& attributes);
    void endFrame();
    void startImage(const XmlAttributes& attributes);

    // Notes and annotations (ODTContentNotes.cpp).
    void startNote(const XmlAttributes& attributes);
    void startNoteBody();
    void endNoteBody();
    void endNote();
    void startAnnotation(const XmlAttributes& attributes);
    void endAnnotation();
    void endAnnotationRange(const XmlAttributes& attributes);
};

} // namespace tarno
