#pragma once

// A paragraph's own tab stops in the editor's text. The renderer keeps the
// model's stops under TextKeys::tabStops on the block format, in points from
// the text area's left edge, and hands Qt the same stops as tab positions
// counted from the paragraph's left indent.

#include "TarnoEngine/RichDocument.h"

#include <QList>
#include <QString>
#include <QTextOption>

#include <vector>

class QTextBlockFormat;

namespace tarno {

// "position:alignment:leader" per stop, joined by ";", e.g. "468:right:dot".
QString tabStopsValue(const std::vector<TabStop>& stops);
// The stops of such a value; a stop that does not read is left out.
std::vector<TabStop> tabStopsFromValue(const QString& value);

// The stops as Qt's tab positions for a paragraph indented by `indent`,
// counted from that indent, in order and multiplied by `scale` (1 for the
// paged layout, which scales them itself). Stops left of the indent stay:
// a hanging first line reaches them.
QList<QTextOption::Tab> qtTabPositions(const std::vector<TabStop>& stops, double indent, qreal scale = 1);

// The stops a block keeps under TextKeys::tabStops; empty when it keeps none.
std::vector<TabStop> blockTabStops(const QTextBlockFormat& format);
// Keeps `stops` on the block and gives Qt their positions; none clears both.
void setBlockTabStops(QTextBlockFormat& format, const std::vector<TabStop>& stops);

// The character a leader is drawn with.
QChar leaderCharacter(TabStop::Leader leader);

} // namespace tarno
