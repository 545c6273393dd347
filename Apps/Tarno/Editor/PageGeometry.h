#pragma once

#include <QRectF>
#include <QSizeF>

namespace tarno {

// The paper and its margins, in points. Every page of a document shares it.
struct PageGeometry
{
    qreal width = 612;
    qreal height = 792;
    qreal marginTop = 72;
    qreal marginBottom = 72;
    qreal marginLeft = 72;
    qreal marginRight = 72;

    qreal contentWidth() const { return width - marginLeft - marginRight; }
    qreal contentHeight() const { return height - marginTop - marginBottom; }

    // A geometry is usable only when it leaves a text area: a page without
    // one could never take a line, and pagination would never end.
    bool hasTextArea() const;

    bool operator==(const PageGeometry&) const = default;
};

// Gap above, between and below the pages on screen, in points.
inline constexpr qreal pageGap = 24;
// Extra width to the right of the pages when the text holds comments.
inline constexpr qreal commentGutterWidth = 200;

inline bool PageGeometry::hasTextArea() const
{
    // Written as negations so that NaN margins are refused too.
    return width > 0 && height > 0 && contentWidth() > 0 && contentHeight() > 0 && marginTop >= 0 &&
           marginBottom >= 0 && marginLeft >= 0 && marginRight >= 0 && width < 1e6 && height < 1e6;
}

} // namespace tarno
