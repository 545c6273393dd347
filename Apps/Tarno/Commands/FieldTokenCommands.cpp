#include "Commands/FieldTokenCommands.h"

#include "Editor/FieldTokens.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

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
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (!focus) {
        return;
    }
    if (auto* view = qobject_cast<QGraphicsView*>(focus)) {
        auto* item = view->scene() ? dynamic_cast<QGraphicsTextItem*>(view->scene()->focusItem()) : nullptr;
        if (item && (item->textInteractionFlags() & Qt::TextEditable)) {
            QTextCursor cursor = item->textCursor();
            typeInto(cursor, token);
            item->setTextCursor(cursor);
        }
    } else if (auto* edit = qobject_cast<QTextEdit*>(focus)) {
        if (!edit->isReadOnly()) {
            QTextCursor cursor = edit->textCursor();
            typeInto(cursor, token);
            edit->setTextCursor(cursor);
        }
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(focus)) {
        if (!plain->isReadOnly()) {
            plain->insertPlainText(token);
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(focus)) {
        if (!line->isReadOnly()) {
            line->insert(token);
        }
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
