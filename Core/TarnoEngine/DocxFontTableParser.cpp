/*
 * Reads the font table of a word-processing package into a list of face descriptions. parsePackage
 * opens the archive, has fontTablePath locate the part, checks its declared size, filters its
 * characters and passes the bytes to parse. parse drives a FontTableHandler, which starts a face
 * at each named font element and fills it from the elements inside. A null package, a
 * FormatKitError or an oversized table gives an empty list.
 */
#include "TarnoEngine/DocxFontTableParser.h"

#include "FormatKit/FormatKitError.h"
#include "FormatKit/OOXMLArchive.h"
#include "TarnoEngine/DocxPartHandler.h"
#include "TarnoEngine/DocxRelationshipsParser.h"
#include "TarnoEngine/XmlCharacterFilter.h"

#include <charconv>
#include <cstdint>

namespace tarno {

namespace {

FontFaceDescription::Kind kindOf(std::string_view value)
{
    using Kind = FontFaceDescription::Kind;
    if (value == "roman")
        return Kind::roman;
    if (value == "swiss")
        return Kind::swiss;
    if (value == "modern")
        return Kind::modern;
    if (value == "script")
        return Kind::script;
    if (value == "decorative")
        return Kind::decorative;
    return Kind::unstated; // "auto"
}

FontFaceDescription::Pitch pitchOf(std::string_view value)
{
    using Pitch = FontFaceDescription::Pitch;
    if (value == "fixed")
        return Pitch::fixed;
    if (value == "variable")
        return Pitch::variable;
    return Pitch::unstated; // "default"
}

std::optional<int> hexByte(std::string_view value)
{
    int number = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number, 16);
    // from_chars stops at the first character that is no hex digit, so the end check refuses
    // trailing text. "80" gives 128; "0x80", "100" (256), "-1" and an empty value give nullopt.
    if (error != std::errc() || end != value.data() + value.size() || number < 0 || number > 255)
        return std::nullopt;
    return number;
}

// The last segment of a relationship type, which transitional and strict
// packages share.
bool isOfType(std::string_view type, std::string_view name)
{
    // The size test comes first because the index of the slash would wrap below zero for a type no
    // longer than the name. The slash keeps "myfontTable" from passing as "fontTable".
    return type.size() > name.size() && type.ends_with(name) && type[type.size() - name.size() - 1] == '/';
}

std::string fontTablePath(const OOXMLArchive& archive)
{
    std::string mainPath = "word/document.xml";
    for (const auto& [id, relationship] : archive.relationships()) {
        if (!isOfType(relationship.type, "officeDocument"))
            continue;
        // A target that does not resolve leaves the search running; without a usable one the
        // conventional path above stays.
        if (auto path = DocxRelationshipsParser::resolveTarget("", relationship.target)) {
            mainPath = *path;
            break;
        }
    }
    const std::string relationshipsPath = DocxRelationshipsParser::relationshipsPartPath(mainPath);
    if (archive.hasPart(relationshipsPath)) {
        for (const auto& [id, relationship] :
             DocxRelationshipsParser::parse(archive.readPart(relationshipsPath))) {
            if (relationship.isExternal || !isOfType(relationship.type, "fontTable"))
                continue;
            if (auto path = DocxRelationshipsParser::resolveTarget(mainPath, relationship.target))
                return *path;
        }
    }
    // Falls back to a sibling of the main part: "word/document.xml" gives "word/fontTable.xml".
    // Without a slash rfind gives npos, and npos + 1 is 0, so the folder is empty.
    return mainPath.substr(0, mainPath.rfind('/') + 1) + "fontTable.xml";
}

bool isPanose(std::string_view value)
{
    return value.size() == 20 && value.find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos;
}

struct FontTableHandler : DocxPartHandler<FontTableHandler>
{
    std::vector<FontFaceDescription> faces;
    // While this is true, faces is not empty and its last entry is the font being read.
    bool inFont = false;

    static bool isSkipped(std::string_view) { return false; }

    void startContent(std::string_view name, const XmlAttributes& attributes)
    {
        if (name == "font") {
            const auto faceName = attributes.value("name", "w:name");
            // A font without a name clears the flag, so its children are not written into the face
            // before it.
            inFont = faceName && !faceName->empty();
            if (inFont) {
                FontFaceDescription face;
                face.name = std::string(*faceName);
                faces.push_back(std::move(face));
            }
            return;
        }
        if (!inFont)
            return;
        FontFaceDescription& face = faces.back();
        const auto value = attributes.value("val", "w:val");
        if (!value)
            return;
        // An unknown family or pitch sets the field to unstated and a bad charset clears it, but a
        // malformed panose1 leaves the field as it was.
        if (name == "family")
            face.kind = kindOf(*value);
        else if (name == "pitch")
            face.pitch = pitchOf(*value);
        else if (name == "panose1" && isPanose(*value))
            face.panose = std::string(*value);
        else if (name == "charset")
            face.charset = hexByte(*value);
    }

    void endContent(std::string_view name)
    {
        if (name == "font")
            inFont = false;
    }
};

} // namespace

std::vector<FontFaceDescription> DocxFontTableParser::parse(const Bytes& xml)
{
    FontTableHandler handler;
    XmlReader::parse(xml, handler); // an optional part: what was read before an error stands
    return handler.faces;
}

std::vector<FontFaceDescription> DocxFontTableParser::parsePackage(std::shared_ptr<const Bytes> package)
{
    if (!package)
        return {};
    try {
        const OOXMLArchive archive(std::move(package));
        const std::string path = fontTablePath(archive);
        // A font table describes tens of faces in a few kilobytes; one far
        // larger is no table worth inflating.
        constexpr std::uint64_t largestTable = 8u << 20;
        // A part with no declared size counts as one byte over the limit and is refused too. The
        // check runs before readPart, so an oversized table is not read.
        if (archive.declaredPartSize(path).value_or(largestTable + 1) > largestTable)
            return {};
        return parse(removeDisallowedXmlCharacters(archive.readPart(path)));
    } catch (const FormatKitError&) {
        return {};
    }
}

} // namespace tarno
