/*
 * One table pairs each two-line border style with its word, and both lookups scan it, so an entry
 * added there works in both directions.
 */
#include "Document/Text/BorderLineNames.h"

#include <array>
#include <utility>

namespace tarno {

namespace {

constexpr std::array<std::pair<BorderLine::Style, const char*>, 3> names{{
    {BorderLine::Style::doubled, "double"},
    {BorderLine::Style::thinThick, "thinThick"},
    {BorderLine::Style::thickThin, "thickThin"},
}};

} // namespace

QString borderLineName(BorderLine::Style style)
{
    for (const auto& [named, name] : names) {
        if (named == style)
            return QString::fromLatin1(name);
    }
    return {};
}

std::optional<BorderLine::Style> borderLineFromName(QStringView name)
{
    // The comparison is exact and case-sensitive: "Double" or an empty word finds nothing.
    for (const auto& [style, word] : names) {
        if (name == QLatin1StringView(word))
            return style;
    }
    return std::nullopt;
}

} // namespace tarno
