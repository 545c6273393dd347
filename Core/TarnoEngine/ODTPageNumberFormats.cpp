#include "TarnoEngine/ODTPageNumberFormats.h"

namespace tarno {
namespace {

struct NamedSequence
{
    std::string_view name;     // as a DOCX w:pgNumType names it
    std::string_view sequence; // as a num-format spells it
};

// The Arabic letters in their old numeric order, and in the alphabet's.
constexpr NamedSequence namedSequences[] = {
    {"arabicAbjad", "\u0623, \u0628, \u062C, ..."},
    {"arabicAlpha", "\u0623, \u0628, \u062A, ..."},
};

} // namespace

std::string odtPageNumberFormat(PageNumbering::Format format, std::string_view formatName)
{
    using Format = PageNumbering::Format;
    if (format == Format::decimal) {
        for (const NamedSequence& named : namedSequences) {
            if (formatName == named.name)
                return std::string(named.sequence);
        }
    }
    switch (format) {
    case Format::upperRoman:
        return "I";
    case Format::lowerRoman:
        return "i";
    case Format::upperLetter:
        return "A";
    case Format::lowerLetter:
        return "a";
    case Format::decimal:
        break;
    }
    return "1";
}

PageNumbering odtPageNumbering(std::string_view numFormat)
{
    using Format = PageNumbering::Format;
    PageNumbering numbering;
    numbering.format = numFormat == "i"   ? Format::lowerRoman
                       : numFormat == "I" ? Format::upperRoman
                       : numFormat == "a" ? Format::lowerLetter
                       : numFormat == "A" ? Format::upperLetter
                                          : Format::decimal;
    for (const NamedSequence& named : namedSequences) {
        if (numFormat == named.sequence)
            numbering.formatName = std::string(named.name);
    }
    return numbering;
}

} // namespace tarno
