/*
 * Reads a package's content type list into two maps and answers lookups from them. Parsing and
 * lookup build their keys the same way, in lower case and, for part names, without one leading
 * slash; a change to one side must be made to the other or entries stop matching.
 */
#include "TarnoEngine/DocxContentTypes.h"

#include "TarnoEngine/XmlReader.h"

#include <algorithm>

namespace tarno {
namespace {

// Folds only A to Z, whatever the locale; other bytes, those of UTF-8 sequences included, stay as
// they are.
std::string lowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return lower;
}

struct ContentTypesHandler : XmlHandler
{
    // References into the result object, so each entry is stored as soon as it is read; that
    // object must outlive the handler.
    std::map<std::string, std::string>& defaults;
    std::map<std::string, std::string>& overrides;

    ContentTypesHandler(std::map<std::string, std::string>& d, std::map<std::string, std::string>& o)
        : defaults(d), overrides(o)
    {
    }

    void startElement(std::string_view name, const XmlAttributes& attributes) override
    {
        const std::string_view local = XmlReader::localName(name);
        const auto type = attributes.value("ContentType");
        if (!type)
            return;
        if (local == "Default") {
            if (const auto extension = attributes.value("Extension"))
                defaults.insert_or_assign(lowerCase(*extension), std::string(*type));
        } else if (local == "Override") {
            if (auto part = attributes.value("PartName")) {
                if (part->starts_with('/'))
                    part->remove_prefix(1);
                overrides.insert_or_assign(lowerCase(*part), std::string(*type));
            }
        }
    }
};

} // namespace

DocxContentTypes DocxContentTypes::parse(const Bytes& xml)
{
    DocxContentTypes types;
    ContentTypesHandler handler(types.m_defaults, types.m_overrides);
    XmlReader::parse(xml, handler);
    return types;
}

std::string DocxContentTypes::typeOf(std::string_view partPath) const
{
    if (partPath.starts_with('/'))
        partPath.remove_prefix(1);
    if (const auto found = m_overrides.find(lowerCase(partPath)); found != m_overrides.end())
        return found->second;
    const auto slash = partPath.rfind('/');
    const auto dot = partPath.rfind('.');
    // A dot before the last slash belongs to a folder, not to an extension: in "a.b/c" the dot is
    // at 1 and the slash at 3, so no default applies.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return {};
    if (const auto found = m_defaults.find(lowerCase(partPath.substr(dot + 1))); found != m_defaults.end())
        return found->second;
    return {};
}

} // namespace tarno
