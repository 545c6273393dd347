#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/RichDocument.h"

#include <optional>
#include <string>
#include <unordered_map>

namespace tarno {

// One style of "word/styles.xml" as the body reader applies it. The
// character formatting has that of its base styles merged in; the paragraph
// formatting is the style's own (it is not inherited), and carries no
// heading level or list type.
struct ParsedStyle
{
    ParagraphStyle paragraphStyle;
    CharacterStyle characterStyle;
    std::optional<std::string> basedOn;
};

using DocxStyleTable = std::unordered_map<std::string, ParsedStyle>;

// Reads the styles part into a table by w:styleId, with w:basedOn inheritance
// resolved. Malformed XML keeps the styles completed before the error.
class DocxStylesParser
{
public:
    DocxStylesParser() = delete;

    static DocxStyleTable parse(const Bytes& xml);
};

} // namespace tarno
