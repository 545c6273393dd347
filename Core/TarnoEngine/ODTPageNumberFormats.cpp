/*
 * Translates page and note number formats to and from num-format strings. One pair of templates
 * handles the Roman, letter and decimal styles for both kinds of number. What they cannot express
 * is dealt with around them: letter sequences through a table for pages, symbols by a check for
 * notes.
 */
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

// The styles page and note numbers share, as a num-format spells them.
template <typename Format> std::string_view spelled(Format format)
{
    switch (format) {
    case Format::upperRoman:
        return "I";
    case Format::lowerRoman:
        return "i";
    case Format::upperLetter:
        return "A";
    case Format::lowerLetter:
        return "a";
    // Also takes formats without a case here, so symbols must be caught before the call.
    default:
        return "1";
    }
}

// Matches the whole string: "i" gives lowerRoman, "ii" or an empty string decimal.
template <typename Format> Format spelledAs(std::string_view numFormat)
{
    return numFormat == "i"   ? Format::lowerRoman
           : numFormat == "I" ? Format::upperRoman
           : numFormat == "a" ? Format::lowerLetter
           : numFormat == "A" ? Format::upperLetter
                              : Format::decimal;
}

} // namespace

std::string odtPageNumberFormat(PageNumbering::Format format, std::string_view formatName)
{
    // The name counts only beside decimal: upperRoman with "arabicAbjad" still gives "I".
    if (format == PageNumbering::Format::decimal) {
        for (const NamedSequence& named : namedSequences) {
            if (formatName == named.name)
                return std::string(named.sequence);
        }
    }
    return std::string(spelled(format));
}

PageNumbering odtPageNumbering(std::string_view numFormat)
{
    PageNumbering numbering;
    numbering.format = spelledAs<PageNumbering::Format>(numFormat);
    // A sequence has already come out as decimal above, so adding the name lets
    // odtPageNumberFormat write the same sequence back.
    for (const NamedSequence& named : namedSequences) {
        if (numFormat == named.sequence)
            numbering.formatName = std::string(named.name);
    }
    return numbering;
}

std::string_view odtNoteNumberFormat(NoteNumbering::Format format)
{
    return format == NoteNumbering::Format::symbols ? odtSymbolNoteFormat : spelled(format);
}

NoteNumbering::Format odtNoteNumbering(std::string_view numFormat)
{
    // The first character decides, so a lone "*" reads as symbols too.
    return numFormat.starts_with('*') ? NoteNumbering::Format::symbols
                                      : spelledAs<NoteNumbering::Format>(numFormat);
}

} // namespace tarno
