#pragma once

#include <QtGlobal>

class QTextBlock;

namespace tarno {

// The space a block leaves before and after its lines once its neighbours
// have their say: automatic spacing gives way at the start of the text or
// of a cell, at the end of a cell and between items of a list, contextual
// spacing between paragraphs of one style, and the space before of a
// paragraph that shows only the larger of it and the space after above.
// Only the blocks either side are looked at, so that typing never walks
// the text.
struct NeighbourSpacing
{
    qreal before = 0;
    qreal after = 0;
};

NeighbourSpacing neighbourSpacing(const QTextBlock& block);

// Whether the block's space depends on its neighbours at all: such a block
// is laid out again when the one before it changes.
bool spacingFollowsNeighbours(const QTextBlock& block);

} // namespace tarno
