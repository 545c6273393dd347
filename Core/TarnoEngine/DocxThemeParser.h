#pragma once

#include "FormatKit/Bytes.h"

#include <optional>
#include <string>
#include <string_view>

namespace tarno {

// The Latin fonts of a theme part's font scheme, by which the theme
// attributes of w:rFonts ("minorHAnsi", "majorAscii", ...) resolve.
struct DocxThemeFonts
{
    std::optional<std::string> major;
    std::optional<std::string> minor;

    // The family a w:asciiTheme or w:hAnsiTheme value stands for: the major
    // font for values starting "major", the minor one for "minor".
    std::optional<std::string> resolve(std::string_view themeValue) const;
};

class DocxThemeParser
{
public:
    DocxThemeParser() = delete;

    // Malformed XML keeps what was read before the error.
    static DocxThemeFonts parse(const Bytes& xml);
};

} // namespace tarno
