#pragma once

// Page and note numbers as the format's style:num-format writes them: "1", "I",
// "i", "A", "a", or the letters of a script as a sequence ("أ, ب, ج, ..."),
// which stands for the style a DOCX file names (arabicAbjad) and which the
// model shows as decimal.

#include "TarnoEngine/RichDocument.h"

#include <string>
#include <string_view>

namespace tarno {

// The num-format of a numbering's format and name ("arabicAbjad" wins over
// the decimal it shows as).
std::string odtPageNumberFormat(PageNumbering::Format format, std::string_view formatName);
// The format and name a num-format stands for; the start is left at 1.
// Anything unknown numbers in decimal.
PageNumbering odtPageNumbering(std::string_view numFormat);

// The num-format of notes marked *, †, ‡, § and then doubled, as the
// office suite writes and reads it.
inline constexpr std::string_view odtSymbolNoteFormat = "*, †, ‡, §, **, ††, ...";
// Note numbers the same way; anything unknown numbers in decimal.
std::string_view odtNoteNumberFormat(NoteNumbering::Format format);
NoteNumbering::Format odtNoteNumbering(std::string_view numFormat);

} // namespace tarno
