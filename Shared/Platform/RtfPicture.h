#pragma once

// Pictures crossing the RTF layer: the encoded bytes and the display size.
// The layer knows only QTextDocument; the caller decides how a picture sits
// in its text (a plain QTextImageFormat by default).

#include <QByteArray>
#include <QSizeF>
#include <QTextCharFormat>

#include <functional>
#include <optional>

class QTextDocument;

namespace tarno {

struct RtfPicture
{
    QByteArray data; // PNG, JPEG, EMF or WMF (with its placeable header) bytes
    QSizeF size;     // points
};

// Makes the char format of an object character for a picture read from RTF.
using RtfPictureMaker = std::function<QTextCharFormat(QTextDocument& document, const RtfPicture& picture)>;
// The picture of an object character about to be written, or nothing to
// leave the character out.
using RtfPictureSource =
    std::function<std::optional<RtfPicture>(const QTextDocument& document, const QTextCharFormat& format)>;

} // namespace tarno
