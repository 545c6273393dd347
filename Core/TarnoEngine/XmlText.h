#pragma once

// Text and attribute values for XML that the writers build by concatenation.
// Shared by the DOCX and ODT writers so that both escape and filter alike.

#include <string>
#include <string_view>

namespace tarno::XmlText {

// Appends `text` (UTF-8) to `out`, safe both as character data and inside a
// double-quoted attribute value: "&", "<", ">" and '"' become entity
// references, a carriage return becomes "&#13;" so that parsing does not fold
// it into a line feed, and everything XML 1.0 does not allow is dropped
// (control characters other than tab, line feed and carriage return,
// U+FFFE, U+FFFF, and bytes that are not well-formed UTF-8). The apostrophe
// is kept as it is.
void appendEscaped(std::string& out, std::string_view text);

// The escaped form of `text`, as appendEscaped.
std::string escaped(std::string_view text);

// True when `color` is exactly six hexadecimal digits (RRGGBB, either case,
// no "#"). Writers leave out any colour that fails this, so that a hostile
// value can neither break the markup nor produce an invalid attribute.
bool isHexColor(std::string_view color);

} // namespace tarno::XmlText
