#pragma once

// Reads Rich Text Format into a QTextDocument: paragraph alignment, indents,
// spacing, line height and tab stops; fonts, sizes, bold, italic, underline,
// strikethrough, colours, highlight, super- and subscript; links; PNG and
// JPEG pictures; tables with merged cells and nested tables; paragraph
// borders, shading and list membership; \uN characters with their fallbacks
// skipped; pictures of shapes; characters of the Symbol font as the Unicode
// characters they show. Headers and footers are read into documents of their
// own, their page fields as the caller names them; footnotes and endnotes
// into markers made by the caller, and comments laid over the text by the
// caller; a paragraph's style (its name and outline level in the style
// sheet) and frame go to the caller with its other extras; unknown
// destinations are skipped. A page break becomes U+000C, a line break
// U+2028, a section break U+001D at the end of the section's last
// paragraph.

#include "Platform/RtfPageSetup.h"
#include "Platform/RtfParagraphExtras.h"
#include "Platform/RtfPicture.h"
#include "Platform/RtfRunExtras.h"
#include "Platform/RtfSection.h"

#include <QByteArray>
#include <QString>
#include <QTextCharFormat>

#include <array>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

class QTextDocument;
class QTextTableFormat;

namespace tarno {

class RtfError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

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

// One section of a file: its paper and margins (the document's words with
// the section's own over them, a landscape section wider than tall; what
// neither states is left to the caller), its layout, and the headers and
// footers it gives itself (null where it keeps the section before's).
struct RtfSection
{
    RtfPageSetup page;
    RtfSectionLayout layout;
    RtfZones zones;
    // The whole document's footnote numbering, which the section's own
    // (in its layout) overrides part by part.
    RtfNoteNumbering documentFootnotes;
};

// Called with the format of each table before it is inserted: whether a
// row too tall for what is left of a page may start there and go on on the
// next (so unless every row says \trkeep).
using RtfTableSink = std::function<void(QTextTableFormat& format, bool rowsMayBreak)>;

// Called with the format of the empty block a QTextDocument keeps before a
// table that opens the text or a cell, or that follows another table right
// after it, where no paragraph of the file stands.
using RtfBesideTableSink = std::function<void(QTextBlockFormat& format)>;

// What the caller makes of what RTF holds beyond plain formatting; each
// hook may be left empty (see RtfReader::read).
struct RtfReadHooks
{
    RtfPictureMaker pictures;
    RtfParagraphSink paragraphs;
    RtfNoteSink notes;
    RtfFieldSink fields;
    RtfCommentSink comments;
    RtfDirectionSink rightToLeftRuns;
    RtfEffectsSink runEffects;
    RtfTableSink tables;
    RtfBesideTableSink besideTables;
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
    // With `sections`, every section in order, the first one's zones in
    // `zones` when it is given.
    static void read(const QByteArray& rtf, QTextDocument& document, const RtfReadHooks& hooks,
                     RtfZones* zones = nullptr, std::vector<RtfSection>* sections = nullptr);
};

} // namespace tarno
