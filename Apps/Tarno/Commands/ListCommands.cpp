/*
 * Makes paragraphs into list items, turns them back, and changes their level or starting number.
 * An item is kept in two places, as a marker and TAB in its text and as list properties in its
 * block format, and the commands have to change both together. Those that touch markers note the
 * paragraph starts beforehand and work from the last upwards. Numbers written on the way are
 * provisional, and one renumberList call after the loop settles them, which is why it must come
 * last.
 */
#include "Commands/ListCommands.h"

#include "Commands/CommandScope.h"
#include "Commands/CommandText.h"
#include "Commands/ListHelper.h"
#include "Document/Text/TextAttributes.h"

#include <QTextDocument>

#include <vector>

namespace tarno::RichTextCommands {

namespace {

// The touched paragraphs' positions, last first: working upwards keeps the
// positions of the paragraphs still to do valid while markers change length.
std::vector<int> touchedStartsLastFirst(const QTextCursor& selection)
{
    std::vector<int> starts;
    touchedBlocks(selection).forEach([&](const QTextBlock& block) { starts.push_back(block.position()); });
    return {starts.rbegin(), starts.rend()};
}

// The marker of a list item and the TAB after it, or 0 when the text does
// not start with them.
int tabbedMarkerLength(const QTextBlock& block)
{
    // Counts the TAB as well, so a marker of two characters gives 3. A marker without a TAB
    // directly behind it gives 0, and callers then leave the text alone.
    const QString text = block.text();
    const auto context = ListHelper::listFormat(block) ? ListHelper::MarkerContext::listParagraph
                                                       : ListHelper::MarkerContext::anyText;
    const std::optional<QString> marker = ListHelper::extractMarkerPrefix(text, context);
    return marker && text.startsWith(*marker + QLatin1Char('\t')) ? int(marker->size()) + 1 : 0;
}

enum class IndentStep
{
    increase,
    decrease
};

// Moves the first line and the head indent by one level each, neither below 0. If a level were 36,
// a margin of 36 with text indent -18 would become 72 with -18, and the tab stop would be 72 - 54
// = 18. Going down from there to 36 and once more, both end at 0.
void indent(IndentStep step, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextDocument* document = scope.document();
    QTextCursor& edit = scope.edit();
    const std::vector<int> starts = touchedStartsLastFirst(scope.selection());
    std::optional<int> numberedAt;
    for (const int start : starts) {
        const QTextBlock block = document->findBlock(start);
        QTextBlockFormat format = block.blockFormat();
        const qreal delta = step == IndentStep::increase ? ListHelper::levelIndent : -ListHelper::levelIndent;
        // Text indent is relative to the left margin, so the sum is where the first line starts on
        // the page. Clamping works on these absolute places, and the difference is taken again
        // afterwards.
        const qreal firstLine = format.leftMargin() + format.textIndent();
        const qreal head = std::max<qreal>(0, format.leftMargin() + delta);
        const qreal newFirstLine = std::max<qreal>(0, firstLine + delta);
        format.setLeftMargin(head);
        format.setTextIndent(newFirstLine - head);
        const bool item = ListHelper::listFormat(block).has_value();
        if (head > 0) {
            // The layout measures tab stops from where the first line starts:
            // an item's stop lies that far short of its head indent, so its
            // text lines up with the lines below it.
            const qreal stop = item && newFirstLine < head ? head - newFirstLine : head;
            format.setTabPositions({QTextOption::Tab(stop, QTextOption::LeftTab)});
        } else {
            format.setTabPositions({});
        }
        edit.setPosition(start);
        edit.setBlockFormat(format);

        const std::optional<QString> list = ListHelper::listFormat(block);
        // Plain paragraphs take just the new indents, as does an item whose head indent has come
        // down to 0.
        if (!list || head <= 0) {
            continue;
        }
        const QTextBlock changed = document->findBlock(start);
        const int level = ListHelper::listLevel(changed);
        if (const int length = tabbedMarkerLength(changed)) {
            edit.setPosition(start);
            // Stops short of the TAB, so only the marker itself is replaced.
            edit.setPosition(start + length - 1, QTextCursor::KeepAnchor);
            // The 1 is a placeholder for numbered lists; renumberList sets the real number after
            // the loop.
            edit.insertText(ListHelper::markerForLevel(*list, level, 1));
        }
        ListHelper::markListType(edit, document->findBlock(start), list, level);
        if (!ListHelper::isBulletFormat(*list)) {
            // The loop runs upwards, so this ends up holding the topmost numbered item.
            numberedAt = start;
        }
    }
    // The moved items take their numbers at their new level, and the items
    // they left behind close up.
    if (numberedAt) {
        ListHelper::renumberList(edit, *numberedAt);
    }
}

} // namespace

void setListStyle(const std::optional<QString>& format, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextDocument* document = scope.document();
    QTextCursor& edit = scope.edit();
    const std::vector<int> starts = touchedStartsLastFirst(scope.selection());
    // The starts run last first, so the topmost paragraph is at the back. Its start stays valid
    // through the loop, as no edit happens before it.
    const int first = starts.empty() ? 0 : starts.back();
    // Counts down with the loop, so three paragraphs get 3, 2, 1 from the bottom and read 1, 2, 3
    // from the top.
    int k = int(starts.size());
    for (const int start : starts) {
        const QTextBlock block = document->findBlock(start);
        // An old marker goes before the new one is put in; otherwise switching from bullets to
        // numbers would leave both.
        if (const int length = tabbedMarkerLength(block)) {
            edit.setPosition(start);
            edit.setPosition(start + length, QTextCursor::KeepAnchor);
            edit.removeSelectedText();
        }
        QTextBlockFormat blockFormat = block.blockFormat();
        ListHelper::clearListProperties(blockFormat);
        if (format) {
            ListHelper::setListProperties(blockFormat, *format, 0);
            const QString marker = ListHelper::isBulletFormat(*format)
                                       ? ListHelper::bulletMarker(*format)
                                       : ListHelper::numberedMarker(*format, k);
            edit.setPosition(start);
            const QTextBlock now = document->findBlock(start);
            // The marker takes the look of the paragraph's first character. A length of 1 is the
            // separator alone, so an empty paragraph has no such character and its block's
            // character format is used. The block is looked up again because the removal above may
            // have emptied it.
            const QTextCharFormat chars =
                now.length() > 1 ? characterFormatAt(document, start) : now.charFormat();
            edit.insertText(marker + QLatin1Char('\t'), chars);
        } else {
            blockFormat.setTabPositions({});
        }
        edit.setPosition(start);
        // Set after the marker is in place, and from the copy built above, so list properties and
        // tab stops take effect in one go.
        edit.setBlockFormat(blockFormat);
        ListHelper::markListType(edit, document->findBlock(start), format, 0);
        --k;
    }
    // Bullets carry no number, and without a format there is no list left to number.
    if (format && !ListHelper::isBulletFormat(*format)) {
        ListHelper::renumberList(edit, first);
    }
}

void removeList(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextCursor& edit = scope.edit();
    for (const int start : touchedStartsLastFirst(scope.selection())) {
        ListHelper::removeListFromParagraph(edit, scope.document()->findBlock(start));
    }
}

void setListStartingNumber(int number, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextDocument* document = scope.document();
    const int caret = scope.selection().selectionStart();
    const QTextBlock at = document->findBlock(caret);
    const std::optional<QString> format = ListHelper::listFormat(at);
    // Only a numbered item has a number to start from, so a bullet or plain paragraph cancels the
    // command.
    if (caret >= document->characterCount() - 1 || !format || ListHelper::isBulletFormat(*format)) {
        scope.cancel();
        return;
    }
    QTextBlock block = at;
    // Goes back to the first of the adjoining paragraphs with exactly the same list format; a
    // plain paragraph or another format ends the run.
    while (block.previous().isValid() && ListHelper::listFormat(block.previous()) == format) {
        block = block.previous();
    }
    QTextCursor& edit = scope.edit();
    // The start number goes on each item of the run, not just the first. Going forwards is fine
    // here, since only formats change and no position moves.
    for (; block.isValid() && ListHelper::listFormat(block) == format; block = block.next()) {
        QTextBlockFormat blockFormat = block.blockFormat();
        setValue(blockFormat, TextKeys::listStart, number);
        // A restart no longer goes on from the items before an interruption.
        clearValue(blockFormat, TextKeys::listContinues);
        edit.setPosition(block.position());
        edit.setBlockFormat(blockFormat);
    }
    // A restart is the user's own numbering: the markers an opened file
    // gave the list take it too.
    ListHelper::renumberList(edit, caret, ListHelper::Renumbering::allMarkers);
}

void increaseIndent(const CommandTarget& target)
{
    indent(IndentStep::increase, target);
}

void decreaseIndent(const CommandTarget& target)
{
    indent(IndentStep::decrease, target);
}

} // namespace tarno::RichTextCommands
