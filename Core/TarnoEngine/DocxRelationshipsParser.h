#pragma once

#include "FormatKit/Bytes.h"

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tarno {

// One relationship of a part, its type shortened to "image" or "hyperlink"
// where it is one of those (other types keep their full text).
struct DocxRelationship
{
    std::string type;
    std::string target;
    // TargetMode="External": the target is a URL, not a part of the package.
    bool isExternal = false;
};

using DocxRelationshipTable = std::unordered_map<std::string, DocxRelationship>;

// Reads a part's relationships ("word/_rels/document.xml.rels") by Id; a
// later relationship of the same Id replaces an earlier one, one without Id,
// Type or Target is skipped. Malformed XML keeps what was read before it.
class DocxRelationshipsParser
{
public:
    DocxRelationshipsParser() = delete;

    static DocxRelationshipTable parse(const Bytes& xml);

    // The relationships part of a part: "word/document.xml" ->
    // "word/_rels/document.xml.rels".
    static std::string relationshipsPartPath(std::string_view partPath);

    // The package entry a relationship target names, resolved against the
    // folder of the part that holds the relationship, by the packaging rules:
    // "media/a.png" and "/word/media/a.png" from "word/document.xml" give
    // "word/media/a.png", "../media/a.png" gives "media/a.png". Nothing when
    // the target leaves the package or names no part.
    static std::optional<std::string> resolveTarget(std::string_view sourcePartPath, std::string_view target);
};

} // namespace tarno
