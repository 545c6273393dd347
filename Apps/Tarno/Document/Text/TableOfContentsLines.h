#pragma once

// The lines of a table of contents in the text, as the saves find them: a
// table is a stretch of marked text (TarnoToCBlock), the breaks between its
// lines included, and each save writes it as the field other programs keep
// a table of contents in. A table read from a file keeps the field it came
// in; one made here gets the field below.

#include "TarnoEngine/RichDocument.h"

#include <optional>
#include <string_view>

class QTextBlock;

namespace tarno {

// The instruction a table made here is saved with: the headings it lists,
// by outline level, as links to their places.
inline constexpr std::string_view madeHereTableOfContents = R"(TOC \o "1-4" \h \z \u)";

// The block holds marked text, or its mark is marked.
bool isTableOfContentsLine(const QTextBlock& block);
// The block goes on with the table the block before it is a line of: the
// break between them is marked.
bool continuesTableOfContents(const QTextBlock& block);
// The field of a table read from a file, as the block's marked text
// carries it; none for a table made here.
std::optional<FieldSpan> tableOfContentsFieldIn(const QTextBlock& block);

} // namespace tarno
