#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QTextCursor>

#include <optional>

class QGraphicsItem;
class QTextFormat;

namespace tarno {

class PagedLayout;
class PageTextItem;

// The picture picked with the mouse in the page text, shown with a frame and
// a square handle on its bottom-right corner (both scene items over the
// text); dragging the handle resizes the picture.
//
// The selection belongs to the view: it moves neither the caret nor the text
// selection, and picture commands act on the caret's paragraph, not on it.
// It follows its picture while text is edited before it, and shows nothing
// once its position no longer holds a picture. The page text clears it when
// the caret moves away from the picture.
//
// While the handle is dragged only the layout shows the new size; the text
// changes once, when the mouse is released, so a whole drag is one undo step
// and the document hears of it once. The size lives in the picture's object
// format, which layout and saving both read.
class PictureSelection : public QObject
{
    Q_OBJECT
public:
    // In points, the layout's unit: the drawn handle's side, how far beyond
    // it a press still takes the handle, and the smallest side a drag leaves.
    static constexpr qreal handleSize = 20;
    static constexpr qreal handleReach = 4;
    static constexpr qreal minimumSide = 32;

    PictureSelection(PageTextItem* item, PagedLayout* layout);

    // The position of the picture drawn under a point (item coordinates), or
    // -1. Pictures are inserted pictures, opened ones once drawn, and
    // formulas; rules are not.
    int pictureAt(const QPointF& point) const;

    // A press of the primary button in the text. On a picture it selects it
    // and takes the press (true); elsewhere it clears any selection and
    // leaves the press to the text (false).
    bool press(const QPointF& point);

    // The selected picture's position, or -1.
    int selectedPosition() const;
    // Selects the picture at a position; any other position clears.
    void select(int position);
    void clear() { select(-1); }

    // Of the selected picture, in item coordinates; null without one.
    QRectF pictureRect() const;
    QRectF handleRect() const;
    // The drawn handle grown by handleReach on every side.
    QRectF handleHitRect() const;

    QGraphicsItem* frameItem() const;
    QGraphicsItem* handleItem() const;

    // The handle drag, in item coordinates. Only horizontal motion counts;
    // the picture keeps its proportions within the text width, and neither
    // side goes below minimumSide.
    bool beginResize(const QPointF& point);
    void dragTo(const QPointF& point);
    void endResize();
    bool isResizing() const { return m_resize.has_value(); }

private:
    bool isSelectablePicture(const QTextFormat& format) const;
    void updateItems();

    PageTextItem* m_item;
    PagedLayout* m_layout;
    // Null when nothing is selected; a cursor so that edits before the
    // picture carry the selection along.
    QTextCursor m_selected;
    QGraphicsItem* m_frame = nullptr;  // owned by the text item
    QGraphicsItem* m_handle = nullptr; // owned by the text item
    struct Resize
    {
        int position = -1;
        QSizeF original;
        QSizeF current;
        QPointF start;
        qreal aspect = 1;
    };
    std::optional<Resize> m_resize;
};

} // namespace tarno
