#include "Shell/ResponderActions.h"

#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/ZoneItem.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QTextEdit>

namespace tarno::ResponderActions {

namespace {

// The first widget from the focus widget up that has the slot `signature`.
QWidget* answering(const char* signature)
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (widget->metaObject()->indexOfMethod(signature) >= 0)
            return widget;
    }
    return nullptr;
}

QGraphicsTextItem* focusedTextItem(QWidget* widget)
{
    auto* view = qobject_cast<QGraphicsView*>(widget);
    if (!view || !view->scene())
        return nullptr;
    return qgraphicsitem_cast<QGraphicsTextItem*>(view->scene()->focusItem());
}

// The page's editor, or a header or footer zone's, when it has the focus.
template <typename Item> Item* focusedItem()
{
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* view = qobject_cast<QGraphicsView*>(widget); view && view->scene())
            return dynamic_cast<Item*>(view->scene()->focusItem());
    }
    return nullptr;
}

PageTextItem* focusedPage()
{
    return focusedItem<PageTextItem>();
}

QKeySequence::StandardKey standardKey(Edit request)
{
    switch (request) {
    case Edit::undo:
        return QKeySequence::Undo;
    case Edit::redo:
        return QKeySequence::Redo;
    case Edit::cut:
        return QKeySequence::Cut;
    case Edit::copy:
        return QKeySequence::Copy;
    case Edit::paste:
        return QKeySequence::Paste;
    case Edit::deleteSelection:
        return QKeySequence::Delete;
    case Edit::selectAll:
        return QKeySequence::SelectAll;
    }
    return QKeySequence::UnknownKey;
}

} // namespace

void edit(Edit request)
{
    // A synthetic key that its widget does not take goes on to the menu's
    // shortcut for it, which lands here again: that second time it is
    // dropped, or the two would call each other until the stack runs out.
    static bool sending = false;
    if (sending)
        return;
    QWidget* focus = QApplication::focusWidget();
    if (!focus)
        return;
    // A page whose text lost its item focus (a popup closed over it) still
    // edits its text.
    if (auto* view = qobject_cast<PagedDocumentView*>(focus);
        view && view->scene() && !view->scene()->focusItem())
        view->textItem()->setFocus(Qt::OtherFocusReason);
    // The widget's own key handling knows what the request means for it
    // (the page's editor included); the key goes to it directly, past the
    // menu's shortcuts.
    const QList<QKeySequence> keys = QKeySequence::keyBindings(standardKey(request));
    if (keys.isEmpty())
        return;
    const QKeyCombination combination = keys.front()[0];
    QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
    QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
    const QScopedValueRollback<bool> guard(sending, true);
    QApplication::sendEvent(focus, &press);
    QApplication::sendEvent(focus, &release);
}

void pasteAsPlainText()
{
    if (PageTextItem* page = focusedPage()) {
        page->pasteFromClipboard(PasteMode::MatchStyle);
        return;
    }
    if (ZoneItem* zone = focusedItem<ZoneItem>()) {
        zone->pasteFromClipboard(PasteMode::MatchStyle);
        return;
    }
    if (QWidget* widget = answering("pasteAsPlainText()")) {
        QMetaObject::invokeMethod(widget, "pasteAsPlainText");
        return;
    }
    const QString text = QApplication::clipboard()->text();
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        if (auto* line = qobject_cast<QLineEdit*>(widget)) {
            if (!line->isReadOnly())
                line->insert(text);
            return;
        }
        if (auto* editor = qobject_cast<QTextEdit*>(widget)) {
            if (!editor->isReadOnly())
                editor->insertPlainText(text);
            return;
        }
        if (auto* editor = qobject_cast<QPlainTextEdit*>(widget)) {
            if (!editor->isReadOnly())
                editor->insertPlainText(text);
            return;
        }
        if (QGraphicsTextItem* item = focusedTextItem(widget)) {
            if (item->textInteractionFlags() & Qt::TextEditable) {
                QTextCursor cursor = item->textCursor();
                // The character format at the caret: the pasted text matches it.
                cursor.insertText(text);
                item->setTextCursor(cursor);
            }
            return;
        }
    }
}

void pasteOriginal()
{
    if (PageTextItem* page = focusedPage()) {
        page->pasteFromClipboard(PasteMode::Original);
        return;
    }
    if (QWidget* widget = answering("pasteOriginal()"))
        QMetaObject::invokeMethod(widget, "pasteOriginal");
}

} // namespace tarno::ResponderActions
