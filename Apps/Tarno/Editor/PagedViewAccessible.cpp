/*
 * Presents the page view to assistive tools as a single editable text, with offsets that equal
 * document positions. Text and units of text are cut from the document's raw text, the caret and
 * selection are read from and written to the text item's cursor, and places on the screen come
 * from the paged layout, converted between scene, viewport and screen. Nothing is cached, so each
 * answer reflects the document as it is at the call. The factory has to be installed before Qt
 * first asks for a view's interface.
 */
#include "Editor/PagedViewAccessible.h"

#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"

#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

namespace tarno {

namespace {

// Qt tries the factories with an object's class name and then with those of its base classes. A
// null answer leaves the object to others, and an interface that is returned belongs to Qt's
// accessibility cache.
QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (className == QLatin1String("tarno::PagedDocumentView") && object && object->isWidgetType()) {
        return new PagedViewAccessible(static_cast<PagedDocumentView*>(object));
    }
    return nullptr;
}

} // namespace

PagedViewAccessible::PagedViewAccessible(PagedDocumentView* view)
    : QAccessibleWidget(view, QAccessible::EditableText)
{
}

void PagedViewAccessible::install()
{
    // A static local is initialised once, so calling this again does not install a second factory.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
}

PagedDocumentView* PagedViewAccessible::view() const
{
    // The constructor takes nothing but a PagedDocumentView, so the cast holds.
    return static_cast<PagedDocumentView*>(widget());
}

QString PagedViewAccessible::plainText() const
{
    // Document positions, one character per position, so offsets match
    // the caret's.
    QString text = view()->document()->toRawText();
    text.chop(1); // the final paragraph separator has no caret position after it
    return text;
}

QString PagedViewAccessible::text(QAccessible::Text kind) const
{
    // Pages count from 0, so index 2 is read out as page 3. This is the page's place in the
    // document, not the number that sections and numbering give it.
    const int page = view()->pagedLayout()->pageOfPosition(cursorPosition()) + 1;
    switch (kind) {
    case QAccessible::Name:
        return QStringLiteral("Page %1").arg(page);
    case QAccessible::Description:
        return QStringLiteral("Document page %1 text area").arg(page);
    case QAccessible::Value:
        return plainText();
    default:
        return QAccessibleWidget::text(kind);
    }
}

void* PagedViewAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface) {
        // The class has two bases, so the text interface lies at an address of its own. The cast
        // must come before the conversion to void*, or the caller would use the wrong part of the
        // object.
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

void PagedViewAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    // A text cursor holds one selection, so any index but 0, or a cursor with nothing selected,
    // reports 0 to 0.
    const QTextCursor cursor = view()->textItem()->textCursor();
    *startOffset = selectionIndex == 0 && cursor.hasSelection() ? cursor.selectionStart() : 0;
    *endOffset = selectionIndex == 0 && cursor.hasSelection() ? cursor.selectionEnd() : 0;
}

int PagedViewAccessible::selectionCount() const
{
    return view()->textItem()->textCursor().hasSelection() ? 1 : 0;
}

void PagedViewAccessible::addSelection(int startOffset, int endOffset)
{
    // There is no room for a second selection, so adding one replaces the current one.
    setSelection(0, startOffset, endOffset);
}

void PagedViewAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex == 0) {
        QTextCursor cursor = view()->textItem()->textCursor();
        // The caret stays where it is; only the anchor is brought to it.
        cursor.clearSelection();
        view()->textItem()->setTextCursor(cursor);
    }
}

void PagedViewAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0) {
        return;
    }
    const int last = characterCount();
    QTextCursor cursor = view()->textItem()->textCursor();
    // The first call sets both anchor and caret, the second moves the caret alone. A start of 8
    // and an end of 3 thus select 3 to 8 with the caret at 3.
    cursor.setPosition(std::clamp(startOffset, 0, last));
    cursor.setPosition(std::clamp(endOffset, 0, last), QTextCursor::KeepAnchor);
    view()->textItem()->setTextCursor(cursor);
}

int PagedViewAccessible::cursorPosition() const
{
    return view()->textItem()->textCursor().position();
}

void PagedViewAccessible::setCursorPosition(int position)
{
    QTextCursor cursor = view()->textItem()->textCursor();
    // Moving without KeepAnchor also drops any selection.
    cursor.setPosition(std::clamp(position, 0, characterCount()));
    view()->textItem()->setTextCursor(cursor);
}

QString PagedViewAccessible::text(int startOffset, int endOffset) const
{
    const QString all = plainText();
    startOffset = std::clamp(startOffset, 0, int(all.size()));
    // The end is held at or after the start, so a reversed range such as 5 to 2 gives an empty
    // text instead of a negative length, which mid() would take as everything to the end.
    endOffset = std::clamp(endOffset, startOffset, int(all.size()));
    return all.mid(startOffset, endOffset - startOffset);
}

namespace {

// The unit of text around offset, found with the platform's boundary rules.
QString unitAt(const QString& text, int offset, QAccessible::TextBoundaryType type, int* start, int* end)
{
    *start = *end = -1;
    // An offset equal to the size is allowed, because the caret can stand after the last
    // character.
    if (text.isEmpty() || offset < 0 || offset > text.size()) {
        return QString();
    }
    if (type == QAccessible::NoBoundary) {
        *start = 0;
        *end = int(text.size());
        return text;
    }
    // Lines here are those the text itself separates, not those the page wraps: a long paragraph
    // is one line.
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
        const auto isBreak = [](QChar c) {
            return c == QChar::ParagraphSeparator || c == QChar::LineSeparator;
        };
        // The unit keeps the break that ends it. In two paragraphs "ab" and "cd", offset 1 gives 0
        // to 3, "ab" with its separator, and offset 4 gives 3 to 5.
        int s = offset;
        while (s > 0 && !isBreak(text[s - 1])) {
            --s;
        }
        int e = offset;
        while (e < text.size() && !isBreak(text[e])) {
            ++e;
        }
        *start = s;
        *end = std::min<int>(e + 1, int(text.size()));
        return text.mid(s, *end - s);
    }
    const QTextBoundaryFinder::BoundaryType finderType =
        type == QAccessible::WordBoundary       ? QTextBoundaryFinder::Word
        : type == QAccessible::SentenceBoundary ? QTextBoundaryFinder::Sentence
                                                : QTextBoundaryFinder::Grapheme;
    QTextBoundaryFinder finder(finderType, text);
    // An offset after the last character is moved onto it, so a caret at the end still gets the
    // last unit and not an empty one.
    finder.setPosition(std::min<int>(offset, int(text.size()) - 1));
    if (!finder.isAtBoundary()) {
        finder.toPreviousBoundary();
    }
    // Read before toNextBoundary, which moves the finder. For words in "one two", offset 5 goes
    // back to 4 and the next boundary is 7.
    const int s = int(finder.position());
    const int e = int(finder.toNextBoundary());
    *start = s;
    *end = e < 0 ? int(text.size()) : e;
    return text.mid(*start, *end - *start);
}

} // namespace

QString PagedViewAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                          int* startOffset, int* endOffset) const
{
    return unitAt(plainText(), offset, boundaryType, startOffset, endOffset);
}

QString PagedViewAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                              int* startOffset, int* endOffset) const
{
    const QString all = plainText();
    int s = 0;
    int e = 0;
    unitAt(all, offset, boundaryType, &s, &e);
    // Covers both an offset unitAt refused, where s is -1, and a unit that starts the text and has
    // nothing before it.
    if (s <= 0) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    // The character just before this unit belongs to the previous one, so the unit around it is
    // the answer.
    return unitAt(all, s - 1, boundaryType, startOffset, endOffset);
}

QString PagedViewAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType,
                                             int* startOffset, int* endOffset) const
{
    const QString all = plainText();
    int s = 0;
    int e = 0;
    unitAt(all, offset, boundaryType, &s, &e);
    // The end is exclusive: it is the next unit's first offset, and when it equals the size there
    // is no next unit.
    if (e < 0 || e >= all.size()) {
        *startOffset = *endOffset = -1;
        return QString();
    }
    return unitAt(all, e, boundaryType, startOffset, endOffset);
}

int PagedViewAccessible::characterCount() const
{
    // The document counts its final separator, which plainText() cuts off; an empty document has a
    // count of 1 and gives 0.
    return std::max(0, view()->document()->characterCount() - 1);
}

QRect PagedViewAccessible::characterRect(int offset) const
{
    // The rectangle is that of the caret before the character, not the width of the character.
    const QRectF caret = view()->pagedLayout()->caretRect(offset);
    if (caret.isNull()) {
        return QRect();
    }
    // Both corners are converted, so the view's scale is reflected in the size as well as in the
    // place.
    const QPoint topLeft = view()->viewport()->mapToGlobal(view()->mapFromScene(caret.topLeft()));
    const QPoint bottomRight = view()->viewport()->mapToGlobal(view()->mapFromScene(caret.bottomRight()));
    return QRect(topLeft, bottomRight);
}

int PagedViewAccessible::offsetAtPoint(const QPoint& point) const
{
    const QPointF scenePoint = view()->mapToScene(view()->viewport()->mapFromGlobal(point));
    // Exact, so a point off the text gives -1 and not the nearest offset.
    return view()->pagedLayout()->hitTest(scenePoint, Qt::ExactHit);
}

void PagedViewAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    const QRectF first = view()->pagedLayout()->caretRect(startIndex);
    const QRectF last = view()->pagedLayout()->caretRect(endIndex);
    if (!first.isNull()) {
        // The two carets are united so that a range over several lines is brought into view with
        // both its ends. If the end has no place, the start alone is shown.
        view()->ensureVisible(first.united(last.isNull() ? first : last));
    }
}

QString PagedViewAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = offset;
    *endOffset = offset;
    return QString();
}

} // namespace tarno
