/*
 * Marks characters as display-only through a char-format flag and keeps, skips or removes them by
 * it. Reading and removal walk the fragments, which works because all characters of a fragment
 * share one format. The watcher listens for added text and, once the edit is over, clears the flag
 * wherever it has spread beyond a line's leading number. Ranges are gathered before the document
 * is changed, since an edit can split or merge the fragments being walked.
 */
#include "Document/Text/DisplayOnlyText.h"

#include <QObject>
#include <QPointer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>

#include <algorithm>
#include <utility>
#include <vector>

namespace tarno {

bool isDisplayOnly(const QTextFormat& format)
{
    return format.boolProperty(TextFlags::displayOnly);
}

void setDisplayOnly(QTextFormat& format)
{
    format.setProperty(TextFlags::displayOnly, true);
}

// A block made up only of display-only text still adds its "\n", so the number of lines stays the
// same.
QString textSkippingDisplayOnly(const QTextDocument& document)
{
    QString text;
    text.reserve(document.characterCount());
    bool first = true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (!first)
            text.append(QLatin1Char('\n'));
        first = false;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!isDisplayOnly(fragment.charFormat()))
                text.append(fragment.text());
        }
    }
    return text;
}

namespace {

// The child object's name is what tells a later call that the document is already watched.
const char* const watcherName = "tarnoDisplayOnlyWatcher";

// The length of a block's leading line number, or 0.
int numberPrefixLength(const QString& text)
{
    // "  7  x" matches 5 characters; "42 x" matches none, as two spaces must follow the digits.
    static const QRegularExpression prefix(QStringLiteral("^ *[0-9]+  "));
    const QRegularExpressionMatch match = prefix.match(text);
    return match.hasMatch() ? int(match.capturedLength()) : 0;
}

// Clears the flag of display-only characters outside their block's number
// in the blocks between two positions.
void clearStrayFlags(QTextDocument& document, int from, int to)
{
    std::vector<std::pair<int, int>> stray;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int prefixEnd = block.position() + numberPrefixLength(block.text());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!isDisplayOnly(fragment.charFormat()))
                continue;
            // In a block at position 100 reading "  7  ab", flagged throughout, the number ends at
            // 105 and the stray range is 105 to 107.
            const int start = std::max(fragment.position(), prefixEnd);
            const int end = fragment.position() + fragment.length();
            if (start < end)
                stray.emplace_back(start, end);
        }
    }
    if (stray.empty())
        return;
    QTextCursor cursor(&document);
    // Joins the edit before it, so one undo takes back both the typing and this correction.
    cursor.joinPreviousEditBlock();
    QTextCharFormat clear;
    // Set to false rather than left out: a merge changes only the properties it carries, so an
    // absent one would leave the flag on.
    clear.setProperty(TextFlags::displayOnly, false);
    for (const auto& [start, end] : stray) {
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(clear);
    }
    cursor.endEditBlock();
}

} // namespace

void watchDisplayOnlyText(QTextDocument* document)
{
    if (!document || document->findChild<QObject*>(QLatin1String(watcherName), Qt::FindDirectChildrenOnly))
        return;
    auto* watcher = new QObject(document); // owned by the document
    watcher->setObjectName(QLatin1String(watcherName));
    // Clearing flags is itself a change and schedules another pass. That pass finds nothing stray
    // and returns before editing, which ends the cycle.
    QObject::connect(document, &QTextDocument::contentsChange, watcher,
                     [document](int position, int, int added) {
                         // A pure deletion adds no characters that could have inherited the flag.
                         if (added <= 0)
                             return;
                         // The document must not change inside its own
                         // change signal: fix up right after the edit.
                         QPointer<QTextDocument> guarded(document);
                         // The document is also the timer's context, so the call is dropped if the
                         // document is destroyed first. The end is limited to the current length,
                         // because other edits may have shortened the text meanwhile.
                         QTimer::singleShot(0, document, [guarded, position, added] {
                             if (guarded)
                                 clearStrayFlags(*guarded, position,
                                                 std::min(position + added, guarded->characterCount() - 1));
                         });
                     });
}

int removeDisplayOnly(QTextDocument& document)
{
    std::vector<std::pair<int, int>> ranges;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments exclude paragraph separators, so a paragraph emptied by the removal
            // remains.
            if (isDisplayOnly(fragment.charFormat()))
                ranges.emplace_back(fragment.position(), fragment.length());
        }
    }
    // Returning here leaves no empty edit block when there is nothing to remove.
    if (ranges.empty())
        return 0;
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    int removed = 0;
    // Back to front, so the earlier positions stay valid.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        // With ranges 0 to 5 and 10 to 15, removing the second first leaves the first where it was
        // noted.
        cursor.setPosition(it->first);
        cursor.setPosition(it->first + it->second, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        removed += it->second;
    }
    cursor.endEditBlock();
    return removed;
}

} // namespace tarno
