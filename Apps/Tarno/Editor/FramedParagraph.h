#pragma once

// Where a paragraph set in a frame of its own stands across the page: its
// frame is as wide as the file says or as its text, and stands at the
// left, centre or right of the column, the margins or the paper, or at an
// offset from its left edge. The paragraph's lines fill the frame, indents
// and alignment inside it; down the page it keeps its place in the text.

#include "TarnoEngine/RichDocument.h"

#include <QtGlobal>

class QTextBlock;

namespace tarno {

struct FrameBox
{
    qreal left = 0;
    qreal width = 0;
};

// The frame of a paragraph whose column is [columnLeft, columnLeft +
// columnWidth) on a paper [paperLeft, paperLeft + paperWidth), when its
// text laid out across the column needs `textWidth` (indents included).
// A frame never grows wider than the paper.
FrameBox frameBox(const FramePlacement& frame, qreal columnLeft, qreal columnWidth, qreal paperLeft,
                  qreal paperWidth, qreal textWidth);

// The width a laid-out block's text takes: its widest line with the
// paragraph's indents on both sides.
qreal laidOutTextWidth(const QTextBlock& block);

} // namespace tarno
