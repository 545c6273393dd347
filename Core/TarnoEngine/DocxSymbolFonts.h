#pragma once

// The characters of the symbol fonts older documents pick their marks from
// (w:sym): Symbol and Wingdings place their glyphs at the codes of letters,
// which other fonts show as those letters, or in the private-use range
// F020-F0FF, which other fonts do not show at all.

#include <optional>
#include <string>
#include <string_view>

namespace tarno::docx {

// The Unicode character a symbol font shows for a w:char code ("F0FC",
// "00B7", "FC"), where it has one; any font name but Symbol and Wingdings
// (in any letter case) has none. A code outside the private-use range and
// above FF is a Unicode character of its own and comes back unchanged.
std::optional<char32_t> symbolFontCharacter(std::string_view font, char32_t code);

// Whether the font is one whose characters the tables here know: Symbol or
// Wingdings, in any letter case.
bool isSymbolFont(std::string_view font);

// The text of a run set in a symbol font as the font shows it: each
// character of printable ASCII or of the private-use range F020-F0FF that
// the font's table knows becomes the Unicode character it stands for. Text
// in any other font comes back unchanged.
std::string symbolFontText(std::string_view font, std::string_view text);

// Whether UTF-8 text holds a character of the range F000-F0FF, where
// symbol fonts keep their marks.
bool holdsSymbolCodes(std::string_view text);

// A w:char value: hexadecimal digits, at most six; nothing otherwise.
std::optional<char32_t> symbolCode(std::string_view text);

// A character in UTF-8; a surrogate or a value past U+10FFFF gives U+FFFD.
std::string utf8(char32_t character);

} // namespace tarno::docx
