#include "Editor/ZoneItem.h"

#include "Document/Text/BreakCharacters.h"
#include "Document/Text/NoteMarks.h"
#include "Editor/FreePictures.h"
#include "Editor/HeaderFooterBand.h"
#include "Editor/MenuKeys.h"
#include "Editor/PageContextMenu.h"
#include "Editor/PasteHandling.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace tarno {

ZoneItem::ZoneItem(HeaderFooterZone zone, QTextDocument* text, QGraphicsItem* parent)
    : QGraphicsTextItem(parent), m_zone(zone)
{
    setZoneText(text);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setDefaultTextColor(HeaderFooterBand::secondaryTextColor());
    // Above the page text item, whose bounds cover every page's margins.
    setZValue(1);
    hide();
}

void ZoneItem::setZoneText(QTextDocument* text)
{
    disconnect(m_watch);
    setDocument(text);
    // The editing control carries the typing format of the text it had
    // before over to the new one: text typed then would be in the item's
    // default font, not in the zone's own. A fresh caret takes the format of
    // the text it stands in.
    setTextCursor(QTextCursor(text));
    // Each edit may change the last letter after a right tab, and with it
    // how far its ink reaches; hidden, placing the editor again fits it.
    m_watch = connect(text, &QTextDocument::contentsChanged, this, [this] {
        if (isVisible())
            fitWidth();
    });
    if (isVisible())
        fitWidth();
}

void ZoneItem::place(const QRectF& band, const QRectF& paper, const QRectF& textArea)
{
    setPos(band.topLeft());
    m_paper = paper.translated(-band.topLeft());
    m_textArea = textArea.translated(-band.topLeft());
    m_bandWidth = band.width();
    const QRectF shown = HeaderFooterBand::textClip(band.size(), {m_paper, m_textArea}, isHeaderZone(m_zone));
    if (shown != m_shown) {
        prepareGeometryChange();
        m_shown = shown;
    }
    {
        const QSignalBlocker quiet(document());
        HeaderFooterBand::setBandTabs(*document(), m_bandWidth);
    }
    fitWidth();
}

void ZoneItem::fitWidth()
{
    if (!(m_bandWidth > 0))
        return;
    const qreal width = m_bandWidth + HeaderFooterBand::rightTabOvershoot(*document(), m_bandWidth);
    if (document()->textWidth() != width)
        setTextWidth(width);
}

QPainterPath ZoneItem::shape() const
{
    if (m_shown.isEmpty())
        return QGraphicsTextItem::shape();
    QPainterPath path;
    path.addRect(m_shown);
    return path;
}

void ZoneItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    // The base class frames the whole text when focused or selected.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~(QStyle::State_HasFocus | QStyle::State_Selected);
    // Its pictures placed apart from the lines stand where the band drawn
    // on the page shows them.
    const QRectF own(QPointF(0, 0), QSizeF(m_bandWidth, boundingRect().height()));
    const QRectF paper = m_paper.isEmpty() ? own : m_paper;
    const QRectF textArea = m_textArea.isEmpty() ? own : m_textArea;
    if (document())
        drawFreePictures(painter, *document(), true, paper, textArea);
    // A text taller than its band would run over the body and the next
    // page; what is cut off is not drawn at all (a long table's cells are).
    painter->save();
    if (!m_shown.isEmpty()) {
        painter->setClipRect(m_shown, Qt::IntersectClip);
        plain.exposedRect = plain.exposedRect.intersected(m_shown);
    }
    QGraphicsTextItem::paint(painter, &plain, widget);
    painter->restore();
    if (document())
        drawFreePictures(painter, *document(), false, paper, textArea);
}

qreal ZoneItem::pictureWidth() const
{
    return m_bandWidth > 0 ? m_bandWidth : PasteHandling::fallbackWidth;
}

void ZoneItem::pasteFromClipboard(PasteMode mode)
{
    if (!(textInteractionFlags() & Qt::TextEditable))
        return;
    // A program that copies other forms copies their text beside them: its
    // length stands for the paste's.
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasText()) {
        const QTextCursor caret = textCursor();
        const qsizetype kept =
            document()->characterCount() - 1 - (caret.selectionEnd() - caret.selectionStart());
        if (kept + data->text().size() > maximumLength) {
            QApplication::beep();
            return;
        }
    }
    PasteHandling::pasteClipboard(*this, mode, pictureWidth());
}

void ZoneItem::keepZoneContent(QTextDocument& text)
{
    keepNoNotesOrComments(text);
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        const QString characters = block.text();
        // From the end, so that each removal leaves the places before it.
        for (qsizetype k = characters.size() - 1; k >= 0; --k) {
            if (isPageOrSectionBreak(characters[k])) {
                QTextCursor cursor(&text);
                cursor.setPosition(block.position() + int(k));
                cursor.deleteChar();
            }
        }
    }
}

void ZoneItem::inputMethodEvent(QInputMethodEvent* event)
{
    QString commit = event->commitString();
    if (!std::any_of(commit.cbegin(), commit.cend(), isPageOrSectionBreak)) {
        QGraphicsTextItem::inputMethodEvent(event);
        return;
    }
    commit.removeIf(isPageOrSectionBreak);
    QInputMethodEvent kept(event->preeditString(), event->attributes());
    kept.setCommitString(commit, event->replacementStart(), event->replacementLength());
    QGraphicsTextItem::inputMethodEvent(&kept);
    event->setAccepted(kept.isAccepted());
}

void ZoneItem::keyPressEvent(QKeyEvent* event)
{
    if (isMenuKey(*event)) {
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::Paste)) {
        pasteFromClipboard(PasteMode::Clean);
        event->accept();
        return;
    }
    if (PasteHandling::clipboardKey(*this, *event, pictureWidth())) {
        event->accept();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

void ZoneItem::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // Takes away the drop caret the editing control drew.
    QGraphicsSceneDragDropEvent leave(QEvent::GraphicsSceneDragLeave);
    QGraphicsTextItem::dragLeaveEvent(&leave);
    const int position = document() ? document()->documentLayout()->hitTest(event->pos(), Qt::FuzzyHit) : -1;
    // Text dragged within the zone moves, unless the copy modifier asks for
    // a copy; what comes from anywhere else is pasted.
    const bool move = PasteHandling::isOwnDrag(*this, *event) && event->proposedAction() == Qt::MoveAction;
    if (!(textInteractionFlags() & Qt::TextEditable) || !event->mimeData() || position < 0 ||
        !PasteHandling::drop(*this, *event->mimeData(), position, move, pictureWidth())) {
        event->ignore();
        return;
    }
    // The editing control removes the dragged text itself only when it
    // lands in another widget: here, the move above did.
    event->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    setFocus(Qt::MouseFocusReason);
}

void ZoneItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    // Qt's own menu would paste past the key handling above.
    const QPointer<ZoneItem> self(this);
    std::unique_ptr<QMenu> menu = standardTextMenu(*this, [self](QKeyEvent* key) {
        if (self) {
            self->keyPressEvent(key);
        }
    });
    event->accept();
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->screenPos());
}

} // namespace tarno
