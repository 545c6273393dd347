/*
 * Flattens a paragraph's runs into one string for comparison; runs other than text, tabs and line
 * breaks add nothing to it.
 */
#include "TarnoEngine/KeptMarkup.h"

#include "TarnoEngine/RichDocument.h"

namespace tarno {

std::string shownText(const Paragraph& paragraph)
{
    std::string text;
    for (const Run& run : paragraph.runs) {
        if (const auto* textRun = std::get_if<TextRun>(&run))
            text += textRun->text;
        else if (std::holds_alternative<Tab>(run))
            text += '\t';
        else if (std::holds_alternative<LineBreak>(run))
            text += "\xE2\x80\xA8";
    }
    return text;
}

} // namespace tarno
