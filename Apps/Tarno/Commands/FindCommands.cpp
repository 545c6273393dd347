/*
 * Turns a match, given as location and length in the canonical text, into document positions, then
 * shows, selects or replaces it in the body. bodyRange converts for all three and builds the
 * canonical text anew on each call, so a range from an older search is checked against the text as
 * it is now. replaceRange also compares the words themselves before it edits.
 */
#include "Commands/FindCommands.h"

#include "Commands/CommandText.h"
#include "Document/Text/CanonicalText.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"

#include <QGraphicsScene>
#include <QTextCursor>
#include <QTextDocument>

#include <optional>

namespace tarno::RichTextCommands {

namespace {

struct BodyRange
{
    int from = 0; // document positions
    int to = 0;
};

// The document positions of a canonical range, or nothing when it is not
// inside the text.
std::optional<BodyRange> bodyRange(PagedDocumentView* view, const TextRange& range)
{
    if (!view || !view->document() || range.location < 0 || range.length < 0) {
        return std::nullopt;
    }
    const CanonicalText canonical(*view->document());
    // The end may touch the end of the text: of 10 characters, location 8 with length 2 passes,
    // with length 3 it gives 11 and is refused.
    if (range.location + range.length > canonical.text().size()) {
        return std::nullopt;
    }
    // Each end is mapped by itself, because the length counts canonical characters, not document
    // positions.
    return BodyRange{canonical.positionAt(range.location),
                     canonical.positionAt(range.location + range.length)};
}

} // namespace

void highlightFindMatch(PagedDocumentView* view, const TextRange& range)
{
    if (const auto body = bodyRange(view, range)) {
        view->showFindIndicator(body->from, body->to - body->from);
    }
}

void focusBody(PagedDocumentView* view)
{
    if (!view) {
        return;
    }
    // Two focuses are set: the scene's, which picks the item, and the widget's, which brings the
    // keys to the view.
    PageTextItem* item = view->textItem();
    if (QGraphicsScene* scene = item->scene()) {
        scene->setFocusItem(item, Qt::OtherFocusReason);
    }
    view->setFocus(Qt::OtherFocusReason);
}

void selectRange(PagedDocumentView* view, const TextRange& range)
{
    const auto body = bodyRange(view, range);
    if (!body) {
        return;
    }
    PageTextItem* item = view->textItem();
    QTextCursor cursor = item->textCursor();
    cursor.setPosition(body->from);
    cursor.setPosition(body->to, QTextCursor::KeepAnchor);
    item->setTextCursor(cursor);
    // The body's caret is the selection once the page has the keys again.
    if (QGraphicsScene* scene = item->scene()) {
        scene->setFocusItem(item, Qt::OtherFocusReason);
    }
    view->showFindIndicator(body->from, body->to - body->from);
}

bool replaceRange(PagedDocumentView* view, const TextRange& range, const QString& expected,
                  const QString& replacement)
{
    const auto body = bodyRange(view, range);
    if (!body) {
        return false;
    }
    QTextDocument* document = view->document();
    QTextCursor edit(document);
    edit.setPosition(body->from);
    edit.setPosition(body->to, QTextCursor::KeepAnchor);
    // Compared before the edit block opens, so a refusal leaves text and undo history as they
    // were.
    if (CanonicalText(*document).text().mid(range.location, range.length) != expected) {
        return false;
    }
    // Read before insertText removes the selected characters, whose format would go with them.
    const QTextCharFormat format =
        range.length > 0 ? characterFormatAt(document, body->from) : QTextCursor(edit).charFormat();
    // The body's own edit steps (sync, text callback) run when the block
    // closes.
    edit.beginEditBlock();
    edit.insertText(replacement, format);
    edit.endEditBlock();
    // Comes after the block has closed, so the selection state is taken from the finished text.
    if (RichTextEditorCoordinator* coordinator = RichTextEditor::coordinator(view)) {
        coordinator->updateSelectionState(view->textItem());
    }
    return true;
}

} // namespace tarno::RichTextCommands
