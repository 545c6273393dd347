/*
 * Sets and removes comment marks, which live in the character formats of the text and not in a
 * separate list. Both commands open a CommandScope on the target, cancel it when there is nothing
 * to act on, and otherwise call edit() before they touch the document. Because a comment may be
 * spread over several fragments and paragraphs, removal at a caret first rebuilds its extent by
 * scanning the whole text.
 */
#include "Commands/CommentCommands.h"

#include "Commands/CommandScope.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"

#include <QDateTime>
#include <QTextBlock>
#include <QTextDocument>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace tarno::RichTextCommands {

namespace {

// What tells one comment's characters from another's: its id, or for a
// comment without one its text.
QString commentIdentity(const QTextCharFormat& format)
{
    // The prefixes keep the two kinds apart, so a comment whose text is "7" does not match one
    // whose id is "7".
    if (const auto id = stringValue(format, TextKeys::commentId)) {
        return QStringLiteral("id:") + *id;
    }
    return QStringLiteral("text:") + stringValue(format, TextKeys::comment).value_or(QString());
}

// The run of the comment holding the character at `position`, across
// paragraphs; nothing when that character is not commented.
std::optional<std::pair<int, int>> commentRunAt(const QTextDocument& text, int position)
{
    struct Span
    {
        int from;
        int to;
        QString identity;
    };
    std::vector<Span> spans;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!hasValue(format, TextKeys::comment)) {
                continue;
            }
            spans.push_back(
                {fragment.position(), fragment.position() + fragment.length(), commentIdentity(format)});
        }
    }
    const auto holding = std::find_if(spans.begin(), spans.end(),
                                      [&](const Span& s) { return s.from <= position && position < s.to; });
    if (holding == spans.end()) {
        return std::nullopt;
    }
    // Spans join when only a paragraph end lies between them.
    int from = holding->from;
    int to = holding->to;
    for (auto it = holding; it != spans.begin();) {
        --it;
        // Walking backwards, a span ending at 10 joins one that starts at 11, since 10 + 1 is not
        // below 11. If the later one starts at 12 the walk ends, as it does at a different
        // identity.
        if (it->identity != holding->identity || it->to + 1 < from) {
            break;
        }
        from = it->from;
    }
    for (auto it = holding + 1; it != spans.end(); ++it) {
        if (it->identity != holding->identity || it->from > to + 1) {
            break;
        }
        to = it->to;
    }
    return std::make_pair(from, to);
}

} // namespace

QString currentUserFullName()
{
    // getpwuid returns a pointer into storage that later calls may overwrite, so the name is
    // copied into a QString before returning.
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_gecos) {
        return {};
    }
    return QString::fromLocal8Bit(entry->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
}

void addComment(const QString& text, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const QTextCursor& selection = scope.selection();
    if (!selection.hasSelection()) {
        scope.cancel();
        return;
    }
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    scope.edit();
    markComment(*scope.document(), from, to,
                CommentMark{text, newNoteId(), currentUserFullName(),
                            QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
    QTextCursor caret = target.textCursor();
    caret.setPosition(to);
    target.setTextCursor(caret);
    // The character before the caret carries the comment, and its format is what the caret would
    // type with, so the marks are stripped from it.
    scope.setTypingFormat(withoutCommentMarks(caret.charFormat()));
}

void removeComment(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const QTextCursor& selection = scope.selection();
    QTextDocument* text = scope.document();
    std::optional<std::pair<int, int>> range;
    if (selection.hasSelection()) {
        range = std::make_pair(selection.selectionStart(), selection.selectionEnd());
    } else if (selection.position() < text->characterCount() - 1) {
        // The last position of the document holds the final paragraph end: for "abc"
        // characterCount() is 4, so a caret at 3 has no character to look up.
        range = commentRunAt(*text, selection.position());
    }
    if (!range) {
        scope.cancel();
        return;
    }
    scope.edit();
    removeCommentMarks(*text, range->first, range->second);
}

} // namespace tarno::RichTextCommands
