#include "TarnoEngine/DocxStyleIds.h"

#include <algorithm>
#include <optional>

namespace tarno::docx {

namespace {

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
    const auto& names = package->styleNames();
    for (std::size_t k = 0; k < styles.size() && k < names.size(); ++k) {
        if (names[k] && sameName(*names[k], name))
            return styles[k].id;
    }
    return std::string(ownId);
}

} // namespace tarno::docx
