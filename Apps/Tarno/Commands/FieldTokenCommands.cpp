/*
 * Five small commands pass their token to insertFieldToken, which finds the text to type into by
 * going from the active window to its focused graphics view, then to the scene and its focus item.
 * A missing link on that path ends the command with the text unchanged.
 */
#include "Commands/FieldTokenCommands.h"

#include "Editor/FieldTokens.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QTextCursor>

namespace tarno::RichTextCommands {

namespace {

// Typed through the cursor: the replacement of the selection, the insertion
// format and one undo step are typing's own.
void typeInto(QTextCursor cursor, const QString& token)
{
    cursor.insertText(token, cursor.charFormat());
}

} // namespace

void insertFieldToken(const QString& token)
{
    QWidget* window = QApplication::activeWindow();
    auto* view = window ? qobject_cast<QGraphicsView*>(window->focusWidget()) : nullptr;
    if (!view || !view->scene()) {
        return;
    }
    auto* item = dynamic_cast<QGraphicsTextItem*>(view->scene()->focusItem());
    // A focused text item without the TextEditable flag, one that can only be read or selected, is
    // left alone.
    if (item && (item->textInteractionFlags() & Qt::TextEditable)) {
        QTextCursor cursor = item->textCursor();
        typeInto(cursor, token);
        // The token went in through typeInto's own copy; the document moved this cursor along with
        // the edit.
        item->setTextCursor(cursor);
    }
}

void insertPageNumber()
{
    insertFieldToken(FieldTokens::page);
}

void insertPageCount()
{
    insertFieldToken(FieldTokens::pages);
}

void insertPageXofY()
{
    insertFieldToken(FieldTokens::pageXofY);
}

void insertDate()
{
    insertFieldToken(FieldTokens::date);
}

void insertTime()
{
    insertFieldToken(FieldTokens::time);
}

} // namespace tarno::RichTextCommands
