#include "Editor/PageTextItem.h"

#include "Editor/PagedLayout.h"

#include <QKeyEvent>
#include <QStyleOptionGraphicsItem>
#include <QTextCursor>
#include <QTextDocument>

namespace tarno {

PageTextItem::PageTextItem(QTextDocument* document, PagedLayout* layout, QGraphicsItem* parent)
    : QGraphicsTextItem(parent), m_layout(layout)
{
    setDocument(document);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    // Without this the item is asked to paint its whole bounding rectangle,
    // every page, on each repaint.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    // The editing control asks its item to show the caret after every move;
    // route that request through autoScrollAllowed().
    for (QObject* child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            disconnect(child, SIGNAL(visibilityRequest(QRectF)), this, nullptr);
            connect(child, SIGNAL(visibilityRequest(QRectF)), this, SLOT(showRequested(QRectF)));
        }
    }
}

void PageTextItem::showRequested(const QRectF& rect)
{
    if (m_autoScroll && hasFocus()) {
        ensureVisible(rect, 0, 0);
    }
}

void PageTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The base class frames the whole document when focused or selected.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    QGraphicsTextItem::paint(painter, &plain, widget);
}

void PageTextItem::movePage(int direction, bool keepAnchor)
{
    QTextCursor cursor = textCursor();
    const QRectF caret = m_layout->caretRect(cursor.position());
    if (caret.isNull()) {
        return;
    }
    const QPointF target(caret.left(), caret.center().y() + direction * m_layout->pageStride());
    const int position = m_layout->hitTest(target, Qt::FuzzyHit);
    if (position < 0) {
        return;
    }
    cursor.setPosition(position, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    ensureVisible(m_layout->caretRect(position), 0, 24);
}

void PageTextItem::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        movePage(event->key() == Qt::Key_PageDown ? 1 : -1, shift);
        event->accept();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

} // namespace tarno
