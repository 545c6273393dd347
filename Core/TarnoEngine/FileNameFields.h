#pragma once

// FILENAME fields, which show the name of the file their document is in
// (with the \p switch its whole path). A file read through a copy of it
// (a Word 97-2004 document converted in a temporary folder) holds the
// copy's name as their last result: they are given the document's own.

#include "TarnoEngine/RichDocument.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarno {

// What a field of `instruction` shows for the document in the file at
// `path`: its name, or with \p its path as given; absent for a field of
// any other type.
std::optional<std::string> fileNameFieldText(std::string_view instruction, std::string_view path);

// Gives every FILENAME field of the document, in its body, tables, headers
// and footers, later sections' headers and footers and notes, the text for
// `path`; the fields stay fields. Returns whether any changed.
bool showFileName(RichDocument& document, std::string_view path);

// The same for the paragraphs of one story.
bool showFileName(std::vector<Paragraph>& paragraphs, std::string_view path);

} // namespace tarno
