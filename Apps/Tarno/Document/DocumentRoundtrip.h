#pragma once

// The editor's text back to the document model, for saving and after an
// import that produced text directly.

#include "Document/Text/HeaderFooterZone.h"
#include "TarnoEngine/RichDocument.h"

#include <optional>

class QTextDocument;

namespace tarno {

namespace DocumentRoundtrip {

// Converts the text into a RichDocument. Never fails and only reads the text.
//
// `previous` is the model the document was opened from (null for a new or
// imported document). From it come the metadata and the header and footer
// paragraphs; the comments and footnotes that the renderer could not place
// in the text; and paragraph and table properties the text cannot hold
// (heading level, page break before, cell widths, merges),
// carried over only to blocks whose text still matches the previous block,
// aligned by content, so an inserted or deleted paragraph moves nothing.
//
// `firstPage` is the page of the text's first section (else `previous`'s,
// else a Letter page): a table whose columns the text gives as shares of
// the width is given the widths it is drawn with on its section's page.
RichDocument richDocument(const QTextDocument& text, const RichDocument* previous = nullptr,
                          const std::optional<PageSetup>& firstPage = std::nullopt);

// A header or footer zone's text as model blocks. Notes belong to the body:
// a note's number the zone holds (a pasted one) is written as the raised
// digits it shows.
std::vector<DocumentBlock> headerFooterBlocks(const QTextDocument& zone);

// Puts the zone texts into the document's header and footer blocks and sets
// its two switches and its page numbering. A zone without a text keeps what
// the document has; a zone whose text still reads as `previous`'s zone keeps
// `previous`'s blocks (and so what the zone text cannot show, such as
// pictures and tables); an empty text gives no blocks; any other text is
// converted anew.
void applyHeaderFooterTexts(RichDocument& document, const HeaderFooterTexts& zones,
                            const RichDocument* previous);

} // namespace DocumentRoundtrip

} // namespace tarno
