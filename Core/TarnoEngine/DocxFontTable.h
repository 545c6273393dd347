#pragma once

// The font table a DOCX save writes where the file had none to keep: each
// face the document names, with what is known of it.

#include "FormatKit/Bytes.h"
#include "TarnoEngine/DocxListDefinitions.h"
#include "TarnoEngine/FontFaceDescription.h"
#include "TarnoEngine/RichDocument.h"

#include <string>
#include <vector>

namespace tarno::docx {

// The faces the document's runs name, in the order they first appear: the
// body, its tables, the headers and footers of every section, the notes.
std::vector<std::string> namedFaces(const RichDocument& document);

// Whether a save writes back the font table the file had.
bool keepsFontTable(const RichDocument& document);

// The font table part's markup (without the XML declaration).
std::string fontTableXML(const std::vector<FontFaceDescription>& faces);

// The package of the document, with a font table of `faces` where the file
// had none to keep; throws what DocxParser::writeToData throws.
Bytes writeWithFaces(const RichDocument& document, std::vector<FontFaceDescription> faces,
                     DocxListDefinitions lists = DocxListDefinitions::shared);

} // namespace tarno::docx
