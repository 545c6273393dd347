#include "TarnoEngine/ODTContentWriter.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The sequence of blocks: the body, then the header and footer zones, and
// the paragraphs of cells and notes. Page and section breaks become
// properties of the paragraph after them, list paragraphs join their list,
// headings take their outline level.

namespace tarno::odtwriter {
namespace {

// OpenDocument outlines have ten levels.
constexpr int maxOutlineLevel = 10;

struct PageBreaks
{
    int before = 0;    // U+000C or U+001D ahead of any content
    int after = 0;     // U+000C or U+001D after content
    bool empty = true; // nothing but page breaks
    // The last break of each kind ends a section.
    bool beforeEndsSection = false;
    bool afterEndsSection = false;
    // The section (from 1) the last section break of each kind starts.
    std::size_t beforeSection = 0;
    std::size_t afterSection = 0;
    // Likewise for the breaks that start a section on the same page.
    std::size_t continuousBefore = 0;
    std::size_t continuousAfter = 0;
};

// `sections` counts the section breaks passed, this paragraph's included
// once it is read; a break that starts a section on the same page
// (`continues`) ends no page.
PageBreaks pageBreaks(const Paragraph& paragraph, std::size_t& sections,
                      const std::function<bool(std::size_t)>& continues)
{
    PageBreaks breaks;
    for (const Run& run : paragraph.runs) {
        const auto* text = std::get_if<TextRun>(&run);
        if (!text) {
            breaks.empty = false;
            continue;
        }
        for (const char c : text->text) {
            if (c == sectionBreakCharacter && continues(++sections)) {
                (breaks.empty ? breaks.continuousBefore : breaks.continuousAfter) = sections;
                continue;
            }
            if (c == '\f' || c == sectionBreakCharacter) {
                ++(breaks.empty ? breaks.before : breaks.after);
                (breaks.empty ? breaks.beforeEndsSection : breaks.afterEndsSection) =
                    c == sectionBreakCharacter;
                if (c == sectionBreakCharacter)
                    (breaks.empty ? breaks.beforeSection : breaks.afterSection) = sections;
            } else {
                breaks.empty = false;
            }
        }
    }
    return breaks;
}

} // namespace

void ContentWriter::write()
{
    chooseDirections();
    writeSectionMasters();
    writeBody();
    m_styleTarget = &m_zoneStyles;
    m_writingZones = true;
    MasterZones written = writeZones(documentZones());
    m_zones = std::move(written.zones);
    m_firstPageZones = std::move(written.firstPage);
    m_writingZones = false;
    m_styleTarget = &m_bodyStyles;
}

ContentWriter::ZoneSet ContentWriter::documentZones() const
{
    return {&m_document.headerBlocks,          &m_document.footerBlocks,
            &m_document.firstPageHeaderBlocks, &m_document.firstPageFooterBlocks,
            &m_document.evenHeaderBlocks,      &m_document.evenFooterBlocks,
            m_document.differentFirstPage};
}

bool ContentWriter::showsFirstPage(const ZoneSet& set)
{
    if (!set.differentFirstPage)
        return false;
    const std::vector<DocumentBlock>* zones[] = {set.header,          set.footer,     set.firstPageHeader,
                                                 set.firstPageFooter, set.evenHeader, set.evenFooter};
    return std::any_of(std::begin(zones), std::end(zones),
                       [](const std::vector<DocumentBlock>* blocks) { return blocks && !blocks->empty(); });
}

ContentWriter::MasterZones ContentWriter::writeZones(const ZoneSet& set)
{
    // The order the master page's schema asks for. An even zone applies
    // only while the document has even pages of their own.
    static const std::vector<DocumentBlock> none;
    const auto or_none = [](const std::vector<DocumentBlock>* blocks) { return blocks ? blocks : &none; };
    const auto write = [&](std::string_view element, const std::vector<DocumentBlock>& zone) {
        std::vector<const DocumentBlock*> blocks;
        for (const DocumentBlock& block : zone)
            blocks.push_back(&block);
        std::string xml;
        writeBlocks(xml, blocks, false, true);
        return WrittenZone{element, std::move(xml)};
    };
    const struct
    {
        std::string_view element;
        const std::vector<DocumentBlock>* blocks;
        bool applies;
    } zones[] = {
        {"style:header", or_none(set.header), true},
        {"style:header-left", or_none(set.evenHeader), m_document.oddEvenHeaders},
        {"style:footer", or_none(set.footer), true},
        {"style:footer-left", or_none(set.evenFooter), m_document.oddEvenHeaders},
    };
    // A family (headers, footers) with any content is written whole, so
    // that an empty even zone stays empty rather than showing the default
    // one, as a page without its own zone does.
    const auto familyHasContent = [&](std::size_t from) {
        return std::any_of(zones + from, zones + from + 2,
                           [](const auto& zone) { return zone.applies && !zone.blocks->empty(); });
    };
    const bool family[] = {familyHasContent(0), familyHasContent(2)};
    MasterZones written;
    for (std::size_t z = 0; z < std::size(zones); ++z) {
        if (zones[z].applies && family[z / 2])
            written.zones.push_back(write(zones[z].element, *zones[z].blocks));
    }
    // The first page's master page holds just the zones that page shows.
    if (showsFirstPage(set)) {
        written.firstPage.emplace();
        if (!or_none(set.firstPageHeader)->empty())
            written.firstPage->push_back(write("style:header", *set.firstPageHeader));
        if (!or_none(set.firstPageFooter)->empty())
            written.firstPage->push_back(write("style:footer", *set.firstPageFooter));
    }
    return written;
}

std::optional<ContentWriter::PageStart> ContentWriter::takeDocumentStart()
{
    if (!m_documentStartPending)
        return std::nullopt;
    m_documentStartPending = false;
    PageStart start{"Standard", std::nullopt};
    if (m_document.pageNumbering.start != 1)
        start.number = m_document.pageNumbering.start;
    if (showsFirstPage(documentZones()))
        start.master = firstPageMaster;
    else if (!start.number)
        return std::nullopt;
    return start;
}

ContentWriter::PageStart ContentWriter::pendingSectionStart() const
{
    PageStart start{masterOfSection(m_pendingSection), std::nullopt};
    if (m_pendingSection >= 1 && m_pendingSection <= m_document.laterSections.size())
        start.number = m_document.laterSections[m_pendingSection - 1].pageNumberStart;
    return start;
}

// A break is a property of the paragraph after it, so every break but
// the last of a run of them needs an empty paragraph of its own: two
// breaks in a row are a blank page.
void ContentWriter::writeBlankPages(std::string& out, int& pendingBreaks)
{
    for (; pendingBreaks > 1; --pendingBreaks)
        out += "<text:p text:style-name=\"" + paragraphStyle(ParagraphStyle(), BreakBefore::page, 0, false) +
               "\"/>";
}

// A sequence of paragraphs (a cell's, a note's) or the body's blocks.
void ContentWriter::writeBlocks(std::string& out, const std::vector<const DocumentBlock*>& blocks,
                                bool isBody, bool inNote)
{
    ListGroup list;
    int pendingBreaks = 0;
    bool pendingSection = false;            // the last pending break ends a section
    std::vector<const Paragraph*> upcoming; // the list paragraphs ahead, for the group's kinds
    // The first element of the body starts the first page, on its master
    // page. Breaks ahead of any content leave that page empty: it gets an
    // empty paragraph, or their first would break no page at all.
    if (isBody)
        m_documentStartPending = true;
    bool bodyStarted = !isBody;
    int breaksAtStart = 0;
    const auto startBody = [&] {
        if (bodyStarted)
            return;
        bodyStarted = true;
        if (breaksAtStart > 0)
            out += "<text:p text:style-name=\"" +
                   paragraphStyle(ParagraphStyle(), BreakBefore::none, 0, false) + "\"/>";
    };
    // Paragraphs framed at the page's foot go into a frame, anchored in the
    // paragraph after them: else in the one before, else in one of its own.
    std::optional<std::pair<FramePlacement, std::string>> openFrame;
    std::string framesToAnchor;
    std::optional<std::size_t> lastParagraphContent; // where in `out`
    const auto closeFrame = [&] {
        if (openFrame)
            framesToAnchor += openFrame->second + "</draw:text-box></draw:frame>";
        openFrame.reset();
    };
    const auto anchorFrames = [&] {
        closeFrame();
        if (framesToAnchor.empty())
            return;
        if (lastParagraphContent)
            out.insert(*lastParagraphContent, framesToAnchor);
        else
            out += "<text:p>" + framesToAnchor + "</text:p>";
        framesToAnchor.clear();
    };
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        if (const auto* table = std::get_if<DocTable>(blocks[b])) {
            anchorFrames();
            list.close(out);
            if (isBody)
                closeTableOfContents(out);
            startBody();
            writeBlankPages(out, pendingBreaks);
            // A table that starts a section starts its master page, as a
            // paragraph would.
            writeTable(out, *table,
                       pendingBreaks == 0 ? BreakBefore::none
                       : pendingSection   ? BreakBefore::section
                                          : BreakBefore::page);
            pendingBreaks = 0;
            pendingSection = false;
            continue;
        }
        const Paragraph& paragraph = std::get<Paragraph>(*blocks[b]);
        std::vector<const DocumentComment*> comments;
        if (isBody) {
            const auto found = m_continuations.contains(blocks[b])
                                   ? m_commentsByParagraph.end()
                                   : m_commentsByParagraph.find(m_bodyParagraphIndex++);
            if (found != m_commentsByParagraph.end())
                comments = found->second;
            comments.insert(comments.begin(), m_carriedComments.begin(), m_carriedComments.end());
            m_carriedComments.clear();
        }
        if (isBody && standsAtFoot(paragraph)) {
            if (openFrame && openFrame->first != *paragraph.style.frame)
                closeFrame();
            if (!openFrame)
                openFrame.emplace(*paragraph.style.frame, footFrameStart(*paragraph.style.frame));
            // The text that starts the first page is the next paragraph.
            const bool documentStart = std::exchange(m_documentStartPending, false);
            writeParagraph(openFrame->second, paragraph, BreakBefore::none, inNote, comments);
            m_documentStartPending = documentStart;
            continue;
        }
        // A paragraph that asks for a new page adds none where a page or
        // section break has just ended one: right after a section break it
        // opens that section's first page, and a second break would leave
        // a blank page. Its own breaks ahead of its text come first; a
        // paragraph of nothing but breaks starts its page before them.
        const auto startPage = [&] {
            if (paragraph.style.isPageBreakBefore && pendingBreaks == 0) {
                pendingBreaks = 1;
                pendingSection = false;
            }
        };
        int breaksAfter = 0;
        bool sectionAfter = false;
        std::size_t sectionAfterIndex = 0;
        std::size_t continuousAfter = 0;
        if (!isBody)
            startPage();
        if (isBody) {
            const PageBreaks breaks = pageBreaks(paragraph, m_sectionBreaksSeen, [this](std::size_t section) {
                return masterOfSection(section).empty();
            });
            if (breaks.empty)
                startPage();
            if (breaks.before > 0)
                pendingSection = breaks.beforeEndsSection;
            if (breaks.beforeSection > 0)
                m_pendingSection = breaks.beforeSection;
            // A section that starts before the paragraph's text takes it
            // into its columns, or out of the ones before.
            if (const std::size_t entered = std::max(breaks.beforeSection, breaks.continuousBefore);
                entered > 0) {
                list.close(out);
                closeTableOfContents(out);
                enterSection(out, entered);
            }
            if (!bodyStarted)
                breaksAtStart += breaks.before;
            // The page breaks of a paragraph that holds nothing else
            // move to the paragraph after it.
            if (breaks.empty && breaks.before > 0) {
                pendingBreaks += breaks.before;
                m_carriedComments = std::move(comments);
                continue;
            }
            pendingBreaks += breaks.before;
            startPage();
            breaksAfter = breaks.after;
            sectionAfter = breaks.afterEndsSection;
            sectionAfterIndex = breaks.afterSection;
            continuousAfter = breaks.continuousAfter;
        }
        startBody();
        if (pendingBreaks > 1) {
            list.close(out); // a blank page is no list item
            writeBlankPages(out, pendingBreaks);
        }
        const BreakBefore breakBefore = pendingBreaks == 0 ? BreakBefore::none
                                        : pendingSection   ? BreakBefore::section
                                                           : BreakBefore::page;
        pendingBreaks = breaksAfter;
        pendingSection = sectionAfter;
        if (isBody) {
            if (const std::string_view contents = tableOfContentsId(paragraph);
                contents != m_openTableOfContents) {
                list.close(out);
                closeTableOfContents(out);
                openTableOfContents(out, paragraph);
            }
        }
        if (paragraph.style.listType) {
            const int level = std::clamp(paragraph.style.listLevel, 0, listLevels - 1);
            if (list.isOpen() && !list.accepts(paragraph.style, level))
                list.close(out);
            if (!list.isOpen()) {
                upcoming.clear();
                for (std::size_t k = b; k < blocks.size(); ++k) {
                    const auto* next = std::get_if<Paragraph>(blocks[k]);
                    if (!next || !next->style.listType || next->style.listId != paragraph.style.listId)
                        break;
                    upcoming.push_back(next);
                }
            }
            list.item(*this, out, paragraph.style, level, upcoming);
        } else {
            list.close(out);
        }
        const std::size_t paragraphStart = out.size();
        if (paragraph.style.autoSpacingBefore || paragraph.style.autoSpacingAfter) {
            const auto paragraphAt = [&](std::size_t k) {
                return k < blocks.size() ? std::get_if<Paragraph>(blocks[k]) : nullptr;
            };
            Paragraph spaced = paragraph;
            spaced.style = withAutomaticSpacing(paragraph.style, b > 0 ? paragraphAt(b - 1) : nullptr,
                                                paragraphAt(b + 1), b == 0);
            writeParagraph(out, spaced, breakBefore, inNote, comments, list.styleName());
        } else {
            writeParagraph(out, paragraph, breakBefore, inNote, comments, list.styleName());
        }
        lastParagraphContent = out.find('>', paragraphStart) + 1;
        anchorFrames();
        // The paragraph's own master page is written; a break after its
        // text starts the next one.
        if (sectionAfterIndex > 0)
            m_pendingSection = sectionAfterIndex;
        if (const std::size_t entered = std::max(sectionAfterIndex, continuousAfter); entered > 0) {
            list.close(out);
            closeTableOfContents(out);
            enterSection(out, entered);
        }
    }
    anchorFrames();
    list.close(out);
    if (isBody) {
        closeTableOfContents(out);
        closeColumnSection(out);
    }
    if (pendingBreaks > 0)
        startBody();
    writeBlankPages(out, pendingBreaks);
    if (pendingBreaks > 0 || !m_carriedComments.empty()) {
        const BreakBefore breakBefore = pendingBreaks == 0 ? BreakBefore::none
                                        : pendingSection   ? BreakBefore::section
                                                           : BreakBefore::page;
        out += "<text:p text:style-name=\"" + paragraphStyle(ParagraphStyle(), breakBefore, 0, false) + "\">";
        writeComments(out, m_carriedComments);
        out += "</text:p>";
        m_carriedComments.clear();
    }
    if (isBody)
        m_documentStartPending = false;
}

// Other programs read no automatic spacing from the format: the paragraph
// gets the space it shows beside its neighbours as its own, as the office
// suite writes it. None at the start of the text or of a cell, none after
// a cell's last paragraph, and none between two list items.
ParagraphStyle ContentWriter::withAutomaticSpacing(const ParagraphStyle& style, const Paragraph* previous,
                                                   const Paragraph* next, bool first) const
{
    ParagraphStyle spaced = style;
    const bool listItem = style.listType.has_value();
    if (style.autoSpacingBefore) {
        const bool afterItem = previous && listItem && previous->style.listType;
        spaced.spacingBefore = first || (m_writingCell && !previous) || afterItem ? 0 : autoSpacingPoints;
        spaced.autoSpacingBefore = false;
    }
    if (style.autoSpacingAfter) {
        const bool beforeItem = next && listItem && next->style.listType;
        spaced.spacingAfter = (m_writingCell && !next) || beforeItem ? 0 : autoSpacingPoints;
        spaced.autoSpacingAfter = false;
    }
    return spaced;
}

void ContentWriter::writeCellContent(std::string& out, const TableCell& cell)
{
    // Restored on the way out: a nested table's cell is a cell too, the
    // text after the table not.
    const bool outerCell = std::exchange(m_writingCell, true);
    writeCellBlocks(out, cell);
    m_writingCell = outerCell;
}

void ContentWriter::writeCellBlocks(std::string& out, const TableCell& cell)
{
    if (cell.nestedTables.empty()) {
        writeParagraphs(out, cell.paragraphs, false);
        return;
    }
    std::vector<DocumentBlock> wrapped;
    for (const CellContent& item : cellContent(cell)) {
        if (const auto* paragraph = std::get_if<const Paragraph*>(&item))
            wrapped.emplace_back(**paragraph);
        else
            wrapped.emplace_back(*std::get<const DocTable*>(item));
    }
    std::vector<const DocumentBlock*> blocks;
    blocks.reserve(wrapped.size());
    for (const DocumentBlock& block : wrapped)
        blocks.push_back(&block);
    writeBlocks(out, blocks, false, false);
}

void ContentWriter::writeParagraphs(std::string& out, const std::vector<Paragraph>& paragraphs, bool inNote)
{
    if (paragraphs.empty()) {
        out += "<text:p/>";
        return;
    }
    std::vector<DocumentBlock> wrapped(paragraphs.begin(), paragraphs.end());
    std::vector<const DocumentBlock*> blocks;
    blocks.reserve(wrapped.size());
    for (const DocumentBlock& block : wrapped)
        blocks.push_back(&block);
    writeBlocks(out, blocks, false, inNote);
}

void ContentWriter::writeBody()
{
    // A break inside a paragraph cuts it there: the format breaks a page
    // only before a paragraph, so the text after the break needs one of its
    // own. The pieces after the first continue the model's paragraph and
    // take no further comments.
    const std::vector<DocumentBlock>& body = m_document.blocks;
    std::vector<std::vector<Paragraph>> cut(body.size());
    std::size_t pieceCount = 0;
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (const auto* paragraph = std::get_if<Paragraph>(&body[i])) {
            cut[i] = splitAfterBreaks(*paragraph, ParagraphCut::sectionAndPageBreaks);
            pieceCount += cut[i].size();
        }
    }
    std::vector<DocumentBlock> pieceBlocks;
    pieceBlocks.reserve(pieceCount); // the pointers below must stay valid
    std::vector<const DocumentBlock*> blocks;
    blocks.reserve(body.size() + pieceCount);
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (cut[i].empty()) {
            blocks.push_back(&body[i]);
            continue;
        }
        for (std::size_t k = 0; k < cut[i].size(); ++k) {
            pieceBlocks.emplace_back(std::move(cut[i][k]));
            blocks.push_back(&pieceBlocks.back());
            if (k > 0)
                m_continuations.insert(blocks.back());
        }
    }
    m_writingBody = true;
    writeBlocks(m_body, blocks, true, false);
    m_writingBody = false;
}

void ContentWriter::writeParagraph(std::string& out, const Paragraph& paragraph, BreakBefore breakBefore,
                                   bool inNote, const std::vector<const DocumentComment*>& comments,
                                   std::string_view listStyleName)
{
    const std::optional<int> level = paragraph.style.headingLevel;
    const bool isHeading = level && *level >= 1;
    const int headingStyle = isHeading ? std::min(*level, headingStyles) : 0;
    const bool inList = paragraph.style.listType.has_value();
    const bool runsNameFaces = std::all_of(paragraph.runs.begin(), paragraph.runs.end(), [](const Run& run) {
        const auto* text = std::get_if<TextRun>(&run);
        return !text || text->text.empty() || (text->style.fontName && !text->style.fontName->empty());
    });
    const bool runsHidden = std::all_of(paragraph.runs.begin(), paragraph.runs.end(), [](const Run& run) {
        const auto* text = std::get_if<TextRun>(&run);
        return text && (text->text.empty() || text->style.isHidden);
    });
    const std::string style =
        paragraphStyle(paragraph.style, breakBefore, headingStyle, inList,
                       isHeading && inList ? listStyleName : std::string_view(), runsNameFaces, runsHidden);
    if (isHeading) {
        out += "<text:h text:style-name=\"" + style + "\" text:outline-level=\"" +
               std::to_string(std::min(*level, maxOutlineLevel)) + "\">";
    } else {
        out += "<text:p text:style-name=\"" + style + "\">";
    }
    const auto firstComment = m_commentCount;
    writeComments(out, comments);
    // Comments on the whole paragraph; those its runs open close by them.
    const auto endComment = m_commentCount;
    for (const Run& run : paragraph.runs)
        writeRun(out, run, inNote);
    for (auto n = firstComment; n < endComment; ++n)
        out += "<office:annotation-end office:name=\"comment" + std::to_string(n + 1) + "\"/>";
    out += isHeading ? "</text:h>" : "</text:p>";
}

} // namespace tarno::odtwriter
