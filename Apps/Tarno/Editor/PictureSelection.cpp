/*
 * Marks one picture in the page text as selected and lets it be resized by dragging its corner. A
 * press hit-tests the layout for a picture character and keeps a text cursor in front of it; the
 * rectangles for frame and handle are worked out afresh from that cursor. The handle passes its
 * mouse events on as a fixed sequence of begin, drag and end. While the drag runs, the size lives
 * only in the layout's override, and the document is edited once, on release.
 */
#include "Editor/PictureSelection.h"

#include "Document/Text/Attachments.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QGraphicsItem>
#include <QGraphicsSceneMouseEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QTextDocument>

#include <algorithm>
#include <utility>

namespace tarno {

namespace {

QColor accentColor()
{
    // Looked up at each paint, so a changed palette shows at the next repaint.
    return QGuiApplication::palette().color(QPalette::Highlight);
}

// The frame around the selected picture: drawn inside the picture's
// rectangle, so it never covers the text around it. Clicks go through it to
// the text (and the picture) below.
class FrameItem : public QGraphicsItem
{
public:
    explicit FrameItem(QGraphicsItem* parent) : QGraphicsItem(parent)
    {
        setAcceptedMouseButtons(Qt::NoButton);
    }

    void setRect(const QRectF& rect)
    {
        if (rect != m_rect) {
            // Must come before the assignment: the scene still needs the old bounds, which
            // boundingRect() reads from m_rect.
            prepareGeometryChange();
            m_rect = rect;
        }
    }
    QRectF boundingRect() const override { return m_rect; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        constexpr qreal width = 3;
        painter->save();
        painter->setPen(QPen(accentColor(), width));
        painter->setBrush(Qt::NoBrush);
        // A pen paints half its width on either side of its line, so the line moves in by 1.5. A
        // 100 by 50 picture gets a 97 by 47 outline whose stroke ends at the picture's edge.
        painter->drawRect(m_rect.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        painter->restore();
    }

private:
    QRectF m_rect;
};

// The square on the frame's bottom-right corner. Its shape is the whole hit
// area, a little larger than the square drawn, so a press near the corner
// still starts a resize; the view shows the resize cursor over it.
class HandleItem : public QGraphicsItem
{
public:
    HandleItem(PictureSelection* selection, QGraphicsItem* parent)
        : QGraphicsItem(parent), m_selection(selection)
    {
        setCursor(Qt::SizeFDiagCursor);
        setAcceptedMouseButtons(Qt::LeftButton);
    }

    void setRects(const QRectF& drawn, const QRectF& hit)
    {
        // Only the hit area is the item's bounds, so only its change is a geometry change. The
        // drawn square may differ on its own, hence the update() below.
        if (hit != m_hit) {
            prepareGeometryChange();
        }
        m_drawn = drawn;
        m_hit = hit;
        update();
    }
    QRectF boundingRect() const override { return m_hit; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) override
    {
        constexpr qreal width = 2;
        painter->save();
        painter->fillRect(m_drawn, Qt::white);
        painter->setPen(QPen(accentColor(), width));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(m_drawn.adjusted(width / 2, width / 2, -width / 2, -width / 2));
        painter->restore();
    }

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override
    {
        // Points go over in the text item's coordinates, the ones the layout's rectangles use.
        // Ignoring a refused press offers it to the items below, and this handle then gets no
        // moves for it.
        if (!m_selection->beginResize(mapToParent(event->pos()))) {
            event->ignore();
        }
    }
    void mouseMoveEvent(QGraphicsSceneMouseEvent* event) override
    {
        m_selection->dragTo(mapToParent(event->pos()));
    }
    void mouseReleaseEvent(QGraphicsSceneMouseEvent*) override { m_selection->endResize(); }

private:
    PictureSelection* m_selection;
    QRectF m_drawn;
    QRectF m_hit;
};

} // namespace

PictureSelection::PictureSelection(PageTextItem* item, PagedLayout* layout)
    : QObject(item), m_item(item), m_layout(layout)
{
    // Both are children of the text item, which deletes them and gives them its coordinates. The
    // handle is made second, so it stacks above the frame.
    m_frame = new FrameItem(item);
    m_handle = new HandleItem(this, item);
    m_frame->hide();
    m_handle->hide();
    // The layout reports every change it lays out; the frame follows its
    // picture through edits, drags, undo and page changes alike.
    connect(layout, &QAbstractTextDocumentLayout::update, this, [this] {
        if (!m_selected.isNull()) {
            updateItems();
        }
    });
}

QGraphicsItem* PictureSelection::frameItem() const
{
    return m_frame;
}

QGraphicsItem* PictureSelection::handleItem() const
{
    return m_handle;
}

bool PictureSelection::isSelectablePicture(const QTextFormat& format) const
{
    if (format.objectType() == TextObjects::image || format.objectType() == TextObjects::formula) {
        return true;
    }
    if (format.objectType() != TextObjects::lazyImage) {
        return false;
    }
    // A picture of an opened document counts once it has been drawn: one
    // whose bytes fail shows only a placeholder.
    auto* handler =
        dynamic_cast<LazyImageAttachmentCell*>(m_layout->handlerForObject(TextObjects::lazyImage));
    return handler && handler->isLoaded(format);
}

int PictureSelection::pictureAt(const QPointF& point) const
{
    QTextDocument* text = m_item->document();
    const int position = m_layout->hitTest(point, Qt::FuzzyHit);
    // A fuzzy hit gives the nearest cursor position, which is after the picture when its right
    // half is hit. With a picture at character 7 the hit may be 7 or 8, so both 7 and the
    // character before 8 are tried. The last character is the document's closing paragraph
    // separator and is left out.
    for (const int c : {position, position - 1}) {
        if (c < 0 || c >= text->characterCount() - 1 || !m_layout->objectRect(c).contains(point)) {
            continue;
        }
        QTextCursor cursor(text);
        // A cursor's charFormat() describes the character before it, so reading character c takes
        // position c + 1.
        cursor.setPosition(c + 1);
        if (isSelectablePicture(cursor.charFormat())) {
            return c;
        }
    }
    return -1;
}

bool PictureSelection::press(const QPointF& point)
{
    const int picture = pictureAt(point);
    // A press beside every picture passes -1 here, which clears the selection.
    select(picture);
    return picture >= 0;
}

int PictureSelection::selectedPosition() const
{
    return m_selected.isNull() ? -1 : m_selected.position();
}

void PictureSelection::select(int position)
{
    if (position < 0) {
        m_selected = QTextCursor();
    } else {
        // A cursor moves with edits, where a plain number would go stale: with the picture at 10,
        // typing three characters at 4 makes it 13.
        m_selected = QTextCursor(m_item->document());
        m_selected.setPosition(position);
    }
    updateItems();
}

QRectF PictureSelection::pictureRect() const
{
    const int position = selectedPosition();
    // Checked again at every call, since an edit may have removed the picture or shortened the
    // text. The empty result then hides both items.
    if (position < 0 || position >= m_item->document()->characterCount() - 1) {
        return {};
    }
    QTextCursor cursor(m_item->document());
    cursor.setPosition(position + 1);
    if (!isSelectablePicture(cursor.charFormat())) {
        return {};
    }
    return m_layout->objectRect(position);
}

QRectF PictureSelection::handleRect() const
{
    const QRectF picture = pictureRect();
    // Without this test a missing picture would give a real square around the origin.
    if (picture.isNull()) {
        return {};
    }
    const QPointF corner = picture.bottomRight();
    // Centred on the corner, so three quarters of the square lie outside the picture.
    return QRectF(corner - QPointF(handleSize / 2, handleSize / 2), QSizeF(handleSize, handleSize));
}

QRectF PictureSelection::handleHitRect() const
{
    const QRectF handle = handleRect();
    return handle.isNull() ? handle : handle.adjusted(-handleReach, -handleReach, handleReach, handleReach);
}

void PictureSelection::updateItems()
{
    const QRectF picture = pictureRect();
    const bool shown = !picture.isNull();
    static_cast<FrameItem*>(m_frame)->setRect(picture);
    static_cast<HandleItem*>(m_handle)->setRects(handleRect(), handleHitRect());
    m_frame->setVisible(shown);
    m_handle->setVisible(shown);
}

bool PictureSelection::beginResize(const QPointF& point)
{
    if (!handleHitRect().contains(point)) {
        return false;
    }
    const int position = selectedPosition();
    QTextCursor cursor(m_item->document());
    cursor.setPosition(position + 1);
    const QSizeF size = objectSize(cursor.charFormat());
    if (size.isEmpty()) {
        return false;
    }
    // The aspect is height over width, 0.5 for a picture of 200 by 100. The lower bound of 1 on
    // the divisor keeps a very narrow picture from blowing it up.
    m_resize = Resize{position, size, size, point, size.height() / std::max(size.width(), 1.0)};
    return true;
}

void PictureSelection::dragTo(const QPointF& point)
{
    if (!m_resize) {
        return;
    }
    const qreal maxWidth = m_layout->geometry().contentWidth();
    // Measured from the size and point at the press, so rounding and limits don't add up over many
    // moves. The content width is applied last and wins over the minimum side.
    const qreal width = std::min(
        std::max(m_resize->original.width() + point.x() - m_resize->start.x(), minimumSide), maxWidth);
    // Only sideways movement counts; the height follows. Dragging 200 by 100 right by 50 gives 250
    // by 125, if that fits the content width.
    const QSizeF size(width, std::max(width * m_resize->aspect, minimumSide));
    if (size == m_resize->current) {
        return;
    }
    m_resize->current = size;
    m_layout->setObjectSizeOverride(m_resize->position, size);
}

void PictureSelection::endResize()
{
    if (!m_resize) {
        return;
    }
    // Taken out before the edit, so the drag is already over when the layout reports its changes,
    // and a second call does nothing.
    const Resize resize = *std::exchange(m_resize, std::nullopt);
    const bool changed = resize.current != resize.original;
    // The edit below lays the paragraph out again at the new size.
    m_layout->clearObjectSizeOverride(!changed);
    if (changed) {
        QTextCursor edit(m_item->document());
        edit.setPosition(resize.position);
        // Selects just the picture's one character, so the merge leaves its neighbours' formats
        // alone.
        edit.setPosition(resize.position + 1, QTextCursor::KeepAnchor);
        QTextCharFormat size;
        size.setProperty(QTextFormat::ImageWidth, resize.current.width());
        size.setProperty(QTextFormat::ImageHeight, resize.current.height());
        m_item->setFollowsCaretOnEdit(false);
        // Merging replaces just the two size properties and keeps the rest of the picture's
        // format.
        edit.mergeCharFormat(size);
        m_item->setFollowsCaretOnEdit(true);
    }
    updateItems();
}

} // namespace tarno
