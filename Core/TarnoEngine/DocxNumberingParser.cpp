#include "TarnoEngine/DocxNumberingParser.h"

#include "TarnoEngine/DocxPartHandler.h"

#include <optional>
#include <utility>
#include <vector>

namespace tarno {
namespace {

ParagraphStyle::ListType listTypeForFormat(std::string_view format)
{
    using ListType = ParagraphStyle::ListType;
    if (format == "bullet")
        return ListType::bullet;
    if (format == "lowerLetter")
        return ListType::lowerAlpha;
    if (format == "upperLetter")
        return ListType::upperAlpha;
    if (format == "lowerRoman")
        return ListType::lowerRoman;
    if (format == "upperRoman")
        return ListType::upperRoman;
    return ListType::numbered;
}

struct NumberingHandler : DocxPartHandler<NumberingHandler>
{
    DocxNumberingTable result;
    // Inside w:abstractNum its id; inside w:num the instance's id.
    std::optional<std::string> currentId;
    std::optional<std::string> currentLevel;
    std::unordered_map<std::string, std::vector<std::pair<std::string, ParagraphStyle::ListType>>>
        abstractLevelFormats;
    std::unordered_map<std::string, std::string> numIdToAbstractId;
    bool inAbstractNum = false;

    void startContent(std::string_view name, const XmlAttributes& attributes)
    {
        if (name == "abstractNum") {
            const auto id = attributes.value("abstractNumId", "w:abstractNumId");
            currentId = id ? std::optional<std::string>(*id) : std::nullopt;
            inAbstractNum = true;
        } else if (name == "lvl") {
            if (inAbstractNum) {
                const auto level = attributes.value("ilvl", "w:ilvl");
                currentLevel = level ? std::optional<std::string>(*level) : std::nullopt;
            }
        } else if (name == "numFmt") {
            const auto format = attributes.value("val", "w:val");
            if (inAbstractNum && format && currentId && currentLevel)
                abstractLevelFormats[*currentId].emplace_back(*currentLevel, listTypeForFormat(*format));
        } else if (name == "num") {
            if (const auto id = attributes.value("numId", "w:numId")) {
                currentId = std::string(*id);
                inAbstractNum = false;
            }
        } else if (name == "abstractNumId") {
            const auto abstractId = attributes.value("val", "w:val");
            if (!inAbstractNum && abstractId && currentId)
                numIdToAbstractId.insert_or_assign(*currentId, std::string(*abstractId));
        }
    }

    void endContent(std::string_view name)
    {
        if (name == "lvl") {
            currentLevel.reset();
        } else if (name == "abstractNum") {
            currentId.reset();
            inAbstractNum = false;
        } else if (name == "num") {
            resolveInstance();
            currentId.reset();
        }
    }

    void resolveInstance()
    {
        if (!currentId)
            return;
        const auto abstractId = numIdToAbstractId.find(*currentId);
        if (abstractId == numIdToAbstractId.end())
            return;
        const auto levels = abstractLevelFormats.find(abstractId->second);
        if (levels == abstractLevelFormats.end())
            return;
        for (const auto& [level, type] : levels->second) {
            result.insert_or_assign(*currentId + ":" + level, type);
            if (level == "0")
                result.insert_or_assign(*currentId, type);
        }
    }
};

} // namespace

DocxNumberingTable DocxNumberingParser::parse(const Bytes& xml)
{
    NumberingHandler handler;
    XmlReader::parse(xml, handler); // an optional part: what was read before an error stands
    return std::move(handler.result);
}

} // namespace tarno
