#pragma once

// Generates the WordprocessingML of a document's body, header and footer:
// paragraphs, runs, tables, inline images and hyperlinks. One writer serves
// one package: it hands out the relationship numbers of images and links in
// document order and records what the package must carry for them.

#include "FormatKit/Bytes.h"
#include "TarnoEngine/DistinctPictures.h"
#include "TarnoEngine/DocxStyleIds.h"
#include "TarnoEngine/KeptMarkup.h"
#include "TarnoEngine/RichDocument.h"
#include "TarnoEngine/ZoneFieldTokens.h"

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

struct DocxImageEntry
{
    int number = 0; // relationship "rImg<number>"
    // Part "word/media/image<mediaNumber>.<ext>": the number of the first
    // use of the same bytes, so that a picture used again is stored once.
    int mediaNumber = 0;
    std::string_view extension; // from the image's own bytes
    std::string_view mediaType;
    std::shared_ptr<const Bytes> data;
};

// A link, or a relationship that kept markup names.
struct DocxHyperlinkEntry
{
    std::string relationshipId; // "rLink<number>", "rKeep<number>"
    std::string url;            // the target
    // Of kept markup: the full relationship type (empty for a link), and
    // whether the target lies outside the package.
    std::string type;
    bool isExternal = true;
};

// A package part kept markup leads to, written as it was read under a name
// of the writer's own, with its own relationships.
struct DocxKeptPart
{
    std::string path; // "word/kept/part1.png"
    std::string contentType;
    std::shared_ptr<const Bytes> data;
    // Targets are the names of other kept parts (they share a folder) or
    // outside addresses.
    std::vector<DocxHyperlinkEntry> relationships;
};

// One numbering instance the body uses: w:numId is its index + 1.
struct DocxListInstance
{
    ParagraphStyle::ListType type = ParagraphStyle::ListType::bullet;
    // Levels that count from another number than 1, by level.
    std::map<int, int> levelStarts;
    // The format of each level the items use ("a." nested under "1."); a
    // level no item uses takes the list's own.
    std::map<int, ParagraphStyle::ListType> levelTypes;
    // The label of each level whose first item has one of its own; the
    // others show the editor's ("%2." at level 1).
    std::map<int, std::string> levelLabels;
    // The levels whose first item is numbered in legal style.
    std::set<int> legalLevels;
    // The face of each level whose label is drawn in one of its own.
    std::map<int, std::string> levelFonts;
};

// An item shown without a label (a list header): written as a paragraph of
// its list's indent, outside the numbering, so that it neither shows nor
// takes a number.
bool isUnlabelledItem(const ParagraphStyle& style);

class DocxBodyWriter
{
public:
    // The namespaces the body, header and footer roots declare.
    static constexpr std::string_view wordNamespace =
        "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    static constexpr std::string_view relationshipsNamespace =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    static constexpr std::string_view drawingNamespace =
        "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
    static constexpr std::string_view drawingMainNamespace =
        "http://schemas.openxmlformats.org/drawingml/2006/main";
    static constexpr std::string_view pictureNamespace =
        "http://schemas.openxmlformats.org/drawingml/2006/picture";

    // The style sheet has "Heading1" to "Heading9", one for each of the
    // nine outline levels the reader knows; deeper levels are body text.
    static constexpr int headingStyleCount = 9;

    // One header or footer part the package holds: the default, first-page
    // or even-page header or footer of one section.
    struct HeaderFooterPart
    {
        bool isHeader = true;
        std::string_view type; // "default", "first" or "even"
        std::string relationshipId;
        std::string fileName; // in the "word" folder
        const std::vector<DocumentBlock>* blocks = nullptr;
        // 0 for the first section, n for the document's later section n.
        std::size_t section = 0;
    };
    // The parts written for the document, in section order: the first
    // section's with content (the default header and footer first, then the
    // first-page, then the even), then those each later section states of
    // its own. A later section that states a zone empty gets an empty part
    // only when it hides one the section before it shows; otherwise it
    // writes none and shows what the one before shows, as the format reads.
    static std::vector<HeaderFooterPart> headerFooterParts(const RichDocument& document);

    // The document must outlive the writer.
    explicit DocxBodyWriter(const RichDocument& document);

    // "word/document.xml". The final section properties reference the
    // header and footer parts and ask for a first-page header and footer
    // when the document does.
    std::string generateDocumentXML();
    // One header (root "w:hdr") or footer ("w:ftr") part.
    std::string generateHeaderFooterXML(const HeaderFooterPart& part);
    // "word/footnotes.xml": the two separator notes, then each note of
    // footnoteSlots() with its runs written as the body's are (links,
    // pictures, breaks); the note's number and a space start each of its
    // paragraphs.
    std::string generateFootnotesXML();
    // "word/endnotes.xml", written as the footnotes are.
    std::string generateEndnotesXML();

    // One w:p. `commentIds` are the written ids of the comments anchored on
    // this paragraph as a whole, those no run names (may be null). Comments are written under their
    // position in the document's list (0, 1, ...): the model's ids may be any
    // text, while the format wants decimal numbers.
    // `endsSection` writes the section's properties into the paragraph's,
    // so that the page ends after it as a section break.
    void appendParagraph(std::string& out, const Paragraph& paragraph,
                         const std::vector<int>* commentIds = nullptr, bool endsSection = false);
    void appendTable(std::string& out, const DocTable& table);
    // A run of the body inside comments: the range marks of the comments
    // that start or end with it around it.
    void appendCommentedRun(std::string& out, const TextRun& run);

    // One w:rPr, written even when empty. Colours that are not six
    // hexadecimal digits are left out. What `styleSwitches` (the paragraph
    // style's) has on and the run has not is stated off.
    static void appendRunProperties(std::string& out, const CharacterStyle& style, bool isHyperlink,
                                    const docx::RunSwitches* styleSwitches = nullptr);
    // The WordprocessingML highlight name for an RRGGBB colour; absent for
    // colours without a name of their own, which are written as shading.
    static std::optional<std::string_view> highlightName(std::string_view color);

    // Model points times `factor`, truncated toward zero; a value that is not
    // finite counts as 0 and a huge one is clamped to what a 32-bit reader
    // accepts.
    static long long toUnits(double value, double factor);

    // Filled by the generators, in document order.
    const std::vector<DocxImageEntry>& imageEntries() const { return m_imageEntries; }
    // Links, and the relationships of kept markup.
    const std::vector<DocxHyperlinkEntry>& hyperlinkEntries() const { return m_hyperlinkEntries; }
    const std::vector<DocxKeptPart>& keptParts() const { return m_keptParts; }
    // The styles the kept markup written names, each once.
    const std::vector<KeptStyle>& keptStyles() const { return m_keptStyles; }
    // The parts the document's kept package holds join the kept parts, and
    // the main part's relationships to them the links; what is returned are
    // the package's own relationships to them. Nothing when a part cannot be
    // read: the package's parts go together or not at all.
    std::vector<DocxHyperlinkEntry> keepPackage();
    const std::vector<DocxListInstance>& listInstances() const { return m_listInstances; }

    // The document's footnotes (or endnotes) in the order they are written,
    // each with the w:id it is written under: ids start after the two
    // separator notes (0 and 1) so they never collide with them, and note
    // references in the body are rewritten with the same map. A note the
    // body cites again is written again after the others, once for each
    // further reference, under an id of its own: complete once the body is.
    struct FootnoteSlot
    {
        std::string modelId;
        int writtenId = 0;
        const std::vector<Paragraph>* paragraphs = nullptr;
        // The mark the body's reference shows in place of a number, which
        // stands before the note's text in its place; empty: numbered.
        std::string customMark{};
    };
    const std::vector<FootnoteSlot>& footnoteSlots() const { return m_footnotes.slots; }
    const std::vector<FootnoteSlot>& endnoteSlots() const { return m_endnotes.slots; }

private:
    void appendParagraphProperties(std::string& out, const ParagraphStyle& style, bool endsSection = false);
    std::string paragraphStyleId(const ParagraphStyle& style) const;
    // The w:sectPr of the next section not written yet: its headers and
    // footers, footnote numbering, start, page, page numbers, columns and
    // first-page switch.
    void appendSectionProperties(std::string& out);

    void appendRun(std::string& out, const Run& run);
    void appendTextRun(std::string& out, const TextRun& run);
    void appendSingleTextRun(std::string& out, std::string_view text, const CharacterStyle& style);
    void appendImageRun(std::string& out, const ImageRun& run);
    // One w:drawing of the picture with these bytes, at the run's size, in
    // its line or anchored as the run says.
    void appendDrawing(std::string& out, const ImageRun& run, const std::shared_ptr<const Bytes>& data);
    static void appendAnchorStart(std::string& out, const PictureAnchor& anchor);
    static void appendAnchorWrap(std::string& out, PictureAnchor::Wrap wrap, PictureAnchor::WrapSide side);
    void appendField(std::string& out, ZoneField field, const CharacterStyle& style);
    // Kept markup in a run of its own, with the parts and relationships it
    // names; nothing when a part it needs cannot be read.
    // False, writing nothing, when a part the markup leads to cannot be read.
    bool appendKeptElement(std::string& out, const KeptMarkup& markup);
    // The kept parts from `store` joined to those written, each once; their
    // indices among keptParts(), or none when one cannot be read.
    std::optional<std::vector<std::size_t>> writeKeptParts(const std::shared_ptr<DocumentImageStore>& store,
                                                           const std::vector<KeptPart>& parts);
    // A relationship's target as a kept part names it: a file name in its
    // own folder, or the outside address.
    std::string keptTarget(const KeptRelationship& relationship,
                           const std::vector<std::size_t>& written) const;
    // Whether the paragraph shows a text box of kept markup written here,
    // and reads as it did: the markup holds it.
    bool isShownByKeptMarkup(const Paragraph& paragraph, bool endsSection, bool commented) const;

    // Kept fields: a text run opens the fields it carries that are not open
    // and closes those it does not carry; a paragraph closes the fields that
    // no later paragraph of its story carries (a table of contents spans
    // many). Bookmarks are written where their text starts, once each.
    void countFieldParagraphs(const std::vector<DocumentBlock>& blocks);
    void enterFields(std::string& out, const CharacterStyle& style);
    // A check box form field stands for its box: the run holding the box
    // is the whole field, which shows no result.
    void appendCheckBoxField(std::string& out, const TextRun& run);
    void closeFieldsFrom(std::string& out, std::size_t depth);
    void endParagraphFields(std::string& out);
    // The ids of the bookmarks started, which the run's end closes.
    std::vector<int> appendBookmarkStarts(std::string& out, const CharacterStyle& style);
    static void appendBookmarkEnds(std::string& out, const std::vector<int>& ids);
    int numberingIdFor(const ParagraphStyle& style);
    int newListInstance(ParagraphStyle::ListType type);
    void endListContext();

    const RichDocument& m_document;
    int m_nextRelId = 1;
    std::vector<DocxImageEntry> m_imageEntries;
    DistinctPictures m_distinctPictures;
    std::vector<int> m_mediaNumbers; // by distinct picture
    std::vector<DocxHyperlinkEntry> m_hyperlinkEntries;
    std::vector<DocxKeptPart> m_keptParts;
    std::vector<KeptStyle> m_keptStyles;
    // Kept parts by the store and path they are read from.
    std::map<std::pair<const DocumentImageStore*, std::string>, std::size_t> m_keptPartIndex;
    std::set<const KeptMarkup*> m_keptWritten;

    struct NoteSeries
    {
        std::vector<FootnoteSlot> slots;       // slots[k] is written under id firstId + k
        std::map<std::string, int> writtenIds; // model id -> written id
        std::set<std::string> cited;           // model ids the body cites
        int firstId = 0;

        // The written id of the body's next reference to the note: its own
        // the first time, a copy's of its own after that (a copied mark is
        // a note of its own, and a reader takes each id for one note); 0
        // for a note the document does not hold.
        int cite(const std::string& modelId, const std::string& customMark = {});
    };
    static NoteSeries numberedNotes(const std::map<std::string, std::vector<Paragraph>>& notes);
    std::string generateNotesXML(bool endnotes);

    NoteSeries m_footnotes;
    NoteSeries m_endnotes;
    std::map<int, std::vector<int>> m_commentsByParagraph; // top-level paragraph index -> comment ids
    // A comment whose id runs of the body carry opens before the first of
    // them and closes after the last, however its range crosses paragraphs,
    // cells and other comments.
    struct CommentMarks
    {
        int writtenId = 0;
        int runsLeft = 0;
        bool opened = false;
        bool point = false;
    };
    std::unordered_map<std::string, CommentMarks> m_commentMarks; // by model id
    bool m_writingBody = false;
    // The file's styles are written: its default paragraph style lies
    // beneath every paragraph, so each states all its own formatting.
    bool m_fileStyles = false;
    // The id list items' paragraph style is written under: the file's own
    // style of that name, where it has one.
    std::string m_listParagraphStyleId = "ListParagraph";
    // The file's paragraph styles, which its paragraphs keep naming, and
    // what the style of the paragraph being written turns on in its text.
    docx::FileParagraphStyles m_paragraphStyles;
    const docx::RunSwitches* m_runSwitches = nullptr;
    // The settings kept ask for a format version that measures a table's
    // indent to its edge, not its first cell's text.
    bool m_tableIndentToEdge = false;

    // Numbering: instances 1 to 6 are the first list of each type but
    // full-width numbers; a list that follows another of the same type, or
    // numbers full-width, gets its own instance so that its numbers start
    // again at 1.
    std::vector<DocxListInstance> m_listInstances;
    std::map<ParagraphStyle::ListType, int> m_currentListIds; // of the list being written
    // Lists the model names, by id: each keeps one instance wherever its
    // items stand and whatever format its nested levels use, so a nested
    // level counts afresh under each item above it.
    std::map<int, int> m_namedListIds;
    std::array<bool, 6> m_typeUsed{};

    // While a paragraph that already breaks the page before it has written
    // no content, its leading form feeds would only add a blank page.
    bool m_skipLeadingPageBreaks = false;
    // Writing a header or footer: its field tokens become fields.
    bool m_writingZone = false;
    // The sections whose properties are written, and their pages.
    std::size_t m_sectionsWritten = 0;
    // headerFooterParts() of the document, worked out once for all its
    // sections' properties.
    std::vector<HeaderFooterPart> m_zoneParts;
    std::optional<PageSetup> m_sectionPage;

    std::vector<FieldSpan> m_openFields;
    // Body paragraphs still to be written that carry each field, by id.
    std::unordered_map<std::string, int> m_fieldParagraphsLeft;
    std::vector<std::string> m_fieldsInParagraph;       // ids the paragraph carried
    std::string m_lastCheckBoxId;                       // the check box field written last
    std::unordered_map<std::string, int> m_bookmarkIds; // by name
};

} // namespace tarno
