#pragma once

#include <QGraphicsTextItem>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>

class QTextDocument;
class QWidget;

namespace tarno {

class PagedDocumentView;
class RichTextEditorCoordinator;

// The text a command acts on: a text item of a paged view (the page text or a
// header or footer zone editor) or an editable QTextEdit. Holds it weakly; a
// target whose text went away is null.
class CommandTarget
{
public:
    CommandTarget() = default;
    explicit CommandTarget(QGraphicsTextItem* item);
    explicit CommandTarget(QTextEdit* edit);

    bool isNull() const { return !m_item && !m_edit; }
    QGraphicsTextItem* textItem() const { return m_item; }
    QTextEdit* textEdit() const { return m_edit; }
    QTextDocument* document() const;

    // The target's own cursor (a copy): its selection, and at a caret the
    // insertion format.
    QTextCursor textCursor() const;
    void setTextCursor(const QTextCursor& cursor) const;
    // The typing attributes: the cursor's char format. Setting them changes
    // the insertion format only, and only at a caret; with a selection the
    // selected text is what typing takes its format from.
    QTextCharFormat typingFormat() const;
    void setTypingFormat(const QTextCharFormat& format) const;

    // The coordinator that serves this text (null for a text outside any
    // editor), and whether the target has the keyboard focus of its window.
    RichTextEditorCoordinator* coordinator() const;
    // Whether the target edits a header or footer zone, whose text has no
    // page of its own to break or set notes at.
    bool isHeaderFooterZone() const;
    bool isFocused() const;
    // Makes the target the focus of its window, keeping its insertion format.
    void focus() const;

    bool operator==(const CommandTarget& other) const
    {
        return m_item == other.m_item && m_edit == other.m_edit;
    }

private:
    QPointer<QGraphicsTextItem> m_item;
    QPointer<QTextEdit> m_edit;
};

// The coordinator of a text item: that of the paged view showing it, when
// the item is that view's page text or one of its zone editors; else null.
RichTextEditorCoordinator* coordinatorOf(const QGraphicsTextItem* item);

namespace RichTextCommands {

// The text every command acts on, looked up anew by each command:
// 1. the key window's focused text item when it is a header or footer zone
//    editor of its paged view;
// 2. else, visiting the windows front to back, the last active text view of
//    the first paged view whose coordinator has one;
// 3. else the key window's focused editable QTextEdit, or its first editable
//    QTextEdit depth first.
// Null when none of these exists.
CommandTarget activeTextView();

// activeTextView(), made the focus of its window with its insertion format
// kept.
CommandTarget focusedTextView();

// The text a command chosen in `window` acts on, whether or not that window
// is the key window now: the zone it edits, else the text last active in
// its paged view, else its own editable text. Null when it has none.
CommandTarget textViewOf(QWidget* window);

// The first paged view in a widget's tree (the widget itself included),
// depth first; null for none.
PagedDocumentView* findPagedDocView(QWidget* root);
// The first editable QTextEdit in a widget's tree, depth first (also inside
// a read-only one); null for none.
QTextEdit* findTextView(QWidget* root);

} // namespace RichTextCommands

} // namespace tarno
