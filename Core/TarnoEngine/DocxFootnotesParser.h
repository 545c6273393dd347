#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/RichDocument.h"

#include <map>
#include <string>
#include <vector>

namespace tarno {

// Reads "word/footnotes.xml" into note id -> paragraphs. Separator and
// continuation-notice notes are left out, and so is the one space that
// follows a note's reference mark (the separator the writer puts there). Only text is kept: each run becomes one 10-point text run with
// the text of its w:t elements and its bold and italic switches; paragraphs
// get 4 points of spacing after. Malformed XML keeps the notes completed
// before the error.
class DocxFootnotesParser
{
public:
    DocxFootnotesParser() = delete;

    static std::map<std::string, std::vector<Paragraph>> parse(const Bytes& xml);
};

} // namespace tarno
