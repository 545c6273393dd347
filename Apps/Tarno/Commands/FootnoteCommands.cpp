/*
 * Inserts, removes and renumbers the footnote markers of the body and opens the note editor at a
 * marker. The editing commands work through a CommandScope: they look up markers by scanning
 * footnoteRuns, change the text with the scope's cursor and renumber within the same edit. A note
 * is followed by its uid, because renumbering can change labels and positions. insertFootnote lets
 * its scope end before it opens the editor, since markerAnchor measures the laid out text.
 */
#include "Commands/FootnoteCommands.h"

#include "Commands/CommandScope.h"
#include "Commands/FootnotePopover.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/CaretScroller.h"
#include "Editor/PagedLayout.h"

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QTextDocument>

namespace tarno::RichTextCommands {

namespace {

// Returns the first run with this uid, as a snapshot: its positions hold only until the next edit
// of the text.
std::optional<FootnoteRun> runWithUid(const QTextDocument& text, const QString& uid)
{
    for (const FootnoteRun& run : footnoteRuns(text)) {
        if (run.uid == uid) {
            return run;
        }
    }
    return std::nullopt;
}

// The range is half open: a run from 5 to 7 holds positions 5 and 6, while 7 belongs to what
// follows.
std::optional<FootnoteRun> runHolding(const QTextDocument& text, int position)
{
    for (const FootnoteRun& run : footnoteRuns(text)) {
        if (run.from <= position && position < run.to) {
            return run;
        }
    }
    return std::nullopt;
}

// The marker's rectangle in the coordinates of the widget that shows it, at
// least 20 wide.
std::optional<std::pair<QRectF, QWidget*>> markerAnchor(const CommandTarget& target, const FootnoteRun& run)
{
    QRectF rect;
    QWidget* widget = nullptr;
    if (QGraphicsTextItem* item = target.textItem()) {
        auto* layout = qobject_cast<PagedLayout*>(item->document()->documentLayout());
        QGraphicsScene* scene = item->scene();
        // Without this layout, a scene and a view on it there is no place on screen to anchor to,
        // and openEditor then shows nothing.
        if (!layout || !scene || scene->views().isEmpty()) {
            return std::nullopt;
        }
        const QRectF first = layout->caretRect(run.from);
        const QRectF last = layout->caretRect(run.to);
        if (first.isNull()) {
            return std::nullopt;
        }
        // The width is the distance between the carets before and after the marker. If the second
        // one lies further left, as on a new line, the width becomes 0; the minimum at the end
        // raises it, as it raises a width of 7, to 20.
        QRectF marker(first.topLeft(),
                      QSizeF(std::max<qreal>(last.left() - first.left(), 0), first.height()));
        QGraphicsView* view = scene->views().first();
        // The view may still be gliding towards the caret: the marker's place
        // on screen is where the glide ends, not where it is now.
        if (auto* scroller = view->findChild<CaretScroller*>(QString(), Qt::FindDirectChildrenOnly)) {
            scroller->finish();
        }
        const QPolygonF mapped = view->mapFromScene(item->mapToScene(marker));
        rect = mapped.boundingRect();
        widget = view->viewport();
    } else if (QTextEdit* edit = target.textEdit()) {
        // A cursor of its own measures both ends, so the caret of the edit does not move.
        QTextCursor cursor(edit->document());
        cursor.setPosition(run.from);
        const QRect first = edit->cursorRect(cursor);
        cursor.setPosition(run.to);
        const QRect last = edit->cursorRect(cursor);
        rect = QRectF(first.topLeft(), QSizeF(std::max(last.left() - first.left(), 0), first.height()));
        widget = edit->viewport();
    } else {
        return std::nullopt;
    }
    rect.setWidth(std::max<qreal>(rect.width(), 20));
    return std::make_pair(rect, widget);
}

void openEditor(const CommandTarget& target, const FootnoteRun& run, const QString& shownText,
                bool inserted = false)
{
    if (const auto anchor = markerAnchor(target, run)) {
        FootnotePopoverController::shared().show(run.uid, run.label, shownText, anchor->first, anchor->second,
                                                 target, inserted);
    }
}

} // namespace

void insertFootnote(const CommandTarget& target)
{
    // Notes belong to the body: a header or footer has no page foot to set
    // a note at, and no file format keeps a note there.
    if (target.isHeaderFooterZone()) {
        return;
    }
    // Outlives the scope below, where it is set: the uid is what finds the marker again once the
    // edit has closed.
    QString uid;
    {
        CommandScope scope(target);
        if (!scope) {
            return;
        }
        QTextDocument* text = scope.document();
        const QTextCursor& selection = scope.selection();
        // The marker follows the words it is about, which stay.
        const int location = selection.selectionEnd();
        QTextCursor after(text);
        after.setPosition(location);
        // Typing next to a marker takes the text's format, never the marker's.
        QTextCharFormat base =
            typingFormatBesideMarker(*text, location)
                .value_or(selection.hasSelection() ? after.charFormat() : scope.typingFormat());
        // The base is used twice, for the marker and for the typing after it, so the id of another
        // note must not stay in it.
        if (hasValue(base, TextKeys::footnoteId)) {
            base = withoutMarker(base, base);
        }
        const QTextCharFormat format = footnoteMarkerFormat(base, 0, footnotePlaceholderText());
        uid = stringValue(format, TextKeys::footnoteUid).value_or(QString());
        QTextCursor& edit = scope.edit();
        edit.setPosition(location);
        // The 0 is provisional. renumberFootnoteMarkers puts the real number in its place, counted
        // by the marker's position in the text.
        edit.insertText(QStringLiteral("0"), format);
        renumberFootnoteMarkers(edit);
        // Looked up again because the renumbering can change the marker's length: for a tenth note
        // one digit becomes two, and location + 1 would no longer be its end.
        const std::optional<FootnoteRun> inserted = runWithUid(*text, uid);
        QTextCursor caret = target.textCursor();
        caret.setPosition(inserted ? inserted->to : location);
        target.setTextCursor(caret);
        scope.setTypingFormat(base);
    }
    // After the scope: the marker is laid out only once the edit closes.
    if (QTextDocument* text = target.document()) {
        if (const std::optional<FootnoteRun> run = runWithUid(*text, uid)) {
            openEditor(target, *run, QString(), true);
        }
    }
}

void removeFootnote(const CommandTarget& target)
{
    if (target.isHeaderFooterZone()) {
        return;
    }
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextDocument* text = scope.document();
    const int caret = scope.selection().selectionStart();
    // characterCount() includes the closing paragraph separator, so this is the last position a
    // caret can take.
    const int length = text->characterCount() - 1;
    std::optional<FootnoteRun> run;
    if (caret > 0 && caret <= length) {
        // The character before the caret goes first: with one-character markers at 4 and 5, a
        // caret at 5 removes the one at 4.
        run = runHolding(*text, caret - 1);
        if (!run && caret < length) {
            run = runHolding(*text, caret);
        }
    }
    if (!run) {
        scope.cancel();
        return;
    }
    QTextCursor& edit = scope.edit();
    edit.setPosition(run->from);
    edit.setPosition(run->to, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    renumberFootnoteMarkers(edit);
    QTextCursor after = target.textCursor();
    // This is the marker's start in both cases: a caret at 12 behind a marker from 10 to 12 goes
    // to 10, and a caret in front of it is there already.
    after.setPosition(std::min(caret, run->from));
    target.setTextCursor(after);
}

void renumberFootnotes(const CommandTarget& target)
{
    if (target.isHeaderFooterZone()) {
        return;
    }
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    if (footnoteRuns(*scope.document()).empty()) {
        scope.cancel();
        return;
    }
    QTextCursor& edit = scope.edit();
    // A false return gives up the scope, just as a text without markers does.
    if (!renumberFootnoteMarkers(edit)) {
        scope.cancel();
    }
}

void editFootnoteAt(const CommandTarget& target, int position)
{
    QTextDocument* text = target.document();
    if (!text || target.isHeaderFooterZone()) {
        return;
    }
    if (const std::optional<FootnoteRun> run = runHolding(*text, position)) {
        // The inserted argument keeps its default of false, so the text stored later is not joined
        // to the step that made the marker.
        openEditor(target, *run, run->text == footnotePlaceholderText() ? QString() : run->text);
    }
}

} // namespace tarno::RichTextCommands
