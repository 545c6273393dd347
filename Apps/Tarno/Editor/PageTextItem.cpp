#include "Editor/PageTextItem.h"

#include "Editor/LinkOpening.h"
#include "Editor/PagedLayout.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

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
    if (m_autoScroll && !m_skipAutoScroll && hasFocus()) {
        ensureVisible(rect, 0, 0);
    }
}

void PageTextItem::skipAutoScrollThisTurn()
{
    if (!m_skipAutoScroll) {
        m_skipAutoScroll = true;
        QTimer::singleShot(0, this, [this] { m_skipAutoScroll = false; });
    }
}

void PageTextItem::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) &&
        openLinkAt(event->pos())) {
        event->accept();
        return;
    }
    QGraphicsTextItem::mousePressEvent(event);
}

namespace {

// The link target of the character drawn under a point; the layout's own hit
// test is fuzzy and would find a link from anywhere in the margin.
QString anchorUnder(QTextDocument* document, int position, const QPointF& point)
{
    for (const int c : {position, position - 1}) {
        const QTextBlock block = document->findBlock(c);
        if (c < 0 || !block.isValid() || c - block.position() >= block.length() - 1) {
            continue;
        }
        const int inBlock = c - block.position();
        const QTextLine line = block.layout()->lineForTextPosition(inBlock);
        if (!line.isValid()) {
            continue;
        }
        const qreal a = line.cursorToX(inBlock);
        const qreal b = line.cursorToX(inBlock + 1);
        const QRectF glyph(QPointF(std::min(a, b), line.y()),
                           QPointF(std::max(a, b), line.y() + line.height()));
        if (!glyph.contains(point)) {
            continue;
        }
        QTextCursor cursor(document);
        cursor.setPosition(c + 1);
        const QTextCharFormat format = cursor.charFormat();
        if (format.isAnchor() && !format.anchorHref().isEmpty()) {
            return format.anchorHref();
        }
    }
    return {};
}

} // namespace

bool PageTextItem::openLinkAt(const QPointF& point)
{
    const int position = m_layout->hitTest(point, Qt::FuzzyHit);
    const QString href = anchorUnder(document(), position, point);
    if (href.isEmpty()) {
        return false;
    }
    const QUrl url(href);
    // After the click: a confirmation must not open inside the press.
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            if (m_linkHandler) {
                m_linkHandler(url);
                return;
            }
            QGraphicsView* view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
            LinkOpener::standard(view)(url);
        },
        Qt::QueuedConnection);
    return true;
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

bool PageTextItem::sceneEvent(QEvent* event)
{
    // The base class hands Tab and Shift+Tab straight to its editing control,
    // past keyPressEvent; the key rules must see them first.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_keyRules &&
            m_keyRules(this, key)) {
            key->accept();
            return true;
        }
    }
    return QGraphicsTextItem::sceneEvent(event);
}

void PageTextItem::keyPressEvent(QKeyEvent* event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        movePage(event->key() == Qt::Key_PageDown ? 1 : -1, shift);
        event->accept();
        return;
    }
    if (m_keyRules && m_keyRules(this, event)) {
        event->accept();
        return;
    }
    defaultKeyPress(event);
}

void PageTextItem::defaultKeyPress(QKeyEvent* event)
{
    m_edited = false;
    QGraphicsTextItem::keyPressEvent(event);
    if (m_edited && m_inputRules && !event->text().isEmpty()) {
        m_edited = false;
        m_inputRules(this, event->text());
    }
}

void PageTextItem::inputMethodEvent(QInputMethodEvent* event)
{
    m_edited = false;
    const QString typed = event->commitString();
    QGraphicsTextItem::inputMethodEvent(event);
    if (m_edited && m_inputRules && !typed.isEmpty()) {
        m_edited = false;
        m_inputRules(this, typed);
    }
}

} // namespace tarno
