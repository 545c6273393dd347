#pragma once

// The state of one ODT save, shared by the files that write its parts: the
// body's paragraphs, runs, lists and tables, its notes and comments, the
// automatic styles they name, and the header and footer zones of the master
// page. One writer serves one package: it numbers styles, lists, comments,
// notes, frames and tables in document order and records the fonts and
// pictures the package must carry.

#include "FormatKit/Bytes.h"
#include "TarnoEngine/DistinctPictures.h"
#include "TarnoEngine/RichDocument.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarno {
struct CellPlace;
} // namespace tarno

namespace tarno::odtwriter {

using ListType = ParagraphStyle::ListType;

// OpenDocument lists have ten levels.
constexpr int listLevels = 10;
// The fixed style sheet defines heading styles 1 to 9, as many as the
// DOCX outline levels the model carries.
constexpr int headingStyles = 9;

constexpr std::string_view namespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

// Attribute values and character data, written alike by every part
// (ODTWriterAutomaticStyles.cpp, ODTWriterRuns.cpp).

// A locale-independent decimal with at most `decimals` places and no
// trailing zeros ("12.5", "0").
std::string number(double value, int decimals = 3);
std::string points(double value);
void attribute(std::string& out, std::string_view name, std::string_view value);
// "#" and the colour in capitals for a hex colour, nothing for anything
// else.
std::optional<std::string> hexColor(const std::optional<std::string>& color);
// Text as OpenDocument character data: spaces, tabs and line ends as the
// format keeps them.
void appendText(std::string& out, std::string_view text);

// The paragraph is framed at the page's foot, where a save puts it in a
// frame of its own (ODTWriterFrames.cpp).
bool standsAtFoot(const Paragraph& paragraph);

struct Picture
{
    std::string path;
    std::string_view mediaType;
    std::shared_ptr<const Bytes> bytes;
};

class ContentWriter
{
public:
    // Puts each comment where it lies: on the runs that carry its id, else
    // on the paragraph it names.
    explicit ContentWriter(const RichDocument& document);

    // The header and footer zones the master page holds, each as the
    // element it is written in ("style:header", "style:footer-left", ...).
    struct WrittenZone
    {
        std::string_view element;
        std::string xml;
    };

    // A master page of its own for a later section: its name, page, page
    // numbers, columns and start, and the zones it shows.
    struct SectionMaster
    {
        std::string name;
        PageSetup page;
        PageNumbering::Format numberFormat = PageNumbering::Format::decimal;
        std::string numberFormatName; // as PageNumbering::formatName
        TextColumns columns;
        SectionStart start = SectionStart::nextPage;
        std::vector<WrittenZone> zones;
        // Its first page's zones, where that page shows others.
        std::optional<std::vector<WrittenZone>> firstPageZones;
    };

    // The master page a first page that differs from the rest is written on:
    // other programs read a master page of its own, followed by the plain
    // one, and not the format's first-page zones.
    static constexpr std::string_view firstPageMaster = "First_20_Page";

    // Writes the body and then the zones: content() and styles() read what
    // both left (fonts, pictures).
    void write();

    const std::vector<WrittenZone>& zones() const { return m_zones; }
    // The first page's zones, where that page shows others.
    const std::optional<std::vector<WrittenZone>>& firstPageZones() const { return m_firstPageZones; }
    const std::vector<SectionMaster>& sectionMasters() const { return m_sectionMasters; }
    const std::string& zoneStyles() const { return m_zoneStyles.xml; }

    void appendFontFaces(std::string& out) const;
    // The whole of "content.xml".
    std::string content();

    const std::vector<Picture>& pictures() const { return m_pictures; }
    // Whether the body cites footnotes, endnotes.
    bool wroteFootnotes() const { return m_noteCount > 0; }
    bool wroteEndnotes() const { return m_endnoteCount > 0; }

private:
    // How the page ends before a paragraph: a page break, or a section
    // break, which starts the page anew from the master page.
    enum class BreakBefore
    {
        none,
        page,
        section
    };

    // Automatic styles (ODTWriterAutomaticStyles.cpp).
    std::string styleName(std::string_view prefix, std::string_view family, const std::string& body);
    // `listStyleName` is the list style of the list a heading is an item
    // of: the office suite numbers a heading only by its own style's list.
    // The paragraph's mark gives its size (which an empty paragraph's line
    // and a list label take), its face where `markFace` says no run would
    // take it as its own, and hides the paragraph where `hidden` says all
    // its runs are hidden too.
    std::string paragraphStyle(const ParagraphStyle& style, BreakBefore breakBefore, int headingStyle,
                               bool inList, std::string_view listStyleName = {}, bool markFace = false,
                               bool hidden = false);
    std::string textStyle(const CharacterStyle& style);
    // Whether a left-to-right paragraph says so: where the document holds
    // right-to-left paragraphs or tables, other readers take a paragraph
    // that states no direction from what holds it.
    void chooseDirections();
    bool m_statesLeftToRight = false;

    // Paragraphs framed at the page's foot (ODTWriterFrames.cpp): the start
    // of the frame and its text box, which hold their paragraphs. A frame
    // waiting for the paragraph it is anchored in goes into the next one
    // written, after its start tag.
    std::string footFrameStart(const FramePlacement& frame);
    std::string m_framesToAnchor;

    // Lists (ODTWriterLists.cpp).
    // One level of a list style: its kind, its label (a bullet's glyph)
    // and the face the label is drawn in where it has one of its own.
    struct ListLevelStyle
    {
        ListType kind = ListType::bullet;
        std::optional<std::string> label;
        std::optional<std::string> font;
        // Where a level that no item of the list counts starts, for the
        // labels below it to show.
        std::optional<int> start;
        // Where its items' text and first line start, where they say: the
        // label stands at the first line and its tab takes the text to the
        // indent.
        std::optional<double> indent;
        std::optional<double> firstLineIndent;

        bool operator==(const ListLevelStyle&) const = default;
    };
    using ListLevelStyles = std::array<ListLevelStyle, listLevels>;

    std::string listIdentity(int listId, bool& continues);
    std::string listStyle(const ListLevelStyles& levels);

    // Consecutive list paragraphs share one text:list, nested by level. A
    // group ends at a non-list block, or where a level would change kind.
    // An item shown without a label goes on in the item before it at its
    // level, or opens its level as the list's header.
    class ListGroup
    {
    public:
        bool isOpen() const { return !m_headers.empty(); }
        // The list style of the open list.
        const std::string& styleName() const { return m_styleName; }

        bool accepts(const ParagraphStyle& style, int level) const
        {
            const auto& known = m_kinds[static_cast<std::size_t>(level)];
            return (!known || *known == *style.listType) && style.listId == m_listId;
        }

        // Opens or moves the nesting to `level` and opens an item there.
        // `upcoming` holds the list paragraphs from this one on; the first
        // item of a group reads them to fix the kind and label of every level.
        void item(ContentWriter& writer, std::string& out, const ParagraphStyle& style, int level,
                  const std::vector<const Paragraph*>& upcoming);
        void close(std::string& out);

    private:
        void closeLevel(std::string& out);

        // Per open level, outermost first: whether its open element is a
        // header rather than an item.
        std::vector<bool> m_headers;
        std::string m_styleName;
        int m_listId = 0;
        std::array<std::optional<ListType>, listLevels> m_kinds{};
    };

    // Sections (ODTWriterSections.cpp). The zones of one master page, and
    // the master pages later sections start, each written once.
    struct ZoneSet
    {
        const std::vector<DocumentBlock>* header = nullptr;
        const std::vector<DocumentBlock>* footer = nullptr;
        const std::vector<DocumentBlock>* firstPageHeader = nullptr;
        const std::vector<DocumentBlock>* firstPageFooter = nullptr;
        const std::vector<DocumentBlock>* evenHeader = nullptr;
        const std::vector<DocumentBlock>* evenFooter = nullptr;
        bool differentFirstPage = false;

        bool operator==(const ZoneSet&) const = default;
    };
    // The zones of the master page and, where the first page shows other
    // ones, those of the master page that page takes.
    struct MasterZones
    {
        std::vector<WrittenZone> zones;
        std::optional<std::vector<WrittenZone>> firstPage;
    };
    MasterZones writeZones(const ZoneSet& set);
    ZoneSet documentZones() const;
    static bool showsFirstPage(const ZoneSet& set);
    void writeSectionMasters();
    // The master page the n-th section break (from 1) starts; empty for a
    // section that goes on on the page before's, which the format cannot
    // start without a new page.
    const std::string& masterOfSection(std::size_t section) const;

    // Blocks and paragraphs (ODTWriterBody.cpp).
    // How the body's first block starts the first page: on the master page
    // named (the plain one or the first page's own) and, where it does not
    // count from 1, with its number. Once, for the first block only.
    struct PageStart
    {
        std::string master;
        std::optional<int> number;
    };
    std::optional<PageStart> takeDocumentStart();
    // How the block that starts the pending section starts its page: on
    // the section's master page, with the number its first page takes
    // where it numbers anew.
    PageStart pendingSectionStart() const;
    void writeBlankPages(std::string& out, int& pendingBreaks);
    void writeBlocks(std::string& out, const std::vector<const DocumentBlock*>& blocks, bool isBody,
                     bool inNote);
    void writeCellContent(std::string& out, const TableCell& cell);
    void writeCellBlocks(std::string& out, const TableCell& cell);
    // The paragraph's automatic spacing as the fixed space it shows between
    // `previous` and `next`, the paragraphs beside it in its text or cell
    // (null where there is none, or a table); `first`: it starts its text.
    ParagraphStyle withAutomaticSpacing(const ParagraphStyle& style, const Paragraph* previous,
                                        const Paragraph* next, bool first) const;
    bool m_writingCell = false;
    void writeParagraphs(std::string& out, const std::vector<Paragraph>& paragraphs, bool inNote);
    void writeBody();
    void writeParagraph(std::string& out, const Paragraph& paragraph, BreakBefore breakBefore, bool inNote,
                        const std::vector<const DocumentComment*>& comments = {},
                        std::string_view listStyleName = {});

    // Runs and pictures (ODTWriterRuns.cpp).
    void writeRun(std::string& out, const Run& run, bool inNote);
    void writeImage(std::string& out, const ImageRun& image);
    // One draw:image of a frame, its bytes stored once however often used.
    void appendFrameImage(std::string& out, const std::shared_ptr<const Bytes>& bytes);

    // Notes and comments (ODTWriterNotes.cpp).
    void writeCommentedRun(std::string& out, const TextRun& run, bool inNote);
    void writeComments(std::string& out, const std::vector<const DocumentComment*>& comments);
    void writeNote(std::string& out, const FootnoteReference& reference);

    // Tables (ODTWriterTables.cpp).
    std::string cellStyle(const TableCell& cell, const DocTable& table, const CellPlace& place);
    double textWidth() const;
    void writeTable(std::string& out, const DocTable& table, BreakBefore breakBefore);

    // Automatic styles of one part: the body's go to "content.xml", the
    // zones' to "styles.xml", where the body's are out of reach. The zones'
    // names carry a prefix so that no reader that pools both parts' styles
    // mixes them up.
    struct StyleSet
    {
        std::string prefix;
        std::string xml;
        std::unordered_map<std::string, std::string> names;
        std::map<std::string, int> counts;
        std::map<std::string, std::string> lists;
    };

    const RichDocument& m_document;
    std::string m_body;
    StyleSet m_bodyStyles;
    StyleSet m_zoneStyles{"M"};
    StyleSet* m_styleTarget = &m_bodyStyles;
    std::vector<WrittenZone> m_zones;
    std::optional<std::vector<WrittenZone>> m_firstPageZones;
    std::vector<SectionMaster> m_sectionMasters;
    std::vector<std::string> m_sectionMasterNames; // per later section
    // Section breaks of the body passed so far, and the one whose master
    // page the next paragraph starts.
    std::size_t m_sectionBreaksSeen = 0;
    std::size_t m_pendingSection = 0;
    // A section on the page before's with columns of its own is the
    // text:section its blocks stand in (ODTWriterSections.cpp).
    void enterSection(std::string& out, std::size_t section);
    void closeColumnSection(std::string& out);
    bool m_columnSectionOpen = false;
    int m_columnSectionCount = 0;
    std::vector<std::string> m_fonts;
    std::map<int, std::string> m_lastListElement; // by model list id
    int m_listElementCount = 0;
    // The levels each list's earlier groups showed, by model list id: a
    // group that goes on after an interruption numbers the levels it does
    // not show itself (the ones above its items) as they were.
    std::map<int, std::array<std::optional<ListLevelStyle>, listLevels>> m_shownListLevels;
    std::vector<Picture> m_pictures;
    // One part per distinct picture, in the order of m_pictures.
    DistinctPictures m_distinctPictures;
    // Kept fields: a table of contents around the paragraphs of its result,
    // a page reference around its number; bookmarks are written once each.
    std::vector<std::string_view> writeBookmarkStarts(std::string& out, const CharacterStyle& style);
    static std::optional<std::string_view> pageReferenceName(const CharacterStyle& style);
    static std::string_view tableOfContentsId(const Paragraph& paragraph);
    void openTableOfContents(std::string& out, const Paragraph& paragraph);
    void closeTableOfContents(std::string& out);
    std::set<std::string, std::less<>> m_writtenBookmarks;
    std::string m_openTableOfContents; // the field id of the one open
    int m_tableOfContentsCount = 0;
    std::map<int, std::vector<const DocumentComment*>> m_commentsByParagraph;
    std::vector<const DocumentComment*> m_carriedComments;
    struct CommentMarks
    {
        const DocumentComment* comment = nullptr;
        int runsLeft = 0;
        std::string name; // the annotation's, once written
    };
    std::unordered_map<std::string, CommentMarks> m_commentMarks; // by model id
    bool m_writingBody = false;
    int m_bodyParagraphIndex = 0;
    bool m_writingZones = false;
    bool m_documentStartPending = false;
    std::set<const DocumentBlock*> m_continuations; // body pieces that go on with a cut paragraph
    int m_commentCount = 0;
    int m_noteCount = 0;
    int m_endnoteCount = 0;
    // The notes that show a number, which a note with a mark of its own
    // does not take.
    int m_numberedNoteCount = 0;
    int m_numberedEndnoteCount = 0;
    int m_frameCount = 0;
    int m_tableCount = 0;
};

// The whole of "styles.xml" (ODTWriterStyles.cpp): the fixed style sheet,
// the page layout and the master page with the zones `content` wrote, and
// those of the later sections.
std::string styles(const PageSetup& page, const PageNumbering& numbering, const TextColumns& columns,
                   const NoteNumbering& footnotes, const ContentWriter& content,
                   const std::optional<std::string>& pageColor);

} // namespace tarno::odtwriter
