#include "Editor/FramedParagraph.h"

#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

constexpr qreal inkRoom = 2;

} // namespace

FrameBox frameBox(const FramePlacement& frame, qreal columnLeft, qreal columnWidth, qreal paperLeft,
                  qreal paperWidth, qreal textWidth)
{
    const bool onPaper = frame.horizontalFrom() == FramePlacement::Anchor::page;
    const qreal spanLeft = onPaper ? paperLeft : columnLeft;
    const qreal spanWidth = onPaper ? paperWidth : columnWidth;
    const bool sized = frame.width && std::isfinite(*frame.width);
    FrameBox box;
    box.width = std::clamp<qreal>(sized ? *frame.width : textWidth, 1, std::max<qreal>(1, paperWidth));
    if (!frame.horizontalAlignment) {
        box.left = spanLeft + (std::isfinite(frame.x) ? frame.x : 0);
    } else {
        switch (*frame.horizontalAlignment) {
        // A single page has the binding on its left.
        case FramePlacement::Alignment::left:
        case FramePlacement::Alignment::inside:
            box.left = spanLeft;
            break;
        case FramePlacement::Alignment::center:
            box.left = spanLeft + (spanWidth - box.width) / 2;
            break;
        case FramePlacement::Alignment::right:
        case FramePlacement::Alignment::outside:
            box.left = spanLeft + spanWidth - box.width;
            break;
        }
    }
    // Never off the paper.
    box.left = std::max(paperLeft, std::min(box.left, paperLeft + paperWidth - box.width));
    // Qt breaks a line where the ink of its last letter ends, a little past
    // its advance: a frame as wide as its text gets that room on its right,
    // its text still standing where the frame's width puts it.
    if (!sized)
        box.width += inkRoom;
    return box;
}

qreal laidOutTextWidth(const QTextBlock& block)
{
    const QTextLayout* layout = block.layout();
    if (!layout)
        return 0;
    const QTextBlockFormat format = block.blockFormat();
    qreal widest = 0;
    for (int k = 0; k < layout->lineCount(); ++k) {
        const qreal indent = k == 0 ? format.textIndent() : 0;
        widest = std::max(widest, layout->lineAt(k).naturalTextWidth() + indent);
    }
    return std::max<qreal>(0, widest + format.leftMargin() + format.rightMargin());
}

} // namespace tarno
