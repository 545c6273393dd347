#pragma once

// Pictures crossing the RTF layer: the encoded bytes and the display size.
// The layer knows only QTextDocument; the caller decides how a picture sits
// in its text (a plain QTextImageFormat by default).

#include <QByteArray>
#include <QRectF>
#include <QSizeF>
#include <QTextCharFormat>

#include <functional>
#include <optional>

class QTextDocument;

namespace tarno {

// Where a shape showing a picture places it apart from the lines, as its
// \shp group says: its box in points, measured from the page, the margins,
// the column or the paragraph, and how the text goes past it (\shpwr: 1
// above and below, 2 around, 3 not at all, 4 tight, 5 through; 0 unsaid).
struct RtfShapePlacement
{
    enum class From
    {
        page,
        margin,
        column,
        paragraph
    };
    From horizontalFrom = From::column;
    From verticalFrom = From::paragraph;
    QRectF box;
    int wrap = 0;
    bool behindText = false;
};

struct RtfPicture
{
    QByteArray data; // PNG, JPEG, EMF or WMF (with its placeable header) bytes
    QSizeF size;     // points
    // Read from a shape: where the shape stands.
    std::optional<RtfShapePlacement> placement{};
};

// Makes the char format of an object character for a picture read from RTF.
using RtfPictureMaker = std::function<QTextCharFormat(QTextDocument& document, const RtfPicture& picture)>;
// The picture of an object character about to be written, or nothing to
// leave the character out.
using RtfPictureSource =
    std::function<std::optional<RtfPicture>(const QTextDocument& document, const QTextCharFormat& format)>;

} // namespace tarno
