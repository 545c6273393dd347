// Sections and the pages they make: what each section break starts, the
// frame of every page (where it stands, which section's paper it has, how
// it is numbered), and the queries about pages that follow from them.
#include "Editor/PagedLayout.h"

#include "Document/Text/NoteMarks.h"
#include "Document/Text/SectionBreaks.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace tarno {

namespace {

// The first-page margins belong to the document's first page alone.
PageGeometry withoutFirstPage(PageGeometry geometry)
{
    geometry.firstPageMarginTop.reset();
    geometry.firstPageMarginBottom.reset();
    return geometry;
}

// Stands in for the body geometry function when none is set: the section's paper and margins as
// they are, without margins for a first page.
PageGeometry paperOf(const PageSetup& page)
{
    return PageGeometry{page.width,      page.height,      page.marginTop, page.marginBottom,
                        page.marginLeft, page.marginRight, std::nullopt,   std::nullopt};
}

} // namespace

void PagedLayout::setBodyGeometryFunction(BodyGeometryFunction function)
{
    m_bodyGeometry = std::move(function);
    // Only later sections' pages are made by it.
    if (m_sections.size() > 1)
        relayout();
}

void PagedLayout::setPageNumbering(const PageNumbering& numbering)
{
    // Setting the same numbering again costs neither a layout nor a repaint.
    if (numbering == m_numbering)
        return;
    const bool parity = std::any_of(m_sections.begin(), m_sections.end(), [](const SectionInfo& section) {
        return section.start == SectionStart::oddPage || section.start == SectionStart::evenPage;
    });
    m_numbering = numbering;
    // The first section has no break to bring it a format, so it takes the document's.
    m_sections.front().numberFormat = numbering.format;
    // Pages left blank for an odd or even start depend on the numbers.
    if (parity) {
        relayout();
        return;
    }
    // Here only the numbers shown can differ and no line moves, so painting again is enough.
    emit update(QRectF(QPointF(0, 0), documentSize()));
}

// Builds on a copy of the section before, so whatever the break leaves out is inherited: a break
// without a page setup keeps the previous paper. Each section therefore has to be worked out after
// the one before it.
PagedLayout::SectionInfo PagedLayout::sectionStartedAt(int position, const SectionInfo& previous) const
{
    QTextCursor cursor(document());
    // The cursor reads the format of the character before it, so it stands one past the break, but
    // no further than the document's last position.
    cursor.setPosition(std::min(position + 1, document()->characterCount() - 1));
    const std::optional<DocumentSection> section = sectionOf(cursor.charFormat());
    SectionInfo info = previous;
    info.body = withoutFirstPage(previous.body);
    info.start = SectionStart::nextPage;
    // An inherited start would begin the count again at the same number; without one the numbering
    // runs on.
    info.numberStart.reset();
    if (!section)
        return info;
    info.start = section->start;
    info.numberFormat = section->pageNumberFormat;
    info.numberStart = section->pageNumberStart;
    if (section->page) {
        const PageGeometry body =
            withoutFirstPage(m_bodyGeometry ? m_bodyGeometry(*section->page) : paperOf(*section->page));
        // A page without room for text would never take a line.
        if (body.hasTextArea()) {
            info.body = body;
            info.page = section->page;
        }
    }
    // Set last, because taking the section's own paper above replaces the whole body and would
    // lose the pitch. It applies to inherited paper as well.
    info.body.linePitch = section->lineGrid.linePitch();
    return info;
}

// Moves the flow into the next section and decides whether the text has to go to a new page for
// it. The section's entry is put in place before anything is asked about its pages.
void PagedLayout::startSection(Flow& flow, int position, std::vector<BreakMark>* marks)
{
    const std::size_t index = std::size_t(flow.section) + 1;
    const SectionInfo info = sectionStartedAt(position, m_sections[std::size_t(flow.section)]);
    if (index < m_sections.size()) {
        // A repeated layout meets the same breaks again, so the entry is replaced and the change
        // reported only if something in it differs.
        if (!(m_sections[index] == info)) {
            m_sections[index] = info;
            m_sectionsChanged = true;
        }
    } else {
        m_sections.push_back(info);
        m_sectionsChanged = true;
    }
    flow.section = int(index);
    // A continuous section goes on on the page, unless its paper differs.
    if (info.start == SectionStart::continuous) {
        const PageGeometry& current = bodyOf(flow.page);
        // Only the paper's width and height matter here: a continuous section with other margins
        // stays on the page. If a page turn is already pending, that one serves this section too.
        if (flow.pending > 0 || (current.width == info.body.width && current.height == info.body.height))
            return;
    }
    if (marks)
        marks->push_back(BreakMark{flow.page + flow.pending, flow.pending == 0 ? flow.y : 0, true});
    ++flow.pending;
}

// Places a page below the one before it and carries the numbering over. Pages must be made in
// order from 1 on, because frame() clamps and a skipped page would silently take its place from
// the last one known.
void PagedLayout::makeFrame(int page, int section)
{
    const PageFrame& previous = frame(page - 1);
    PageFrame made;
    made.top = previous.top + m_sections[std::size_t(previous.section)].body.height + pageGap;
    made.section = section;
    const std::optional<int>& start = m_sections[std::size_t(section)].numberStart;
    // Numbering begins again only on the first page with the new section; later pages of that
    // section copy the start from their predecessor.
    if (section != previous.section && start) {
        made.numberedFrom = page;
        made.firstNumber = start;
    } else {
        made.numberedFrom = previous.numberedFrom;
        made.firstNumber = previous.firstNumber;
    }
    // The list may move in memory when it grows, after which previous would dangle, so everything
    // needed from it has been copied by now.
    if (m_frames.size() <= std::size_t(page))
        m_frames.resize(std::size_t(page) + 1);
    m_frames[std::size_t(page)] = made;
}

// A page past the end answers as the last one and a negative page as the first. There must be at
// least one frame, which resetSections provides.
const PagedLayout::PageFrame& PagedLayout::frame(int page) const
{
    return m_frames[std::size_t(std::clamp(page, 0, int(m_frames.size()) - 1))];
}

// Goes back to one section and one page. The first section has to be in place before
// widestPageAndGrid runs, as that starts from it.
void PagedLayout::resetSections()
{
    m_sections.assign(
        1, SectionInfo{m_geometry, std::nullopt, SectionStart::nextPage, m_numbering.format, std::nullopt});
    m_frames.assign(1, PageFrame{});
    bool grid = false;
    std::tie(m_sceneWidth, grid) = widestPageAndGrid();
    // Only a text with line grids pays for looking for its notes.
    m_gridsCentred = !grid || footnoteRuns(*document()).empty();
}

// Looks through all breaks ahead of the layout, so the scene's width is known before the wider
// pages are made. The sections are worked out in passing and not stored in m_sections.
std::pair<qreal, bool> PagedLayout::widestPageAndGrid() const
{
    qreal widest = m_geometry.width;
    SectionInfo section = m_sections.front();
    bool grid = section.body.gridPitch().has_value();
    for (const SectionBreak& sectionBreak : sectionBreaks(*document())) {
        section = sectionStartedAt(sectionBreak.position, section);
        widest = std::max(widest, section.body.width);
        grid = grid || section.body.gridPitch();
    }
    return {widest, grid};
}

// The height that whole grid lines fill: a content height of 700 with a pitch of 18 holds 38
// lines, which is 684. A pitch larger than the page still counts as one line.
qreal PagedLayout::lineRoom(int page) const
{
    const qreal height = pageContentHeight(page);
    const std::optional<qreal> pitch = bodyOf(page).gridPitch();
    if (!pitch)
        return height;
    // Within a rounding error of a whole pitch counts as one.
    return std::max<qreal>(1, std::floor(height / *pitch + 1e-6)) * *pitch;
}

// Half of what the grid leaves over, so 8 for a height of 700 and a line room of 684. Without a
// grid the two heights are equal and the drop is 0.
qreal PagedLayout::gridDrop(int page) const
{
    return m_gridsCentred ? (pageContentHeight(page) - lineRoom(page)) / 2 : 0;
}

// Gives the left edge and the width of a paragraph's lines: a content width of 450 with paragraph
// margins of 20 and 10 leaves 420.
std::pair<qreal, qreal> PagedLayout::textArea(const PageGeometry& body, const QTextBlockFormat& format) const
{
    return {pageLeft(body) + body.marginLeft + format.leftMargin(),
            body.contentWidth() - format.leftMargin() - format.rightMargin()};
}

// ---------------------------------------------------------------- queries

QRectF PagedLayout::pageRect(int page) const
{
    const int last = int(m_frames.size()) - 1;
    const PageFrame& known = frame(page);
    const PageGeometry& body = m_sections[std::size_t(known.section)].body;
    // Past the pages laid out, pages of the last one's size follow.
    const qreal top = known.top + std::max(0, page - last) * (body.height + pageGap);
    return QRectF(pageLeft(body), top, body.width, body.height);
}

QRectF PagedLayout::contentRect(int page) const
{
    const PageGeometry& body = bodyOf(page);
    return QRectF(pageLeft(body) + body.marginLeft, linePageTop(page), body.contentWidth(),
                  pageContentHeight(page) - gridDrop(page));
}

PageGeometry PagedLayout::pageGeometry(int page) const
{
    // Only page 0 can have first-page margins, so it is answered from the document's geometry.
    return page == 0 ? m_geometry.onPage(0) : bodyOf(page);
}

std::optional<PageSetup> PagedLayout::pageSetupOf(int page) const
{
    return m_sections[std::size_t(frame(page).section)].page;
}

// Finds the first page whose top is below y and takes the one before it, so the gap under a page
// belongs to that page. With tops at 0 and 820, 810 is on page 0 and 820 on page 1. This needs the
// tops in rising order, as makeFrame puts them.
int PagedLayout::pageAt(qreal y) const
{
    // There can be more frames than pages in use, and the surplus must not be found.
    const int count = std::min<int>(m_pageCount, int(m_frames.size()));
    const auto end = m_frames.begin() + std::max(1, count);
    const auto after = std::upper_bound(m_frames.begin(), end, y,
                                        [](qreal at, const PageFrame& page) { return at < page.top; });
    return std::max(0, int(after - m_frames.begin()) - 1);
}

int PagedLayout::pageNumber(int page) const
{
    const PageFrame& known = frame(page);
    // A section that starts again with 5 on page 3 gives page 4 the number 5 + 4 - 3 = 6. Pages
    // past the last frame go on counting from it.
    return known.firstNumber.value_or(m_numbering.start) + page - known.numberedFrom;
}

PageNumbering::Format PagedLayout::pageNumberFormat(int page) const
{
    return m_sections[std::size_t(frame(page).section)].numberFormat;
}

int PagedLayout::sectionOfPage(int page) const
{
    return frame(page).section;
}

bool PagedLayout::isFirstPageOfSection(int page) const
{
    if (page <= 0)
        return true;
    const PageFrame& before = frame(page - 1);
    // The section's text starts after the page left blank for it.
    if (before.blankBeforeSection)
        return true;
    // If page 3 is left blank before a new section, page 3 itself is not the section's first page,
    // and page 4 is by the test above.
    return frame(page).section != before.section && !frame(page).blankBeforeSection;
}

bool PagedLayout::isBlankBeforeSection(int page) const
{
    // The upper bound is needed because frame() would answer for the last page when asked about
    // one past it.
    return page > 0 && page < int(m_frames.size()) && frame(page).blankBeforeSection;
}

} // namespace tarno
