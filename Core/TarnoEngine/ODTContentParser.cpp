// The parser's entry points, and the dispatch of each element to the part
// of the reader that handles it; the first master page's headers and
// footers are read here too.

#include "TarnoEngine/ODTContentParser.h"

#include "FormatKit/Bytes.h"
#include "TarnoEngine/ODTContentState.h"
#include "TarnoEngine/ODTError.h"

#include <set>
#include <utility>

namespace tarno {
namespace {

// Elements whose whole subtree is not document text: deleted text kept for
// change tracking, the number a note shows, and the templates of generated
// indexes.
bool isSkippedSubtree(std::string_view local)
{
    if (local == "tracked-changes" || local == "note-citation")
        return true;
    constexpr std::string_view sourceSuffix = "-source";
    // The strict comparison keeps the subtraction from wrapping and asks for something before the
    // suffix: "table-of-content-source" has 23 characters, so the last 7 are compared from
    // position 16.
    return local.size() > sourceSuffix.size() &&
           local.substr(local.size() - sourceSuffix.size()) == sourceSuffix;
}

// The band token of a field in a header or footer.
std::optional<std::string_view> zoneToken(std::string_view local)
{
    if (local == "page-number")
        return "{page}";
    if (local == "page-count")
        return "{pages}";
    if (local == "date")
        return "{date}";
    if (local == "time")
        return "{time}";
    // No token means the element goes through the same dispatch as in the body.
    return std::nullopt;
}

// The names the annotation ends of the part give. Whether an annotation has
// a range is known only at its end, after the text it covers was read; a
// look ahead over the bytes tells it when the annotation starts.
std::set<std::string, std::less<>> annotationEndNames(const Bytes& xml)
{
    std::set<std::string, std::less<>> names;
    const std::string_view text(reinterpret_cast<const char*>(xml.data()), xml.size());
    constexpr std::string_view tag = ":annotation-end";
    // The search starts at the colon, so it holds for whatever namespace prefix the part uses.
    for (auto at = text.find(tag); at != std::string_view::npos; at = text.find(tag, at + tag.size())) {
        const auto close = text.find('>', at);
        const std::string_view element =
            text.substr(at, close == std::string_view::npos ? close : close - at);
        // For ':annotation-end office:name="c1"/' the match is at 23, the quote at 28 and the
        // value at 29; the closing quote at 31 gives a length of 31 - 23 - 6 = 2. Either kind of
        // quote works, as the closing one is searched for by the character found. An element cut
        // short before its value is passed over.
        const auto name = element.find("name=");
        if (name == std::string_view::npos || name + 5 >= element.size())
            continue;
        const char quote = element[name + 5];
        const auto valueEnd = element.find(quote, name + 6);
        if (valueEnd != std::string_view::npos)
            names.emplace(element.substr(name + 6, valueEnd - name - 6));
    }
    return names;
}

} // namespace

// Keeps the outcome for each name, a failed one included, so a style used by many paragraphs is
// resolved once. Null means that no name was given or that the name has no style, and callers must
// test for it.
const ParsedODTStyle* ODTContentParser::State::resolve(std::optional<std::string_view> name)
{
    if (!name)
        return nullptr;
    const std::string key(*name);
    auto found = resolved.find(key);
    if (found == resolved.end())
        found = resolved.emplace(key, styles.resolve(key)).first;
    return found->second ? &*found->second : nullptr;
}

// A header or footer of the first master page opens like a body; one
// the page does not show is skipped.
void ODTContentParser::State::startZone(std::string_view local, const XmlAttributes& attributes)
{
    if (local == "master-page") {
        ++masterPages;
        // With no master page named, the first one read is taken; otherwise the one whose
        // style:name matches. The answer holds until the next master-page element starts.
        inZoneMaster = zonesOfMaster.empty()
                           ? masterPages == 1
                           : attributes.value("style:name") == std::string_view(zonesOfMaster);
        return;
    }
    if (!inZoneMaster || (local != "header" && local != "header-left" && local != "header-first" &&
                          local != "footer" && local != "footer-left" && local != "footer-first"))
        return;
    if (attributes.value("style:display") == std::optional<std::string_view>("false")) {
        skipDepth = 1;
        return;
    }
    // From here start() sends elements through the normal dispatch instead of back to this method.
    // The container pushed is the one that end() expects to be the last left when the zone closes.
    inBody = true;
    openZone = std::string(local);
    containers.push_back(Container{});
}

void ODTContentParser::State::start(std::string_view name, const XmlAttributes& attributes)
{
    // Counts the open elements of a skipped subtree: its root sets 1, a child makes it 2, the
    // child's end brings it back to 1 and the root's end to 0. This test comes before all others
    // so that start and end stay balanced.
    if (skipDepth > 0) {
        ++skipDepth;
        return;
    }
    const std::string_view local = XmlReader::localName(name);
    // Outside an open zone the style part holds nothing else to read, so only master pages and
    // their zones are looked at.
    if (readsZones && !inBody) {
        startZone(local, attributes);
        return;
    }
    if (local == "body") {
        if (!inBody) {
            inBody = true;
            containers.push_back(Container{});
        }
        return;
    }
    if (!inBody)
        return;
    // This element and note-citation are both skipped with their subtrees below, so what their
    // attributes say has to be taken before that test.
    if (local == "table-of-content-source")
        tableOfContentsSource(attributes);
    if (local == "note-citation" && !notes.empty())
        notes.back().label = std::string(attributes.value("text:label").value_or(""));
    if (isSkippedSubtree(local)) {
        skipDepth = 1;
        return;
    }
    // A header's fields become the tokens the bands fill in; the
    // number a field shows is what a program last drew.
    if (readsZones) {
        if (const auto token = zoneToken(local)) {
            if (OpenParagraph* paragraph = directParagraph()) {
                paragraph->text += *token;
                // Marks the token as visible text. After "Page " the collapsible flag is still
                // set, and without the reset the space that follows the field would be dropped,
                // giving "Page {page}of" instead of "Page {page} of".
                paragraph->hasContent = true;
                paragraph->endsInCollapsibleSpace = false;
            }
            // The field's shown value is skipped even where no paragraph takes the token.
            skipDepth = 1;
            return;
        }
    }
    if (local == "p" || local == "h") {
        startParagraph(local, attributes);
    } else if (local == "span" || local == "a") {
        startSpan(local, attributes);
    } else if (local == "s") {
        repeatedSpaces(attributes);
    } else if (local == "tab") {
        if (OpenParagraph* paragraph = directParagraph())
            addRun(*paragraph, Tab{});
    } else if (local == "line-break") {
        if (OpenParagraph* paragraph = directParagraph())
            addRun(*paragraph, LineBreak{});
    } else if (local == "list") {
        startList(attributes);
    } else if (local == "list-item" || local == "list-header") {
        startListItem(local, attributes);
    } else if (local == "note") {
        startNote(attributes);
    } else if (local == "note-body") {
        startNoteBody();
    } else if (local == "table") {
        startTable(attributes);
    } else if (local == "table-column") {
        // The table tests here look at the innermost open table alone: columns and rows count only
        // between rows, and cells only inside a row and outside another cell. Elements out of
        // place are ignored, and end() applies matching tests.
        if (!tables.empty() && !tables.back().inRow)
            tableColumn(attributes);
    } else if (local == "table-row") {
        if (!tables.empty() && !tables.back().inRow)
            startRow(attributes);
    } else if (local == "table-header-rows") {
        // A depth rather than a flag, so that the end of an inner group does not end the one
        // around it.
        if (!tables.empty() && !tables.back().inRow)
            ++tables.back().headerRowsDepth;
    } else if (local == "table-cell" || local == "covered-table-cell") {
        if (!tables.empty() && tables.back().inRow && !tables.back().inCell)
            startCell(attributes, local == "covered-table-cell");
    } else if (local == "frame") {
        startFrame(attributes);
    } else if (local == "text-box") {
        // route passes over a text box without stopping: its paragraphs go to a cell, note body or
        // annotation around it within the same paragraph, else before or after the paragraph that
        // holds the frame, depending on whether the frame floats.
        Container box;
        box.kind = ContainerKind::textBox;
        containers.push_back(std::move(box));
    } else if (local == "image") {
        startImage(attributes);
    } else if ((local == "desc" || local == "title") && !containers.empty() &&
               containers.back().kind == ContainerKind::frame) {
        // Names the target by container index and member pointer, so it does not depend on the
        // container's address. Until the element ends, text() appends to that field instead of to
        // a paragraph.
        capture =
            Capture{containers.size() - 1, local == "desc" ? &Container::description : &Container::title};
    } else if (local == "annotation") {
        startAnnotation(attributes);
    } else if ((local == "creator" || local == "date") && !containers.empty() &&
               containers.back().kind == ContainerKind::annotation) {
        // Taken only directly inside an annotation, where these elements describe the comment.
        capture = Capture{containers.size() - 1, local == "creator" ? &Container::author : &Container::date};
    } else if ((local == "creator-initials" || local == "sender-initials") && !containers.empty() &&
               containers.back().kind == ContainerKind::annotation) {
        capture = Capture{containers.size() - 1, &Container::initials};
    } else if (local == "annotation-end") {
        endAnnotationRange(attributes);
    } else if (local == "bookmark-start" || local == "bookmark") {
        startBookmark(attributes);
    } else if (local == "bookmark-ref") {
        startBookmarkReference(attributes);
    } else if (local == "table-of-content") {
        startTableOfContents();
    } else if (local == "section") {
        startColumnSection(attributes);
    }
}

void ODTContentParser::State::end(std::string_view name)
{
    // Undoes the count that start() made for this element; the end that brings it to 0 belongs to
    // the skipped root itself.
    if (skipDepth > 0) {
        --skipDepth;
        return;
    }
    if (!inBody)
        return;
    const std::string_view local = XmlReader::localName(name);
    // The zone closes only when its own container is the last one open and no paragraph is
    // pending, so that every block has been delivered before the blocks are handed over.
    if (readsZones && local == openZone && containers.size() == 1 && paragraphs.empty()) {
        zones[openZone] = std::move(blocks);
        // A moved-from vector has no promised content, so it is cleared before the next zone fills
        // it. With inBody false again, the next element goes to startZone.
        blocks.clear();
        containers.clear();
        openZone.clear();
        inBody = false;
        return;
    }
    if (local == "p" || local == "h") {
        // A paragraph ends only at the container depth it was opened at, so one with a container
        // still open inside it is not closed early.
        if (!paragraphs.empty() && paragraphs.back().containerDepth == containers.size())
            endParagraph();
    } else if (local == "span" || local == "a") {
        // Called without a test because startSpan records an entry even where no paragraph took
        // the formatting, and endSpan itself copes with an empty stack.
        endSpan();
    } else if (local == "list") {
        if (!lists.empty())
            lists.pop_back();
    } else if (local == "note-body") {
        // endNoteBody uses the last note and the last container unchecked, so both are tested
        // here.
        if (!containers.empty() && containers.back().kind == ContainerKind::noteBody && !notes.empty())
            endNoteBody();
    } else if (local == "note") {
        endNote();
    } else if (local == "table-cell" || local == "covered-table-cell") {
        if (!tables.empty() && tables.back().inCell && !containers.empty() &&
            containers.back().kind == ContainerKind::cell)
            endCell();
    } else if (local == "table-row") {
        if (!tables.empty() && tables.back().inRow && !tables.back().inCell)
            endRow();
    } else if (local == "table-header-rows") {
        if (!tables.empty() && !tables.back().inRow && tables.back().headerRowsDepth > 0)
            --tables.back().headerRowsDepth;
    } else if (local == "table") {
        if (!tables.empty())
            endTable();
    } else if (local == "frame") {
        if (!containers.empty() && containers.back().kind == ContainerKind::frame)
            endFrame();
    } else if (local == "text-box") {
        if (!containers.empty() && containers.back().kind == ContainerKind::textBox)
            containers.pop_back();
    } else if (local == "desc" || local == "title" || local == "creator" || local == "date" ||
               local == "creator-initials" || local == "sender-initials") {
        capture.reset();
    } else if (local == "annotation") {
        if (!containers.empty() && containers.back().kind == ContainerKind::annotation)
            endAnnotation();
    } else if (local == "bookmark-ref" || local == "table-of-content") {
        // Both elements share one end method, so their starts and ends have to stay paired.
        endKeptFieldElement();
    } else if (local == "section") {
        endColumnSection();
    }
}

void ODTContentParser::State::text(std::string_view data)
{
    if (capture) {
        // The index is tested because the container may have been closed since the capture began.
        if (capture->container < containers.size())
            (containers[capture->container].*capture->field).append(data);
        return;
    }
    if (OpenParagraph* paragraph = directParagraph()) {
        // Charged by the bytes read, before spaces collapse: ten spaces that become one still
        // count as ten. Text outside a paragraph is neither charged nor kept.
        chargeCharacters(data.size());
        addCharacterData(*paragraph, data);
    }
}

ODTContentParser::ODTContentParser(const ODTStyleTable& styles, std::shared_ptr<const OOXMLArchive> archive,
                                   std::shared_ptr<DocumentImageStore> imageStore, ReadBudget* budget)
    : m_state(std::make_unique<State>(styles, std::move(archive), std::move(imageStore), budget))
{
}

// Defined here, where State is a complete type, as unique_ptr needs in order to delete it.
ODTContentParser::~ODTContentParser() = default;

RichDocument ODTContentParser::parse(const Bytes& contentXml)
{
    // Must be filled before the parse, since endAnnotation consults it while the text is being
    // read.
    m_state->rangedAnnotations = annotationEndNames(contentXml);
    const XmlReader::Result result = XmlReader::parse(contentXml, *this);
    // A damaged content part gives no partial document, unlike the style part in
    // parseMasterPageZones.
    if (!result.ok)
        throw ODTError::xmlParsingFailed(result.errorDescription);
    // The results are moved out and the state's counters are not reset, so one parser object
    // serves one parse.
    RichDocument document(std::move(m_state->blocks));
    document.footnotes = std::move(m_state->footnotes);
    document.endnotes = std::move(m_state->endnotes);
    document.comments = std::move(m_state->comments);
    if (m_state->firstPageNumber)
        document.pageNumbering.start = *m_state->firstPageNumber;
    m_documentMasterPage = m_state->firstMasterPage;
    m_firstSectionColumns = m_state->firstColumns;
    // Each section start adds one entry to laterSections and one to m_sectionMasterPages, so the
    // same index means the same section in both. A start that only changes columns adds an empty
    // master page entry to keep them in step.
    for (const State::SectionStartRead& start : m_state->sectionStarts) {
        if (start.columnsOnPage) {
            // Columns on the same page: the page goes on as it was.
            DocumentSection section =
                continuedSection(document.laterSections.empty() ? m_state->styles.sectionOf(start.masterPage)
                                                                : document.laterSections.back());
            section.start = SectionStart::continuous;
            section.columns = *start.columnsOnPage;
            document.laterSections.push_back(std::move(section));
            m_sectionMasterPages.emplace_back();
            continue;
        }
        DocumentSection section = m_state->styles.sectionOf(start.masterPage);
        section.pageNumberStart = start.pageNumber;
        document.laterSections.push_back(std::move(section));
        m_sectionMasterPages.push_back(start.masterPage);
    }
    return document;
}

ODTContentParser::MasterPageZones ODTContentParser::parseMasterPageZones(const Bytes& stylesXml,
                                                                         const std::string& masterPage)
{
    // Set before the parse, because start() and end() choose their path by it.
    m_state->readsZones = true;
    m_state->zonesOfMaster = masterPage;
    // The style part is optional: a damaged one keeps the zones read before
    // the damage.
    XmlReader::parse(stylesXml, *this);
    MasterPageZones result;
    // A zone that is absent, hidden or cut off before its end has no entry and gives nullopt,
    // while one that was read but holds nothing gives an empty list. The blocks are moved out, so
    // each zone can be taken once.
    const auto take = [&](std::string_view element) {
        const auto found = m_state->zones.find(element);
        return found == m_state->zones.end() ? std::optional<std::vector<DocumentBlock>>()
                                             : std::optional(std::move(found->second));
    };
    result.header = take("header");
    result.footer = take("footer");
    // The "-left" elements serve the even pages.
    result.evenHeader = take("header-left");
    result.evenFooter = take("footer-left");
    result.firstPageHeader = take("header-first");
    result.firstPageFooter = take("footer-first");
    return result;
}

// XmlReader calls this and the two methods below in document order while a parse runs; whatever
// must last from one call to the next lives in State.
void ODTContentParser::startElement(std::string_view name, const XmlAttributes& attributes)
{
    m_state->start(name, attributes);
}

void ODTContentParser::endElement(std::string_view name)
{
    m_state->end(name);
}

void ODTContentParser::characters(std::string_view text)
{
    m_state->text(text);
}

} // namespace tarno
