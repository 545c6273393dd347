#pragma once

// Writes a QTextDocument as Rich Text Format: the same properties the
// reader understands, characters outside ASCII as \uN with a "?" fallback,
// pictures as \pngblip or \jpegblip (metafiles as \emfblip and
// \wmetafile8), links as HYPERLINK fields, tables as \trowd rows with
// merged cells and the tables nested in them, paragraph borders and shading, lists in a list table with
// each marker as the list text of its paragraph, the paragraph styles named
// in a style sheet, frames, notes and comments; with the page: paper,
// margins, headers and footers with their fields.

#include "Platform/RtfPageSetup.h"
#include "Platform/RtfParagraphExtras.h"
#include "Platform/RtfPicture.h"
#include "Platform/RtfReader.h"
#include "Platform/RtfRunExtras.h"
#include "Platform/RtfSection.h"

#include <QByteArray>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QTextDocument;
class QTextTable;

namespace tarno {

// Whether a row of the table too tall for what is left of a page may start
// there and go on on the next; rows that may not are written with \trkeep.
using RtfTableSource = std::function<bool(const QTextTable& table)>;

// What the caller makes of the text beyond plain formatting; each hook may
// be left empty (see RtfWriter::write).
struct RtfWriteHooks
{
    RtfPictureSource pictures;
    RtfParagraphSource paragraphs;
    RtfRunSource runs;
    RtfFieldSource fields;
    RtfTableSource tables;
};

// What the pages of a section show around its text.
struct RtfSectionPages
{
    // Written as the section's paper and margins, and as landscape when
    // wider than tall; the missing fields are left to the reader.
    std::optional<RtfPageSetup> page;
    // By RtfZones::Zone; null where there is none (a later section then
    // keeps the one before's, and is written with it). Only read.
    std::array<const QTextDocument*, RtfZones::count> zones{};
    bool titlePage = false; // the first page shows its own zones
    RtfSectionLayout layout;
};

// The first section's pages, whose paper is the document's too, and the
// sections after it: the n-th starts after the n-th section break
// (U+001D) of the body's own paragraphs; a break beyond them starts one
// like the section before it.
struct RtfPages : RtfSectionPages
{
    bool facingPages = false;   // even pages show their own zones
    RtfNoteNumbering footnotes; // the whole document's; each section's own is in its layout
    std::vector<RtfSectionPages> laterSections;
};

class RtfWriter
{
public:
    RtfWriter() = delete;

    // Only reads the documents. `pictureSource` defaults to the images of
    // QTextImageFormat objects held as document resources; without
    // `paragraphSource` a block background is the paragraph's shading;
    // without a run source no run is a note or commented; without a field
    // source header and footer text is plain text. A colour that is not
    // opaque is written as it shows on white paper.
    static QByteArray write(const QTextDocument& document, const RtfPictureSource& pictureSource = {},
                            const RtfParagraphSource& paragraphSource = {});
    static QByteArray write(const QTextDocument& document, const RtfWriteHooks& hooks,
                            const RtfPages& pages = {});
};

} // namespace tarno
