#pragma once

// Writes a QTextDocument as Rich Text Format: the same properties the
// reader understands, characters outside ASCII as \uN with a "?" fallback,
// pictures as \pngblip or \jpegblip, links as HYPERLINK fields, tables as
// \trowd rows with merged cells, paragraph borders and shading, and lists
// in a list table with each marker as the list text of its paragraph.

#include "Platform/RtfParagraphExtras.h"
#include "Platform/RtfPicture.h"

#include <QByteArray>

class QTextDocument;

namespace tarno {

class RtfWriter
{
public:
    RtfWriter() = delete;

    // Only reads the document. `pictureSource` defaults to the images of
    // QTextImageFormat objects held as document resources; without
    // `paragraphSource` a block background is the paragraph's shading.
    static QByteArray write(const QTextDocument& document, const RtfPictureSource& pictureSource = {},
                            const RtfParagraphSource& paragraphSource = {});
};

} // namespace tarno
