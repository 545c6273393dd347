#pragma once

// Reads Rich Text Format into a QTextDocument: paragraph alignment, indents,
// spacing, line height and tab stops; fonts, sizes, bold, italic, underline,
// strikethrough, colours, highlight, super- and subscript; links; PNG and
// JPEG pictures; tables with merged cells; paragraph borders, shading and
// list membership; \uN characters with their fallbacks skipped.
// Headers, footers, notes, comments, style sheets and unknown destinations
// are skipped. A page break becomes U+000C, a line break U+2028.

#include "Platform/RtfParagraphExtras.h"
#include "Platform/RtfPicture.h"

#include <QByteArray>

#include <memory>
#include <stdexcept>

class QTextDocument;

namespace tarno {

class RtfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class RtfReader
{
public:
    RtfReader() = delete;

    // Throws RtfError when the bytes do not start with "{\rtf". A damaged
    // body (unbalanced groups, a cut-off end) reads as far as it goes.
    // `makePicture` defaults to a QTextImageFormat over a document resource;
    // without `paragraphSink` paragraph shading becomes the block background
    // and borders and lists are dropped, and a list marker stays literal
    // text; with it, the sink gives each list paragraph its marker.
    static std::unique_ptr<QTextDocument> read(const QByteArray& rtf, const RtfPictureMaker& makePicture = {},
                                               const RtfParagraphSink& paragraphSink = {});
    // Appends to an existing document; the first paragraph read fills the
    // document's last block.
    static void read(const QByteArray& rtf, QTextDocument& document, const RtfPictureMaker& makePicture = {},
                     const RtfParagraphSink& paragraphSink = {});
};

} // namespace tarno
