/*
 * Changes the spacing, indents, shading and borders of the paragraphs a selection touches. Spacing
 * and indent commands are small changes passed to applyParagraphAttribute, which rewrites each
 * paragraph's block format. Shading and borders go another way: they are string values stored
 * under TextKeys and written over the whole touched range at once. Each route opens a CommandScope
 * first and gives up when the scope tests false.
 */
#include "Commands/ParagraphCommands.h"

#include "Commands/CommandScope.h"
#include "Commands/CommandText.h"
#include "Document/Text/BlockCharFormat.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/TextAttributes.h"

#include <QTextBlock>

#include <array>
#include <cmath>

namespace tarno::RichTextCommands {

namespace {

// Top, left, bottom, right.
const std::array<const TextKey*, 4> borderKeys = {&TextKeys::tarnoTopBorder, &TextKeys::tarnoLeftBorder,
                                                  &TextKeys::tarnoBottomBorder, &TextKeys::tarnoRightBorder};

// The flags follow the order of borderKeys: top, left, bottom, right. The match is exact, and no
// value comes back for an unknown name so that the caller can cancel before it edits.
std::optional<std::array<bool, 4>> namedSides(const QString& sides)
{
    if (sides == u"all") {
        return std::array{true, true, true, true};
    }
    if (sides == u"topBottom") {
        return std::array{true, false, true, false};
    }
    if (sides == u"bottom") {
        return std::array{false, false, true, false};
    }
    return std::nullopt;
}

// A cursor over the touched paragraphs, whole.
QTextCursor& selectParagraphs(CommandScope& scope, const TouchedBlocks& blocks)
{
    QTextCursor& edit = scope.edit();
    edit.setPosition(blocks.from());
    edit.setPosition(blocks.to(), QTextCursor::KeepAnchor);
    return edit;
}

// Writes `value` on the chosen sides and clears the others, so the result never mixes new borders
// with old ones. With all four flags false it only clears, and `value` is not used.
void setBorders(CommandScope& scope, const std::array<bool, 4>& sides, const QString& value)
{
    QTextCursor& edit = selectParagraphs(scope, touchedBlocks(scope.selection()));
    for (std::size_t side = 0; side < borderKeys.size(); ++side) {
        if (sides[side]) {
            setParagraphValue(edit, *borderKeys[side], value);
        } else {
            clearParagraphValue(edit, *borderKeys[side]);
        }
    }
}

} // namespace

void applyParagraphAttribute(const std::function<void(QTextBlockFormat&)>& change,
                             const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    QTextCursor& edit = scope.edit();
    // Each paragraph starts from its own format, so properties that `change` leaves alone keep
    // their separate values. The format is put back whole, which also lets `change` remove a
    // property. Moving `edit` without an anchor limits the write to that one paragraph.
    touchedBlocks(scope.selection()).forEach([&](const QTextBlock& block) {
        QTextBlockFormat format = block.blockFormat();
        change(format);
        edit.setPosition(block.position());
        edit.setBlockFormat(format);
    });
}

void setLineSpacing(qreal multiple, const CommandTarget& target)
{
    applyParagraphAttribute(
        [multiple](QTextBlockFormat& format) {
            // Proportional height is a percentage: a multiple of 1.5 is stored as 150.
            format.setLineHeight(multiple * 100, QTextBlockFormat::ProportionalHeight);
        },
        target);
}

void setSpacingBefore(qreal points, const CommandTarget& target)
{
    applyParagraphAttribute([points](QTextBlockFormat& format) { format.setTopMargin(points); }, target);
}

void setSpacingAfter(qreal points, const CommandTarget& target)
{
    applyParagraphAttribute([points](QTextBlockFormat& format) { format.setBottomMargin(points); }, target);
}

void setIndentLeft(qreal points, const CommandTarget& target)
{
    applyParagraphAttribute(
        [points](QTextBlockFormat& format) {
            format.setLeftMargin(points);
            format.setTextIndent(0);
        },
        target);
}

void setFirstLineIndent(qreal points, const CommandTarget& target)
{
    // Qt measures the text indent from the left margin, so the margin is taken off. With a left
    // margin of 36, asking for 54 stores 18, and asking for 0 stores -36, a hanging first line.
    applyParagraphAttribute(
        [points](QTextBlockFormat& format) { format.setTextIndent(points - format.leftMargin()); }, target);
}

void setIndentRight(qreal points, const CommandTarget& target)
{
    applyParagraphAttribute([points](QTextBlockFormat& format) { format.setRightMargin(points); }, target);
}

void setParagraphShading(const std::optional<QColor>& color, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const TouchedBlocks blocks = touchedBlocks(scope.selection());
    QTextCursor& edit = selectParagraphs(scope, blocks);
    if (color) {
        setParagraphValue(edit, TextKeys::tarnoParagraphBg, hexString(*color));
        return;
    }
    clearParagraphValue(edit, TextKeys::tarnoParagraphBg);
    // Backgrounds set on the text itself are separate from the paragraph's shading value and would
    // stay visible after it is cleared.
    changeRuns(edit, blocks.from(), blocks.to(), [](QTextCharFormat& format) {
        if (!format.hasProperty(QTextFormat::BackgroundBrush)) {
            return false;
        }
        format.clearBackground();
        return true;
    });
    // A paragraph's own character format is not part of its runs, so its background has to be
    // removed in a second pass.
    blocks.forEach([&edit](const QTextBlock& block) {
        QTextCharFormat blockChars = block.charFormat();
        if (blockChars.hasProperty(QTextFormat::BackgroundBrush)) {
            blockChars.clearBackground();
            edit.setPosition(block.position());
            setBlockCharFormat(edit, blockChars);
        }
    });
}

void setParagraphBorder(const QColor& color, qreal width, const QString& sides, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const std::optional<std::array<bool, 4>> named = namedSides(sides);
    // Both arguments are checked before the first edit, so a refused call leaves the existing
    // borders in place.
    if (!named || !color.isValid()) {
        scope.cancel();
        return;
    }
    // The width is stored in whole eighths of a point after the colour and a colon: 0.5 points
    // becomes 4. Anything that rounds below 1, such as 0.05, is raised to 1.
    const int eighths = std::max(1, int(std::lround(width * 8)));
    setBorders(scope, *named, hexString(color) + u':' + QString::number(eighths));
}

void removeParagraphBorder(const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    setBorders(scope, {false, false, false, false}, QString());
}

} // namespace tarno::RichTextCommands
