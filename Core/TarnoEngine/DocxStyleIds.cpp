#include "TarnoEngine/DocxStyleIds.h"

#include "TarnoEngine/XmlReader.h"

#include <algorithm>
#include <optional>

namespace tarno::docx {

namespace {

// The w:name of a whole w:style element; none when it has none.
std::optional<std::string> nameOf(const std::string& markup)
{
    struct Handler : XmlHandler
    {
        int depth = 0;
        std::optional<std::string> name;
        void startElement(std::string_view element, const XmlAttributes& attributes) override
        {
            if (++depth == 2 && !name && XmlReader::localName(element) == "name") {
                if (const auto val = attributes.value("w:val", "val"))
                    name = std::string(*val);
            }
        }
        void endElement(std::string_view) override { --depth; }
    } handler;
    XmlReader::parse(std::string_view(markup), handler);
    return handler.name;
}

bool sameName(std::string_view a, std::string_view b)
{
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [&](char x, char y) { return lower(x) == lower(y); });
}

} // namespace

std::string styleIdFor(const KeptPackage* package, std::string_view ownId, std::string_view name)
{
    if (!package || !package->hasStyles)
        return std::string(ownId);
    const auto& styles = package->styles();
    if (std::any_of(styles.begin(), styles.end(), [&](const KeptStyle& style) { return style.id == ownId; }))
        return std::string(ownId);
    for (const KeptStyle& style : styles) {
        if (const auto styleName = nameOf(style.markup); styleName && sameName(*styleName, name))
            return style.id;
    }
    return std::string(ownId);
}

} // namespace tarno::docx
