/*
 * Adds and removes links as character formatting: an anchor with its address, the link colour and
 * an underline in that colour. The commands that edit open a CommandScope, settle which range to
 * change and then rewrite the formats run by run, or insert new text at a bare caret. They cancel
 * the scope when there is no usable address or no link to remove. Finding the link under a
 * position is shared between the removals and the query linkAtCaret, so an empty range gets the
 * same answer from both.
 */
#include "Commands/LinkCommands.h"

#include "Commands/CommandScope.h"
#include "Commands/CommandText.h"
#include "Document/Text/TextColors.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>

namespace tarno::RichTextCommands {

namespace {

// Holds only the link's own properties, so merging it into a run keeps that run's font and the
// rest of its look.
QTextCharFormat linkFormat(const QUrl& url)
{
    QTextCharFormat format;
    format.setAnchor(true);
    format.setAnchorHref(url.toString(QUrl::FullyEncoded));
    format.setForeground(linkColor());
    // The link's own underline, told apart from one the text has by its
    // colour, as the renderer writes it.
    format.setFontUnderline(true);
    format.setUnderlineColor(linkColor());
    return format;
}

// Takes the link and its look away: no anchor, no underline, the text colour
// unset (the palette's).
bool stripLink(QTextCharFormat& format)
{
    // The result is constant because changeRuns takes a callback that returns a bool.
    format.clearProperty(QTextFormat::IsAnchor);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(QTextFormat::AnchorName);
    format.clearProperty(QTextFormat::TextUnderlineStyle);
    format.clearProperty(QTextFormat::TextUnderlineColor);
    format.clearForeground();
    return true;
}

bool isParagraphEnd(QChar c)
{
    return c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

// characterCount includes the final paragraph separator, so an empty document gives 0.
int textLength(const QTextDocument* document)
{
    return document->characterCount() - 1;
}

// The whole link holding the character at `position`, within its paragraph;
// nothing when that character is no link.
std::optional<TextRange> linkRunAt(QTextDocument* document, int position)
{
    const QString href = characterFormatAt(document, position).anchorHref();
    if (href.isEmpty()) {
        return std::nullopt;
    }
    const QTextBlock block = document->findBlock(position);
    int start = -1;
    int end = -1;
    // Joins neighbouring fragments with the same address, whatever else differs in their look.
    // With plain text at 0 to 4, a link at 4 to 7, its bold rest at 7 to 9 and plain text after,
    // position 8 gives start 4 and length 5.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const int from = fragment.position();
        const int to = from + fragment.length();
        if (fragment.charFormat().anchorHref() != href) {
            if (to <= position) {
                // Other text before the position ends any run collected so far, so an earlier,
                // separate link to the same address is not taken in.
                start = -1;
                continue;
            }
            break;
        }
        if (start < 0) {
            start = from;
        }
        end = to;
    }
    if (start < 0 || start > position || end <= position) {
        return std::nullopt;
    }
    return TextRange{start, end - start};
}

void clearLinks(CommandScope& scope, const TextRange& range)
{
    changeRuns(scope.edit(), range.location, range.location + range.length, stripLink);
}

// A range noted earlier may no longer fit the text, and QTextCursor does not move to a position
// out of range. In a text of 10, location 8 with length 5 selects 8 to 10.
void select(const CommandTarget& target, const TextRange& range)
{
    QTextCursor cursor = target.textCursor();
    const int length = textLength(target.document());
    const int from = std::clamp(range.location, 0, length);
    cursor.setPosition(from);
    // Using `from` as the lower bound keeps the end from falling before the start.
    cursor.setPosition(std::clamp(range.location + range.length, from, length), QTextCursor::KeepAnchor);
    target.setTextCursor(cursor);
}

} // namespace

std::optional<QUrl> linkUrl(const QString& typed)
{
    static const QRegularExpression schemeWithSlashes(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://"));
    const bool keep = schemeWithSlashes.match(typed).hasMatch() ||
                      typed.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ||
                      typed.startsWith(QLatin1String("tel:"), Qt::CaseInsensitive);
    // Strict parsing rejects a malformed address where the tolerant mode would try to repair it.
    const QUrl url(keep ? typed : QStringLiteral("https://") + typed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if ((scheme == u"http" || scheme == u"https") && url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

// The saved range is selected before the address is checked and before the selection is read, as
// everything after works from the target's current selection.
void insertLinkWithSavedRange(const QString& url, const std::optional<QString>& displayText,
                              const std::optional<TextRange>& savedRange, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    if (savedRange) {
        select(target, *savedRange);
    }
    const std::optional<QUrl> link = linkUrl(url);
    if (!link) {
        scope.cancel();
        return;
    }
    const QTextCursor selection = target.textCursor();
    const int location = selection.selectionStart();
    QTextCursor& edit = scope.edit();
    int end = selection.selectionEnd();
    if (selection.hasSelection()) {
        // Run by run, as the other character commands go: a selection that
        // reaches the next table cell (a cell's end taken in with it) would
        // make Qt's cursor select, and link, whole cells. The paragraph ends
        // it takes in are no linked text.
        while (end > location && isParagraphEnd(scope.document()->characterAt(end - 1))) {
            --end;
        }
        const QTextCharFormat change = linkFormat(*link);
        changeRuns(edit, location, end, [&change](QTextCharFormat& format) {
            format.merge(change);
            return true;
        });
    } else {
        const QString text = displayText.value_or(url);
        // Starting from the caret's format gives the inserted text the font of its surroundings.
        QTextCharFormat format = selection.charFormat();
        format.merge(linkFormat(*link));
        edit.setPosition(location);
        edit.insertText(text, format);
        end = location + int(text.size());
    }
    QTextCursor caret = target.textCursor();
    caret.setPosition(end);
    target.setTextCursor(caret);
    // At the end of the link the caret takes the format of the link's last character, so the next
    // typed text would continue the link unless it is stripped here.
    QTextCharFormat typing = caret.charFormat();
    stripLink(typing);
    // stripLink only unsets the underline; this states outright that typing has none.
    typing.setFontUnderline(false);
    scope.setTypingFormat(typing);
}

void restoreSelectionAndRemoveLink(const TextRange& range, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    select(target, range);
    std::optional<TextRange> clear = range;
    if (range.length < 1) {
        // At the end of the text no character follows, so there is no format to look up.
        clear = range.location >= 0 && range.location < textLength(scope.document())
                    ? linkRunAt(scope.document(), range.location)
                    : std::nullopt;
    }
    if (!clear) {
        scope.cancel();
        return;
    }
    clearLinks(scope, *clear);
}

// Only looks: it opens no scope and leaves the selection alone. A null target gives false.
bool linkAtCaret(const TextRange& range, const CommandTarget& target)
{
    QTextDocument* document = target.isNull() ? nullptr : target.document();
    return document && range.location >= 0 && range.location < textLength(document) &&
           linkRunAt(document, range.location).has_value();
}

void removeLink(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const QTextCursor& selection = scope.selection();
    std::optional<TextRange> clear;
    if (selection.hasSelection()) {
        clear = TextRange{selection.selectionStart(), selection.selectionEnd() - selection.selectionStart()};
    } else if (const int length = textLength(scope.document()); length > 0) {
        // A caret at the end of the text looks at the last character instead: in a text of 12 that
        // is position 11. An empty text has no such character, leaves `clear` unset and cancels
        // below.
        clear = linkRunAt(scope.document(), std::min(selection.position(), length - 1));
    }
    if (!clear) {
        scope.cancel();
        return;
    }
    clearLinks(scope, *clear);
}

} // namespace tarno::RichTextCommands
