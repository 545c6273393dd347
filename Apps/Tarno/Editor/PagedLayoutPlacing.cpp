// Placing broken lines, cells and rows on pages: page and section breaks,
// rows that split across pages, and the room the page's notes take.
#include "Editor/PagedLayout.h"

#include "Document/Text/FramePlacementValue.h"
#include "Document/Text/TextAttributes.h"

#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

// Tolerance for lengths summed line by line.
constexpr qreal epsilon = 0.01;

bool flowBefore(const auto& a, const auto& b)
{
    return a.page < b.page || (a.page == b.page && a.y < b.y - epsilon);
}

} // namespace

PagedLayout::Flow PagedLayout::placeItem(Item& item, Flow flow)
{
    item.marks.clear();
    item.noteAreas.clear();
    m_noteAreas = &item.noteAreas;
    item.footHeight = 0;
    if (item.table)
        return placeTable(item, flow);
    if (std::optional<Flow> placed = placeAtFoot(item, flow))
        return *placed;
    const auto place = [&] {
        item.marks.clear();
        item.noteAreas.clear();
        item.firstPage = -1;
        const Flow result = placeBlock(item.lines, flow, &item.marks, true, &item.firstPage);
        if (item.firstPage < 0)
            item.firstPage = result.page;
        item.lastPage = result.page;
        return result;
    };
    Flow result = place();
    // Lines placed beside a picture are broken again in the room they found
    // there, and placed again. Narrower lines make more of them, which the
    // next round places too; a line's height changing with its text may move
    // the lines after it into other room. A few rounds settle it.
    constexpr int wrapRounds = 12;
    for (int round = 0; round < wrapRounds && !item.frameArea && !sameBands(item.lines); ++round) {
        LineBands bands = item.lines.wrapping->placedBands;
        item.lines = breakBlock(item.block, item.lines.areaLeft, item.lines.areaWidth, true, flow.section,
                                std::nullopt, bands);
        result = place();
    }
    return result;
}

std::optional<PagedLayout::Flow> PagedLayout::placeAtFoot(Item& item, const Flow& flow)
{
    if (!item.frameArea)
        return std::nullopt;
    const std::optional<FramePlacement> frame = blockFrame(item.block.blockFormat());
    using Frame = FramePlacement;
    if (!frame || !frame->standsAtFoot())
        return std::nullopt;
    const std::vector<LineInfo>& lines = item.lines.lines;
    // A frame that ends a page keeps its place in the text too.
    if (lines.empty() || std::any_of(lines.begin(), lines.end(), [](const LineInfo& info) {
            return info.leadingBreaks > 0 || info.trailingBreaks > 0 || info.startsPage;
        }))
        return std::nullopt;
    Flow placed = flow;
    if (placed.pending > 0)
        placed = nextPage(placed, placed.pending);
    qreal height = item.lines.topMargin + item.lines.bottomMargin;
    for (const LineInfo& info : lines)
        height += info.height;
    if (frame->height && std::isfinite(*frame->height)) {
        if (frame->heightRule == Frame::HeightRule::exact)
            height = *frame->height;
        else if (frame->heightRule == Frame::HeightRule::atLeast)
            height = std::max(height, *frame->height);
    }
    item.footHeight = std::max(height, epsilon);
    item.firstPage = item.lastPage = placed.page;
    placed.footStack += item.footHeight;
    placed.footOnPaper = frame->verticalAnchor == Frame::Anchor::page;
    return placed;
}

qreal PagedLayout::footBottom(int page, bool onPaper) const
{
    return onPaper ? pageRect(page).bottom() : linePageTop(page) - gridDrop(page) + pageContentHeight(page);
}

qreal PagedLayout::footReserve(const Flow& flow) const
{
    if (flow.footStack <= 0)
        return 0;
    const qreal top = footBottom(flow.page, flow.footOnPaper) - flow.footStack - linePageTop(flow.page);
    return std::max<qreal>(0, lineRoom(flow.page) - top);
}

void PagedLayout::placeFootStacks()
{
    for (std::size_t i = 0; i < m_items.size();) {
        if (m_items[i].footHeight <= 0) {
            ++i;
            continue;
        }
        // The frames at this page's foot, the last of which ends the stack.
        const int page = m_items[i].firstPage;
        std::size_t last = i;
        for (std::size_t k = i; k < m_items.size() && m_items[k].firstPage <= page; ++k) {
            if (m_items[k].footHeight > 0)
                last = k;
        }
        const Flow& end = m_items[last].after;
        qreal y = footBottom(page, end.footOnPaper) - end.footStack;
        for (; i <= last; ++i) {
            Item& item = m_items[i];
            if (item.footHeight <= 0)
                continue;
            QTextLayout* layout = item.block.layout();
            qreal lineY = y + item.lines.topMargin;
            const int count = std::min<int>(layout->lineCount(), int(item.lines.lines.size()));
            for (int k = 0; k < count; ++k) {
                const LineInfo& info = item.lines.lines[std::size_t(k)];
                QTextLine line = layout->lineAt(k);
                line.setPosition(QPointF(line.x(), lineY + info.drop));
                lineY += info.height;
            }
            y += item.footHeight;
        }
    }
}

bool PagedLayout::sameBands(const BlockLines& lines)
{
    if (!lines.wrapping)
        return true;
    const LineBands& bands = lines.wrapping->bands;
    const LineBands& placedBands = lines.wrapping->placedBands;
    const std::size_t count = std::max(bands.size(), placedBands.size());
    for (std::size_t k = 0; k < count; ++k) {
        const std::optional<LineBand> broken = k < bands.size() ? bands[k] : std::nullopt;
        const std::optional<LineBand> placed = k < placedBands.size() ? placedBands[k] : std::nullopt;
        if (broken.has_value() != placed.has_value())
            return false;
        if (broken && (std::abs(broken->left - placed->left) > epsilon ||
                       std::abs(broken->width - placed->width) > epsilon))
            return false;
    }
    return true;
}

void PagedLayout::addWraps(BlockLines& lines, Flow& flow, int line) const
{
    const QTextLayout* layout = lines.block.layout();
    Wrapping& wrapping = *lines.wrapping;
    wrapping.rects.resize(wrapping.pictures.size());
    for (std::size_t k = 0; k < wrapping.pictures.size(); ++k) {
        const FreePicture& picture = wrapping.pictures[k];
        const PictureAnchor anchor = wrapOf(picture);
        const QTextLine holder = layout->lineForTextPosition(picture.offset);
        const int placedBy = anchor.verticalFrom == PictureAnchor::VerticalFrom::line && holder.isValid()
                                 ? holder.lineNumber()
                                 : 0;
        if (placedBy != line)
            continue;
        // Measured from the column the paragraph stands in, not from its
        // lines, which the pictures may have narrowed.
        const QRectF content = contentRect(flow.page);
        PictureAnchorFrame frame;
        frame.paper = pageRect(flow.page);
        frame.textArea = content;
        frame.columnLeft = content.left();
        frame.columnRight = content.right();
        frame.paragraphTop = frame.lineTop = linePageTop(flow.page) + flow.y;
        frame.characterX = holder.isValid() ? holder.cursorToX(picture.offset) : lines.areaLeft;
        const QRectF rect = freePictureRect(picture, frame);
        wrapping.rects[k] = rect;
        if (!rect.isEmpty())
            flow.wraps.add({wrapRoom(picture, rect), anchor.wrap, anchor.wrapSide});
    }
}

std::vector<PagedLayout::LineBand> PagedLayout::freeBands(const Flow& flow, qreal top, qreal bottom,
                                                          qreal left, qreal width, qreal* below) const
{
    // Narrower room than this takes no text: the line goes on below.
    constexpr qreal leastBand = 18;
    const qreal right = left + width;
    std::vector<std::pair<qreal, qreal>> free{{left, right}};
    *below = top;
    bool across = false;
    for (const WrapArea& area : *flow.wraps.areas) {
        const QRectF& room = area.room;
        if (room.top() >= bottom - epsilon || room.bottom() <= top + epsilon || room.right() <= left ||
            room.left() >= right)
            continue;
        *below = std::max(*below, room.bottom());
        if (area.wrap == PictureAnchor::Wrap::topAndBottom) {
            across = true;
            continue;
        }
        using Side = PictureAnchor::WrapSide;
        Side side = area.side;
        if (side == Side::largest)
            side = room.left() - left >= right - room.right() ? Side::left : Side::right;
        std::vector<std::pair<qreal, qreal>> kept;
        for (const auto& [from, to] : free) {
            if (side != Side::right && from < room.left())
                kept.emplace_back(from, std::min(to, room.left()));
            if (side != Side::left && to > room.right())
                kept.emplace_back(std::max(from, room.right()), to);
        }
        free = std::move(kept);
    }
    std::vector<LineBand> bands;
    if (across)
        return bands;
    for (const auto& [from, to] : free) {
        if (to - from >= leastBand)
            bands.push_back({from, to - from});
    }
    return bands;
}

PagedLayout::Flow PagedLayout::placeBlock(BlockLines& lines, Flow flow, std::vector<BreakMark>* marks,
                                          bool honourBreaks, int* firstPage)
{
    QTextLayout* layout = lines.block.layout();
    const auto pageBreak = [&] {
        if (marks) {
            marks->push_back(BreakMark{flow.page + flow.pending, flow.pending == 0 ? flow.y : 0, false});
        }
        ++flow.pending;
    };
    // The breaks of [from, to) of the block's text in their order: a section
    // break starts its section, which may go on on the page.
    const auto addBreaks = [&](int count, bool section, int from, int to) {
        if (!section) {
            for (int k = 0; k < count; ++k)
                pageBreak();
            return;
        }
        const QString text = lines.block.text();
        for (int k = from; k < to && k < text.size(); ++k) {
            if (text[k] == QChar(0x0C))
                pageBreak();
            else if (text[k] == QChar(0x1D))
                startSection(flow, lines.block.position() + k, marks);
        }
    };
    auto newPage = [&](int pages) { flow = nextPage(flow, pages); };
    const int count = std::min<int>(layout->lineCount(), int(lines.lines.size()));
    if (lines.wrapping) {
        lines.wrapping->placedBands.clear();
        lines.wrapping->rects.clear();
    }
    // Beside a picture with room on both sides, a row holds a line on each
    // side: the bands the row has left, and its height so far.
    std::vector<LineBand> rowBands;
    qreal rowHeight = 0;
    const auto endRow = [&] {
        flow.y += rowHeight;
        rowHeight = 0;
        rowBands.clear();
    };
    for (int k = 0; k < count; ++k) {
        const LineInfo& info = lines.lines[std::size_t(k)];
        if (!rowBands.empty() && (info.leadingBreaks > 0 || flow.pending > 0))
            endRow();
        if (honourBreaks && info.leadingBreaks > 0) {
            addBreaks(info.leadingBreaks, info.leadingSection, info.leadingStart, info.leadingEnd);
        }
        // A paragraph that starts a page adds none where a break before it
        // has just ended one, or where nothing stands on this page yet.
        if (honourBreaks && info.startsPage && flow.pending == 0 && flow.y > epsilon)
            pageBreak();
        if (flow.pending > 0) {
            newPage(flow.pending);
        }
        bool atTop = flow.y <= epsilon;
        if (k == 0) {
            flow.y += lines.topMargin;
        }
        NoteFill notes = withNotes(flow.notes, info.notes, flow.page);
        const auto overflows = [&] {
            return flow.y + info.height >
                   lineRoom(flow.page) - notes.reserve(noteLimit(flow.page)) - footReserve(flow) + epsilon;
        };
        std::optional<LineBand> band;
        if (!rowBands.empty()) {
            band = rowBands.front();
            rowBands.erase(rowBands.begin());
        } else {
            // A line of nothing but the break that ends its page prints
            // nothing: it stays on the page it ends, however full, rather
            // than leave a blank page before the next.
            const bool breakOnly =
                honourBreaks && info.trailingBreaks > 0 &&
                info.trailingStart == layout->lineAt(k).textStart() + (info.startsPage ? 1 : 0);
            if (!atTop && overflows() && !breakOnly) {
                // The line goes to the next page, and its notes with it.
                newPage(1);
                notes = withNotes(flow.notes, info.notes, flow.page);
            }
            if (lines.wrapping && !lines.wrapping->pictures.empty())
                addWraps(lines, flow, k);
            // Past the pictures beside it, or below those that leave it no
            // room, and on to the next page when that is too far down.
            while (!flow.wraps.empty()) {
                const qreal top = linePageTop(flow.page) + flow.y;
                qreal below = top;
                std::vector<LineBand> bands =
                    freeBands(flow, top, top + info.height, lines.areaLeft, lines.areaWidth, &below);
                if (below <= top + epsilon)
                    break;
                if (!bands.empty()) {
                    band = bands.front();
                    rowBands.assign(bands.begin() + 1, bands.end());
                    break;
                }
                flow.y = below - linePageTop(flow.page);
                if (overflows()) {
                    newPage(1);
                    notes = withNotes(flow.notes, info.notes, flow.page);
                }
            }
        }
        if (band) {
            if (!lines.wrapping)
                lines.wrapping = std::make_shared<Wrapping>();
            LineBands& placed = lines.wrapping->placedBands;
            placed.resize(std::size_t(k) + 1);
            placed[std::size_t(k)] = band;
        }
        QTextLine line = layout->lineAt(k);
        line.setPosition(QPointF(line.x(), linePageTop(flow.page) + flow.y + info.drop));
        if (k == 0 && firstPage) {
            *firstPage = flow.page;
        }
        rowHeight = std::max(rowHeight, info.height);
        if (rowBands.empty())
            endRow();
        flow.notes = std::move(notes);
        if (honourBreaks && info.trailingBreaks > 0) {
            addBreaks(info.trailingBreaks, info.trailingSection, info.trailingStart, info.trailingEnd);
        }
    }
    if (!rowBands.empty())
        endRow();
    flow.y += lines.bottomMargin;
    return flow;
}

PagedLayout::Flow PagedLayout::placeCell(CellBox& cell, Flow flow, bool mayBreak, qreal startPageReserve,
                                         std::optional<NoteFill>* leftStartPage)
{
    const int startPage = flow.page;
    flow.y += cell.padTop;
    auto nested = cell.nested.begin();
    for (std::size_t b = 0; b < cell.blocks.size(); ++b) {
        if (nested != cell.nested.end() && nested->firstBlock == b) {
            // The inner table's rows, each row group kept together as the
            // outer table keeps its own.
            TableBox& box = *nested->box;
            const QTextTableFormat format = nested->table ? nested->table->format() : QTextTableFormat();
            flow.y += format.topMargin();
            for (int r = 0; r < int(box.rowStart.size()); r = box.groupEnd[std::size_t(r)] + 1)
                flow = placeRows(box, r, box.groupEnd[std::size_t(r)], flow, mayBreak);
            flow.y += format.bottomMargin();
            b += nested->blockCount - 1;
            ++nested;
            continue;
        }
        BlockLines& lines = cell.blocks[b];
        QTextLayout* layout = lines.block.layout();
        flow.y += lines.topMargin;
        const int count = std::min<int>(layout->lineCount(), int(lines.lines.size()));
        const bool lastBlock = b + 1 == cell.blocks.size();
        for (int k = 0; k < count; ++k) {
            const LineInfo& info = lines.lines[std::size_t(k)];
            NoteFill notes = withNotes(flow.notes, info.notes, flow.page);
            const qreal reserve =
                std::max(notes.reserve(noteLimit(flow.page)), flow.page == startPage ? startPageReserve : 0) +
                footReserve(flow);
            // The cell's last line takes the room below it with it: the
            // row's foot and its rule stay above the page's notes.
            const qreal below = lastBlock && k + 1 == count ? lines.bottomMargin + cell.padBottom : 0;
            if (mayBreak && flow.y > epsilon &&
                flow.y + info.height + below > lineRoom(flow.page) - reserve + epsilon) {
                if (leftStartPage && flow.page == startPage)
                    *leftStartPage = flow.notes;
                flow = nextPage(flow, 1);
                flow.y = m_tablePageTop + cell.padTop;
                notes = withNotes(flow.notes, info.notes, flow.page);
            }
            QTextLine line = layout->lineAt(k);
            line.setPosition(QPointF(line.x(), linePageTop(flow.page) + flow.y + info.drop));
            flow.y += info.height;
            flow.notes = std::move(notes);
        }
        flow.y += lines.bottomMargin;
    }
    flow.y += cell.padBottom;
    return flow;
}

PagedLayout::Flow PagedLayout::nextPage(Flow flow, int pages)
{
    for (int k = 1; k <= pages; ++k) {
        makeFrame(flow.page + k, flow.section);
    }
    // A section that asks for an odd or even first page gets one, a page
    // left blank before it where the numbers ask for it.
    const int first = flow.page + pages;
    const SectionStart start = m_sections[std::size_t(flow.section)].start;
    if (frame(first).section != frame(first - 1).section &&
        (start == SectionStart::oddPage || start == SectionStart::evenPage) &&
        (pageNumber(first) % 2 == 0) == (start == SectionStart::oddPage)) {
        makeFrame(first + 1, flow.section);
        m_frames[std::size_t(first)].blankBeforeSection = true;
        ++pages;
    }
    if (m_noteAreas && flow.notes.height() > 0) {
        m_noteAreas->emplace_back(flow.page, flow.notes.reserve(noteLimit(flow.page)));
    }
    NoteFill notes = flow.notes.next(noteLimit(flow.page + 1));
    // Pages skipped by breaks in a row take waiting notes too.
    for (int k = 1; k < pages; ++k) {
        if (m_noteAreas && notes.height() > 0) {
            m_noteAreas->emplace_back(flow.page + k, notes.reserve(noteLimit(flow.page + k)));
        }
        notes = notes.next(noteLimit(flow.page + k + 1));
    }
    flow.page += pages;
    flow.y = 0;
    flow.wraps = {};
    flow.footStack = 0;
    flow.footOnPaper = false;
    flow.pending = 0;
    flow.notes = std::move(notes);
    return flow;
}

NoteFill PagedLayout::withNotes(const NoteFill& fill, const std::vector<NoteEntry>& notes, int page) const
{
    if (notes.empty()) {
        return fill;
    }
    NoteFill result = fill;
    for (const NoteEntry& note : notes) {
        result.add(note, noteLimit(page));
    }
    return result;
}

// Where a row the file gives a height ends: at least that far down, or
// exactly there, what its cells hold past it being cut off. A row taller
// than a page that starts one ends at the page's foot.
qreal PagedLayout::heldRowBottom(const TableBox& box, int row, const Flow& start, qreal contentBottom) const
{
    const qreal height = std::size_t(row) < box.rowHeight.size() ? box.rowHeight[std::size_t(row)] : 0;
    if (height == 0)
        return contentBottom;
    qreal bottom = start.y + std::abs(height);
    if (start.y <= m_tablePageTop + epsilon)
        bottom = std::min(bottom, lineRoom(start.page));
    return height < 0 ? bottom : std::max(contentBottom, bottom);
}

std::span<PagedLayout::CellBox> PagedLayout::cellsOfRow(TableBox& box, int row)
{
    const auto first = box.rowCells[std::size_t(row)];
    return std::span(box.cells).subspan(first, box.rowCells[std::size_t(row) + 1] - first);
}

PagedLayout::Flow PagedLayout::placeRows(TableBox& box, int firstRow, int lastRow, Flow flow, bool mayBreak,
                                         qreal startPageReserve)
{
    // A cell spanning rows ends on its last row, which grows to hold it.
    std::vector<Flow> spanEnd(std::size_t(lastRow - firstRow + 1), flow);
    Flow start = flow;
    for (int r = firstRow; r <= lastRow; ++r) {
        box.rowStart[std::size_t(r)] = start;
        // The ends of later rows this row's spanning cells moved, as they
        // were, so that placing the row again starts from them; only those
        // are kept, not every row's end once a row.
        std::vector<std::pair<std::size_t, Flow>> spanMoved;
        // The cells of a row share their page's note area: each starts with
        // the notes of the cells before it, those of a cell that went on to
        // the next page included.
        auto placeRow = [&](qreal reserve) {
            for (auto moved = spanMoved.rbegin(); moved != spanMoved.rend(); ++moved)
                spanEnd[moved->first] = std::move(moved->second);
            spanMoved.clear();
            Flow end = start;
            if (flowBefore(end, spanEnd[std::size_t(r - firstRow)])) {
                end = spanEnd[std::size_t(r - firstRow)];
            }
            Flow running = start;
            for (CellBox& cell : cellsOfRow(box, r)) {
                Flow cellStart = start;
                cellStart.notes = running.notes;
                std::optional<NoteFill> left;
                const Flow cellEnd =
                    placeCell(cell, cellStart, mayBreak, cellStart.page == flow.page ? reserve : 0, &left);
                cell.contentEndPage = cellEnd.page;
                cell.contentEndY = cellEnd.y;
                if (cellEnd.page == start.page) {
                    running.notes = cellEnd.notes;
                } else if (left) {
                    running.notes = *left;
                }
                const int lastOfCell = std::min(lastRow, r + cell.rowSpan - 1);
                const std::size_t spanIndex = std::size_t(lastOfCell - firstRow);
                Flow& target = lastOfCell == r ? end : spanEnd[spanIndex];
                if (flowBefore(target, cellEnd)) {
                    if (lastOfCell != r)
                        spanMoved.emplace_back(spanIndex, target);
                    target = cellEnd;
                }
            }
            if (end.page == start.page) {
                end.notes = running.notes;
                end.y = heldRowBottom(box, r, start, end.y);
            }
            return std::pair{end, running.notes};
        };
        auto [end, startNotes] = placeRow(startPageReserve);
        // A row going on to the next page: the lines its first cells left
        // on this page make room for the notes of the cells after them too,
        // and the page keeps that room.
        if (end.page != start.page) {
            const qreal reserve = startNotes.reserve(noteLimit(start.page));
            if (mayBreak &&
                reserve > std::max(startPageReserve, start.notes.reserve(noteLimit(start.page))) + epsilon)
                std::tie(end, startNotes) = placeRow(std::max(startPageReserve, reserve));
            if (m_noteAreas && startNotes.height() > 0)
                m_noteAreas->emplace_back(start.page, startNotes.reserve(noteLimit(start.page)));
        }
        box.rowEnd[std::size_t(r)] = end;
        start = end;
    }
    alignCellsVertically(box, firstRow, lastRow);
    return start;
}

void PagedLayout::alignCellsVertically(TableBox& box, int firstRow, int lastRow)
{
    for (int r = firstRow; r <= lastRow; ++r) {
        for (CellBox& cell : cellsOfRow(box, r)) {
            const int last = r + cell.rowSpan - 1;
            // A cell that runs on to another page fills its first one from
            // the top; one holding a table keeps it where it was placed.
            if (cell.verticalShare <= 0 || last > lastRow || !cell.nested.empty())
                continue;
            const Flow& top = box.rowStart[std::size_t(r)];
            const Flow& bottom = box.rowEnd[std::size_t(last)];
            if (bottom.page != top.page || cell.contentEndPage != top.page)
                continue;
            const qreal shift = (bottom.y - cell.contentEndY) * cell.verticalShare;
            if (shift <= epsilon)
                continue;
            for (BlockLines& lines : cell.blocks) {
                QTextLayout* layout = lines.block.layout();
                const int count = std::min<int>(layout->lineCount(), int(lines.lines.size()));
                for (int k = 0; k < count; ++k) {
                    QTextLine line = layout->lineAt(k);
                    line.setPosition(QPointF(line.x(), line.y() + shift));
                }
            }
        }
    }
}

PagedLayout::Flow PagedLayout::placeTable(Item& item, Flow flow)
{
    TableBox& box = *item.box;
    const QTextTableFormat format = item.table->format();
    if (flow.pending > 0) {
        flow = nextPage(flow, flow.pending);
    }
    if (flow.y > epsilon) {
        flow.y += format.topMargin();
    }
    const int rows = int(box.rowStart.size());
    const bool rowsMayBreak = boolValue(format, TextKeys::rowsMayBreak);
    item.firstPage = flow.page;
    // Header rows repeat only as whole row groups, and only before rows of
    // the table's body.
    box.headerRows = std::clamp(format.headerRowCount(), 0, rows);
    for (int r = 0; r < box.headerRows; r = box.groupEnd[std::size_t(r)] + 1) {
        if (box.groupEnd[std::size_t(r)] >= box.headerRows)
            box.headerRows = 0;
    }
    if (box.headerRows == rows)
        box.headerRows = 0;
    box.headerHeight = 0;
    m_tablePageTop = 0;
    for (int r = 0; r < rows;) {
        const int last = box.groupEnd[std::size_t(r)];
        auto overflows = [&](const Flow& end) {
            const qreal reserve =
                (end.page == flow.page ? end.notes : flow.notes).reserve(noteLimit(end.page));
            return end.y > lineRoom(end.page) - reserve - footReserve(end) + epsilon;
        };
        Flow end = placeRows(box, r, last, flow, false);
        // The note area the whole rows give this page: no line of theirs
        // may run into it, whichever cell's note made it.
        const qreal rowsReserve = end.page == flow.page ? end.notes.reserve(noteLimit(flow.page)) : 0;
        // Whether the first line of some cell of the row fits on what is
        // left of the page: a row that may break starts there.
        auto startsHere = [&]() {
            const qreal room = lineRoom(flow.page) - rowsReserve - footReserve(flow) + epsilon;
            // A row its file makes taller than what is left goes on whole.
            if (flow.y + std::abs(box.rowHeight[std::size_t(r)]) > room)
                return false;
            for (const CellBox& cell : cellsOfRow(box, r)) {
                if (cell.blocks.empty() || cell.blocks.front().lines.empty())
                    continue;
                const BlockLines& first = cell.blocks.front();
                // A cell of one line keeps its foot with it, as placing it does.
                const bool oneLine = cell.blocks.size() == 1 && first.lines.size() == 1;
                const qreal below = oneLine ? first.bottomMargin + cell.padBottom : 0;
                if (flow.y + cell.padTop + first.topMargin + first.lines.front().height + below <= room)
                    return true;
            }
            return false;
        };
        bool moved = false;
        if (overflows(end) && flow.y > m_tablePageTop + epsilon && !(rowsMayBreak && startsHere())) {
            flow = nextPage(flow, 1);
            flow.y = m_tablePageTop;
            end = placeRows(box, r, last, flow, false);
            moved = true;
        }
        if (overflows(end)) {
            const qreal reserve =
                moved && end.page == flow.page ? end.notes.reserve(noteLimit(flow.page)) : rowsReserve;
            end = placeRows(box, r, last, flow, true, reserve);
        }
        if (r == 0) {
            item.firstPage = box.rowStart.front().page;
        }
        flow = end;
        r = last + 1;
        if (r == box.headerRows) {
            const Flow& top = box.rowStart.front();
            const Flow& bottom = box.rowEnd[std::size_t(r - 1)];
            // Header rows that run on to another page, or fill half of
            // one, are not repeated: the pages after would hold little else.
            if (bottom.page == top.page && bottom.y - top.y <= lineRoom(top.page) / 2)
                box.headerHeight = bottom.y - top.y;
            else
                box.headerRows = 0;
            m_tablePageTop = box.headerHeight;
        }
    }
    m_tablePageTop = 0;
    item.lastPage = flow.page;
    flow.y += format.bottomMargin();
    return flow;
}

} // namespace tarno
