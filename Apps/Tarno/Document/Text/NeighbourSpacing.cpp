#include "Document/Text/NeighbourSpacing.h"

#include "Document/Text/TextAttributes.h"
#include "TarnoEngine/RichDocument.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace tarno {

namespace {

bool showsAutoSpacing(const QTextBlockFormat& format, const TextKey& key, qreal margin)
{
    // A margin set by hand since is the paragraph's own again.
    return boolValue(format, key) && qFuzzyCompare(margin, qreal(autoSpacingPoints));
}

// The cell a position is in, as (row, column); (-1, -1) outside tables.
std::pair<int, int> cellOf(QTextFrame* frame, int position)
{
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        const QTextTableCell cell = table->cellAt(position);
        return {cell.row(), cell.column()};
    }
    return {-1, -1};
}

// The block beside `block` in the same run of paragraphs (the body, or
// one cell), or an invalid block where that run ends.
QTextBlock besideInFlow(const QTextBlock& block, const QTextBlock& beside)
{
    if (!beside.isValid())
        return {};
    const QTextDocument* document = block.document();
    QTextFrame* frame = document->frameAt(block.position());
    if (document->frameAt(beside.position()) != frame)
        return {};
    if (cellOf(frame, beside.position()) != cellOf(frame, block.position()))
        return {};
    return beside;
}

QString styleOf(const QTextBlock& block)
{
    if (const auto name = stringValue(block.blockFormat(), TextKeys::fileParagraphStyle))
        return *name;
    return stringValue(firstCharacterFormat(block), TextKeys::paragraphStyleName).value_or(QString());
}

bool isListItem(const QTextBlock& block)
{
    return hasValue(block.blockFormat(), TextKeys::tarnoListType);
}

// The space `block` leaves after its lines with `next` (in its flow, or
// invalid) below it.
qreal spaceAfter(const QTextBlock& block, const QTextBlock& next)
{
    const QTextBlockFormat format = block.blockFormat();
    const qreal after = format.bottomMargin();
    const bool inCell = qobject_cast<QTextTable*>(block.document()->frameAt(block.position()));
    if (showsAutoSpacing(format, TextKeys::autoSpacingAfter, after) &&
        ((inCell && !next.isValid()) || (next.isValid() && isListItem(next) && isListItem(block))))
        return 0;
    if (boolValue(format, TextKeys::contextualSpacing) && next.isValid() && styleOf(next) == styleOf(block))
        return 0;
    return after;
}

} // namespace

bool spacingFollowsNeighbours(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    return boolValue(format, TextKeys::contextualSpacing) ||
           boolValue(format, TextKeys::largerSpacingBefore) ||
           showsAutoSpacing(format, TextKeys::autoSpacingBefore, format.topMargin());
}

NeighbourSpacing neighbourSpacing(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    NeighbourSpacing spacing{format.topMargin(), format.bottomMargin()};
    const bool autoBefore = showsAutoSpacing(format, TextKeys::autoSpacingBefore, spacing.before);
    const bool autoAfter = showsAutoSpacing(format, TextKeys::autoSpacingAfter, spacing.after);
    const bool contextual = boolValue(format, TextKeys::contextualSpacing);
    const bool larger = boolValue(format, TextKeys::largerSpacingBefore);
    if (!autoBefore && !autoAfter && !contextual && !larger)
        return spacing;

    const QTextBlock previous = besideInFlow(block, block.previous());
    const QTextBlock next = besideInFlow(block, block.next());
    const bool inCell = qobject_cast<QTextTable*>(block.document()->frameAt(block.position()));
    if (autoBefore) {
        // The first paragraph of the text or of a cell has none; the text
        // after a table is no first paragraph.
        const bool first = inCell ? !previous.isValid() : !block.previous().isValid();
        if (first || (previous.isValid() && isListItem(previous) && isListItem(block)))
            spacing.before = 0;
    }
    spacing.after = spaceAfter(block, next);
    if (contextual && previous.isValid() && styleOf(previous) == styleOf(block))
        spacing.before = 0;
    if (larger && previous.isValid()) {
        // The space above shows only where it outgrows the one the
        // paragraph above leaves.
        spacing.before = std::max<qreal>(spacing.before - spaceAfter(previous, block), 0);
    }
    return spacing;
}

} // namespace tarno
