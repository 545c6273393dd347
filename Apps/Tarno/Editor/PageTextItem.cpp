#include "Editor/PageTextItem.h"

#include "Document/Text/BlockCharFormat.h"
#include "Document/Text/ListItemMarker.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "Editor/CaretAtBreaks.h"
#include "Editor/CaretHistory.h"
#include "Editor/LinkOpening.h"
#include "Editor/MenuKeys.h"
#include "Editor/PagedLayout.h"
#include "Editor/PasteHandling.h"
#include "Editor/PictureSelection.h"
#include "Editor/RightToLeftTables.h"
#include "Editor/SpellChecker.h"

#include <QApplication>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneDragDropEvent>
#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QStyleOptionGraphicsItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace tarno {

namespace {

// Keys that neither edit nor reach past the text read so far.
bool staysInLoadedText(const QKeyEvent& key)
{
    if (key.matches(QKeySequence::Copy)) {
        return true;
    }
    switch (key.key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
        return true;
    case Qt::Key_End:
        return !(key.modifiers() & Qt::ControlModifier);
    default:
        return false;
    }
}

// How a key moves the caret, as far as breaks care; nothing for a key that
// is no caret move of Qt's own.
std::optional<CaretMove> caretMoveOf(const QKeyEvent& key)
{
    using K = QKeySequence;
    for (const K::StandardKey end :
         {K::MoveToEndOfLine, K::SelectEndOfLine, K::MoveToEndOfBlock, K::SelectEndOfBlock}) {
        if (key.matches(end)) {
            return CaretMove::lineEnd;
        }
    }
    // Along the text: forward or back as the caret went.
    for (const K::StandardKey along :
         {K::MoveToNextChar, K::SelectNextChar, K::MoveToNextWord, K::SelectNextWord, K::MoveToPreviousChar,
          K::SelectPreviousChar, K::MoveToPreviousWord, K::SelectPreviousWord}) {
        if (key.matches(along)) {
            return CaretMove::forward;
        }
    }
    for (const K::StandardKey line :
         {K::MoveToNextLine, K::SelectNextLine, K::MoveToPreviousLine, K::SelectPreviousLine}) {
        if (key.matches(line)) {
            return CaretMove::other;
        }
    }
    return std::nullopt;
}

// Left or Right by a character, moving or selecting.
struct Arrow
{
    bool leftward = false;
    bool selecting = false;
};

std::optional<Arrow> arrowOf(const QKeyEvent& key)
{
    using K = QKeySequence;
    for (const auto& [sequence, arrow] : {std::pair{K::MoveToPreviousChar, Arrow{true, false}},
                                          std::pair{K::SelectPreviousChar, Arrow{true, true}},
                                          std::pair{K::MoveToNextChar, Arrow{false, false}},
                                          std::pair{K::SelectNextChar, Arrow{false, true}}}) {
        if (key.matches(sequence))
            return arrow;
    }
    return std::nullopt;
}

} // namespace

namespace {

QTextCharFormat characterFormat(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// Whether every character of [from, to) is a section break.
bool onlySectionBreaks(const QTextDocument& text, int from, int to)
{
    for (int position = from; position < to; ++position) {
        if (text.characterAt(position) != sectionBreakChar)
            return false;
    }
    return from < to;
}

} // namespace

PageTextItem::PageTextItem(QTextDocument* document, PagedLayout* layout, QGraphicsItem* parent)
    : QGraphicsTextItem(parent), m_layout(layout)
{
    setDocument(document);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setDefaultTextColor(pageTextColor());
    // Without this the item is asked to paint its whole bounding rectangle,
    // every page, on each repaint.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption);
    m_caretHistory = new CaretHistory(document, this);
    m_pictures = new PictureSelection(this, layout);
    // The editing control asks its item to show the caret after every move;
    // route that request through autoScrollAllowed(). It keeps its own
    // signals private: its moves of the caret are heard from it directly.
    for (QObject* child : children()) {
        if (child->inherits("QWidgetTextControl")) {
            disconnect(child, SIGNAL(visibilityRequest(QRectF)), this, nullptr);
            connect(child, SIGNAL(visibilityRequest(QRectF)), this, SLOT(showRequested(QRectF)));
            connect(child, SIGNAL(cursorPositionChanged()), this, SLOT(caretChanged()));
            connect(child, SIGNAL(selectionChanged()), this, SLOT(caretChanged()));
        }
    }
}

void PageTextItem::caretChanged()
{
    const QTextCursor caret = textCursor();
    m_caretHistory->note(caret);
    // The picked picture's frame and handle belong to the caret beside it;
    // once the caret goes elsewhere they would only hide the text.
    const int picture = m_pictures->selectedPosition();
    if (picture >= 0 && !m_pictures->isResizing() && caret.position() != picture &&
        caret.position() != picture + 1) {
        m_pictures->clear();
    }
}

void PageTextItem::showRequested(const QRectF& rect)
{
    // A triple click selects what is under the pointer, already in view;
    // Qt's paragraph end may stand on the next page, and scrolling there
    // would replay the press as a move, which selects it again.
    if (m_tripleClickAt >= 0) {
        return;
    }
    if (m_autoScroll && !m_skipAutoScroll && hasFocus()) {
        ensureVisible(withPageTop(rect), 0, 0);
    }
}

QRectF PageTextItem::withPageTop(const QRectF& rect) const
{
    // On a page's first line the caret shows with the top of its page (the
    // margin, the header, the gap above), as Ctrl+Home shows the first
    // page: a line flush with the view's edge looks cut off.
    const int page = m_layout->pageAt(rect.center().y());
    const int first = m_layout->pageStartPosition(page);
    if (first < 0) {
        return rect;
    }
    const QRectF firstLine = m_layout->caretRect(first);
    if (firstLine.isNull() || rect.top() > firstLine.top() + 0.5) {
        return rect;
    }
    QRectF shown = rect;
    shown.setTop(m_layout->pageRect(page).top() - pageGap);
    return shown;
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
    // Pictures first: a click on one selects it and goes no further; any
    // other click clears the selection and goes on. (A press on a selected
    // picture's handle never gets here: the handle item takes it.)
    if (event->button() == Qt::LeftButton && m_pictures->press(event->pos())) {
        // The caret goes to the picture too: the picture commands act on the
        // caret's paragraph, which is then the clicked picture's.
        QTextCursor caret = textCursor();
        caret.setPosition(m_pictures->selectedPosition());
        setTextCursor(caret);
        setFocus(Qt::MouseFocusReason);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && (event->modifiers() & Qt::ControlModifier) &&
        openLinkAt(event->pos())) {
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && m_footnoteOpener) {
        const int c = characterAt(event->pos());
        if (c >= 0 && hasValue(characterFormat(document(), c), TextKeys::footnoteId)) {
            // The caret stays where it was: the click edits the note.
            event->accept();
            m_footnoteOpener(c);
            return;
        }
    }
    const bool tripleClick =
        event->button() == Qt::LeftButton && m_doubleClickTime.isValid() &&
        m_doubleClickTime.elapsed() < QApplication::doubleClickInterval() &&
        (event->pos() - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    m_doubleClickTime.invalidate();
    m_tripleClickAt =
        tripleClick
            ? caretBesideBreaks(*document(), m_layout->hitTest(event->pos(), Qt::FuzzyHit), CaretMove::other)
            : -1;
    QGraphicsTextItem::mousePressEvent(event);
    if (tripleClick) {
        keepTripleClickBesideBreaks();
    } else if (event->button() == Qt::LeftButton && !(event->modifiers() & Qt::ShiftModifier) &&
               !textCursor().hasSelection()) {
        keepCaretBesideBreaks(CaretMove::other);
    }
}

void PageTextItem::mouseDoubleClickEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mouseDoubleClickEvent(event);
    // Qt selects the paragraph at the next press within the double-click
    // time; that press is told apart here the same way.
    m_doubleClickTime.start();
    m_doubleClickPoint = event->pos();
}

void PageTextItem::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mouseMoveEvent(event);
    if (m_tripleClickAt >= 0) {
        keepTripleClickBesideBreaks();
    } else if (event->buttons() & Qt::LeftButton) {
        keepCaretBesideBreaks(CaretMove::other);
    }
}

void PageTextItem::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    QGraphicsTextItem::mouseReleaseEvent(event);
    keepTripleClickBesideBreaks();
    m_tripleClickAt = -1;
}

void PageTextItem::keepTripleClickBesideBreaks()
{
    if (m_tripleClickAt < 0) {
        return;
    }
    // Qt selects the clicked paragraph again as the pointer moves; once the
    // pointer takes in more paragraphs, its selection stands.
    QTextCursor cursor = textCursor();
    const QTextBlock clicked = document()->findBlock(m_tripleClickAt);
    // Qt's own selection of the paragraph, made as Qt makes it: where a
    // table or the next cell follows, it has grown past the paragraph.
    QTextCursor paragraph(clicked);
    paragraph.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    paragraph.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    if (!cursor.hasSelection() || cursor.anchor() != paragraph.anchor() ||
        cursor.position() != paragraph.position()) {
        return;
    }
    const TextSpan selected{clicked.position(), clicked.position() + clicked.length()};
    const TextSpan span = tripleClickSpan(*document(), m_tripleClickAt, selected);
    if (span.from == cursor.selectionStart() && span.to == cursor.selectionEnd() &&
        !cursor.hasComplexSelection()) {
        return;
    }
    cursor.setPosition(span.from);
    cursor.setPosition(span.to, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void PageTextItem::contextMenuEvent(QGraphicsSceneContextMenuEvent* event)
{
    std::unique_ptr<QMenu> menu = contextMenu(event->pos());
    event->accept();
    if (!menu) {
        return;
    }
    // Shown without a nested event loop; the menu goes once it closes.
    QMenu* shown = menu.release();
    shown->setAttribute(Qt::WA_DeleteOnClose);
    shown->popup(event->screenPos());
}

std::unique_ptr<QMenu> PageTextItem::contextMenu(const QPointF& point)
{
    return pageContextMenu(*this, point, m_menuCommands);
}

int PageTextItem::characterAt(const QPointF& point) const
{
    QTextDocument* text = document();
    const int position = m_layout->hitTest(point, Qt::FuzzyHit);
    for (const int c : {position, position - 1}) {
        const QTextBlock block = text->findBlock(c);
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
        if (glyph.contains(point)) {
            return c;
        }
    }
    return -1;
}

bool PageTextItem::openLinkAt(const QPointF& point)
{
    const int c = characterAt(point);
    if (c < 0) {
        return false;
    }
    const QTextCharFormat format = characterFormat(document(), c);
    const QString href = format.isAnchor() ? format.anchorHref() : QString();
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
    // The same place on the page before or after, whatever its size.
    const int page = m_layout->pageAt(caret.center().y());
    const QRectF from = m_layout->pageRect(page);
    QPointF target(caret.left(), caret.center().y() + direction * (from.height() + pageGap));
    if (const int other = page + direction; other >= 0 && other < m_layout->pageCount()) {
        const QRectF to = m_layout->pageRect(other);
        target = QPointF(caret.left() - from.left() + to.left(), caret.center().y() - from.top() + to.top());
    }
    const int position = m_layout->hitTest(target, Qt::FuzzyHit);
    if (position < 0) {
        return;
    }
    cursor.setPosition(position, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
    ensureVisible(m_layout->caretRect(position), 0, 24);
}

void PageTextItem::stepHistory(bool forward)
{
    finishLoading();
    QTextDocument* text = document();
    int changedFrom = std::numeric_limits<int>::max();
    int changedEnd = -1;
    bool lengthChanged = false;
    const QMetaObject::Connection watch =
        connect(text, &QTextDocument::contentsChange, this,
                [&changedFrom, &changedEnd, &lengthChanged](int position, int removed, int added) {
                    changedFrom = std::min(changedFrom, position);
                    changedEnd = std::max(changedEnd, position + added);
                    lengthChanged = lengthChanged || removed != added;
                });
    QTextCursor cursor = textCursor();
    const int anchorBefore = cursor.anchor();
    const int positionBefore = cursor.position();
    m_caretHistory->setPaused(true);
    // The view follows the caret where the step leaves it, below, not
    // where the editing control's caret stands while the step is under way.
    const bool follows = m_followsCaret;
    m_followsCaret = false;
    if (forward) {
        text->redo(&cursor);
    } else {
        text->undo(&cursor);
    }
    m_followsCaret = follows;
    m_caretHistory->setPaused(false);
    disconnect(watch);
    if (changedEnd >= 0 && !lengthChanged && onlySectionBreaks(*text, changedFrom, changedEnd)) {
        // A page setup undone or redone: the section break that carries it
        // is hidden, and the place after it starts the next section while
        // it is drawn at the end of the one before. The caret stays in the
        // section the user was writing in.
        cursor.setPosition(anchorBefore);
        cursor.setPosition(positionBefore, QTextCursor::KeepAnchor);
    } else if (changedEnd >= 0) {
        // Where the user had the caret at the state the step returns to,
        // when that is in the text the step changed (the cell of a column
        // put back, the word a style came off); else after the last text
        // the step changed, as after typing. Qt's own choice is where the
        // step's last command ended: the start of the text after some
        // steps, a table's last cell after others.
        const int last = std::max(0, text->characterCount() - 1);
        if (const std::optional<CaretHistory::Caret> had =
                m_caretHistory->caretWithin(changedFrom, changedEnd);
            had && had->anchor <= last && had->position <= last) {
            cursor.setPosition(had->anchor);
            cursor.setPosition(had->position, QTextCursor::KeepAnchor);
        } else {
            cursor.setPosition(std::clamp(changedEnd, 0, last));
        }
    }
    setTextCursor(cursor);
    ensureVisible(m_layout->caretRect(cursor.position()), 0, 24);
    if (changedEnd >= 0) {
        emit historyStepped();
    }
}

void PageTextItem::finishLoading()
{
    if (m_loadFinisher) {
        m_loadFinisher();
    }
}

bool PageTextItem::sceneEvent(QEvent* event)
{
    // A press whose release never comes (the grab taken away) ends its
    // triple click all the same.
    if (event->type() == QEvent::UngrabMouse) {
        m_tripleClickAt = -1;
    }
    if (event->type() == QEvent::KeyPress && !staysInLoadedText(*static_cast<QKeyEvent*>(event))) {
        finishLoading();
    }
    // The base class hands Tab and Shift+Tab straight to its editing control,
    // past keyPressEvent; the key rules must see them first.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && m_keyRules &&
            m_keyRules(this, key)) {
            key->accept();
            return true;
        }
        // Shift+Tab outside a list and a table has nothing to take back: it
        // does nothing, rather than going on to move the keyboard elsewhere.
        if (key->key() == Qt::Key_Backtab ||
            (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier))) {
            key->accept();
            return true;
        }
    }
    return QGraphicsTextItem::sceneEvent(event);
}

void PageTextItem::pasteFromClipboard(PasteMode mode)
{
    finishLoading();
    if (!textCursor().hasSelection()) {
        keepCaretAfterListMarker();
    }
    PasteHandling::pasteClipboard(*this, mode, m_layout->geometry().contentWidth());
}

void PageTextItem::copySelection()
{
    PasteHandling::copy(*this, false);
}

void PageTextItem::cutSelection()
{
    finishLoading();
    PasteHandling::copy(*this, true);
}

void PageTextItem::dropEvent(QGraphicsSceneDragDropEvent* event)
{
    // The editing control drew a caret where the drop would go; only its
    // own drop or a leave takes it away.
    QGraphicsSceneDragDropEvent leave(QEvent::GraphicsSceneDragLeave);
    QGraphicsTextItem::dragLeaveEvent(&leave);
    if (!(textInteractionFlags() & Qt::TextEditable) || !event->mimeData()) {
        event->ignore();
        return;
    }
    finishLoading();
    const int position = m_layout->hitTest(event->pos(), Qt::FuzzyHit);
    if (position < 0) {
        event->ignore();
        return;
    }
    const bool move = PasteHandling::isOwnDrag(*this, *event) && event->proposedAction() == Qt::MoveAction;
    if (PasteHandling::drop(*this, *event->mimeData(), position, move, m_layout->geometry().contentWidth())) {
        event->setDropAction(move ? Qt::MoveAction : Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
    setFocus(Qt::MouseFocusReason);
}

void PageTextItem::keyPressEvent(QKeyEvent* event)
{
    if (isMenuKey(*event)) {
        event->ignore();
        return;
    }
    const bool typesText =
        (!event->text().isEmpty() && event->text().at(0).isPrint()) || event->matches(QKeySequence::Paste);
    if (typesText && !textCursor().hasSelection() && (textInteractionFlags() & Qt::TextEditable)) {
        keepCaretAfterListMarker();
    }
    if (PasteHandling::clipboardKey(*this, *event, m_layout->geometry().contentWidth())) {
        event->accept();
        return;
    }
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        stepHistory(event->matches(QKeySequence::Redo));
        event->accept();
        return;
    }
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->key() == Qt::Key_PageDown || event->key() == Qt::Key_PageUp) {
        movePage(event->key() == Qt::Key_PageDown ? 1 : -1, shift);
        event->accept();
        return;
    }
    const bool startsText = (!event->text().isEmpty() && event->text().at(0).isPrint()) ||
                            event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (startsText) {
        takeOwnTypingFormat();
    }
    if (m_keyRules && m_keyRules(this, event)) {
        event->accept();
        return;
    }
    const std::optional<CaretMove> move = caretMoveOf(*event);
    const int before = textCursor().position();
    std::optional<Arrow> arrow = arrowOf(*event);
    // Left or Right on a selection only closes it, unless it selects.
    if (arrow && !arrow->selecting && textCursor().hasSelection())
        arrow.reset();
    defaultKeyPress(event);
    if (arrow) {
        QTextCursor cursor = textCursor();
        if (const auto past =
                caretPastRightToLeftCell(*document(), before, cursor.position(), arrow->leftward)) {
            cursor.setPosition(*past, arrow->selecting ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
            setTextCursor(cursor);
        }
    }
    if (move) {
        // A move along the text counts as forward by where it went: Right
        // goes back in right-to-left text.
        const bool back = move == CaretMove::forward && textCursor().position() <= before;
        keepCaretBesideBreaks(back ? CaretMove::other : *move);
    }
    // Home and Ctrl+Home go to where a list item's text starts, as the
    // start of its line or of the text.
    using K = QKeySequence;
    for (const K::StandardKey start :
         {K::MoveToStartOfLine, K::SelectStartOfLine, K::MoveToStartOfBlock, K::SelectStartOfBlock,
          K::MoveToStartOfDocument, K::SelectStartOfDocument}) {
        if (event->matches(start)) {
            keepCaretAfterListMarker();
            break;
        }
    }
}

void PageTextItem::keepCaretAfterListMarker()
{
    QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const int textStart = block.position() + listItemMarkerLength(block);
    if (cursor.position() >= textStart) {
        return;
    }
    cursor.setPosition(textStart, cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

void PageTextItem::keepCaretBesideBreaks(CaretMove kind)
{
    QTextCursor cursor = textCursor();
    const int position = caretBesideBreaks(*document(), cursor.position(), kind);
    if (position == cursor.position()) {
        return;
    }
    cursor.setPosition(position, cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(cursor);
}

void PageTextItem::defaultKeyPress(QKeyEvent* event)
{
    m_edited = false;
    if (!insertParagraphAtEmptyLine(event)) {
        QGraphicsTextItem::keyPressEvent(event);
    }
    afterTyping(event->text());
}

bool PageTextItem::insertParagraphAtEmptyLine(QKeyEvent* event)
{
    // Qt's Return in an empty paragraph only resets the paragraph to bare
    // formats the first time ("Return twice ends a list"): the paragraph,
    // its spacing and its font would be lost and no line made. Here a
    // Return always makes the new paragraph, in the look of the one it
    // leaves.
    QTextCursor cursor = textCursor();
    if (!event->matches(QKeySequence::InsertParagraphSeparator) || cursor.hasSelection() ||
        !(textInteractionFlags() & Qt::TextEditable) || cursor.block().length() > 1) {
        return false;
    }
    cursor.insertBlock(cursor.blockFormat(), cursor.charFormat());
    setTextCursor(cursor);
    event->accept();
    return true;
}

void PageTextItem::takeOwnTypingFormat()
{
    // Text typed after a note marker, or at the end of a link or comment,
    // is text of its own, and so is a paragraph begun there; text typed into
    // an empty cell takes the cell mark's font, not the cell itself.
    QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        // Text typed over a selection takes the look of the character
        // before the caret, which Qt takes from where the caret stands. A
        // selection made forwards (a double-click, Shift+Right) has it at
        // its end: after the note marker a word ends with, the first letter
        // typed became that marker, and a save wrote it as the note. Turned
        // round, the selection gives way to text in the look before it.
        if (cursor.position() > cursor.anchor()) {
            const int start = cursor.anchor();
            cursor.setPosition(cursor.position());
            cursor.setPosition(start, QTextCursor::KeepAnchor);
            setTextCursor(cursor);
        }
        return;
    }
    const QTextCharFormat own =
        typingFormatAt(*document(), cursor.position(), withoutCellProperties(cursor.charFormat()));
    if (own != cursor.charFormat()) {
        cursor.setCharFormat(own);
        setTextCursor(cursor);
    }
}

void PageTextItem::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        finishLoading();
    }
    m_edited = false;
    if (!event->commitString().isEmpty()) {
        if (!textCursor().hasSelection() && event->replacementLength() == 0) {
            keepCaretAfterListMarker();
        }
        takeOwnTypingFormat();
    }
    const QString typed = event->commitString();
    QGraphicsTextItem::inputMethodEvent(event);
    afterTyping(typed);
}

void PageTextItem::afterTyping(const QString& typed)
{
    if (!m_edited || typed.isEmpty()) {
        return;
    }
    m_edited = false;
    if (m_inputRules) {
        m_inputRules(this, typed);
    }
    if (m_substitutions.any()) {
        QTextCursor caret = textCursor();
        m_substitutions.apply(caret, typed, SpellChecker::shared());
    }
}

} // namespace tarno
