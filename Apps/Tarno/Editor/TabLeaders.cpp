#include "Editor/TabLeaders.h"

#include "Document/Text/TabStopValues.h"
#include "Editor/Pdf/PdfPaintDevice.h"
#include "Editor/PointDevice.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

// Room left free at both ends of a leader, so it touches neither word.
constexpr qreal leaderGap = 1.5;

// The stop a tab starting at `x` (from the text area's left edge) reached:
// Qt takes the first stop right of where the tab starts.
const TabStop* reachedStop(const std::vector<TabStop>& stops, qreal x)
{
    for (const TabStop& stop : stops) {
        if (stop.position > x + 0.01)
            return &stop;
    }
    return nullptr;
}

void drawLeader(QPainter* painter, QChar character, const QFont& font, qreal left, qreal right,
                qreal baseline)
{
    // Laid out on the point device: a painter's font would be sized for
    // whatever device it paints on. The pitch is that of two characters
    // less one: a face the font system emboldens draws the last character
    // of a line wider than the step to the next.
    const auto width = [&](int count) {
        QTextLayout probe(QString(count, character), font, pointDevice());
        probe.beginLayout();
        const QTextLine line = probe.createLine();
        probe.endLayout();
        return line.isValid() ? line.naturalTextWidth() : 0;
    };
    const qreal advance = width(2) - width(1);
    if (!(advance > 0))
        return;
    // Leaders line up from stop to stop down a page, as typewriters had them.
    const qreal first = std::ceil((left + leaderGap) / advance) * advance;
    const int count = int(std::floor((right - leaderGap - first) / advance));
    if (count <= 0)
        return;
    QTextLayout leader(QString(count, character), font, pointDevice());
    leader.beginLayout();
    QTextLine line = leader.createLine();
    leader.endLayout();
    if (!line.isValid())
        return;
    const QPointF origin(first, baseline - line.ascent());
    PdfPaintDevice::expectText(painter, leader, origin, {});
    leader.draw(painter, origin);
}

} // namespace

void drawTabLeaders(QPainter* painter, const QTextBlock& block, QPointF origin)
{
    const QTextBlockFormat format = block.blockFormat();
    const std::vector<TabStop> stops = blockTabStops(format);
    const QTextLayout* layout = block.layout();
    if (stops.empty() || !layout)
        return;
    const bool anyLeader = std::any_of(
        stops.begin(), stops.end(), [](const TabStop& stop) { return stop.leader != TabStop::Leader::none; });
    if (!anyLeader)
        return;
    const QString text = block.text();
    const QPointF at = origin + layout->position();
    for (int k = 0; k < text.size(); ++k) {
        if (text[k] != QLatin1Char('\t'))
            continue;
        const QTextLine line = layout->lineForTextPosition(k);
        if (!line.isValid())
            continue;
        const bool firstLine = line.lineNumber() == 0;
        const qreal textAreaLeft = line.x() - (format.leftMargin() + (firstLine ? format.textIndent() : 0));
        const qreal start = line.cursorToX(k);
        const qreal end = line.cursorToX(k + 1);
        const TabStop* stop = reachedStop(stops, start - textAreaLeft);
        // A hanging first line stops at its left indent before any stop
        // further right, and that stop has no leader.
        const qreal hanging = format.leftMargin();
        if (firstLine && format.textIndent() < 0 && start - textAreaLeft < hanging - 0.01 &&
            (!stop || stop->position > hanging + 0.01))
            continue;
        if (!stop || stop->leader == TabStop::Leader::none || end <= start)
            continue;
        // The leader takes the look of the tab it fills.
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + k + 1);
        const QTextCharFormat look = cursor.charFormat();
        painter->save();
        if (look.foreground().style() != Qt::NoBrush)
            painter->setPen(look.foreground().color());
        drawLeader(painter, leaderCharacter(stop->leader), look.font(), at.x() + start, at.x() + end,
                   at.y() + line.y() + line.ascent());
        painter->restore();
    }
}

} // namespace tarno
