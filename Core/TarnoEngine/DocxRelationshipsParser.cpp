/*
 * Turns the markup of a relationships part into a table keyed by Id, and does the path work around
 * it. parse hands the bytes to XmlReader, whose start tags reach RelationshipsHandler and become
 * table entries. relationshipsPartPath names the part to read for a given part, and resolveTarget
 * turns an entry's target into a package entry name; both work on text alone and keep no state.
 * resolveTarget is not told of isExternal, so a caller to whom that matters checks it first.
 */
#include "TarnoEngine/DocxRelationshipsParser.h"

#include "TarnoEngine/XmlReader.h"

#include <vector>

namespace tarno {
namespace {

struct RelationshipsHandler : XmlHandler
{
    DocxRelationshipTable relationships;

    void startElement(std::string_view name, const XmlAttributes& attributes) override
    {
        if (XmlReader::localName(name) != "Relationship")
            return;
        const auto id = attributes.value("Id");
        const auto type = attributes.value("Type");
        const auto target = attributes.value("Target");
        if (!id || !type || !target)
            return;
        DocxRelationship relationship;
        // Matches anywhere in the type, so one ending in "/image" becomes "image" whatever
        // namespace stands before it.
        if (type->find("image") != std::string_view::npos)
            relationship.type = "image";
        else if (type->find("hyperlink") != std::string_view::npos)
            relationship.type = "hyperlink";
        else
            relationship.type = std::string(*type);
        relationship.target = std::string(*target);
        relationship.isExternal = attributes.value("TargetMode") == "External";
        relationships.insert_or_assign(std::string(*id), std::move(relationship));
    }
};

} // namespace

DocxRelationshipTable DocxRelationshipsParser::parse(const Bytes& xml)
{
    RelationshipsHandler handler;
    XmlReader::parse(xml, handler); // an optional part: what was read before an error stands
    return std::move(handler.relationships);
}

std::string DocxRelationshipsParser::relationshipsPartPath(std::string_view partPath)
{
    // Without a slash the folder is empty: "document.xml" gives "_rels/document.xml.rels", and an
    // empty path gives "_rels/.rels".
    const auto slash = partPath.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? "" : partPath.substr(0, slash + 1);
    const std::string_view name = slash == std::string_view::npos ? partPath : partPath.substr(slash + 1);
    return std::string(folder) + "_rels/" + std::string(name) + ".rels";
}

std::optional<std::string> DocxRelationshipsParser::resolveTarget(std::string_view sourcePartPath,
                                                                  std::string_view target)
{
    // A fragment or query names no separate part.
    target = target.substr(0, target.find_first_of("#?"));
    if (target.empty() || target.find('\\') != std::string_view::npos ||
        target.find(':') != std::string_view::npos)
        return std::nullopt;

    std::vector<std::string_view> segments;
    if (target.front() == '/') {
        target.remove_prefix(1);
    } else {
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the folder is empty;
        // otherwise it ends in '/', which lets each find in the loop succeed.
        std::string_view folder = sourcePartPath.substr(0, sourcePartPath.rfind('/') + 1);
        while (!folder.empty()) {
            const auto slash = folder.find('/');
            if (slash > 0)
                segments.push_back(folder.substr(0, slash));
            folder.remove_prefix(slash + 1);
        }
    }
    while (!target.empty()) {
        const auto slash = target.find('/');
        const std::string_view segment = target.substr(0, slash);
        // The last segment has no slash after it; npos + 1 would remove nothing and the loop would
        // not end.
        target.remove_prefix(slash == std::string_view::npos ? target.size() : slash + 1);
        if (segment.empty() || segment == ".")
            continue;
        if (segment == "..") {
            // "../../a.png" from "word/document.xml" drops "word" and then has no folder left to
            // drop.
            if (segments.empty())
                return std::nullopt;
            segments.pop_back();
            continue;
        }
        segments.push_back(segment);
    }
    if (segments.empty())
        return std::nullopt;
    std::string path;
    for (const auto segment : segments) {
        if (!path.empty())
            path += '/';
        path += segment;
    }
    return path;
}

} // namespace tarno
