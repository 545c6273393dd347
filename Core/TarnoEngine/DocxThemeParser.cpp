/*
 * Streams a theme part's XML through a handler that tracks which of the two font elements it is
 * inside and stores the Latin typeface found there. Lookups then choose between the two stored
 * names by the prefix of the theme value.
 */
#include "TarnoEngine/DocxThemeParser.h"

#include "TarnoEngine/DocxPartHandler.h"

namespace tarno {

namespace {

struct ThemeHandler : DocxPartHandler<ThemeHandler>
{
    DocxThemeFonts fonts;
    std::optional<std::string>* open = nullptr; // inside a:majorFont or a:minorFont

    static bool isSkipped(std::string_view) { return false; }

    void startContent(std::string_view name, const XmlAttributes& attributes)
    {
        if (name == "majorFont") {
            open = &fonts.major;
        } else if (name == "minorFont") {
            open = &fonts.minor;
        } else if (name == "latin" && open && !*open) {
            // The first non-empty typeface stays; an empty one leaves the font unset, so a later
            // latin element can still fill it.
            if (const auto typeface = attributes.value("typeface"); typeface && !typeface->empty())
                *open = std::string(*typeface);
        }
    }

    void endContent(std::string_view name)
    {
        // Without this reset, a latin element after the font's end could fill a font still unset.
        if (name == "majorFont" || name == "minorFont")
            open = nullptr;
    }
};

} // namespace

std::optional<std::string> DocxThemeFonts::resolve(std::string_view themeValue) const
{
    if (themeValue.starts_with("major"))
        return major;
    if (themeValue.starts_with("minor"))
        return minor;
    return std::nullopt;
}

DocxThemeFonts DocxThemeParser::parse(const Bytes& xml)
{
    ThemeHandler handler;
    XmlReader::parse(xml, handler); // an optional part: what was read before an error stands
    return handler.fonts;
}

} // namespace tarno
