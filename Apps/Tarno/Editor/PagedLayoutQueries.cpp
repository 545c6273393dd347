// What the placed layout answers: where a position is, which page holds it,
// which position lies under a point, and the rectangles of objects.
#include "Editor/PagedLayout.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/CheckBoxAttachment.h"

#include <QFontMetricsF>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextObjectInterface>

#include <algorithm>
#include <limits>

namespace tarno {

// Answers only from the pages already placed and never lays out more, so a page not reached yet
// gives nullopt just as a negative one does.
std::optional<PagedLayout::PageEnd> PagedLayout::pageEnd(int page) const
{
    if (page < 0 || page >= int(m_pages.size())) {
        return std::nullopt;
    }
    return m_pages[std::size_t(page)].end;
}

// A page that is not placed reserves nothing, so a 0 from here does not prove that the page
// exists.
qreal PagedLayout::noteReserve(int page) const
{
    if (page < 0 || page >= int(m_pages.size())) {
        return 0;
    }
    return m_pages[std::size_t(page)].reserve;
}

// The page is that of the line holding the position, not of its paragraph: a paragraph running
// over a page's end answers differently for its early and late positions. A position outside the
// document, or in a block without lines, counts as page 0.
int PagedLayout::pageOfPosition(int position) const
{
    // Lines have their final y only once the layout has reached them, so this must come before any
    // line is read.
    needLaidOut(position);
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0) {
        return 0;
    }
    const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
    // If no line holds the offset, the paragraph's first line stands in for it.
    const qreal y = line.isValid() ? line.y() : block.layout()->lineAt(0).y();
    return std::clamp(pageAt(y), 0, m_pageCount - 1);
}

// Gives the smallest position among the lines whose top lies in the page's body, or -1 when there
// is no such page or no line starts on it.
int PagedLayout::pageStartPosition(int page) const
{
    if (page >= int(m_pages.size())) {
        // Which position a later page starts with is not known beforehand, so the layout is asked
        // to go as far as it can before the page is looked up again.
        needLaidOut(std::numeric_limits<int>::max());
    }
    if (page < 0 || page >= int(m_pages.size())) {
        return -1;
    }
    // The range is half open: with a top of 1000 and a height of 700, a line at 1000 is on the
    // page and one at 1700 is not.
    const qreal top = pageTop(page);
    const qreal bottom = top + bodyOf(page).height;
    int best = -1;
    // A block's lines run in text order, so its first line on the page gives its smallest position
    // and the rest can be skipped. Between blocks the minimum is needed, as cells standing side by
    // side share the page.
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
    // Starts at the first item the page holds and stops at the first one beginning on a later
    // page, which relies on the items' first pages never going down.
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
        // A plain paragraph with a line on the page settles the answer. After a table the search
        // goes on, and the minimum keeps the table's position if it is smaller.
        if (best >= 0 && !item.box) {
            break;
        }
    }
    return best;
}

// Only one object can have an override at a time. It is stored before documentChanged, because
// resizeInlineObject reads it while the lines are made again.
void PagedLayout::setObjectSizeOverride(int position, QSizeF size)
{
    const int previous = m_objectOverride.position;
    m_objectOverride = {position, size};
    // The object that loses its override needs its own size back, so its line is laid out too. One
    // character removed and one added tells the layout that the text's length is unchanged.
    if (previous >= 0 && previous != position) {
        documentChanged(previous, 1, 1);
    }
    documentChanged(position, 1, 1);
}

void PagedLayout::clearObjectSizeOverride(bool relayoutNow)
{
    // The override is cleared first, so that the layout below already sees the object's own size.
    // A position of -1 means none; the size left behind is then not read.
    const int previous = std::exchange(m_objectOverride.position, -1);
    // The text may have become shorter since the override was set, so a position past its end is
    // not laid out. Without relayoutNow the lines keep the overridden size until something else
    // lays them out.
    if (previous >= 0 && relayoutNow && previous < document()->characterCount()) {
        documentChanged(previous, 1, 1);
    }
}

void PagedLayout::resizeInlineObject(QTextInlineObject item, int posInDocument, const QTextFormat& format)
{
    // A picture the text flows around stands apart from its line, which is
    // no wider or taller for it.
    if (wrapsText(format)) {
        item.setWidth(0);
        item.setAscent(0);
        item.setDescent(0);
        return;
    }
    if (posInDocument != m_objectOverride.position) {
        QAbstractTextDocumentLayout::resizeInlineObject(item, posInDocument, format);
        if (isCheckBox(format)) {
            // A check box stands in its line as a letter of its text does:
            // the line is as tall as a line of that text, and only a box
            // larger than the text's ascent and descent adds above them.
            const QFontMetricsF metrics(
                QFont(format.toCharFormat().font().resolve(document()->defaultFont()), &m_device));
            // Read before the ascent and descent are overwritten below, since the box's height is
            // known only from what the base class has just set.
            const qreal side = item.ascent() + item.descent();
            item.setDescent(metrics.descent());
            // With a text ascent of 12 and descent of 3, a box of 10 keeps the ascent at 12, while
            // a box of 20 raises it to 17, so that 17 and 3 make up its height.
            item.setAscent(std::max(metrics.ascent(), side - metrics.descent()));
        }
        return;
    }
    // As the base class sizes objects: sitting on the baseline.
    item.setWidth(m_objectOverride.size.width());
    item.setAscent(m_objectOverride.size.height());
    item.setDescent(0);
}

void PagedLayout::drawInlineObject(QPainter* painter, const QRectF& rect, QTextInlineObject object,
                                   int posInDocument, const QTextFormat& format)
{
    // A picture with text around it got no room in its line, so drawing it at the line's place
    // would be wrong; objectRect tells where it stands.
    if (!wrapsText(format))
        QAbstractTextDocumentLayout::drawInlineObject(painter, rect, object, posInDocument, format);
}

// Gives an empty rectangle when the position holds no object, has no line, or has an object type
// without a handler.
QRectF PagedLayout::objectRect(int position) const
{
    needLaidOut(position);
    const QTextBlock block = document()->findBlock(position);
    const int relative = position - block.position();
    // The block's length counts its separator: five characters make a length of 6, and offset 5 is
    // refused. Together with the validity test before it, this keeps at() within the text.
    if (!block.isValid() || relative >= block.length() - 1 ||
        block.text().at(relative) != QChar::ObjectReplacementCharacter) {
        return {};
    }
    // A picture the text flows around is where the placing put it.
    if (const std::size_t index = itemIndexAt(position); index < m_items.size() && !m_items[index].table) {
        if (const Wrapping* wrapping = m_items[index].lines.wrapping.get()) {
            // Both lists are walked only as far as the shorter one. A picture without a rectangle
            // yet falls through to the place its line gives it.
            for (std::size_t k = 0; k < wrapping->pictures.size() && k < wrapping->rects.size(); ++k) {
                if (wrapping->pictures[k].offset == relative)
                    return wrapping->rects[k];
            }
        }
    }
    const QTextLine line = block.layout()->lineForTextPosition(relative);
    if (!line.isValid()) {
        return {};
    }
    qreal height = 0;
    // While a size is overridden the handler would still answer with the object's own size, so the
    // height comes from the override.
    if (position == m_objectOverride.position) {
        height = m_objectOverride.size.height();
    } else {
        QTextCursor cursor(document());
        // A cursor's format is that of the character before it, so it has to stand after the
        // object to read the object's format.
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
    // The bottom is the baseline: a line at 100 with an ascent of 40 puts an object 30 high from
    // 110 to 140.
    return QRectF(std::min(a, b), line.y() + line.ascent() - height, std::abs(b - a), height);
}

// The rectangle is one unit wide and as tall as the line. It is null only when the position has no
// line, which callers test for.
QRectF PagedLayout::caretRect(int position) const
{
    needLaidOut(position);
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

// Returns -1 and leaves distance unwritten when none of the blocks has a line on the page. The
// first line met is taken whatever distance held before.
int PagedLayout::nearestInBlocks(const std::vector<const BlockLines*>& blocks, const QPointF& point, int page,
                                 qreal* distance) const
{
    const qreal top = pageTop(page);
    const qreal bottom = top + bodyOf(page).height;
    int best = -1;
    for (const BlockLines* lines : blocks) {
        const QTextLayout* layout = lines->block.layout();
        for (int k = 0; k < layout->lineCount(); ++k) {
            const QTextLine line = layout->lineAt(k);
            // A block can go on over several pages, so its lines on other pages are passed over.
            if (line.y() < top || line.y() >= bottom) {
                continue;
            }
            // A line that takes no room (the empty paragraph Qt keeps
            // before a table at a cell's start) is met only where it stands:
            // over the height its font would give it lie the table's first
            // row's lines, which a click there means.
            const bool takesRoom =
                std::size_t(k) >= lines->lines.size() || lines->lines[std::size_t(k)].height > 0;
            const qreal lineHeight = takesRoom ? line.ascent() + line.descent() : 0;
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
            // Height outweighs width: a line level with the point but 500 to its side scores 500
            // and beats one a single unit above it, which scores 1000. On a tie the earlier line
            // stays.
            const qreal d = dy * 1000 + dx;
            if (best < 0 || d < *distance) {
                *distance = d;
                best = lines->block.position() + line.xToCursor(point.x());
            }
        }
    }
    return best;
}

// Finds the page under the point, then the nearest line among that page's items. It asks for no
// further layout, so it answers for the pages placed so far and gives -1 when there are none.
int PagedLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    if (m_pages.empty()) {
        return -1;
    }
    const int page = std::clamp(pageAt(point.y()), 0, m_pageCount - 1);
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
                // The cell's rectangle is taken for this page, as a table can stretch over
                // several.
                const QRectF rect = cellRect(*item.box, cell, page);
                for (const BlockLines& lines : cell.blocks) {
                    all.push_back(&lines);
                    if (rect.contains(point)) {
                        inCell.push_back(&lines);
                    }
                }
            }
            qreal d = 0;
            // A point in none of the cells, such as one beside the table, is measured against the
            // lines of all of them.
            const int pos = nearestInBlocks(inCell.empty() ? all : inCell, point, page, &d);
            // Anywhere inside a cell counts as distance 0, so the empty room below a cell's text
            // is still an exact hit on that cell.
            offer(pos, inCell.empty() ? d : 0);
        } else {
            qreal d = 0;
            const int pos = nearestInBlocks({&item.lines}, point, page, &d);
            offer(pos, d);
        }
    }
    // An exact hit needs a distance of 0. When nothing was found bestDistance is still 0, and the
    // -1 in best is returned further down.
    if (accuracy == Qt::ExactHit && bestDistance > 0) {
        return -1;
    }
    // A page past the text, holding only notes that go on from it: the
    // nearest text is where the text ends.
    if (best < 0 && accuracy == Qt::FuzzyHit && !m_items.empty() &&
        m_pages[std::size_t(page)].firstItem >= int(m_items.size())) {
        // The document's character count includes its final separator, so the last place for a
        // caret is one less.
        return std::max(0, document()->characterCount() - 1);
    }
    return best;
}

} // namespace tarno
