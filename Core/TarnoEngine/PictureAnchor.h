#pragma once

#include <cstdint>
#include <optional>

namespace tarno {

// Where a picture that stands apart from the lines is placed: its offset
// from an edge of the page, its margins, the column or the paragraph (or
// its alignment within it), as a DOCX anchor states it. Text keeps clear
// of it as `wrap` says; with no wrap it takes no room in the text and lies
// in front of it, or behind it.
struct PictureAnchor
{
    enum class HorizontalFrom
    {
        column,
        margin,
        page,
        character,
        leftMargin,
        rightMargin,
        insideMargin,
        outsideMargin
    };
    enum class VerticalFrom
    {
        paragraph,
        line,
        margin,
        page,
        topMargin,
        bottomMargin,
        insideMargin,
        outsideMargin
    };
    // Within what it is placed from: left or top (start), centred, right or
    // bottom (end), or towards the binding's side or away from it.
    enum class Alignment
    {
        start,
        center,
        end,
        inside,
        outside
    };
    enum class Wrap
    {
        none,
        square,
        tight,
        through,
        topAndBottom
    };
    // Which sides of a picture the text wrapped around it runs on: both, the
    // left or right only, or whichever has more room.
    enum class WrapSide
    {
        bothSides,
        left,
        right,
        largest
    };

    HorizontalFrom horizontalFrom = HorizontalFrom::column;
    std::optional<Alignment> horizontalAlignment; // absent: placed by the offset
    double horizontalOffset = 0;                  // points, to the right
    VerticalFrom verticalFrom = VerticalFrom::paragraph;
    std::optional<Alignment> verticalAlignment;
    double verticalOffset = 0; // points, downwards
    Wrap wrap = Wrap::none;
    WrapSide wrapSide = WrapSide::bothSides;
    bool behindText = false;
    // The room kept between it and the text that flows around it.
    double distanceTop = 0;
    double distanceBottom = 0;
    double distanceLeft = 0;
    double distanceRight = 0;
    // Of pictures that overlap, the higher lies on top.
    std::uint32_t stackOrder = 0;
    bool allowOverlap = true;
    bool layoutInCell = true;

    // The text takes no notice of it: it takes no room.
    bool takesNoRoom() const { return wrap == Wrap::none; }
    bool operator==(const PictureAnchor&) const = default;
};

} // namespace tarno
