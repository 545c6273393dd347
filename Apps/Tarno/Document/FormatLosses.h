#pragma once

// What a save in a format that keeps less than the document would drop. A
// save in place in such a format (a plain text, Markdown or RTF file that
// was opened and then formatted) would lose the user's work without a word,
// so autosave holds off and Save asks for a format.

#include <QString>
#include <QStringList>

class QTextDocument;

namespace tarno {

class ContentType;
struct TarnoDocument;

// True when saving `document` as `type` loses something it holds:
// - plain text: any formatting (bold, colour, size, a link, a list, an
//   alignment...), a picture, a table, a header or footer, a note or a comment;
// - Markdown: a header or footer, a comment, merged cells, a table in a
//   table, and any look no Markdown construct carries: a colour, an
//   underline or a highlight, a font or size other than its paragraph's (its
//   named style's, else the one most of the text has), raised or lowered
//   text, an alignment, an indent, a paragraph's shading or border. What
//   Markdown writes (emphasis, links, code, named styles, lists, quotes,
//   callouts, tables, pictures, notes, formulas, rules) is kept, and so is
//   the look its reader gives these back;
// - RTF: a table in a table, a formula;
// - Word 97-2004, written through DOCX by the office suite: the text a field
//   shows where the suite does not keep it (fieldsWordDocumentsDrop).
// False for every other type.
bool savingLosesContent(const TarnoDocument& document, const ContentType& type);

// The fields of the text whose shown text a Word 97-2004 save loses, by
// type ("IF", "TM"), each once, in text order: the suite's export keeps
// what the fields it knows show and drops the rest, those named in another
// language included.
QStringList fieldsWordDocumentsDrop(const QTextDocument& text);

// What of `document` a save as `type` loses, named for the save dialog's
// note after the format's own general words: for Markdown each kind of
// thing it drops that this document holds ("comments, header, text colour,
// and shading"), for every format but Word the shapes (shapesLeftOut), for
// Word 97-2004 the fields (fieldsWordDocumentsDrop); empty when nothing.
QString namedSavingLosses(const TarnoDocument& document, const ContentType& type);

// The shapes of an opened DOCX that a save as `type` leaves out, named and
// counted for the user: "2 pieces of shaped text and 1 text box frame (its
// text stays)". Only a DOCX save (and a Word 97-2004 one, written through
// it) writes them back; every other format leaves them out. Empty when the
// document holds none or the format keeps them.
QString shapesLeftOut(const TarnoDocument& document, const ContentType& type);

} // namespace tarno
