#pragma once

// What a save in a format that keeps less than the document would drop. A
// save in place in such a format (a plain text, Markdown, RTF or Word
// 97-2004 file that was opened and then formatted) would lose the user's
// work without a word, so autosave holds off and Save asks for a format.

class QTextDocument;

namespace tarno {

class ContentType;
struct TarnoDocument;

// True when saving `document` as `type` loses something it holds:
// - plain text: any formatting (bold, colour, size, a link, a list, an
//   alignment...), a picture, a table, a header or footer, a note or a comment;
// - Markdown: a header or footer, a comment;
// - RTF and Word 97-2004: a header or footer, a footnote, a comment.
// False for every other type.
bool savingLosesContent(const TarnoDocument& document, const ContentType& type);

} // namespace tarno
