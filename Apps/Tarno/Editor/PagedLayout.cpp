#include "Editor/PagedLayout.h"

#include "Document/Text/FramePlacementValue.h"
#include "Document/Text/NeighbourSpacing.h"
#include "Editor/FramedParagraph.h"

#include <QElapsedTimer>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <utility>

namespace tarno {

namespace {

// Dots per metre of a 72-dpi paint device.
constexpr int dotsPerMeter72 = 2835;
// The slices of a build after its first: short enough that a key or a
// scroll never waits long for one.
constexpr qint64 buildSliceMs = 8;

} // namespace

PagedLayout::PagedLayout(QTextDocument* document, const PageGeometry& geometry)
    : QAbstractTextDocumentLayout(document), m_geometry(geometry), m_device(4, 4, QImage::Format_RGB32)
{
    if (!geometry.hasTextArea()) {
        throw std::invalid_argument("The page geometry leaves no room for text");
    }
    m_device.setDotsPerMeterX(dotsPerMeter72);
    m_device.setDotsPerMeterY(dotsPerMeter72);
    setPaintDevice(&m_device);
    m_sections.assign(
        1, SectionInfo{m_geometry, std::nullopt, SectionStart::nextPage, m_numbering.format, std::nullopt});
    m_frames.assign(1, PageFrame{});
    m_sceneWidth = m_geometry.width;
    connect(document, &QTextDocument::documentLayoutChanged, this,
            [this] { m_installed = this->document()->documentLayout() == this; });
}

PagedLayout::~PagedLayout() = default;

bool PagedLayout::setGeometry(const PageGeometry& geometry)
{
    if (!geometry.hasTextArea()) {
        return false;
    }
    if (geometry != m_geometry) {
        m_geometry = geometry;
        m_sections.front().body = geometry;
        relayout();
    }
    return true;
}

void PagedLayout::setNoteHeightFunction(NoteHeightFunction function, bool relayoutNow)
{
    m_noteHeight = std::move(function);
    if (relayoutNow && m_installed) {
        relayout();
    }
}

void PagedLayout::setExtraSelections(const QList<Selection>& selections, ExtraSelectionSet set)
{
    (set == ExtraSelectionSet::find ? m_findSelections : m_dimmingSelections) = selections;
    emit update(QRectF(QPointF(0, 0), documentSize()));
}

const QList<QAbstractTextDocumentLayout::Selection>& PagedLayout::extraSelections(ExtraSelectionSet set) const
{
    return set == ExtraSelectionSet::find ? m_findSelections : m_dimmingSelections;
}

void PagedLayout::drawWithoutExtraSelections(QPainter* painter, const PaintContext& context)
{
    const QScopedValueRollback<bool> plain(m_drawsExtraSelections, false);
    draw(painter, context);
}

// ---------------------------------------------------------------- geometry

int PagedLayout::pageCount() const
{
    return m_pageCount;
}

QSizeF PagedLayout::documentSize() const
{
    return QSizeF(m_sceneWidth, pageRect(m_pageCount - 1).bottom());
}

QRectF PagedLayout::frameBoundingRect(QTextFrame* frame) const
{
    auto* table = qobject_cast<QTextTable*>(frame);
    if (table) {
        for (const Item& item : m_items) {
            if (item.table == table && item.box) {
                const qreal top = linePageTop(item.firstPage) + item.box->rowStart.front().y;
                const qreal bottom = linePageTop(item.lastPage) + item.box->rowEnd.back().y;
                return QRectF(item.box->columnX.front(), top,
                              item.box->columnX.back() - item.box->columnX.front(), bottom - top);
            }
        }
    }
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF PagedLayout::blockBoundingRect(const QTextBlock& block) const
{
    // The editing control adds line coordinates to this rectangle's top-left
    // corner, and lines are absolute: the corner must stay at (0, 0).
    if (block.isValid()) {
        needLaidOut(block.position());
    }
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) {
        return QRectF();
    }
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return QRectF(0, 0, m_sceneWidth, last.y() + last.ascent() + last.descent());
}

// ---------------------------------------------------------------- items

QTextTable* PagedLayout::outermostTable(const QTextBlock& block) const
{
    QTextFrame* root = document()->rootFrame();
    QTextTable* result = nullptr;
    for (QTextFrame* frame = document()->frameAt(block.position()); frame && frame != root;
         frame = frame->parentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            result = table;
        }
    }
    return result;
}

PagedLayout::Item PagedLayout::makeItem(const QTextBlock& block) const
{
    Item item;
    if (QTextTable* table = outermostTable(block)) {
        item.table = table;
        item.start = table->firstPosition() - 1;
    } else {
        item.block = block;
        item.start = block.position();
    }
    return item;
}

std::size_t PagedLayout::itemIndexAt(int position) const
{
    auto it = std::upper_bound(m_items.begin(), m_items.end(), position,
                               [](int pos, const Item& item) { return pos < item.start; });
    return it == m_items.begin() ? 0 : std::size_t(it - m_items.begin() - 1);
}

// Appends the items from `block` on until a block starts at or after `end`.
static QTextBlock nextBlockAfter(const QTextDocument* document, const QTextTable* table,
                                 const QTextBlock& block)
{
    return table ? document->findBlock(table->lastPosition() + 1) : block.next();
}

void PagedLayout::relayout()
{
    m_items.clear();
    resetSections();
    m_laidOutFont = document()->defaultFont();
    m_nextBlock = document()->begin();
    if (m_progressive) {
        // The first slice fills the window and finishes most documents;
        // longer ones go on in slices short enough not to hold up typing.
        constexpr qint64 firstSliceMs = 30;
        constexpr int firstPages = 3;
        buildSlice(firstSliceMs, firstPages);
        return;
    }
    complete();
}

void PagedLayout::complete()
{
    if (!isComplete()) {
        buildSlice(std::numeric_limits<qint64>::max(), 0);
    }
}

void PagedLayout::buildSlice(qint64 budgetMs, int minimumPages)
{
    // Items are laid out in small batches between looks at the clock.
    constexpr std::size_t batch = 32;
    QElapsedTimer clock;
    clock.start();
    const std::size_t first = m_items.size();
    const int firstDirtyPage = m_items.empty() ? 0 : m_items.back().after.page;
    Flow flow = m_items.empty() ? Flow{} : m_items.back().after;
    while (m_nextBlock.isValid()) {
        const std::size_t batchStart = m_items.size();
        for (std::size_t n = 0; n < batch && m_nextBlock.isValid(); ++n) {
            Item item = makeItem(m_nextBlock);
            m_nextBlock = nextBlockAfter(document(), item.table, m_nextBlock);
            m_items.push_back(std::move(item));
        }
        flowItems(batchStart, m_items.size() - batchStart, flow);
        flow = m_items.back().after;
        if (clock.elapsed() >= budgetMs && flow.page >= minimumPages) {
            break;
        }
    }
    emit linesMoved(first < m_items.size() ? m_items[first].start : 0, std::numeric_limits<int>::max());
    finishLayout(firstDirtyPage);
    if (!isComplete()) {
        const QTextBlock resumeAt = m_nextBlock;
        QTimer::singleShot(0, this, [this, resumeAt] {
            // A full layout since then started a build of its own.
            if (m_nextBlock == resumeAt) {
                buildSlice(buildSliceMs, 0);
            }
        });
    } else if (first > 0) {
        // Bands that show the page count were drawn with the count so far.
        emit update(QRectF(QPointF(0, 0), documentSize()));
        emit completed();
    } else {
        emit completed();
    }
}

void PagedLayout::needLaidOut(int position) const
{
    if (!isComplete() && position >= m_nextBlock.position()) {
        const_cast<PagedLayout*>(this)->complete();
    }
}

void PagedLayout::documentChanged(int from, int removed, int added)
{
    const int length = document()->characterCount();
    // An edit while the build is under way lays everything out again at once:
    // the part not reached yet has no places to move from.
    if (!isComplete() && !(from == 0 && removed == 0 && added == length)) {
        // Text added where the build has not reached yet (a file still
        // coming in) is laid out when the build gets there.
        if (removed == 0 && from >= m_nextBlock.position()) {
            return;
        }
        // What was laid out before the edit stays; the rest is laid out now,
        // since the edit must show at once.
        if (m_items.empty()) {
            const QScopedValueRollback<bool> whole(m_progressive, false);
            relayout();
            return;
        }
        rebuildFrom(firstItemOfChangeAt(from), false);
        return;
    }
    // Page size, text width, default font and a new layout all arrive as a
    // change of the whole text; of these only a font change moves lines.
    if (from == 0 && removed == 0 && added == length) {
        if (m_items.empty() || document()->defaultFont() != m_laidOutFont) {
            relayout();
        }
        return;
    }
    if (m_items.empty() || (from == 0 && added >= length - 1)) {
        relayout();
        return;
    }

    const int delta = added - removed;
    const std::size_t first = firstItemOfChangeAt(from);
    // A part of a file still coming in, appended at the end: the build lays
    // it out on later turns, so that the turn that appended it stays short.
    if (m_textComingIn && m_progressive && removed == 0 && from >= m_items.back().start) {
        rebuildFrom(first, true);
        return;
    }
    const std::size_t last = itemIndexAt(from + removed);
    const bool hasNext = last + 1 < m_items.size();
    const int syncPosition = hasNext ? m_items[last + 1].start + delta : length + 1;

    std::vector<Item> fresh;
    QTextBlock block = itemBlock(first);
    while (block.isValid() && block.position() < syncPosition) {
        Item item = makeItem(block);
        if (item.start >= syncPosition) {
            break;
        }
        block = nextBlockAfter(document(), item.table, block);
        fresh.push_back(std::move(item));
    }
    // The first surviving item must line up exactly; when it does not, the
    // change was not what it claimed to be, and only a full layout is safe.
    if (hasNext) {
        const Item& next = m_items[last + 1];
        const Item expected = block.isValid() ? makeItem(block) : Item{};
        const bool same = block.isValid() && expected.start == syncPosition &&
                          (next.table ? expected.table == next.table : expected.block == next.block);
        if (!same) {
            relayout();
            return;
        }
    } else if (block.isValid()) {
        relayout();
        return;
    }

    const Flow start = m_items[first].before;
    const Flow oldEnd = m_items.back().after;
    const std::size_t count = fresh.size();
    m_items.erase(m_items.begin() + std::ptrdiff_t(first), m_items.begin() + std::ptrdiff_t(last + 1));
    m_items.insert(m_items.begin() + std::ptrdiff_t(first), std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
    for (std::size_t i = first + count; i < m_items.size(); ++i) {
        m_items[i].start += delta;
    }
    layoutFrom(first, count, start, oldEnd);
}

std::size_t PagedLayout::firstItemOfChangeAt(int from) const
{
    // An edit inside a paragraph leaves the one before it as it was; one at
    // a paragraph's start may have joined the two, so that one is taken too.
    const std::size_t at = itemIndexAt(from);
    return at > 0 && from <= m_items[at].start ? at - 1 : at;
}

QTextBlock PagedLayout::itemBlock(std::size_t index) const
{
    const Item& item = m_items[index];
    if (item.table && item.table->firstPosition() - 1 == item.start) {
        return document()->findBlock(item.table->firstPosition());
    }
    return document()->findBlock(item.start);
}

void PagedLayout::rebuildFrom(std::size_t first, bool progressive)
{
    m_nextBlock = itemBlock(first);
    m_items.erase(m_items.begin() + std::ptrdiff_t(first), m_items.end());
    if (progressive) {
        buildSlice(buildSliceMs, 0);
    } else {
        complete();
    }
}

void PagedLayout::layoutFrom(std::size_t first, std::size_t newItems, Flow flow, const Flow& oldEnd)
{
    const int firstDirtyPage = first < m_items.size() ? m_items[first].before.page : 0;
    const std::size_t i = flowItems(first, newItems, flow);
    emit linesMoved(first < m_items.size() ? m_items[first].start : 0,
                    i < m_items.size() ? m_items[i].start : std::numeric_limits<int>::max());
    finishLayout(firstDirtyPage, changedArea(first, i, oldEnd));
}

// Typing mostly changes one paragraph, and the flow meets the previous pass
// at the next one on the same page: only that stretch needs drawing again,
// not the rest of the page and the pages after it (on a large window, the
// whole screen on every key). Anything that can reach beyond it (a page
// ended, the page's notes changed) keeps the page-wide area. Where the flow
// meets the previous pass its notes are as they were, and so is the page's
// note area.
std::optional<QRectF> PagedLayout::changedArea(std::size_t first, std::size_t met, const Flow& oldEnd) const
{
    if (first >= met || met > m_items.size()) {
        return std::nullopt;
    }
    const Flow& top = m_items[first].before;
    for (std::size_t k = first; k < met; ++k) {
        const Item& item = m_items[k];
        // A frame at the page's foot stands outside the stretch.
        if (item.after.page != top.page || !item.marks.empty() || item.footHeight > 0) {
            return std::nullopt;
        }
    }
    if (met == m_items.size() && !(m_items.back().after.notes == oldEnd.notes)) {
        return std::nullopt;
    }
    // The paragraphs either side are drawn again too, as far as a line of
    // the changed ones may reach into them (a tall glyph, an underline,
    // tight line spacing): up to the next paragraph's end, or at the end of
    // the text a little below where it ends now and where it ended.
    constexpr qreal reach = 12;
    qreal bottom = pageContentHeight(top.page);
    if (met < m_items.size()) {
        const Item& next = m_items[met];
        bottom = next.after.page == top.page ? std::max(next.after.y, top.y) : bottom;
    } else if (top.page != m_items.back().after.page || oldEnd.page != top.page) {
        return std::nullopt;
    } else {
        bottom = std::min(bottom, std::max(oldEnd.y, m_items.back().after.y) + reach);
    }
    const qreal from = std::max<qreal>(0, top.y - reach);
    return QRectF(0, linePageTop(top.page) + from, m_sceneWidth, bottom - from);
}

// Places the items from `first` on, breaking the new and the changed ones
// into lines, until one starts where it started before; returns its index.
std::size_t PagedLayout::flowItems(std::size_t first, std::size_t newItems, Flow flow)
{
    m_sectionsChanged = false;
    m_notesOnlyFrom = std::numeric_limits<int>::max();
    std::size_t i = first;
    bool previousChanged = false;
    for (; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        const bool isNew = i < first + newItems;
        // The item's text is set in its section's text area, which may have
        // changed under it.
        const PageGeometry& body = m_sections[std::size_t(flow.section)].body;
        const auto [left, width] = textArea(body, item.table ? QTextBlockFormat() : item.block.blockFormat());
        const std::optional<qreal> pitch = body.gridPitch();
        const bool moved = left != item.brokenLeft || width != item.brokenWidth || pitch != item.brokenPitch;
        // A paragraph whose space depends on the one before it follows
        // that one's changes; broken again for that alone, it changes
        // nothing the one after it depends on, so the chain stops there
        // (where every paragraph depends on its neighbour, typing would
        // otherwise break the rest of the text again).
        const bool changed = isNew || moved || needsBreaking(item);
        const bool rebreak =
            changed || (previousChanged && !item.table && spacingFollowsNeighbours(item.block));
        previousChanged = changed;
        if (!rebreak && item.before == flow && !m_sectionsChanged) {
            break; // the flow meets the previous pass: nothing later moves
        }
        if (rebreak) {
            if (item.table) {
                breakTable(item, body);
            } else {
                item.lines = breakBlock(item.block, left, width, true, flow.section);
                breakIntoFrame(item, body, left, width, flow.section);
            }
            item.brokenLeft = left;
            item.brokenWidth = width;
            item.brokenPitch = pitch;
        }
        item.before = flow;
        flow = placeItem(item, flow);
        item.after = flow;
    }
    return i;
}

// A framed paragraph's lines, broken across the column first to learn how
// wide its text is, are broken again inside its frame.
void PagedLayout::breakIntoFrame(Item& item, const PageGeometry& body, qreal left, qreal width, int section)
{
    item.frameArea.reset();
    const std::optional<FramePlacement> frame = blockFrame(item.block.blockFormat());
    if (!frame)
        return;
    const QTextBlockFormat format = item.block.blockFormat();
    const qreal columnLeft = left - format.leftMargin();
    const qreal columnWidth = width + format.leftMargin() + format.rightMargin();
    const FrameBox box =
        frameBox(*frame, columnLeft, columnWidth, pageLeft(body), body.width, laidOutTextWidth(item.block));
    const qreal frameLeft = box.left + format.leftMargin();
    const qreal frameWidth = std::max<qreal>(1, box.width - format.leftMargin() - format.rightMargin());
    item.frameArea = std::make_pair(frameLeft, frameWidth);
    if (frameLeft != left || frameWidth != width)
        item.lines = breakBlock(item.block, frameLeft, frameWidth, true, section);
}

void PagedLayout::finishLayout(int firstDirtyPage, std::optional<QRectF> changed)
{
    const int oldCount = m_pageCount;
    const qreal oldBottom = documentSize().height();
    // Bounds the pages added for waiting notes: each takes at least one
    // line of them, so this is reached only by notes longer than that.
    constexpr int maxNotePages = 10000;
    m_notesOnlyFrom = std::numeric_limits<int>::max();
    m_pageCount = m_items.empty() ? 1 : std::max(1, m_items.back().after.page + 1);

    m_pages.assign(std::size_t(m_pageCount), PageInfo{});
    std::size_t next = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        for (; next <= std::size_t(item.lastPage) && next < m_pages.size(); ++next) {
            m_pages[next].firstItem = int(i);
        }
        for (const BreakMark& mark : item.marks) {
            if (mark.page < m_pageCount && !m_pages[std::size_t(mark.page)].end) {
                m_pages[std::size_t(mark.page)].end = PageEnd{mark.y, mark.section};
            } else if (mark.page < m_pageCount && mark.section) {
                m_pages[std::size_t(mark.page)].end->section = true;
            }
        }
        for (const auto& [ended, area] : item.noteAreas) {
            if (ended < m_pageCount) {
                m_pages[std::size_t(ended)].reserve = area;
            }
        }
        const std::size_t page = std::size_t(item.after.page);
        if (page < m_pages.size()) {
            m_pages[page].reserve = item.after.notes.reserve(noteLimit(int(page)));
        }
    }
    // Notes still waiting after the last line get pages of their own; while
    // the build goes on, the text that follows takes them.
    const int lastSection = m_items.empty() ? 0 : m_items.back().after.section;
    if (!m_items.empty() && isComplete()) {
        m_notesOnlyFrom = m_pageCount;
        NoteFill fill = m_items.back().after.notes;
        while (fill.hasWaiting() && m_pages.size() < std::size_t(maxNotePages + m_pageCount)) {
            const int page = int(m_pages.size());
            makeFrame(page, frame(page - 1).section);
            fill = fill.next(noteLimit(page));
            m_pages.push_back(PageInfo{int(m_items.size()), fill.reserve(noteLimit(page)), std::nullopt});
        }
        m_pageCount = int(m_pages.size());
    }
    for (; next < m_pages.size(); ++next) {
        m_pages[next].firstItem = int(m_items.size());
    }
    if (isComplete()) {
        // Sections and pages the text no longer reaches.
        m_sections.resize(std::min(m_sections.size(), std::size_t(lastSection) + 1));
        m_frames.resize(std::min(m_frames.size(), std::size_t(m_pageCount)));
    }
    // The pages are centred on the widest: a section wider than all before
    // moves every line.
    if (isComplete()) {
        qreal widest = 0;
        for (const SectionInfo& section : m_sections)
            widest = std::max(widest, section.body.width);
        if (widest != m_sceneWidth && !m_widening) {
            const QScopedValueRollback<bool> once(m_widening, true);
            relayout();
            return;
        }
    }

    placeFootStacks();

    if (m_reportedSize != documentSize()) {
        m_reportedSize = documentSize();
        emit documentSizeChanged(m_reportedSize);
    }
    if (oldCount != m_pageCount) {
        emit pageCountChanged(m_pageCount);
    }
    if (changed && oldCount == m_pageCount) {
        emit update(*changed);
        return;
    }
    const qreal top = pageTop(std::max(0, firstDirtyPage));
    emit update(QRectF(0, top, m_sceneWidth, std::max(oldBottom, documentSize().height()) - top + pageGap));
}

bool PagedLayout::needsBreaking(const Item& item) const
{
    if (item.table) {
        if (!item.box) {
            return true;
        }
        for (const CellBox& cell : item.box->cells) {
            for (const BlockLines& lines : cell.blocks) {
                if (!lines.block.isValid() || lines.block.layout()->lineCount() != int(lines.lines.size())) {
                    return true;
                }
            }
        }
        return false;
    }
    return item.block.layout()->lineCount() != int(item.lines.lines.size()) || item.lines.lines.empty();
}

} // namespace tarno
