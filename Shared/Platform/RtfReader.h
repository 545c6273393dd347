#pragma once

// Reads Rich Text Format into a QTextDocument: paragraph alignment, indents,
// spacing, line height and tab stops; fonts, sizes, bold, italic, underline,
// strikethrough, colours, highlight, super- and subscript; links; PNG and
// JPEG pictures; tables with merged cells; paragraph borders, shading and
// list membership; \uN characters with their fallbacks skipped.
// Headers and footers are read into documents of their own, footnotes and
// endnotes into markers made by the caller; comments, style sheets and
// unknown destinations are skipped. A page break becomes U+000C, a line
// break U+2028.

#include "Platform/RtfParagraphExtras.h"
#include "Platform/RtfPicture.h"

#include <QByteArray>
#include <QString>
#include <QTextCharFormat>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

class QTextDocument;

namespace tarno {

class RtfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// A footnote or endnote where its marker goes: its text (paragraphs joined
// by "\n") and its number among the notes of its kind, from 1.
struct RtfNote
{
    QString text;
    bool endnote = false;
    int number = 1;
};
// Makes the marker of a note: its text and format, from the format of the
// text it stands in. Without it notes are dropped.
using RtfNoteSink =
    std::function<std::pair<QString, QTextCharFormat>(const QTextCharFormat& base, const RtfNote& note)>;

// The page headers and footers a file gives: the default ones, the first
// page's and the left (even) pages'; null where it gives none.
struct RtfZones
{
    enum Zone
    {
        header,
        footer,
        firstPageHeader,
        firstPageFooter,
        evenHeader,
        evenFooter,
        count
    };
    std::array<std::unique_ptr<QTextDocument>, count> texts;
    bool titlePage = false;   // \titlepg: the first page has its own
    bool facingPages = false; // \facingp: left and right pages differ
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
    // With `zones`, the headers and footers are read into it.
    static void read(const QByteArray& rtf, QTextDocument& document, const RtfPictureMaker& makePicture = {},
                     const RtfParagraphSink& paragraphSink = {}, const RtfNoteSink& noteSink = {},
                     RtfZones* zones = nullptr);
};

} // namespace tarno
