#pragma once

// Leaders of tab stops: the dots (or hyphens, rules, middle dots) that fill
// the gap a tab leaves before a stop that asks for them. Qt lays tabs out but
// draws nothing in their gaps.

#include <QPointF>

class QPainter;
class QTextBlock;

namespace tarno {

// Draws the leaders of the block's tabs, its layout drawn at `origin`. A
// block without stops of its own from a file draws nothing.
void drawTabLeaders(QPainter* painter, const QTextBlock& block, QPointF origin = {});

} // namespace tarno
