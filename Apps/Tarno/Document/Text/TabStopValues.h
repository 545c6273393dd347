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

// Qt measures a tab from the start of the line it is in, with one list of
// stops for all of a block's lines, where a block's stops count from its
// left indent. These are the stops `tabs` (from the left indent) for a line
// starting `lineStart` from that indent, multiplied by `scale`: a hanging
// first line stops where the lines below start, unless a stop of its own
// comes first.
QList<QTextOption::Tab> tabsFromLineStart(const QList<QTextOption::Tab>& tabs, qreal lineStart, qreal scale);
// Whether the one list of a block whose first line is indented by `indent`
// counts from that line's start: when that line, its first
// `firstLineLength` characters of `text`, holds a tab. The lines below
// get their stops right otherwise.
bool tabsCountFromFirstLine(const QString& text, qreal indent, qsizetype firstLineLength);

// The stops a block keeps under TextKeys::tabStops; empty when it keeps none.
std::vector<TabStop> blockTabStops(const QTextBlockFormat& format);
// Keeps `stops` on the block and gives Qt their positions; none clears both.
void setBlockTabStops(QTextBlockFormat& format, const std::vector<TabStop>& stops);

// The character a leader is drawn with.
QChar leaderCharacter(TabStop::Leader leader);

} // namespace tarno
