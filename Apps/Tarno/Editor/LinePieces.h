#pragma once

#include <QTextLine>

#include <vector>

class QTextLayout;

namespace tarno {

// What one line holds of a character range of its block: the line, and the
// range's left and right edge on it in the layout's coordinates (ordered,
// so right-to-left text gives the same shape).
struct LinePiece
{
    QTextLine line;
    qreal left = 0;
    qreal right = 0;
};

// The pieces of the block positions [from, to), one per line that holds
// any of them, top to bottom. Strike-throughs, link areas and spelling marks
// all follow a range across the lines it was broken over.
std::vector<LinePiece> linePieces(const QTextLayout& layout, int from, int to);

} // namespace tarno
