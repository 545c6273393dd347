#include "Editor/PagedLayout.h"

#include "Editor/ParagraphDecoration.h"

#include <QPainter>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextObjectInterface>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

// Exported by QtGui: the dpi that QTextEngine scales tab positions against.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace tarno {

namespace {

// Tolerance for lengths summed line by line.
constexpr qreal epsilon = 0.01;
// Default distance between tab stops: half an inch.
constexpr qreal defaultTabPoints = 36;
// Dots per metre of a 72-dpi paint device.
constexpr int dotsPerMeter72 = 2835;

bool isBreakChar(QChar c)
{
    return c == QChar(0x0C) || c == QChar(0x1D);
}

bool isSpaceChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0);
}

qreal lineHeightOf(const QTextLine& line, const QTextBlockFormat& format)
{
    const qreal natural = line.ascent() + line.descent();
    const qreal value = format.lineHeight();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        return value > 0 ? natural * value / 100.0 : natural;
    case QTextBlockFormat::FixedHeight:
        return value > 0 ? value : natural;
    case QTextBlockFormat::MinimumHeight:
        return std::max(natural, value);
    case QTextBlockFormat::LineDistanceHeight:
        return natural + std::max<qreal>(value, 0);
    default:
        return natural;
    }
}

bool flowBefore(const auto& a, const auto& b)
{
    return a.page < b.page || (a.page == b.page && a.y < b.y - epsilon);
}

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
}

PagedLayout::~PagedLayout() = default;

bool PagedLayout::setGeometry(const PageGeometry& geometry)
{
    if (!geometry.hasTextArea()) {
        return false;
    }
    if (geometry != m_geometry) {
        m_geometry = geometry;
        relayout();
    }
    return true;
}

void PagedLayout::setNoteHeightFunction(NoteHeightFunction function, bool relayoutNow)
{
    m_noteHeight = std::move(function);
    if (relayoutNow && document()->documentLayout() == this) {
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

QRectF PagedLayout::pageRect(int page) const
{
    return QRectF(0, page * pageStride(), m_geometry.width, m_geometry.height);
}

QRectF PagedLayout::contentRect(int page) const
{
    return QRectF(m_geometry.marginLeft, linePageTop(page), m_geometry.contentWidth(),
                  m_geometry.contentHeight());
}

int PagedLayout::pageCount() const
{
    return m_pageCount;
}

QSizeF PagedLayout::documentSize() const
{
    return QSizeF(m_geometry.width, m_pageCount * pageStride() - pageGap);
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
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) {
        return QRectF();
    }
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    return QRectF(0, 0, m_geometry.width, last.y() + last.ascent() + last.descent());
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
    for (QTextBlock block = document()->begin(); block.isValid();) {
        Item item = makeItem(block);
        block = nextBlockAfter(document(), item.table, block);
        m_items.push_back(std::move(item));
    }
    m_laidOutFont = document()->defaultFont();
    layoutFrom(0, m_items.size(), Flow{});
}

void PagedLayout::documentChanged(int from, int removed, int added)
{
    const int length = document()->characterCount();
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
    const std::size_t first = itemIndexAt(from) > 0 ? itemIndexAt(from) - 1 : 0;
    const std::size_t last = itemIndexAt(from + removed);
    const bool hasNext = last + 1 < m_items.size();
    const int syncPosition = hasNext ? m_items[last + 1].start + delta : length + 1;

    std::vector<Item> fresh;
    QTextBlock block = document()->findBlock(m_items[first].start);
    if (m_items[first].table && m_items[first].table->firstPosition() - 1 == m_items[first].start) {
        block = document()->findBlock(m_items[first].table->firstPosition());
    }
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
    const std::size_t count = fresh.size();
    m_items.erase(m_items.begin() + std::ptrdiff_t(first), m_items.begin() + std::ptrdiff_t(last + 1));
    m_items.insert(m_items.begin() + std::ptrdiff_t(first), std::make_move_iterator(fresh.begin()),
                   std::make_move_iterator(fresh.end()));
    for (std::size_t i = first + count; i < m_items.size(); ++i) {
        m_items[i].start += delta;
    }
    layoutFrom(first, count, start);
}

void PagedLayout::layoutFrom(std::size_t first, std::size_t newItems, Flow flow)
{
    const int firstDirtyPage = first < m_items.size() ? m_items[first].before.page : 0;
    std::size_t i = first;
    for (; i < m_items.size(); ++i) {
        Item& item = m_items[i];
        const bool isNew = i < first + newItems;
        const bool rebreak = isNew || needsBreaking(item);
        if (!rebreak && item.before == flow) {
            break; // the flow meets the previous pass: nothing later moves
        }
        if (rebreak) {
            if (item.table) {
                breakTable(item);
            } else {
                const QTextBlockFormat format = item.block.blockFormat();
                item.lines =
                    breakBlock(item.block, m_geometry.marginLeft + format.leftMargin(),
                               m_geometry.contentWidth() - format.leftMargin() - format.rightMargin(), true);
            }
        }
        item.before = flow;
        flow = placeItem(item, flow);
        item.after = flow;
    }
    emit linesMoved(first < m_items.size() ? m_items[first].start : 0,
                    i < m_items.size() ? m_items[i].start : std::numeric_limits<int>::max());
    finishLayout(firstDirtyPage);
}

void PagedLayout::finishLayout(int firstDirtyPage)
{
    const int oldCount = m_pageCount;
    // Bounds the pages added for waiting notes: each takes at least one
    // entry, so this is reached only by notes that never fit.
    constexpr int maxNotePages = 10000;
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
            m_pages[page].reserve = item.after.notes.reserve(noteLimit());
        }
    }
    // Notes still waiting after the last line get pages of their own.
    if (!m_items.empty()) {
        NoteFill fill = m_items.back().after.notes;
        while (!fill.waiting.empty() && m_pages.size() < std::size_t(maxNotePages + m_pageCount)) {
            fill = fill.next(noteLimit());
            m_pages.push_back(PageInfo{int(m_items.size()), fill.reserve(noteLimit()), std::nullopt});
        }
        m_pageCount = int(m_pages.size());
    }
    for (; next < m_pages.size(); ++next) {
        m_pages[next].firstItem = int(m_items.size());
    }

    if (m_reportedSize != documentSize()) {
        m_reportedSize = documentSize();
        emit documentSizeChanged(m_reportedSize);
    }
    if (oldCount != m_pageCount) {
        emit pageCountChanged(m_pageCount);
    }
    const qreal top = std::max(0, firstDirtyPage) * pageStride();
    emit update(QRectF(0, top, m_geometry.width, std::max(oldCount, m_pageCount) * pageStride() - top));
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

// ---------------------------------------------------------------- breaking lines

PagedLayout::BlockLines PagedLayout::breakBlock(const QTextBlock& block, qreal left, qreal width,
                                                bool honourBreaks)
{
    BlockLines result;
    result.block = block;
    const QTextBlockFormat format = block.blockFormat();
    result.topMargin = format.topMargin();
    result.bottomMargin = format.bottomMargin();

    // QTextEngine scales tab positions by device dpi / qt_defaultDpiY(), so
    // hand them over in those units to land on whole points.
    const qreal tabScale = qt_defaultDpiY() / 72.0;
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(block.textDirection());
    option.setAlignment(QStyle::visualAlignment(block.textDirection(), format.alignment()));
    option.setTabStopDistance(defaultTabPoints * tabScale);
    QList<QTextOption::Tab> tabs;
    for (QTextOption::Tab tab : format.tabPositions()) {
        tab.position *= tabScale;
        tabs.append(tab);
    }
    option.setTabs(tabs);

    QTextLayout* layout = block.layout();
    layout->setTextOption(option);
    layout->setPosition(QPointF(0, 0));
    const QString text = block.text();
    const bool rtl = block.textDirection() == Qt::RightToLeft;
    const qreal indent = format.textIndent();

    auto countBreaks = [&](int from, int to, bool* section) {
        int n = 0;
        for (int k = from; k < to && k < text.size(); ++k) {
            if (isBreakChar(text[k])) {
                ++n;
                *section = *section || text[k] == QChar(0x1D);
            }
        }
        return n;
    };

    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) {
            break;
        }
        const bool firstLine = result.lines.empty();
        const qreal lineIndent = firstLine ? indent : 0;
        const qreal lineWidth = std::max<qreal>(1, width - lineIndent);
        line.setLineWidth(lineWidth);
        LineInfo info;
        if (honourBreaks) {
            const int s = line.textStart();
            int e = s + line.textLength();
            int k = s;
            while (k < e && !isBreakChar(text[k])) {
                ++k;
            }
            if (k < e) {
                int firstCut = k;
                if (k == s) {
                    // Qt keeps a printable character on every line, so a
                    // break that starts a line cannot be split off: the line
                    // itself moves to the next page.
                    int run = s;
                    while (run < e && (isBreakChar(text[run]) || isSpaceChar(text[run]))) {
                        ++run;
                    }
                    if (run < e) {
                        info.leadingBreaks = countBreaks(s, run, &info.leadingSection);
                        firstCut = run;
                        while (firstCut < e && !isBreakChar(text[firstCut])) {
                            ++firstCut;
                        }
                    }
                }
                if (firstCut < e) {
                    if (firstCut + 1 < e) {
                        line.setNumColumns(firstCut + 1 - s, lineWidth);
                        e = s + line.textLength();
                    }
                    info.trailingBreaks = countBreaks(firstCut, e, &info.trailingSection);
                }
            }
        }
        const qreal x = rtl ? left : left + lineIndent;
        line.setPosition(QPointF(x, 0));
        info.height = lineHeightOf(line, format);
        if (m_noteHeight) {
            info.notes = m_noteHeight(block.position() + line.textStart(), line.textLength());
            for (qreal& note : info.notes) {
                note = std::isfinite(note) ? std::max<qreal>(0, note) : 0;
            }
        }
        result.lines.push_back(info);
    }
    layout->endLayout();
    return result;
}

void PagedLayout::breakTable(Item& item)
{
    item.box = breakTableBox(item.table, m_geometry.marginLeft, m_geometry.contentWidth());
}

// `left` and `available` give the room the table has: the text area, or
// the cell that holds it.
std::unique_ptr<PagedLayout::TableBox> PagedLayout::breakTableBox(QTextTable* table, qreal left,
                                                                  qreal available)
{
    auto box = std::make_unique<TableBox>();
    const QTextTableFormat format = table->format();
    const int rows = table->rows();
    const int columns = table->columns();
    box->border = format.border();

    // Table width and column widths: fixed and percentage columns take their
    // share, variable columns split what remains.
    qreal tableWidth = available;
    const QTextLength width = format.width();
    if (width.type() == QTextLength::FixedLength && width.rawValue() > 0) {
        tableWidth = width.rawValue();
    } else if (width.type() == QTextLength::PercentageLength && width.rawValue() > 0) {
        tableWidth = available * std::min<qreal>(width.rawValue(), 100) / 100.0;
    }
    tableWidth = std::min(tableWidth, available);
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<qreal> widths(std::size_t(columns), 0);
    qreal taken = 0;
    int variable = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
        if (length.type() == QTextLength::FixedLength) {
            widths[std::size_t(c)] = std::max<qreal>(0, length.rawValue());
        } else if (length.type() == QTextLength::PercentageLength) {
            widths[std::size_t(c)] = tableWidth * std::max<qreal>(0, length.rawValue()) / 100.0;
        } else {
            ++variable;
            continue;
        }
        taken += widths[std::size_t(c)];
    }
    if (taken > tableWidth && taken > 0) {
        const qreal scale = tableWidth / taken;
        for (int c = 0; c < columns; ++c) {
            widths[std::size_t(c)] *= scale;
        }
        taken = tableWidth;
    }
    if (variable > 0) {
        const qreal share = (tableWidth - taken) / variable;
        for (int c = 0; c < columns; ++c) {
            const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
            if (length.type() == QTextLength::VariableLength) {
                widths[std::size_t(c)] = share;
            }
        }
    } else {
        tableWidth = taken;
    }
    // A table's indent moves it right, never past the text area's edge.
    qreal x = left + std::max<qreal>(0, std::min(format.leftMargin(), available - tableWidth));
    if (format.alignment() & Qt::AlignHCenter) {
        x += (available - tableWidth) / 2;
    } else if (format.alignment() & Qt::AlignRight) {
        x += available - tableWidth;
    }
    box->columnX.push_back(x);
    for (qreal w : widths) {
        x += w;
        box->columnX.push_back(x);
    }

    const qreal padding = format.cellPadding();
    const qreal halfBorder = box->border / 2;
    std::vector<int> groupReach(std::size_t(rows), 0);
    for (int r = 0; r < rows; ++r) {
        groupReach[std::size_t(r)] = r;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c) {
                continue;
            }
            const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            CellBox cellBox;
            cellBox.row = r;
            cellBox.column = c;
            cellBox.rowSpan = std::max(1, std::min(cell.rowSpan(), rows - r));
            cellBox.columnSpan = std::max(1, std::min(cell.columnSpan(), columns - c));
            auto pad = [&](QTextFormat::Property property) {
                return cellFormat.hasProperty(property) ? cellFormat.doubleProperty(property) : padding;
            };
            cellBox.padTop = pad(QTextFormat::TableCellTopPadding) + halfBorder;
            cellBox.padBottom = pad(QTextFormat::TableCellBottomPadding) + halfBorder;
            cellBox.padLeft = pad(QTextFormat::TableCellLeftPadding) + halfBorder;
            cellBox.padRight = pad(QTextFormat::TableCellRightPadding) + halfBorder;
            const qreal cellLeft = box->columnX[std::size_t(c)] + cellBox.padLeft;
            const qreal cellWidth =
                box->columnX[std::size_t(c + cellBox.columnSpan)] - cellLeft - cellBox.padRight;
            breakCellContent(cell, cellBox, cellLeft, cellWidth);
            const int reach = r + cellBox.rowSpan - 1;
            groupReach[std::size_t(r)] = std::max(groupReach[std::size_t(r)], reach);
            box->cells.push_back(std::move(cellBox));
        }
    }
    // Rows joined by a vertical span move together.
    box->groupEnd.assign(std::size_t(rows), 0);
    for (int r = 0; r < rows;) {
        int end = groupReach[std::size_t(r)];
        for (int k = r; k <= end; ++k) {
            end = std::max(end, groupReach[std::size_t(k)]);
        }
        for (int k = r; k <= end; ++k) {
            box->groupEnd[std::size_t(k)] = end;
        }
        r = end + 1;
    }
    box->rowStart.assign(std::size_t(rows), Flow{});
    box->rowEnd.assign(std::size_t(rows), Flow{});
    return box;
}

void PagedLayout::breakCellContent(const QTextTableCell& cell, CellBox& box, qreal left, qreal width)
{
    const auto addBlock = [&](const QTextBlock& block) {
        const QTextBlockFormat blockFormat = block.blockFormat();
        box.blocks.push_back(breakBlock(block, left + blockFormat.leftMargin(),
                                        width - blockFormat.leftMargin() - blockFormat.rightMargin(), false));
    };
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        QTextFrame* frame = it.currentFrame();
        if (!frame) {
            addBlock(it.currentBlock());
            continue;
        }
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) {
            // Any other frame's paragraphs join the cell's.
            for (QTextBlock block = document()->findBlock(frame->firstPosition());
                 block.isValid() && block.position() <= frame->lastPosition(); block = block.next())
                addBlock(block);
            continue;
        }
        NestedBox nested;
        nested.firstBlock = box.blocks.size();
        nested.table = table;
        nested.box = breakTableBox(table, left, width);
        for (const CellBox& inner : nested.box->cells)
            box.blocks.insert(box.blocks.end(), inner.blocks.begin(), inner.blocks.end());
        nested.blockCount = box.blocks.size() - nested.firstBlock;
        box.nested.push_back(std::move(nested));
    }
}

// ---------------------------------------------------------------- placing lines

PagedLayout::Flow PagedLayout::placeItem(Item& item, Flow flow)
{
    item.marks.clear();
    item.noteAreas.clear();
    m_noteAreas = &item.noteAreas;
    Flow result = item.table ? placeTable(item, flow) : placeBlock(item.lines, flow, &item.marks, true);
    if (!item.table) {
        const std::vector<LineInfo>& lines = item.lines.lines;
        const QTextLayout* layout = item.block.layout();
        item.firstPage = lines.empty() ? result.page : int(layout->lineAt(0).y() / pageStride());
        item.lastPage = result.page;
    }
    return result;
}

PagedLayout::Flow PagedLayout::placeBlock(BlockLines& lines, Flow flow, std::vector<BreakMark>* marks,
                                          bool honourBreaks)
{
    QTextLayout* layout = lines.block.layout();
    const qreal height = m_geometry.contentHeight();
    auto addBreaks = [&](int count, bool section) {
        for (int k = 0; k < count; ++k) {
            if (marks) {
                marks->push_back(
                    BreakMark{flow.page + flow.pending, flow.pending == 0 ? flow.y : 0, section});
            }
            ++flow.pending;
        }
    };
    auto newPage = [&](int pages) { flow = nextPage(flow, pages); };
    const int count = std::min<int>(layout->lineCount(), int(lines.lines.size()));
    for (int k = 0; k < count; ++k) {
        const LineInfo& info = lines.lines[std::size_t(k)];
        if (honourBreaks && info.leadingBreaks > 0) {
            addBreaks(info.leadingBreaks, info.leadingSection);
        }
        if (flow.pending > 0) {
            newPage(flow.pending);
        }
        bool atTop = flow.y <= epsilon;
        if (k == 0) {
            flow.y += lines.topMargin;
        }
        NoteFill notes = withNotes(flow.notes, info.notes);
        if (!atTop && flow.y + info.height > height - notes.reserve(noteLimit()) + epsilon) {
            // The line goes to the next page, and its notes with it.
            newPage(1);
            notes = withNotes(flow.notes, info.notes);
        }
        QTextLine line = layout->lineAt(k);
        line.setPosition(QPointF(line.x(), linePageTop(flow.page) + flow.y));
        flow.y += info.height;
        flow.notes = std::move(notes);
        if (honourBreaks && info.trailingBreaks > 0) {
            addBreaks(info.trailingBreaks, info.trailingSection);
        }
    }
    flow.y += lines.bottomMargin;
    return flow;
}

PagedLayout::Flow PagedLayout::placeCell(CellBox& cell, Flow flow, bool mayBreak)
{
    const qreal height = m_geometry.contentHeight();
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
        for (int k = 0; k < count; ++k) {
            const LineInfo& info = lines.lines[std::size_t(k)];
            NoteFill notes = withNotes(flow.notes, info.notes);
            if (mayBreak && flow.y > epsilon &&
                flow.y + info.height > height - notes.reserve(noteLimit()) + epsilon) {
                flow = nextPage(flow, 1);
                flow.y = cell.padTop;
                notes = withNotes(flow.notes, info.notes);
            }
            QTextLine line = layout->lineAt(k);
            line.setPosition(QPointF(line.x(), linePageTop(flow.page) + flow.y));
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
    const qreal limit = noteLimit();
    if (m_noteAreas && flow.notes.height > 0) {
        m_noteAreas->emplace_back(flow.page, flow.notes.reserve(limit));
    }
    NoteFill notes = flow.notes.next(limit);
    // Pages skipped by breaks in a row take waiting notes too.
    for (int k = 1; k < pages; ++k) {
        if (m_noteAreas && notes.height > 0) {
            m_noteAreas->emplace_back(flow.page + k, notes.reserve(limit));
        }
        notes = notes.next(limit);
    }
    flow.page += pages;
    flow.y = 0;
    flow.pending = 0;
    flow.notes = std::move(notes);
    return flow;
}

PagedLayout::NoteFill PagedLayout::withNotes(const NoteFill& fill, const std::vector<qreal>& notes) const
{
    if (notes.empty()) {
        return fill;
    }
    NoteFill result = fill;
    for (const qreal note : notes) {
        result.add(note, noteLimit());
    }
    return result;
}

bool PagedLayout::NoteFill::add(qreal entry, qreal limit)
{
    if (height <= 0) {
        height = noteAreaTop + entry;
        return true;
    }
    if (!full && height + entry <= limit + 1e-6) {
        height += entry;
        return true;
    }
    full = true;
    waiting.push_back(entry);
    return false;
}

PagedLayout::NoteFill PagedLayout::NoteFill::next(qreal limit) const
{
    NoteFill fill;
    for (const qreal entry : waiting) {
        fill.add(entry, limit);
    }
    return fill;
}

PagedLayout::Flow PagedLayout::placeRows(TableBox& box, int firstRow, int lastRow, Flow flow, bool mayBreak)
{
    // A cell spanning rows ends on its last row, which grows to hold it.
    std::vector<Flow> spanEnd(std::size_t(lastRow - firstRow + 1), flow);
    Flow start = flow;
    for (int r = firstRow; r <= lastRow; ++r) {
        box.rowStart[std::size_t(r)] = start;
        Flow end = start;
        if (flowBefore(end, spanEnd[std::size_t(r - firstRow)])) {
            end = spanEnd[std::size_t(r - firstRow)];
        }
        // The cells of a row share their page's note area: each starts with
        // the notes of the cells before it.
        Flow running = start;
        for (CellBox& cell : box.cells) {
            if (cell.row != r) {
                continue;
            }
            Flow cellStart = start;
            cellStart.notes = running.notes;
            const Flow cellEnd = placeCell(cell, cellStart, mayBreak);
            if (cellEnd.page == start.page) {
                running.notes = cellEnd.notes;
            }
            const int lastOfCell = std::min(lastRow, r + cell.rowSpan - 1);
            Flow& target = lastOfCell == r ? end : spanEnd[std::size_t(lastOfCell - firstRow)];
            if (flowBefore(target, cellEnd)) {
                target = cellEnd;
            }
        }
        if (end.page == start.page) {
            end.notes = running.notes;
        }
        box.rowEnd[std::size_t(r)] = end;
        start = end;
    }
    return start;
}

PagedLayout::Flow PagedLayout::placeTable(Item& item, Flow flow)
{
    TableBox& box = *item.box;
    const QTextTableFormat format = item.table->format();
    const qreal height = m_geometry.contentHeight();
    if (flow.pending > 0) {
        flow = nextPage(flow, flow.pending);
    }
    if (flow.y > epsilon) {
        flow.y += format.topMargin();
    }
    const int rows = int(box.rowStart.size());
    item.firstPage = flow.page;
    for (int r = 0; r < rows;) {
        const int last = box.groupEnd[std::size_t(r)];
        auto overflows = [&](const Flow& end) {
            const qreal reserve = (end.page == flow.page ? end.notes : flow.notes).reserve(noteLimit());
            return end.y > height - reserve + epsilon;
        };
        Flow end = placeRows(box, r, last, flow, false);
        if (overflows(end) && flow.y > epsilon) {
            flow = nextPage(flow, 1);
            end = placeRows(box, r, last, flow, false);
        }
        if (overflows(end)) {
            end = placeRows(box, r, last, flow, true);
        }
        if (r == 0) {
            item.firstPage = box.rowStart.front().page;
        }
        flow = end;
        r = last + 1;
    }
    item.lastPage = flow.page;
    flow.y += format.bottomMargin();
    return flow;
}

// ---------------------------------------------------------------- queries

std::optional<PagedLayout::PageEnd> PagedLayout::pageEnd(int page) const
{
    if (page < 0 || page >= int(m_pages.size())) {
        return std::nullopt;
    }
    return m_pages[std::size_t(page)].end;
}

qreal PagedLayout::noteReserve(int page) const
{
    if (page < 0 || page >= int(m_pages.size())) {
        return 0;
    }
    return m_pages[std::size_t(page)].reserve;
}

int PagedLayout::pageOfPosition(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0) {
        return 0;
    }
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    const qreal y = line.isValid() ? line.y() : block.layout()->lineAt(0).y();
    return std::clamp(int(y / pageStride()), 0, m_pageCount - 1);
}

int PagedLayout::pageStartPosition(int page) const
{
    if (page < 0 || page >= int(m_pages.size())) {
        return -1;
    }
    const qreal top = page * pageStride();
    const qreal bottom = top + m_geometry.height;
    int best = -1;
    auto consider = [&](const QTextBlock& block) {
        const QTextLayout* layout = block.layout();
        for (int k = 0; k < layout->lineCount(); ++k) {
            const QTextLine line = layout->lineAt(k);
            if (line.y() >= top && line.y() < bottom) {
                const int pos = block.position() + line.textStart();
                best = best < 0 ? pos : std::min(best, pos);
                return;
            }
        }
    };
    for (std::size_t i = std::size_t(m_pages[std::size_t(page)].firstItem); i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.firstPage > page) {
            break;
        }
        if (item.box) {
            for (const CellBox& cell : item.box->cells) {
                for (const BlockLines& lines : cell.blocks) {
                    consider(lines.block);
                }
            }
        } else if (item.block.isValid()) {
            consider(item.block);
        }
        if (best >= 0 && !item.box) {
            break;
        }
    }
    return best;
}

void PagedLayout::setObjectSizeOverride(int position, QSizeF size)
{
    const int previous = m_objectOverride.position;
    m_objectOverride = {position, size};
    if (previous >= 0 && previous != position) {
        documentChanged(previous, 1, 1);
    }
    documentChanged(position, 1, 1);
}

void PagedLayout::clearObjectSizeOverride(bool relayoutNow)
{
    const int previous = std::exchange(m_objectOverride.position, -1);
    if (previous >= 0 && relayoutNow && previous < document()->characterCount()) {
        documentChanged(previous, 1, 1);
    }
}

void PagedLayout::resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat& format)
{
    if (posInDocument != m_objectOverride.position) {
        QAbstractTextDocumentLayout::resizeInlineObject(item, posInDocument, format);
        return;
    }
    // As the base class sizes objects: sitting on the baseline.
    item.setWidth(m_objectOverride.size.width());
    item.setAscent(m_objectOverride.size.height());
    item.setDescent(0);
}

QRectF PagedLayout::objectRect(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    const int relative = position - block.position();
    if (!block.isValid() || relative >= block.length() - 1 ||
        block.text().at(relative) != QChar::ObjectReplacementCharacter) {
        return {};
    }
    const QTextLine line = block.layout()->lineForTextPosition(relative);
    if (!line.isValid()) {
        return {};
    }
    qreal height = 0;
    if (position == m_objectOverride.position) {
        height = m_objectOverride.size.height();
    } else {
        QTextCursor cursor(document());
        cursor.setPosition(position + 1);
        const QTextCharFormat format = cursor.charFormat();
        QTextObjectInterface* handler = handlerForObject(format.objectType());
        if (!handler) {
            return {};
        }
        height = handler->intrinsicSize(document(), position, format).height();
    }
    // Objects stand on the baseline, as the base class sizes them.
    const qreal a = line.cursorToX(relative);
    const qreal b = line.cursorToX(relative + 1);
    return QRectF(std::min(a, b), line.y() + line.ascent() - height, std::abs(b - a), height);
}

QRectF PagedLayout::caretRect(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || block.layout()->lineCount() == 0) {
        return QRectF();
    }
    const QTextLayout* layout = block.layout();
    const int relative = position - block.position();
    QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid()) {
        line = layout->lineAt(layout->lineCount() - 1);
    }
    return QRectF(line.cursorToX(relative), line.y(), 1, line.ascent() + line.descent());
}

int PagedLayout::nearestInBlocks(const std::vector<const BlockLines*>& blocks, const QPointF& point, int page,
                                 qreal* distance) const
{
    const qreal top = page * pageStride();
    const qreal bottom = top + m_geometry.height;
    int best = -1;
    for (const BlockLines* lines : blocks) {
        const QTextLayout* layout = lines->block.layout();
        for (int k = 0; k < layout->lineCount(); ++k) {
            const QTextLine line = layout->lineAt(k);
            if (line.y() < top || line.y() >= bottom) {
                continue;
            }
            const qreal lineHeight = line.ascent() + line.descent();
            qreal dy = 0;
            if (point.y() < line.y()) {
                dy = line.y() - point.y();
            } else if (point.y() > line.y() + lineHeight) {
                dy = point.y() - line.y() - lineHeight;
            }
            qreal dx = 0;
            if (point.x() < line.x()) {
                dx = line.x() - point.x();
            } else if (point.x() > line.x() + line.width()) {
                dx = point.x() - line.x() - line.width();
            }
            const qreal d = dy * 1000 + dx;
            if (best < 0 || d < *distance) {
                *distance = d;
                best = lines->block.position() + line.xToCursor(point.x());
            }
        }
    }
    return best;
}

int PagedLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    if (m_pages.empty()) {
        return -1;
    }
    const int page = std::clamp(int(std::floor(point.y() / pageStride())), 0, m_pageCount - 1);
    qreal bestDistance = 0;
    int best = -1;
    auto offer = [&](int position, qreal distance) {
        if (position >= 0 && (best < 0 || distance < bestDistance)) {
            best = position;
            bestDistance = distance;
        }
    };
    for (std::size_t i = std::size_t(m_pages[std::size_t(page)].firstItem); i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.firstPage > page) {
            break;
        }
        if (item.box) {
            // Inside a cell, only that cell's lines are candidates.
            std::vector<const BlockLines*> inCell;
            std::vector<const BlockLines*> all;
            for (const CellBox& cell : item.box->cells) {
                const QRectF rect = cellRect(*item.box, cell, page);
                for (const BlockLines& lines : cell.blocks) {
                    all.push_back(&lines);
                    if (rect.contains(point)) {
                        inCell.push_back(&lines);
                    }
                }
            }
            qreal d = 0;
            const int pos = nearestInBlocks(inCell.empty() ? all : inCell, point, page, &d);
            offer(pos, inCell.empty() ? d : 0);
        } else {
            qreal d = 0;
            const int pos = nearestInBlocks({&item.lines}, point, page, &d);
            offer(pos, d);
        }
    }
    if (accuracy == Qt::ExactHit && bestDistance > 0) {
        return -1;
    }
    return best;
}

// ---------------------------------------------------------------- drawing

void PagedLayout::drawBlockDecoration(QPainter* painter, const BlockLines& lines, qreal left, qreal right,
                                      int firstPage, int lastPage) const
{
    const ParagraphDecoration decoration = paragraphDecoration(lines.block.blockFormat());
    if (decoration.isEmpty()) {
        return;
    }
    const QTextLayout* layout = lines.block.layout();
    // One box per page the paragraph touches.
    int k = 0;
    while (k < layout->lineCount()) {
        const int page = int(layout->lineAt(k).y() / pageStride());
        const qreal top = layout->lineAt(k).y();
        qreal bottom = top;
        while (k < layout->lineCount() && int(layout->lineAt(k).y() / pageStride()) == page) {
            bottom = layout->lineAt(k).y() + lines.lines[std::size_t(k)].height;
            ++k;
        }
        if (page < firstPage || page > lastPage) {
            continue;
        }
        // Shading and borders stand a little outside the text they frame.
        constexpr qreal inset = 4;
        const QRectF box(left - inset, top, right - left + 2 * inset, bottom - top);
        if (decoration.background.style() != Qt::NoBrush) {
            painter->fillRect(box, decoration.background);
        }
        auto stroke = [&](const ParagraphBorder& border, QPointF a, QPointF b) {
            painter->setPen(QPen(border.color, border.width));
            painter->drawLine(a, b);
        };
        if (decoration.top) {
            stroke(*decoration.top, box.topLeft(), box.topRight());
        }
        if (decoration.bottom) {
            stroke(*decoration.bottom, box.bottomLeft(), box.bottomRight());
        }
        if (decoration.left) {
            stroke(*decoration.left, box.topLeft(), box.bottomLeft());
        }
        if (decoration.right) {
            stroke(*decoration.right, box.topRight(), box.bottomRight());
        }
    }
}

void PagedLayout::drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                            const QRectF& clip) const
{
    QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) {
        return;
    }
    const int position = block.position();
    const int length = block.length();
    QList<QTextLayout::FormatRange> selections;
    auto addSelection = [&](const Selection& selection) {
        const int start = selection.cursor.selectionStart() - position;
        const int end = selection.cursor.selectionEnd() - position;
        if (start < length && end > 0 && end > start) {
            QTextLayout::FormatRange range;
            range.start = std::max(0, start);
            range.length = end - range.start;
            range.format = selection.format;
            selections.append(range);
        }
    };
    if (m_drawsExtraSelections) {
        for (const Selection& selection : m_dimmingSelections) {
            addSelection(selection);
        }
        for (const Selection& selection : m_findSelections) {
            addSelection(selection);
        }
    }
    for (const Selection& selection : context.selections) {
        addSelection(selection);
    }
    painter->setPen(context.palette.color(QPalette::Text));
    layout->draw(painter, QPointF(0, 0), selections, clip);

    int caret = context.cursorPosition;
    if (caret < -1) {
        caret = layout->preeditAreaPosition() - (caret + 2);
    } else {
        caret -= position;
    }
    if (caret >= 0 && caret < length) {
        QTextLine line = layout->lineForTextPosition(caret);
        if (line.isValid()) {
            // One device pixel wide at any zoom.
            const qreal scale = std::max<qreal>(1e-6, std::abs(painter->deviceTransform().m11()));
            const QRectF rect(line.cursorToX(caret), line.y(), 1 / scale, line.ascent() + line.descent());
            painter->fillRect(rect, context.palette.color(QPalette::Text));
        }
    }
}

QRectF PagedLayout::cellRect(const TableBox& box, const CellBox& cell, int page) const
{
    const Flow start = box.rowStart[std::size_t(cell.row)];
    const Flow end = box.rowEnd[std::size_t(cell.row + cell.rowSpan - 1)];
    if (page < start.page || page > end.page) {
        return QRectF();
    }
    const qreal top = linePageTop(page) + (page == start.page ? start.y : 0);
    const qreal bottom = linePageTop(page) + (page == end.page ? end.y : m_geometry.contentHeight());
    const qreal left = box.columnX[std::size_t(cell.column)];
    const qreal right = box.columnX[std::size_t(cell.column + cell.columnSpan)];
    return QRectF(left, top, right - left, bottom - top);
}

void PagedLayout::drawTable(QPainter* painter, const PaintContext& context, const Item& item, int firstPage,
                            int lastPage, const QRectF& clip) const
{
    QTextTable* table = item.table;
    if (!table) {
        return;
    }
    drawTableFrame(painter, *item.box, *table, firstPage, lastPage);
    for (const CellBox& cell : item.box->cells) {
        for (const BlockLines& lines : cell.blocks) {
            drawBlock(painter, context, lines.block, clip);
        }
    }
}

// Backgrounds and borders of the table and of the tables inside its cells,
// outer first; the text goes over them.
void PagedLayout::drawTableFrame(QPainter* painter, const TableBox& box, QTextTable& table, int firstPage,
                                 int lastPage) const
{
    const QTextTableFormat format = table.format();
    const QBrush tableBrush =
        format.borderBrush().style() == Qt::NoBrush ? QBrush(Qt::black) : format.borderBrush();
    for (const CellBox& cell : box.cells) {
        const QTextTableCellFormat cellFormat =
            table.cellAt(cell.row, cell.column).format().toTableCellFormat();
        const QBrush background = cellFormat.background();
        for (int page = std::max(firstPage, box.rowStart[std::size_t(cell.row)].page);
             page <= std::min(lastPage, box.rowEnd[std::size_t(cell.row + cell.rowSpan - 1)].page); ++page) {
            const QRectF rect = cellRect(box, cell, page);
            if (rect.isEmpty()) {
                continue;
            }
            if (background.style() != Qt::NoBrush) {
                painter->fillRect(rect, background);
            }
            // Collapsed borders: every cell strokes its own edges on the
            // grid line, so neighbours share one line.
            auto edge = [&](QTextFormat::Property width, QTextFormat::Property brush, QPointF a, QPointF b) {
                const qreal w = cellFormat.hasProperty(width) ? cellFormat.doubleProperty(width) : box.border;
                if (w <= 0) {
                    return;
                }
                const QBrush b2 =
                    cellFormat.hasProperty(brush) ? cellFormat.brushProperty(brush) : tableBrush;
                painter->setPen(QPen(b2, w, Qt::SolidLine, Qt::SquareCap));
                painter->drawLine(a, b);
            };
            edge(QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderBrush, rect.topLeft(),
                 rect.topRight());
            edge(QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderBrush,
                 rect.bottomLeft(), rect.bottomRight());
            edge(QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderBrush, rect.topLeft(),
                 rect.bottomLeft());
            edge(QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderBrush, rect.topRight(),
                 rect.bottomRight());
        }
        for (const NestedBox& nested : cell.nested) {
            if (nested.table) {
                drawTableFrame(painter, *nested.box, *nested.table, firstPage, lastPage);
            }
        }
    }
}

void PagedLayout::draw(QPainter* painter, const PaintContext& context)
{
    if (m_pages.empty()) {
        return;
    }
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    const int firstPage = std::clamp(int(std::floor(clip.top() / pageStride())), 0, m_pageCount - 1);
    const int lastPage = std::clamp(int(std::floor(clip.bottom() / pageStride())), 0, m_pageCount - 1);
    painter->save();
    for (std::size_t i = std::size_t(m_pages[std::size_t(firstPage)].firstItem); i < m_items.size(); ++i) {
        const Item& item = m_items[i];
        if (item.firstPage > lastPage) {
            break;
        }
        if (item.box) {
            drawTable(painter, context, item, firstPage, lastPage, clip);
        } else {
            const QTextBlockFormat format = item.block.blockFormat();
            drawBlockDecoration(painter, item.lines, m_geometry.marginLeft + format.leftMargin(),
                                m_geometry.width - m_geometry.marginRight - format.rightMargin(), firstPage,
                                lastPage);
            drawBlock(painter, context, item.block, clip);
        }
    }
    painter->restore();
}

} // namespace tarno
