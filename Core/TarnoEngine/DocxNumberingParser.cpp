/*
 * Turns the abstract numbering definitions and the instances that point at them into a flat table
 * of list levels, ready to look up by instance and level. One handler gathers both in a single
 * pass over the XML: child elements of a level fill the entry that `openLevel` hands out, and the
 * end of an instance joins its abstract levels with its own start numbers. Which element is open
 * is held in a few optional ids, set at start tags and cleared at end tags, so the meaning of a
 * child depends on what encloses it.
 */
#include "TarnoEngine/DocxNumberingParser.h"

#include "TarnoEngine/DocxPartHandler.h"
#include "TarnoEngine/DocxValues.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace tarno {
namespace {

// A format not listed here, "none" among them, falls through to plain numbers; for "none" the
// handler also sets `countsNone`, which takes the number out of the label later.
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
    if (format == "decimalFullWidth" || format == "decimalFullWidth2")
        return ListType::fullWidthNumbered;
    return ListType::numbered;
}

// The label without the placeholder of its own level ("%2" at w:ilvl 1).
std::string withoutOwnNumber(std::string label, std::string_view level)
{
    // Placeholders count from 1 and w:ilvl from 0, so level "0" gives "%1". An id that is not one
    // character gives "%0", which stands for no level.
    const std::string own = "%" + std::string(1, level.size() == 1 ? char(level[0] + 1) : '0');
    // The search resumes at the same position, since erasing moves the rest of the label there:
    // "%2.%2" at level "1" ends as ".".
    for (std::size_t at = label.find(own); at != std::string::npos; at = label.find(own, at))
        label.erase(at, own.size());
    return label;
}

struct NumberingHandler : DocxPartHandler<NumberingHandler>
{
    DocxNumberingTable result;
    // Inside w:abstractNum its id; inside w:num the instance's id.
    std::optional<std::string> currentId;
    // Set only inside w:abstractNum. A w:lvl within a w:lvlOverride leaves it empty, so its
    // children find no level to change.
    std::optional<std::string> currentLevel;
    struct AbstractLevel
    {
        std::string level;
        DocxListLevel value;
        // A level that never states a w:numFmt keeps this false and is left out of the result.
        bool hasFormat = false;
        bool countsNone = false; // w:numFmt "none": the label shows no number of its own
        bool noSuffix = false;   // w:suff "nothing": the text follows the label straight on
    };
    // By abstract id, in document order; they outlive their w:abstractNum because several
    // instances may draw on the same levels.
    std::unordered_map<std::string, std::vector<AbstractLevel>> abstractLevels;
    std::unordered_map<std::string, std::string> numIdToAbstractId;
    // The instance's own start numbers by level (w:lvlOverride/w:startOverride).
    std::unordered_map<std::string, int> startOverrides;
    std::optional<std::string> overrideLevel;
    bool inAbstractNum = false;

    // The entry that the current child element writes to, made when the first such child asks for
    // it; null outside a level of an abstract definition. Only the last entry is compared, which
    // relies on the children of one level arriving together. The pointer holds until the next
    // entry is added, so callers use it at once and don't store it.
    AbstractLevel* openLevel()
    {
        if (!inAbstractNum || !currentId || !currentLevel)
            return nullptr;
        auto& levels = abstractLevels[*currentId];
        // A level that states no start counts from 0, as the format has it
        // (its w:start defaults to 0, not 1).
        if (levels.empty() || levels.back().level != *currentLevel) {
            DocxListLevel unstated;
            unstated.start = 0;
            levels.push_back({*currentLevel, unstated, false});
        }
        return &levels.back();
    }

    static std::optional<int> startValue(const XmlAttributes& attributes)
    {
        const auto value = attributes.value("val", "w:val");
        const auto number = value ? docx::parseInteger(*value) : std::nullopt;
        if (!number)
            return std::nullopt;
        // Clamped while still wide, so the cast cannot overflow: "-5" becomes 0 and "40000"
        // becomes 32767.
        return static_cast<int>(std::clamp<long long>(*number, 0, maxStart));
    }

    // Far above any list a document numbers, and small enough for any label.
    static constexpr long long maxStart = 32767;
    // Far longer than any label a document shows; a longer one is cut.
    static constexpr std::size_t maxLabelLength = 64;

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
            // Without a value no level is opened, so a bare w:numFmt neither creates an entry nor
            // marks one as having a format.
            if (AbstractLevel* level = format ? openLevel() : nullptr) {
                level->value.type = listTypeForFormat(*format);
                level->hasFormat = true;
                level->countsNone = *format == "none";
            }
        } else if (name == "suff") {
            if (AbstractLevel* level = openLevel())
                level->noSuffix =
                    attributes.value("val", "w:val") == std::optional<std::string_view>("nothing");
        } else if (name == "lvlText") {
            const auto text = attributes.value("val", "w:val");
            if (AbstractLevel* level = text ? openLevel() : nullptr)
                level->value.label = std::string(text->substr(0, maxLabelLength));
        } else if (name == "rFonts") {
            // The level's run properties: the face its label is drawn in.
            const auto face = attributes.value("ascii", "w:ascii");
            const auto font = face ? face : attributes.value("hAnsi", "w:hAnsi");
            if (AbstractLevel* level = font && !font->empty() ? openLevel() : nullptr)
                level->value.labelFont = std::string(font->substr(0, maxLabelLength));
        } else if (name == "isLgl") {
            if (AbstractLevel* level = openLevel())
                level->value.legal = docx::isOn(attributes.value("val", "w:val"));
        } else if (name == "ind") {
            if (AbstractLevel* level = openLevel()) {
                // Indents come in twentieths of a point: a left of "720" gives 36, a hanging of
                // "360" a first line of -18. Left wins over start and hanging over firstLine where
                // both are readable.
                const auto twips = [&](std::string_view bare, std::string_view prefixed) {
                    const auto value = attributes.value(bare, prefixed);
                    return value ? docx::parseDecimal(*value) : std::nullopt;
                };
                if (const auto left = twips("left", "w:left"))
                    level->value.indent = *left / 20;
                else if (const auto start = twips("start", "w:start"))
                    level->value.indent = *start / 20;
                if (const auto hanging = twips("hanging", "w:hanging"))
                    level->value.firstLineIndent = -*hanging / 20;
                else if (const auto first = twips("firstLine", "w:firstLine"))
                    level->value.firstLineIndent = *first / 20;
            }
        } else if (name == "start") {
            // A missing or unreadable value gives 0, the same as a level with no w:start at all.
            if (AbstractLevel* level = openLevel())
                level->value.start = startValue(attributes).value_or(0);
        } else if (name == "num") {
            if (const auto id = attributes.value("numId", "w:numId")) {
                currentId = std::string(*id);
                inAbstractNum = false;
                // Start numbers belong to one instance; left in place, those of the previous w:num
                // would renumber this one.
                startOverrides.clear();
            }
        } else if (name == "lvlOverride") {
            const auto level = attributes.value("ilvl", "w:ilvl");
            overrideLevel = level ? std::optional<std::string>(*level) : std::nullopt;
        } else if (name == "startOverride") {
            if (const auto start = startValue(attributes); start && overrideLevel && !inAbstractNum)
                startOverrides.insert_or_assign(*overrideLevel, *start);
        } else if (name == "abstractNumId") {
            const auto abstractId = attributes.value("val", "w:val");
            // The element of this name inside w:num is the link to the definition; for a repeated
            // w:numId the later link replaces the earlier.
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
            // Must run before the id is cleared, as it finds the instance by `currentId`.
            resolveInstance();
            currentId.reset();
        } else if (name == "lvlOverride") {
            overrideLevel.reset();
        }
    }

    // Joins the instance that just ended with its abstract levels. An instance without an id, a
    // link or known levels adds nothing to the table.
    void resolveInstance()
    {
        if (!currentId)
            return;
        const auto abstractId = numIdToAbstractId.find(*currentId);
        if (abstractId == numIdToAbstractId.end())
            return;
        const auto levels = abstractLevels.find(abstractId->second);
        if (levels == abstractLevels.end())
            return;
        // For a level of format "none", "%1." at level "0" becomes "." and "%1" becomes empty; a
        // label that was never stated stays unstated rather than empty.
        const auto labelOf = [](const AbstractLevel& level) {
            return level.countsNone && level.value.label
                       ? std::optional(withoutOwnNumber(*level.value.label, level.level))
                       : level.value.label;
        };
        // Documents converted from older formats keep their headings in
        // such a list, numbered by none of its levels.
        const bool showsNothing =
            std::any_of(levels->second.begin(), levels->second.end(),
                        [](const AbstractLevel& level) { return level.hasFormat; }) &&
            std::all_of(levels->second.begin(), levels->second.end(), [&](const AbstractLevel& level) {
                const auto label = labelOf(level);
                // Levels without a format don't count against the list, which is why at least one
                // with a format is asked for first. A single visible label, or a suffix other than
                // "nothing", makes the whole list show something.
                return !level.hasFormat || (label && label->empty() && level.noSuffix);
            });
        for (const AbstractLevel& level : levels->second) {
            if (!level.hasFormat)
                continue;
            // A copy, so that an override stays with its instance: if 3 and 4 share a definition
            // starting at 1 and 4 overrides level "0" with 5, "3:0" starts at 1 and "4:0" at 5.
            DocxListLevel value = level.value;
            value.label = labelOf(level);
            value.showsNothing = showsNothing;
            if (const auto start = startOverrides.find(level.level); start != startOverrides.end())
                value.start = start->second;
            result.insert_or_assign(*currentId + ":" + level.level, value);
            if (level.level == "0")
                result.insert_or_assign(*currentId, value);
        }
    }
};

} // namespace

DocxNumberingTable DocxNumberingParser::parse(const Bytes& xml)
{
    NumberingHandler handler;
    XmlReader::parse(xml, handler); // an optional part: what was read before an error stands
    // Moved explicitly, since returning a member of a local object would otherwise copy the table.
    return std::move(handler.result);
}

} // namespace tarno
