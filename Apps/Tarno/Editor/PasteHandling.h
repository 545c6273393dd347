#pragma once

// Everything that comes into the page's text from outside: the clipboard
// (Paste and its two variants) and drops. What arrives is first made editor
// text in a scratch document that loads no resource but inline "data:"
// pictures, converted and cleaned there, and only then inserted, in one edit
// block: one Undo removes exactly the pasted text, tables included, and the
// editor's usual edit steps run once.

#include "Editor/PasteMode.h"

#include <QtGlobal>

#include <memory>

class QGraphicsSceneDragDropEvent;
class QKeyEvent;
class QGraphicsTextItem;
class QMimeData;
class QTextCursor;
class QTextDocument;

namespace tarno {

class PasteHandling
{
public:
    PasteHandling() = delete;

    // Where a picture wider than the text is scaled to when the paste has
    // no page to measure.
    static constexpr qreal fallbackWidth = 500;

    // What `data` holds as editor text for `mode`, or null when it holds
    // nothing pasteable. Plain text takes the formats at `at`; `maxWidth` is
    // the text width in points that pictures are fitted to. No file or
    // network resource is ever read.
    static std::unique_ptr<QTextDocument> pastedText(const QMimeData& data, PasteMode mode,
                                                     const QTextCursor& at, qreal maxWidth);

    // Replaces the item's selection by what `data` holds and leaves the
    // caret after it; nothing changes when it holds nothing pasteable.
    // Returns whether anything was inserted.
    static bool paste(QGraphicsTextItem& target, const QMimeData& data, PasteMode mode, qreal maxWidth);

    // Pastes the clipboard into an editable item as `paste` does, noting
    // the clipboard's types for diagnostics.
    static void pasteClipboard(QGraphicsTextItem& target, PasteMode mode, qreal maxWidth);

    // The clipboard keys of a text item: Paste (cleaned) and Cut only while
    // it is editable, Copy always. Returns whether `event` was one of them.
    static bool clipboardKey(QGraphicsTextItem& item, const QKeyEvent& event, qreal maxWidth);

    // Puts the item's selection on the clipboard in the editor's own form
    // (see EditorFragment) with HTML and plain text beside it; with `cut`
    // the selection is then removed, as one undo step. Nothing happens
    // without a selection.
    static void copy(QGraphicsTextItem& source, bool cut);

    // A drop at the character position `position`: what `data` holds is
    // pasted there, cleaned as a paste is. With `moveSelection` the item's
    // own selection is dragged: it moves there, formats kept, in one undo
    // step; a drop inside it changes nothing. Returns whether the text
    // changed.
    static bool drop(QGraphicsTextItem& target, const QMimeData& data, int position, bool moveSelection,
                     qreal maxWidth);

    // Whether the drag `event` delivers was started from the selection of
    // `target` itself, rather than from another item of its view (the page
    // and the header and footer zones share one) or from elsewhere.
    static bool isOwnDrag(const QGraphicsTextItem& target, const QGraphicsSceneDragDropEvent& event);

    // Replaces the cursor's selection by `text` in one edit block; the
    // cursor ends after the inserted text. The paragraph the text lands in
    // keeps its format for its own text.
    static void insertText(QTextCursor& cursor, const QTextDocument& text);
};

} // namespace tarno
