#pragma once

// Which style id a DOCX save gives the styles it writes of its own (the
// default paragraph style, list paragraphs and notes) when
// the file's own styles are written back too. Word processors know a style
// by its name as well as its id, and take the last of two with one name:
// a second "Normal" would change every paragraph of the
// file's style, text written back as it was read (a text box's) included.

#include "TarnoEngine/KeptPackage.h"

#include <string>
#include <string_view>

namespace tarno::docx {

// `ownId`, where the file's styles define it or no style named `name`
// (names compare without regard to case); else the id of the file's style
// of that name.
std::string styleIdFor(const KeptPackage* package, std::string_view ownId, std::string_view name);

} // namespace tarno::docx
