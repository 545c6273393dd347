#include "UIComponents/TextFields.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTextCursor>

namespace tarno {

namespace {

// What the clipboard offers as plain text; empty when it offers none. Qt's
// own paste of a text edit is not used: on X11 an empty clipboard, or one
// whose owner has quit, can answer with no formats at all, and Qt 6.4's
// text edits crash reading the first of them. Pictures, rich text and
// private types are never read here.
QString plainText(const QMimeData* source)
{
    if (!source || !source->hasText()) {
        return {};
    }
    return source->text();
}

bool isLineBreak(QChar c)
{
    switch (c.unicode()) {
    case u'\n':
    case u'\r':
    case u'\v':
    case u'\f':
    case 0x0085: // next line
    case 0x2028: // line separator
    case 0x2029: // paragraph separator
        return true;
    default:
        return false;
    }
}

// The first line of `text` that holds anything but white space; empty when
// none does.
QStringView firstLine(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = start;
        while (end < text.size() && !isLineBreak(text[end])) {
            ++end;
        }
        const QStringView line = text.sliced(start, end - start);
        if (!line.trimmed().isEmpty()) {
            return line;
        }
        start = end + 1;
    }
    return {};
}

// Whether `length` pasted characters fit a field that keeps `kept` others
// and holds at most `limit`. A paste that does not fit is refused whole, and
// the bell says so: a field cut short without a sign would look complete.
bool fits(qsizetype length, qsizetype kept, qsizetype limit)
{
    if (kept + length <= limit) {
        return true;
    }
    QApplication::beep();
    return false;
}

} // namespace

// ---- LineField

LineField::LineField(QWidget* parent) : QLineEdit(parent) {}

void LineField::keyPressEvent(QKeyEvent* event)
{
    if (event->matches(QKeySequence::Paste)) {
        pasteFrom(QClipboard::Clipboard);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void LineField::mouseReleaseEvent(QMouseEvent* event)
{
    // The middle button pastes the X selection at the caret its press set,
    // as Qt's line edit does.
    if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection()) {
        if (!isReadOnly()) {
            deselect();
            pasteFrom(QClipboard::Selection);
        }
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

void LineField::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // Qt connects its menu's Paste by name; it is rewired to the paste here.
    for (QAction* action : menu->actions()) {
        if (disconnect(action, &QAction::triggered, this, &QLineEdit::paste) ||
            disconnect(action, SIGNAL(triggered()), this, SLOT(paste()))) {
            connect(action, &QAction::triggered, this, [this] { pasteFrom(QClipboard::Clipboard); });
        }
    }
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void LineField::pasteFrom(QClipboard::Mode mode)
{
    if (isReadOnly()) {
        return;
    }
    const QString text = plainText(QGuiApplication::clipboard()->mimeData(mode));
    const QStringView line = firstLine(text);
    if (line.isEmpty() || !fits(line.size(), this->text().size() - selectedText().size(), maxLength())) {
        return;
    }
    insert(line.toString());
}

// ---- PlainTextField

PlainTextField::PlainTextField(QWidget* parent) : QPlainTextEdit(parent) {}

void PlainTextField::pasteAsPlainText()
{
    insertFromMimeData(QGuiApplication::clipboard()->mimeData());
}

bool PlainTextField::canInsertFromMimeData(const QMimeData* source) const
{
    return !isReadOnly() && source && source->hasText();
}

void PlainTextField::insertFromMimeData(const QMimeData* source)
{
    if (isReadOnly()) {
        return;
    }
    const QString text = plainText(source);
    if (text.isEmpty()) {
        return;
    }
    const QTextCursor cursor = textCursor();
    const qsizetype kept =
        document()->characterCount() - 1 - (cursor.selectionEnd() - cursor.selectionStart());
    if (!fits(text.size(), kept, fieldMaximumLength)) {
        return;
    }
    insertPlainText(text);
}

} // namespace tarno
