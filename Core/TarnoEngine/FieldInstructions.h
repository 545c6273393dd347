#pragma once

// What a field's instruction names: its type, the word before its
// arguments and switches, in any case ("toc", "PAGEREF"); and the table of
// contents, the one field the application lists headings in.

#include "TarnoEngine/RichDocument.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarno {

// The instruction's type, upper-cased, and what follows it, both without
// the spaces around them.
std::pair<std::string, std::string_view> fieldTypeAndRest(std::string_view instruction);

bool isTableOfContents(const FieldSpan& field);

// The first table of contents among a run's fields, outermost first.
const FieldSpan* tableOfContentsIn(const std::vector<FieldSpan>& fields);

// The table of contents a paragraph is a line of: the first one its text
// runs carry.
const FieldSpan* tableOfContentsOf(const Paragraph& paragraph);

// A line of a table of contents that shows no text of it, such as the
// empty line a table ends with, is still the table's: given the fields
// open around the line, an empty run carrying them joins its runs when
// they hold a table of contents and no run of the line shows text or
// carries it already.
void keepLineInTableOfContents(std::vector<Run>& runs, const std::vector<FieldSpan>& around);

// The instruction with its type replaced by TOC and its switches kept: the
// name every reader takes for a table of contents, where a file wrote one
// in a language of its own (a French "TM").
std::string asTableOfContents(std::string_view instruction);

} // namespace tarno
