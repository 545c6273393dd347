#pragma once

#include <QRectF>
#include <QSizeF>

#include <algorithm>
#include <optional>

namespace tarno {

// The paper and its margins, in points. Every page of a document shares it,
// but for the first page's top and bottom margins when a header or footer
// of that page's own makes its text start or end elsewhere.
struct PageGeometry
{
    qreal width = 612;
    qreal height = 792;
    qreal marginTop = 72;
    qreal marginBottom = 72;
    qreal marginLeft = 72;
    qreal marginRight = 72;
    std::optional<qreal> firstPageMarginTop;
    std::optional<qreal> firstPageMarginBottom;
    // The pitch of the line grid the text is set on: the text area holds a
    // whole number of pitches, and each line of a paragraph that keeps to
    // the grid a whole number of them. Absent: no grid.
    std::optional<qreal> linePitch;

    qreal contentWidth() const { return width - marginLeft - marginRight; }
    qreal contentHeight() const { return height - marginTop - marginBottom; }
    // The geometry of one page (counted from 0), with that page's margins.
    PageGeometry onPage(int page) const;

    // The line grid's pitch where the text area holds at least one line of
    // it; none otherwise.
    std::optional<qreal> gridPitch() const;

    // A geometry is usable only when it leaves a text area: a page without
    // one could never take a line, and pagination would never end.
    bool hasTextArea() const;

    bool operator==(const PageGeometry&) const = default;
};

// Gap above, between and below the pages on screen, in points.
inline constexpr qreal pageGap = 24;
// Extra width to the right of the pages when the text holds comments.
inline constexpr qreal commentGutterWidth = 200;

inline PageGeometry PageGeometry::onPage(int page) const
{
    PageGeometry own = *this;
    if (page == 0 && firstPageMarginTop)
        own.marginTop = *firstPageMarginTop;
    if (page == 0 && firstPageMarginBottom)
        own.marginBottom = *firstPageMarginBottom;
    own.firstPageMarginTop.reset();
    own.firstPageMarginBottom.reset();
    return own;
}

inline std::optional<qreal> PageGeometry::gridPitch() const
{
    // Written as a negation so that a NaN pitch is refused too.
    if (!linePitch || !(*linePitch > 0))
        return std::nullopt;
    const qreal height = std::min(contentHeight(), onPage(0).contentHeight());
    return *linePitch <= height ? linePitch : std::nullopt;
}

inline bool PageGeometry::hasTextArea() const
{
    // Written as negations so that NaN margins are refused too.
    const bool ownFirst = firstPageMarginTop || firstPageMarginBottom;
    const bool first = !ownFirst || (firstPageMarginTop.value_or(0) >= 0 &&
                                     firstPageMarginBottom.value_or(0) >= 0 && onPage(0).contentHeight() > 0);
    return width > 0 && height > 0 && contentWidth() > 0 && contentHeight() > 0 && marginTop >= 0 &&
           marginBottom >= 0 && marginLeft >= 0 && marginRight >= 0 && width < 1e6 && height < 1e6 && first;
}

} // namespace tarno
