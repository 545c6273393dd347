#pragma once

// The header and footer field commands: each types its token ("{page}",
// "{pages}", "{pageXofY}", "{date}", "{time}") into the key window's focused
// text as typing would: at the caret or over the selection, in the insertion
// format, undoable, and through the text's own change handling, so that an
// edit in a zone editor reaches the document. Only the texts of the pages
// qualify: a header or footer zone, or the page text (where the token stays
// literal text). A field of a panel, the watermark's say, would show the
// token itself on every page; with such a field focused, or without a key
// window, nothing happens.

class QString;

namespace tarno::RichTextCommands {

void insertPageNumber();
void insertPageCount();
void insertPageXofY();
void insertDate();
void insertTime();

// The shared body of the five.
void insertFieldToken(const QString& token);

} // namespace tarno::RichTextCommands
