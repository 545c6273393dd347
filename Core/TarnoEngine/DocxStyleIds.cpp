/*
 * Answers what the file's own styles mean to a save: which id to use for a named style, which
 * heading level an id stands for, and what each paragraph style asks once its base styles are
 * counted in. For the last, fileParagraphStyles works in two passes. It first has factsOf parse
 * each style's markup into StyleFacts, then follows the basedOn links between them and stores the
 * flattened switches and tab stops. The passes are separate because a style may be listed before
 * its base. The finished FileParagraphStyles is then queried through switchesOf and tabStopsOf.
 */
#include "TarnoEngine/DocxStyleIds.h"

#include "TarnoEngine/DocxStylesParser.h"
#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/XmlReader.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace tarno::docx {

namespace {

// Folds only ASCII letters; other bytes must match exactly. Names of different lengths are
// unequal.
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
    // The id is looked for among all styles before any name is compared, so a style that already
    // has `ownId` wins over another that merely bears the name.
    if (std::any_of(styles.begin(), styles.end(), [&](const KeptStyle& style) { return style.id == ownId; }))
        return std::string(ownId);
    const auto& names = package->styleNames();
    // Names and styles are paired by index, and a style may have no name. The first match counts:
    // if style "a" is named "Normal", asking for "normal" gives "a".
    for (std::size_t k = 0; k < styles.size() && k < names.size(); ++k) {
        if (names[k] && sameName(*names[k], name))
            return styles[k].id;
    }
    return std::string(ownId);
}

bool isHyperlinkStyleName(std::string_view name)
{
    return sameName(name, "Hyperlink");
}

std::optional<int> headingLevelForStyleId(std::string_view id)
{
    // These are matched exactly, so "TITLE" finds nothing here, nor below, where only the
    // "heading" prefix is tried.
    static constexpr std::array<std::pair<std::string_view, int>, 22> known{{
        {"Heading1", 1},  {"heading1", 1},  {"Heading 1", 1}, {"Heading2", 2},  {"heading2", 2},
        {"Heading 2", 2}, {"Heading3", 3},  {"heading3", 3},  {"Heading 3", 3}, {"Heading4", 4},
        {"heading4", 4},  {"Heading 4", 4}, {"Heading5", 5},  {"heading5", 5},  {"Heading 5", 5},
        {"Heading6", 6},  {"heading6", 6},  {"Heading 6", 6}, {"Title", 1},     {"title", 1},
        {"Subtitle", 2},  {"subtitle", 2},
    }};
    for (const auto& [name, level] : known) {
        if (id == name)
            return level;
    }
    constexpr std::string_view prefix = "heading";
    if (id.size() < prefix.size())
        return std::nullopt;
    for (std::size_t k = 0; k < prefix.size(); ++k) {
        const char c = id[k];
        if (((c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c) != prefix[k])
            return std::nullopt;
    }
    std::string_view rest = id.substr(prefix.size());
    const auto first = rest.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return std::nullopt;
    // Trims blanks on both sides: "HEADING 7 " leaves "7" and gives level 7. "Heading10" parses
    // too, but 10 is out of range and gives nothing.
    rest = rest.substr(first, rest.find_last_not_of(" \t") - first + 1);
    const auto level = parseInteger(rest);
    if (level && *level >= 1 && *level <= 9)
        return static_cast<int>(*level);
    return std::nullopt;
}

namespace {

// The switches of RunSwitches, by the local name a style's w:rPr states
// each with.
enum Switch
{
    // The values index Switches. The first eleven, up to hidden, must stand in the order of
    // toggleNames, whose size is the value of underline; a new plain toggle goes before underline,
    // with its name at the same position.
    bold,
    italic,
    allCaps,
    smallCaps,
    strike,
    doubleStrike,
    outline,
    shadow,
    emboss,
    imprint,
    hidden,
    underline,
    raised,
    // The paragraph's.
    startsPage,
    contextualSpacing,
    rightToLeft,
    // Kept in the markup's sense, on when the grid is followed; fileParagraphStyles turns it round
    // into offLineGrid.
    snapsToGrid,
    autoSpacingBefore,
    autoSpacingAfter,
    // Sizes the Switches array, so it stays last.
    switchCount
};

constexpr std::array<std::string_view, underline> toggleNames{
    "b", "i", "caps", "smallCaps", "strike", "dstrike", "outline", "shadow", "emboss", "imprint", "vanish"};

using Switches = std::array<std::optional<bool>, switchCount>;

// What one w:style says of itself that a paragraph of it inherits.
struct StyleFacts
{
    bool paragraph = false;
    bool isDefault = false;
    std::string basedOn;
    // An empty entry means the style says nothing and its base decides; false means it states the
    // property off, which stops an inherited one.
    Switches switches;
    std::vector<DocxTabChange> tabs;
};

// Tells elements apart by depth: the style is 1, its children 2, their properties 3 and a w:tab 4.
// A w:rPr inside w:pPr therefore has its toggles at depth 4, where they are not taken for the
// style's own text properties.
StyleFacts factsOf(const std::string& markup)
{
    struct Handler : XmlHandler
    {
        StyleFacts facts;
        int depth = 0;
        std::string_view open; // the style's child being read
        bool inTabs = false;   // inside its w:pPr's w:tabs
        void startElement(std::string_view element, const XmlAttributes& attributes) override
        {
            const std::string_view local = XmlReader::localName(element);
            const auto val = attributes.value("w:val", "val");
            ++depth;
            if (depth == 1) {
                facts.paragraph = attributes.value("w:type", "type") == "paragraph";
                facts.isDefault = isOn(attributes.value("w:default", "default").value_or("0"));
            } else if (depth == 2) {
                // Points at literals, not at `element`, so the view stays valid in later
                // callbacks.
                open = local == "pPr" ? "pPr" : local == "rPr" ? "rPr" : "";
                if (local == "basedOn")
                    facts.basedOn = std::string(val.value_or(""));
            } else if (depth == 3 && open == "pPr") {
                inTabs = local == "tabs";
                if (local == "pageBreakBefore")
                    facts.switches[startsPage] = isOn(val);
                else if (local == "contextualSpacing")
                    facts.switches[contextualSpacing] = isOn(val);
                else if (local == "bidi")
                    facts.switches[rightToLeft] = isOn(val);
                else if (local == "snapToGrid")
                    facts.switches[snapsToGrid] = isOn(val);
                else if (local == "spacing") {
                    // An absent attribute leaves the switch unstated, so a w:spacing that sets
                    // only distances does not cancel a base style's automatic spacing.
                    if (const auto before = attributes.value("w:beforeAutospacing", "beforeAutospacing"))
                        facts.switches[autoSpacingBefore] = isOn(before);
                    if (const auto after = attributes.value("w:afterAutospacing", "afterAutospacing"))
                        facts.switches[autoSpacingAfter] = isOn(after);
                }
            } else if (depth == 4 && open == "pPr" && local == "tab" && inTabs) {
                if (auto change = docxTabChange(attributes))
                    facts.tabs.push_back(*change);
            } else if (depth == 3 && open == "rPr") {
                if (local == "u") {
                    // A w:u without a value counts as underlined, since an absent value differs
                    // from "none".
                    facts.switches[underline] = val != "none";
                } else if (local == "vertAlign") {
                    // Any other value, such as "baseline", states the switch off and so overrides
                    // a raised base style.
                    facts.switches[raised] = val == "superscript" || val == "subscript";
                } else {
                    const auto named = std::find(toggleNames.begin(), toggleNames.end(), local);
                    if (named != toggleNames.end())
                        facts.switches[std::size_t(named - toggleNames.begin())] = isOn(val);
                }
            }
        }
        void endElement(std::string_view) override
        {
            // Runs before the depth is lowered, so 3 means a property is closing and 2 a child of
            // the style.
            if (depth == 3)
                inTabs = false;
            if (depth-- == 2)
                open = {};
        }
    } handler;
    XmlReader::parse(std::string_view(markup), handler);
    return handler.facts;
}

} // namespace

// Decides whether fileParagraphStyles stores a style at all, as does the paragraph's counterpart;
// a switch left out here would be lost for a style that turns on nothing else.
bool RunSwitches::any() const
{
    return bold || italic || allCaps || smallCaps || strike || doubleStrike || outline || shadow || emboss ||
           imprint || hidden || underline || raised;
}

bool ParagraphSwitches::any() const
{
    return startsPage || contextualSpacing || rightToLeft || offLineGrid || autoSpacingBefore ||
           autoSpacingAfter;
}

// The pointer leads into the map and lasts only as long as the entry does; the span from
// tabStopsOf is bound in the same way.
const StyleSwitches* FileParagraphStyles::switchesOf(std::string_view id) const
{
    const auto found = switches.find(id);
    return found != switches.end() ? &found->second : nullptr;
}

std::span<const TabStop> FileParagraphStyles::tabStopsOf(std::string_view id) const
{
    const auto found = tabStops.find(id);
    return found != tabStops.end() ? std::span<const TabStop>(found->second) : std::span<const TabStop>();
}

FileParagraphStyles fileParagraphStyles(const KeptPackage* package)
{
    FileParagraphStyles result;
    if (!package || !package->hasStyles)
        return result;
    std::map<std::string, StyleFacts, std::less<>> facts;
    for (const KeptStyle& style : package->styles()) {
        StyleFacts read = factsOf(style.markup);
        // Other kinds of style are left out of `facts` as well, so a chain of bases ends where it
        // would reach one.
        if (!read.paragraph)
            continue;
        result.ids.insert(style.id);
        // The first default wins, as readers take it.
        if (read.isDefault && result.defaultId.empty())
            result.defaultId = style.id;
        // With a repeated id the last definition's facts stay, unlike the default, where the first
        // is kept.
        facts.insert_or_assign(style.id, std::move(read));
    }
    for (const auto& [id, own] : facts) {
        // Each switch as the first style up the base styles that states it
        // has it; a loop of bases ends at its first repeat.
        Switches resolved = own.switches;
        // The chain from the style to its furthest base, whose stops
        // apply first.
        std::vector<const StyleFacts*> chain{&own};
        // Holds views of strings inside `facts`, which no longer changes here. If A is based on B
        // and B on A, B is added, A is refused as already seen, and the walk ends.
        std::set<std::string_view> seen{id};
        for (const StyleFacts* at = &own; !at->basedOn.empty() && seen.insert(at->basedOn).second;) {
            const auto base = facts.find(at->basedOn);
            if (base == facts.end())
                break;
            at = &base->second;
            chain.push_back(at);
            // Only gaps are filled, so the nearest style wins: bold stated off in a style stays
            // off above a bold base.
            for (std::size_t k = 0; k < switchCount; ++k) {
                if (!resolved[k])
                    resolved[k] = at->switches[k];
            }
        }
        std::vector<TabStop> stops;
        // Goes from the furthest base to the style itself, so that each nearer style changes the
        // stops its bases left.
        for (auto at = chain.rbegin(); at != chain.rend(); ++at)
            applyTabChanges(stops, (*at)->tabs);
        if (!stops.empty())
            result.tabStops.emplace(id, std::move(stops));
        const auto on = [&](Switch k) { return resolved[k].value_or(false); };
        // Filled by position, so the order must follow the fields of ParagraphSwitches and then
        // RunSwitches; all are bool, and a swap would still compile. Following the grid is the one
        // switch taken as on when no style states it.
        const StyleSwitches switches{
            {on(startsPage), on(contextualSpacing), on(rightToLeft), !resolved[snapsToGrid].value_or(true),
             on(autoSpacingBefore), on(autoSpacingAfter)},
            {on(bold), on(italic), on(allCaps), on(smallCaps), on(strike), on(doubleStrike), on(outline),
             on(shadow), on(emboss), on(imprint), on(hidden), on(underline), on(raised)}};
        // A style that turns nothing on gets no entry, which is why switchesOf can return null for
        // an id that `ids` contains.
        if (switches.paragraph.any() || switches.run.any())
            result.switches.emplace(id, switches);
    }
    return result;
}

} // namespace tarno::docx
