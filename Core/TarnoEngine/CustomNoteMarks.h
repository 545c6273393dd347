#pragma once

// A note whose reference shows a mark of its own ("*") has that mark as
// text before its own in a DOCX file, where a numbered note has its number
// mark. The model keeps a note's text without either: the writers put the
// mark or the number back.

#include "TarnoEngine/RichDocument.h"

#include <span>
#include <string_view>
#include <vector>

namespace tarno {

// Removes `mark` from the start of the note's first paragraph, with the one
// tab or space that sets it apart from the text. A note whose text does not
// start with the mark keeps all of it.
void removeLeadingMark(std::vector<Paragraph>& note, std::string_view mark);

// Does so for the note of each reference with a mark of its own among
// `blocks` (table cells included), in `document`'s footnotes and endnotes.
void removeCustomMarksFromNotes(std::span<const DocumentBlock> blocks, RichDocument& document);

} // namespace tarno
