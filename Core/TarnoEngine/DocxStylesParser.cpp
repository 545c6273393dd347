/*
 * Turns the styles part of a .docx into a table of styles in which inheritance is already worked
 * out, plus the defaults for text and tables that name no style. DocxStylesParser::parse runs it
 * in two passes. StylesHandler first records what each style states itself, leaving the rest
 * empty; resolveInheritance then fills the gaps from the base styles, base before derived. "Not
 * stated" and "stated as off or zero" must stay apart until that merge is done, which is why
 * optionals run through the code. The free functions turn attributes into values, with lengths in
 * points.
 */
#include "TarnoEngine/DocxStylesParser.h"

#include "TarnoEngine/DocxPartHandler.h"
#include "TarnoEngine/DocxValues.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <tuple>
#include <vector>

namespace tarno {
namespace {

using docx::isOn;

// A stop further right than any page is wide (22 inches, the widest paper
// the format allows) is a damaged value, not a stop.
constexpr double maxTabTwips = 31680;

// The on/off switches a style sets itself, on or off. A style that switches
// bold off is not bold even when its base style is: inheritance takes the
// nearest style in the chain that says anything.
enum Switch
{
    // The enumerators index both Switches and switchFields, so a new one needs its entry at the
    // same place in switchFields, and switchCount has to stay last.
    bold,
    italic,
    underline,
    strike,
    superscript,
    subscript,
    rightToLeft,
    hidden,
    smallCaps,
    allCaps,
    doubleStrike,
    shadow,
    outline,
    emboss,
    imprint,
    switchCount
};
using Switches = std::array<std::optional<bool>, switchCount>;

// A style as its own XML states it. The switches are held beside the CharacterStyle because its
// plain bools cannot say "not stated"; they are written into it by applySwitches once inheritance
// is done.
struct RawStyle
{
    ParsedStyle style;
    Switches switches;
    // Used by resolveInheritance: inProgress marks the styles on the chain being walked, which is
    // how a chain that loops back is noticed.
    enum State
    {
        unresolved,
        inProgress,
        resolved
    } state = unresolved;
};

// The field each switch sets.
constexpr std::array<bool CharacterStyle::*, switchCount> switchFields{
    &CharacterStyle::isBold,         &CharacterStyle::isItalic,      &CharacterStyle::isUnderline,
    &CharacterStyle::isStrikethrough, &CharacterStyle::isSuperscript, &CharacterStyle::isSubscript,
    &CharacterStyle::isRightToLeft,  &CharacterStyle::isHidden,      &CharacterStyle::isSmallCaps,
    &CharacterStyle::isAllCaps,      &CharacterStyle::isDoubleStrikethrough, &CharacterStyle::hasShadow,
    &CharacterStyle::isOutline,      &CharacterStyle::isEmbossed,    &CharacterStyle::isEngraved};

// Packs what a conditional format states about its text. A switch that was stated as off becomes
// an entry with false, which turns the property off when applied; a switch that was not stated
// gets no entry and leaves the text beneath as it was.
DocxRunChange runChange(const CharacterStyle& values, const Switches& switches)
{
    DocxRunChange change{values, {}};
    for (std::size_t k = 0; k < switches.size(); ++k) {
        if (switches[k])
            change.switches.emplace_back(switchFields[k], *switches[k]);
    }
    return change;
}

// More rows or columns to a band than any table has: a damaged value.
constexpr long long maxBandSize = 1'000'000;

// Collects styles during the parse. Opening tags write into `current` and adjust the depth
// counters, and closing tags file the finished style. The counters exist because one element name
// means different things in different places: w:jc in w:tblPr places the table, elsewhere it
// aligns text.
struct StylesHandler : DocxPartHandler<StylesHandler>
{
    explicit StylesHandler(const DocxThemeFonts& themeFonts) : theme(themeFonts) {}

    // Held by reference, so the theme fonts must outlive the handler.
    const DocxThemeFonts& theme;
    // Keyed by style id, or by style name where the style has no id. Base styles are looked up by
    // the same key.
    std::unordered_map<std::string, RawStyle> styles;
    std::vector<std::string> order; // ids as first met in the file
    // Stays empty when the file has no w:docDefaults. It is kept apart from the styles and is not
    // merged into them.
    std::optional<RawStyle> documentDefaults;
    std::optional<std::string> defaultParagraphStyleId;
    std::optional<std::string> defaultTableStyleId;
    std::optional<std::string> currentStyleId;
    // A style written without an id is found by its name, which the
    // paragraphs that use it give in the id's place.
    bool inStyle = false;
    std::optional<std::string> currentStyleName;
    // The formatting being read: a style, the document defaults or, inside a conditional format,
    // that format alone. The branches of startContent write here without having to know which of
    // them it is.
    RawStyle current;
    int runPropertiesDepth = 0;
    // Borders of a table style's conditional parts (first row and the
    // like) are not the whole table's.
    int tableBordersDepth = 0;
    int cellMarginsDepth = 0;
    int tablePropertiesDepth = 0;
    int cellPropertiesDepth = 0;
    int conditionalDepth = 0;
    int tabsDepth = 0;
    // A conditional format of a table style is read into `current` as a
    // style of its own, the style's own formatting kept aside meanwhile; a
    // w:wholeTable one is the style's own formatting.
    std::optional<DocxTableCondition> condition;
    // Holds the enclosing style while `current` is lent to a conditional format; endContent moves
    // it back.
    std::optional<RawStyle> outsideCondition;
    bool readingConditional = false;

    void startContent(std::string_view name, const XmlAttributes& attributes)
    {
        const auto val = attributes.value("val", "w:val");
        auto& paragraph = current.style.paragraph;
        auto& character = current.style.characterStyle;
        auto& switches = current.switches;

        // These two lookups run before the counters below go up, so they see the children of
        // w:tblBorders and w:tblCellMar, not the containers themselves. A name that is no edge or
        // side yields a null pointer and is passed over.
        if (tableBordersDepth > 0 && conditionalDepth == 0) {
            if (auto* edge = docxBorderEdge(current.style.tableBorders, name))
                *edge = docxBorderLine(attributes);
        }
        if (cellMarginsDepth > 0 && conditionalDepth == 0) {
            if (auto* side = docxCellMarginSide(current.style.cellMargins, name))
                *side = docxCellMargin(attributes);
        }
        // The container counters come before the branch that skips unread conditional parts.
        // endContent lowers them without a condition, so they must be raised inside skipped parts
        // as well or they would drift below zero.
        if (name == "rPr") {
            ++runPropertiesDepth;
        } else if (name == "tblBorders") {
            ++tableBordersDepth;
        } else if (name == "tblCellMar") {
            ++cellMarginsDepth;
        } else if (name == "tblPr") {
            ++tablePropertiesDepth;
        } else if (name == "tblStylePr") {
            // Only the outermost w:tblStylePr inside a style starts a conditional format. For
            // w:wholeTable docxTableCondition gives nothing, so `condition` stays empty, nothing
            // is set aside and the contents go straight into the style. An unknown type leaves
            // readingConditional false, and its contents are skipped.
            if (++conditionalDepth == 1 && inStyle) {
                const auto type = attributes.value("type", "w:type");
                condition = type ? docxTableCondition(*type) : std::nullopt;
                readingConditional = condition || type == "wholeTable";
                if (condition) {
                    // The style has to be moved out before `current` is reset. The fresh RawStyle
                    // makes sure the conditional format holds what it states itself and nothing of
                    // the enclosing style.
                    outsideCondition = std::move(current);
                    current = RawStyle();
                }
            }
        } else if (name == "tabs") {
            ++tabsDepth;
        } else if (conditionalDepth > 0 && !readingConditional) {
            // A part of a table this reader does not format apart.
        } else if (name == "tcPr") {
            // This stands after the skipping branch, so a w:tcPr in a skipped part is not counted;
            // endContent tests the same condition before it counts down.
            ++cellPropertiesDepth;
        } else if (name == "shd") {
            // Paragraphs and runs have a w:shd too, hence the test for cell properties. A fill
            // that is no readable colour is stored as "auto", not left empty, so it still counts
            // as stated and keeps the base style's fill from coming through.
            if (const auto fill = attributes.value("fill", "w:fill"); fill && cellPropertiesDepth > 0)
                current.style.cellLook.fill = docx::normalizedColor(*fill).value_or("auto");
        } else if (name == "vAlign") {
            if (cellPropertiesDepth > 0)
                current.style.cellLook.verticalAlignment = docxCellVerticalAlignment(val);
        } else if (name == "tblStyleRowBandSize" || name == "tblStyleColBandSize") {
            const auto size = val ? docx::parseInteger(*val) : std::nullopt;
            // Zero, a negative number or text that is no number leaves the size unstated, so the
            // base style's size can still apply. The cut to maxBandSize comes before the cast so
            // that a huge number cannot overflow the int.
            if (size && *size >= 1)
                (name == "tblStyleRowBandSize" ? current.style.rowBandSize : current.style.columnBandSize) =
                    static_cast<int>(std::min<long long>(*size, maxBandSize));
        } else if (name == "tab") {
            if (tabsDepth > 0) {
                if (auto change = docxTabChange(attributes))
                    paragraph.tabs.push_back(*change);
            }
        } else if (name == "docDefaults") {
            // The defaults are read through the same branches as a style, starting from an empty
            // `current`.
            currentStyleId.reset();
            current = RawStyle();
        } else if (name == "style") {
            const auto id = attributes.value("styleId", "w:styleId");
            currentStyleId = id ? std::optional<std::string>(*id) : std::nullopt;
            inStyle = true;
            currentStyleName.reset();
            current = RawStyle();
            // An attribute, not an element: absent, the style is no default.
            const auto marked = attributes.value("default", "w:default");
            const bool isDefault = marked && isOn(marked);
            // The first paragraph style marked as default wins, and later ones are ignored; table
            // styles below follow the same rule. The id is noted at the opening tag, so it may
            // name a style that does not reach the table if the file breaks off inside it.
            if (id && attributes.value("type", "w:type") == "paragraph" && isDefault &&
                !defaultParagraphStyleId)
                defaultParagraphStyleId = std::string(*id);
            if (id && attributes.value("type", "w:type") == "table" && isDefault && !defaultTableStyleId)
                defaultTableStyleId = std::string(*id);
        } else if (name == "name") {
            if (inStyle && val)
                currentStyleName = std::string(*val);
        } else if (name == "basedOn") {
            current.style.basedOn = val ? std::optional<std::string>(*val) : std::nullopt;
        } else if (name == "jc" && tablePropertiesDepth > 0) {
            // A table style's w:jc places its tables, not their text.
            if (conditionalDepth == 0)
                current.style.tableAlignment = docxTableAlignment(val);
        } else if (name == "jc") {
            // An unknown value leaves the alignment read so far, or none, so the base style's may
            // still apply.
            if (const auto alignment = docxAlignment(val))
                paragraph.alignment = alignment;
        } else if (name == "spacing" || name == "ind") {
            // The new element's values go over those already read: `stated` takes from `paragraph`
            // what it lacks and then replaces it. Spacing, indents and tabs thus add up whatever
            // order they come in. A run's w:spacing carries only w:val, which docxSpacing does not
            // read, so it changes nothing here.
            DocxParagraphProperties stated =
                name == "spacing" ? docxSpacing(attributes) : docxIndents(attributes);
            stated.inheritFrom(paragraph);
            paragraph = stated;
        } else if (name == "b") {
            switches[bold] = isOn(val);
        } else if (name == "i") {
            switches[italic] = isOn(val);
        } else if (name == "u") {
            // A w:u without a value also counts as underlined; "none" is a stated off and
            // overrides an underlined base style.
            switches[underline] = val != "none";
        } else if (name == "strike") {
            switches[strike] = isOn(val);
        } else if (name == "vanish") {
            switches[hidden] = isOn(val);
        } else if (name == "smallCaps") {
            switches[smallCaps] = isOn(val);
        } else if (name == "caps") {
            switches[allCaps] = isOn(val);
        } else if (name == "dstrike") {
            // The file's w:strike and w:dstrike are separate switches, so a style can turn one off
            // and leave the other to its base.
            switches[doubleStrike] = isOn(val);
        } else if (name == "shadow" && runPropertiesDepth > 0) {
            switches[shadow] = isOn(val);
        } else if (name == "outline" && runPropertiesDepth > 0) {
            switches[outline] = isOn(val);
        } else if (name == "emboss") {
            switches[emboss] = isOn(val);
        } else if (name == "imprint") {
            switches[imprint] = isOn(val);
        } else if (name == "pageBreakBefore" && runPropertiesDepth == 0) {
            paragraph.pageBreakBefore = isOn(val);
        } else if (name == "sz") {
            if (val) {
                // A size that cannot be read is ignored and does not erase one read earlier.
                if (auto size = docx::fontSizeFromHalfPoints(*val))
                    character.fontSize = size;
            }
        } else if (name == "rFonts") {
            if (auto font = docxFontOf(attributes, theme))
                character.fontName = std::move(font);
            // The same w:rFonts may name a second font for complex scripts. It is kept apart, as
            // is w:szCs below, and inherits separately from the main font and size.
            if (auto font = docxComplexFontOf(attributes))
                current.style.complexScript.fontName = std::move(font);
        } else if (name == "szCs") {
            if (val) {
                if (auto size = docx::fontSizeFromHalfPoints(*val))
                    current.style.complexScript.fontSize = size;
            }
        } else if (name == "rtl") {
            switches[rightToLeft] = isOn(val);
        } else if (name == "bidi") {
            paragraph.rightToLeft = isOn(val);
        } else if (name == "snapToGrid" && runPropertiesDepth == 0) {
            // A run's w:snapToGrid is about the character grid.
            paragraph.snapToGrid = isOn(val);
        } else if (name == "contextualSpacing") {
            paragraph.contextualSpacing = isOn(val);
        } else if (name == "numId") {
            if (val)
                paragraph.numberingId = std::string(*val);
        } else if (name == "ilvl") {
            // A level out of range is pulled to the nearest valid one, so -1 becomes 0, while text
            // that is no number leaves the level unstated.
            if (const auto level = val ? docx::parseInteger(*val) : std::nullopt)
                paragraph.numberingLevel =
                    static_cast<int>(std::clamp<long long>(*level, 0, docx::maxListLevel));
        } else if (name == "color") {
            // Unlike a bad size, a missing or unreadable colour clears the one read before, and
            // the style then takes its base's colour.
            if (runPropertiesDepth > 0)
                character.color = val ? docx::normalizedColor(*val) : std::nullopt;
        } else if (name == "highlight") {
            if (val)
                character.highlightColor = docx::highlightColor(*val);
        } else if (name == "vertAlign") {
            if (val) {
                // One element sets both switches. "superscript" gives true and false, and a value
                // such as "baseline" gives false twice, which is what lets a style bring text back
                // to the line when its base raises it.
                switches[superscript] = *val == "superscript";
                switches[subscript] = *val == "subscript";
            }
        }
    }

    void endContent(std::string_view name)
    {
        if (name == "rPr") {
            --runPropertiesDepth;
        } else if (name == "tblBorders") {
            --tableBordersDepth;
        } else if (name == "tblCellMar") {
            --cellMarginsDepth;
        } else if (name == "tblPr") {
            --tablePropertiesDepth;
        } else if (name == "tblStylePr") {
            if (--conditionalDepth == 0) {
                // The finished format is taken out of `current` before the enclosing style is
                // moved back over it; the other way round it would be lost.
                if (condition && outsideCondition) {
                    DocxTableConditional conditional{current.style.paragraph,
                                                     runChange(current.style.characterStyle, current.switches),
                                                     current.style.cellLook};
                    current = std::move(*outsideCondition);
                    // The formats are shared as const and cannot be changed in place, so the set
                    // is copied, one entry is replaced and the copy takes the old set's place. A
                    // condition written twice in one style keeps the last one.
                    auto conditionals =
                        current.style.conditionals
                            ? std::make_shared<DocxTableConditionals>(*current.style.conditionals)
                            : std::make_shared<DocxTableConditionals>();
                    (*conditionals)[std::size_t(*condition)] = std::move(conditional);
                    current.style.conditionals = std::move(conditionals);
                }
                condition.reset();
                outsideCondition.reset();
                readingConditional = false;
            }
        } else if (name == "tcPr") {
            if (conditionalDepth == 0 || readingConditional)
                --cellPropertiesDepth;
        } else if (name == "tabs") {
            --tabsDepth;
        } else if (name == "style") {
            current.style.name = currentStyleName.value_or(std::string());
            if (currentStyleId) {
                // A second style with the same id replaces the first but keeps its place in
                // `order`, so no id is listed twice.
                if (styles.insert_or_assign(*currentStyleId, current).second)
                    order.push_back(*currentStyleId);
            } else if (currentStyleName && styles.try_emplace(*currentStyleName, current).second) {
                order.push_back(*currentStyleName);
            }
            currentStyleId.reset();
            inStyle = false;
        } else if (name == "docDefaults") {
            // A copy, since `current` is reset at the next style.
            documentDefaults = current;
        }
    }
};

// Edges are inherited whole, never width from one style and colour from another. An edge stated as
// "none" is still a value, so it keeps the base's line away.
void inheritEdges(BorderEdges& own, const BorderEdges& base)
{
    for (auto member : {&BorderEdges::top, &BorderEdges::left, &BorderEdges::bottom, &BorderEdges::right,
                        &BorderEdges::insideH, &BorderEdges::insideV}) {
        if (!(own.*member))
            own.*member = base.*member;
    }
}

// A margin of 0 is a stated margin and is kept; only an empty one is filled from the base.
void inheritMargins(CellMargins& own, const CellMargins& base)
{
    for (auto member : {&CellMargins::top, &CellMargins::left, &CellMargins::bottom, &CellMargins::right}) {
        if (!(own.*member))
            own.*member = base.*member;
    }
}

// A style that formats no part of its tables apart shares its base's
// formats; one that formats some gets its own over the base's.
void inheritConditionals(std::shared_ptr<const DocxTableConditionals>& own,
                         const std::shared_ptr<const DocxTableConditionals>& base)
{
    if (!base)
        return;
    if (!own) {
        own = base;
        return;
    }
    // Both sets may be shared with other styles, so the merge is made in a copy. Where both style
    // and base format the same condition, the style's own values stand and only their gaps are
    // filled.
    auto merged = std::make_shared<DocxTableConditionals>(*own);
    for (std::size_t k = 0; k < merged->size(); ++k) {
        auto& mine = (*merged)[k];
        const auto& inherited = (*base)[k];
        if (mine && inherited)
            mine->inheritFrom(*inherited);
        else if (!mine)
            mine = inherited;
    }
    own = std::move(merged);
}

// Ends the three-way state: a switch that no style in the chain stated becomes false. It must run
// after merging, because afterwards "off" and "not stated" look the same.
void applySwitches(CharacterStyle& style, const Switches& switches)
{
    for (std::size_t k = 0; k < switchCount; ++k)
        style.*switchFields[k] = switches[k].value_or(false);
}

// Each style is resolved once, after its base style, so a table of n styles
// costs n merges however long its chains are. The walk up a chain keeps its
// own stack: a file's chain length never decides how deep we recurse. A
// chain that comes back to a style still being resolved is cut there; styles
// are taken in file order, so in a cycle the style met first in the file is
// the one cut from its base.
DocxStyleTable resolveInheritance(std::unordered_map<std::string, RawStyle>& styles,
                                  const std::vector<std::string>& order)
{
    // Holds pointers into the map, which stay valid because nothing is inserted or erased while
    // they are in use.
    std::vector<RawStyle*> chain;
    for (const auto& id : order) {
        chain.clear();
        // Walks from the style towards its base until it meets one already resolved or in
        // progress, or a base id that is not in the map. With A based on B and B on C, A's turn
        // collects A, B, C, and the later turns of B and C find nothing left to do.
        for (auto next = styles.find(id);
             next != styles.end() && next->second.state == RawStyle::unresolved;) {
            next->second.state = RawStyle::inProgress;
            chain.push_back(&next->second);
            const auto& basedOn = next->second.style.basedOn;
            next = basedOn ? styles.find(*basedOn) : styles.end();
        }
        // Backwards, so that the base furthest up is finished first and one merge with the direct
        // parent brings in the whole chain.
        for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
            RawStyle& style = **link;
            const auto parent = style.style.basedOn ? styles.find(*style.style.basedOn) : styles.end();
            // A missing base, or one still in progress, is treated as no base. If A, met first, is
            // based on B and B on A, the walk collects A, B; B is finished without A, and A then
            // takes B's values.
            if (parent != styles.end() && parent->second.state == RawStyle::resolved) {
                style.style.paragraph.inheritFrom(parent->second.style.paragraph);
                style.style.characterStyle =
                    style.style.characterStyle.merging(parent->second.style.characterStyle);
                style.style.complexScript.inheritFrom(parent->second.style.complexScript);
                // The parent's switches already hold those of its own chain. They are merged here
                // in their optional form, not as the bools in the character style, so a stated off
                // survives.
                for (std::size_t k = 0; k < style.switches.size(); ++k) {
                    if (!style.switches[k])
                        style.switches[k] = parent->second.switches[k];
                }
                inheritEdges(style.style.tableBorders, parent->second.style.tableBorders);
                inheritMargins(style.style.cellMargins, parent->second.style.cellMargins);
                if (!style.style.tableAlignment)
                    style.style.tableAlignment = parent->second.style.tableAlignment;
                style.style.cellLook.inheritFrom(parent->second.style.cellLook);
                inheritConditionals(style.style.conditionals, parent->second.style.conditionals);
                if (!style.style.rowBandSize)
                    style.style.rowBandSize = parent->second.style.rowBandSize;
                if (!style.style.columnBandSize)
                    style.style.columnBandSize = parent->second.style.columnBandSize;
            }
            style.state = RawStyle::resolved;
        }
    }

    DocxStyleTable table;
    table.reserve(styles.size());
    // The styles are moved out, so the raw map must not be read for formatting after this.
    for (auto& [id, raw] : styles) {
        applySwitches(raw.style.characterStyle, raw.switches);
        table.emplace(id, std::move(raw.style));
    }
    return table;
}

} // namespace

// Fills the gaps from `base`; stated values stay, even zero or false. Tabs are the exception,
// being a list of changes and not one value.
void DocxParagraphProperties::inheritFrom(const DocxParagraphProperties& base)
{
    const auto fill = [](auto& own, const auto& inherited) {
        if (!own)
            own = inherited;
    };
    fill(alignment, base.alignment);
    fill(spacingBefore, base.spacingBefore);
    fill(spacingAfter, base.spacingAfter);
    fill(line, base.line);
    fill(indent, base.indent);
    fill(indentRight, base.indentRight);
    fill(firstLineIndent, base.firstLineIndent);
    fill(rightToLeft, base.rightToLeft);
    fill(snapToGrid, base.snapToGrid);
    fill(autoSpacingBefore, base.autoSpacingBefore);
    fill(autoSpacingAfter, base.autoSpacingAfter);
    fill(contextualSpacing, base.contextualSpacing);
    fill(pageBreakBefore, base.pageBreakBefore);
    fill(numberingId, base.numberingId);
    fill(numberingLevel, base.numberingLevel);
    // The base's changes go first because applyTabChanges works through them in order. If the base
    // sets a stop at 36 points and this style clears 36, the stop is added and then removed; in
    // the opposite order it would remain.
    if (!base.tabs.empty()) {
        std::vector<DocxTabChange> chain = base.tabs;
        chain.insert(chain.end(), tabs.begin(), tabs.end());
        tabs = std::move(chain);
    }
}

// Writes what is stated over an existing style and leaves the rest, so layers are applied from the
// bottom up: document defaults first, then the style.
void DocxParagraphProperties::applyTo(ParagraphStyle& style) const
{
    if (alignment)
        style.alignment = *alignment;
    if (spacingBefore)
        style.spacingBefore = *spacingBefore;
    if (spacingAfter)
        style.spacingAfter = *spacingAfter;
    if (line)
        std::tie(style.lineSpacing, style.lineRule) = *line;
    if (indent)
        style.indent = *indent;
    if (indentRight)
        style.indentRight = *indentRight;
    if (firstLineIndent)
        style.firstLineIndent = *firstLineIndent;
    if (rightToLeft)
        style.isRightToLeft = *rightToLeft;
    if (snapToGrid)
        style.snapToGrid = *snapToGrid;
    if (autoSpacingBefore)
        style.autoSpacingBefore = *autoSpacingBefore;
    if (autoSpacingAfter)
        style.autoSpacingAfter = *autoSpacingAfter;
    if (contextualSpacing)
        style.contextualSpacing = *contextualSpacing;
    if (pageBreakBefore)
        style.isPageBreakBefore = *pageBreakBefore;
    applyTabChanges(style.tabStops, tabs);
}

// The bools inside `values` are not used, because they cannot tell off from unstated; the switch
// list carries that part.
void DocxRunChange::applyTo(CharacterStyle& style) const
{
    if (values.fontName)
        style.fontName = values.fontName;
    if (values.fontSize)
        style.fontSize = values.fontSize;
    if (values.color)
        style.color = values.color;
    if (values.highlightColor)
        style.highlightColor = values.highlightColor;
    for (const auto& [field, on] : switches)
        style.*field = on;
}

void DocxCellLook::inheritFrom(const DocxCellLook& beneath)
{
    if (!fill)
        fill = beneath.fill;
    if (!verticalAlignment)
        verticalAlignment = beneath.verticalAlignment;
}

// Fills the gaps of one conditional format from the same condition in the base style. A switch is
// taken over only if its field is not in the own list, so each field keeps one entry and a stated
// off is not undone by the base.
void DocxTableConditional::inheritFrom(const DocxTableConditional& base)
{
    paragraph.inheritFrom(base.paragraph);
    run.values = run.values.merging(base.run.values);
    for (const auto& inherited : base.run.switches) {
        if (std::none_of(run.switches.begin(), run.switches.end(),
                         [&](const auto& own) { return own.first == inherited.first; }))
            run.switches.push_back(inherited);
    }
    cell.inheritFrom(base.cell);
}

// A missing or unknown value means top, so a w:vAlign in a style counts as stated whatever it
// holds.
TableCell::VerticalAlignment docxCellVerticalAlignment(std::optional<std::string_view> val)
{
    if (val == "center")
        return TableCell::VerticalAlignment::center;
    if (val == "bottom")
        return TableCell::VerticalAlignment::bottom;
    return TableCell::VerticalAlignment::top;
}

// Names must match exactly. "wholeTable" is left out on purpose of the lookup: StylesHandler
// checks for it separately and reads it as the style's own formatting.
std::optional<DocxTableCondition> docxTableCondition(std::string_view type)
{
    static constexpr std::array<std::pair<std::string_view, DocxTableCondition>,
                                std::size_t(DocxTableCondition::count)>
        names{{{"band1Vert", DocxTableCondition::band1Vert},
               {"band2Vert", DocxTableCondition::band2Vert},
               {"band1Horz", DocxTableCondition::band1Horz},
               {"band2Horz", DocxTableCondition::band2Horz},
               {"firstCol", DocxTableCondition::firstCol},
               {"lastCol", DocxTableCondition::lastCol},
               {"firstRow", DocxTableCondition::firstRow},
               {"lastRow", DocxTableCondition::lastRow},
               {"nwCell", DocxTableCondition::nwCell},
               {"neCell", DocxTableCondition::neCell},
               {"swCell", DocxTableCondition::swCell},
               {"seCell", DocxTableCondition::seCell}}};
    for (const auto& [name, condition] : names) {
        if (name == type)
            return condition;
    }
    return std::nullopt;
}

void DocxComplexScript::inheritFrom(const DocxComplexScript& base)
{
    if (!fontName)
        fontName = base.fontName;
    if (!fontSize)
        fontSize = base.fontSize;
}

// Applies the changes in order, so a later one wins over an earlier one at the same place.
void applyTabChanges(std::vector<TabStop>& stops, const std::vector<DocxTabChange>& changes)
{
    // Files round twips to points differently; stops this close are one.
    constexpr double samePosition = 0.5;
    for (const DocxTabChange& change : changes) {
        // Removing comes first for a new stop as well as for a clear, so a stop replaces its near
        // neighbour. With a stop at 36 points, a change at 36.2 replaces it, while one at 36.5
        // stands beside it because the comparison is strict.
        std::erase_if(stops, [&](const TabStop& stop) {
            return std::abs(stop.position - change.stop.position) < samePosition;
        });
        if (!change.clear)
            stops.push_back(change.stop);
    }
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
}

// Gives nothing for a position that is missing, not a number or out of range, and for an unknown
// kind of stop; the caller then leaves the tabs alone. Positions are in twips, twentieths of a
// point: 720 becomes 36 points.
std::optional<DocxTabChange> docxTabChange(const XmlAttributes& attributes)
{
    const auto pos = attributes.value("pos", "w:pos");
    const auto twips = pos ? docx::parseDecimal(*pos) : std::nullopt;
    // A stop left of the text area's edge is never reached by a tab.
    if (!twips || !std::isfinite(*twips) || *twips < 0 || *twips > maxTabTwips)
        return std::nullopt;
    DocxTabChange change;
    change.stop.position = *twips / 20;
    const auto val = attributes.value("val", "w:val").value_or("left");
    using Alignment = TabStop::Alignment;
    if (val == "clear")
        change.clear = true;
    else if (val == "left" || val == "start")
        change.stop.alignment = Alignment::left;
    else if (val == "center")
        change.stop.alignment = Alignment::center;
    else if (val == "right" || val == "end")
        change.stop.alignment = Alignment::right;
    else if (val == "decimal")
        change.stop.alignment = Alignment::decimal;
    else
        return std::nullopt;
    change.stop.leader = docxTabLeader(attributes);
    return change;
}

TabStop::Leader docxTabLeader(const XmlAttributes& attributes)
{
    const auto leader = attributes.value("leader", "w:leader").value_or("none");
    using Leader = TabStop::Leader;
    if (leader == "dot")
        return Leader::dot;
    if (leader == "hyphen")
        return Leader::hyphen;
    if (leader == "underscore" || leader == "heavy")
        return Leader::underscore;
    if (leader == "middleDot")
        return Leader::middleDot;
    return Leader::none;
}

// An unknown or missing value gives nothing, not left, so that a base style's placement can still
// apply.
std::optional<DocTable::Alignment> docxTableAlignment(std::optional<std::string_view> val)
{
    if (val == "left" || val == "start")
        return DocTable::Alignment::left;
    if (val == "center")
        return DocTable::Alignment::center;
    if (val == "right" || val == "end")
        return DocTable::Alignment::right;
    return std::nullopt;
}

// The format calls justified text "both". Values without a match here count as not stated.
std::optional<ParagraphStyle::TextAlignment> docxAlignment(std::optional<std::string_view> val)
{
    if (val == "left" || val == "start")
        return ParagraphStyle::TextAlignment::left;
    if (val == "center")
        return ParagraphStyle::TextAlignment::center;
    if (val == "right" || val == "end")
        return ParagraphStyle::TextAlignment::right;
    if (val == "both")
        return ParagraphStyle::TextAlignment::justified;
    return std::nullopt;
}

std::optional<std::pair<double, ParagraphStyle::LineRule>>
docxLineSpacing(std::string_view line, std::optional<std::string_view> rule)
{
    // The unit of `line` depends on the rule. For "exact" and "atLeast" it is twips, so 240 is 12
    // points; otherwise it is 240ths of a line, so 276 is 1.15 lines. Zero and negative values
    // count as not stated.
    const auto value = docx::parseDecimal(line);
    if (!value || *value <= 0)
        return std::nullopt;
    if (rule == "exact")
        return std::pair{*value / 20, ParagraphStyle::LineRule::exact};
    if (rule == "atLeast")
        return std::pair{*value / 20, ParagraphStyle::LineRule::atLeast};
    return std::pair{*value / 240, ParagraphStyle::LineRule::multiple};
}

namespace {

// Reads a length in twips as points, 120 giving 6. Missing or unreadable text gives nothing, so
// the value can still be inherited.
std::optional<double> twentieths(const XmlAttributes& attributes, std::string_view name,
                                 std::string_view prefixed)
{
    const auto text = attributes.value(name, prefixed);
    const auto value = text ? docx::parseDecimal(*text) : std::nullopt;
    return value ? std::optional<double>(*value / 20) : std::nullopt;
}

} // namespace

DocxParagraphProperties docxSpacing(const XmlAttributes& attributes)
{
    DocxParagraphProperties stated;
    stated.spacingBefore = twentieths(attributes, "before", "w:before");
    stated.spacingAfter = twentieths(attributes, "after", "w:after");
    // Stored only when the attribute is there, so an explicit off can override a base style that
    // switches automatic spacing on.
    if (const auto autoBefore = attributes.value("beforeAutospacing", "w:beforeAutospacing"))
        stated.autoSpacingBefore = isOn(autoBefore);
    if (const auto autoAfter = attributes.value("afterAutospacing", "w:afterAutospacing"))
        stated.autoSpacingAfter = isOn(autoAfter);
    if (const auto line = attributes.value("line", "w:line"))
        stated.line = docxLineSpacing(*line, attributes.value("lineRule", "w:lineRule"));
    return stated;
}

DocxParagraphProperties docxIndents(const XmlAttributes& attributes)
{
    DocxParagraphProperties stated;
    // The choice is made by whether w:left is present, not by whether it can be read: beside an
    // unreadable w:left, w:start is not consulted. The right side works the same way.
    stated.indent = attributes.value("left", "w:left") ? twentieths(attributes, "left", "w:left")
                                                       : twentieths(attributes, "start", "w:start");
    stated.indentRight = attributes.value("right", "w:right") ? twentieths(attributes, "right", "w:right")
                                                              : twentieths(attributes, "end", "w:end");
    stated.firstLineIndent = twentieths(attributes, "firstLine", "w:firstLine");
    // A hanging indent is a negative first-line indent, 360 twips giving -18 points. It comes
    // second so that it wins when both attributes are present.
    if (const auto hanging = twentieths(attributes, "hanging", "w:hanging"))
        stated.firstLineIndent = -*hanging;
    return stated;
}

// The order of the tests matters because several match by prefix. "thinThickThinSmallGap" also
// starts with "thinThick" and must be caught first, and "dotted" must be tested before the "dot"
// prefix, which is there for values like "dotDash". Unknown values become a plain line.
BorderLine::Style docxBorderStyle(std::string_view val)
{
    if (val == "none" || val == "nil")
        return BorderLine::Style::none;
    // Three lines are drawn as two.
    if (val == "double" || val == "triple" || val.starts_with("thinThickThin") ||
        val.starts_with("thickThinThick"))
        return BorderLine::Style::doubled;
    if (val.starts_with("thinThick"))
        return BorderLine::Style::thinThick;
    if (val.starts_with("thickThin"))
        return BorderLine::Style::thickThin;
    if (val == "dotted")
        return BorderLine::Style::dotted;
    if (val.starts_with("dash") || val.starts_with("dot"))
        return BorderLine::Style::dashed;
    return BorderLine::Style::solid;
}

// The way back from docxBorderStyle. Reading the returned value gives the same style again, though
// not the original text: "triple" is read as doubled and comes back as "double".
std::string_view docxBorderValue(BorderLine::Style style)
{
    switch (style) {
    case BorderLine::Style::none:
        return "nil";
    case BorderLine::Style::dotted:
        return "dotted";
    case BorderLine::Style::dashed:
        return "dashed";
    case BorderLine::Style::doubled:
        return "double";
    case BorderLine::Style::thinThick:
        return "thinThickSmallGap";
    case BorderLine::Style::thickThin:
        return "thickThinSmallGap";
    case BorderLine::Style::solid:
        break;
    }
    return "single";
}

BorderLine docxBorderLine(const XmlAttributes& attributes)
{
    BorderLine line;
    line.style = docxBorderStyle(attributes.value("val", "w:val").value_or("single"));
    // Returns early so that a border switched off has no width, since the clamp below would give
    // it at least a quarter point.
    if (line.style == BorderLine::Style::none) {
        line.width = 0;
        return line;
    }
    // A missing size is the thinnest line drawn; a size past the format's
    // largest (96, 12 points) is cut to it.
    const auto size = attributes.value("sz", "w:sz");
    const auto eighths = size ? docx::parseDecimal(*size) : std::nullopt;
    // Sizes are in eighths of a point: 4 gives 0.5, a missing size counts as 2 and gives 0.25, and
    // 0 is raised to 0.25 too.
    line.width = std::clamp(eighths.value_or(2), 2.0, 96.0) / 8;
    if (const auto color = attributes.value("color", "w:color"))
        line.color = docx::normalizedColor(*color);
    return line;
}

// Returns the place to write to, inside the caller's `edges`, or null for a name that is no edge.
// The pointer is good only as long as that object is.
std::optional<BorderLine>* docxBorderEdge(BorderEdges& edges, std::string_view name)
{
    if (name == "top")
        return &edges.top;
    if (name == "left" || name == "start")
        return &edges.left;
    if (name == "bottom")
        return &edges.bottom;
    if (name == "right" || name == "end")
        return &edges.right;
    if (name == "insideH")
        return &edges.insideH;
    if (name == "insideV")
        return &edges.insideV;
    return nullptr;
}

// In points: 108 twips give 5.4. "nil" is a stated zero, while other units and unreadable numbers
// count as not stated. Negative widths become 0.
std::optional<double> docxCellMargin(const XmlAttributes& attributes)
{
    const auto type = attributes.value("type", "w:type").value_or("dxa");
    if (type == "nil")
        return 0.0;
    if (type != "dxa")
        return std::nullopt;
    const auto text = attributes.value("w", "w:w");
    const auto twips = text ? docx::parseDecimal(*text) : std::nullopt;
    if (!twips || !std::isfinite(*twips))
        return std::nullopt;
    // Wider than any page: a damaged value, cut to the widest paper.
    return std::clamp(*twips, 0.0, maxTabTwips) / 20;
}

std::optional<double>* docxCellMarginSide(CellMargins& margins, std::string_view name)
{
    if (name == "top")
        return &margins.top;
    if (name == "left" || name == "start")
        return &margins.left;
    if (name == "bottom")
        return &margins.bottom;
    if (name == "right" || name == "end")
        return &margins.right;
    return nullptr;
}

CellMargins docxDefaultCellMargins()
{
    // The left margin must stay set, because docxFirstCellTextInset dereferences it without a
    // check. 5.4 points are 108 twips.
    return CellMargins{0.0, 5.4, 0.0, 5.4};
}

// The nearest statement wins: the first cell's own left margin, then the table's, then the
// default. A table without rows or cells goes straight to the table's margin.
double docxFirstCellTextInset(const DocTable& table)
{
    if (!table.rows.empty() && !table.rows.front().cells.empty()) {
        if (const auto own = table.rows.front().cells.front().margins.left)
            return *own;
    }
    if (table.cellMargins && table.cellMargins->left)
        return *table.cellMargins->left;
    return *docxDefaultCellMargins().left;
}

namespace {

// The office suite names a font with the ones it falls back to
// ("Liberation Serif;Times New Roman", from a .doc): the first is the font.
std::optional<std::string> firstFontName(std::string_view names)
{
    // Without a semicolon `find` gives npos and the whole text is taken. Trailing spaces are cut,
    // and if nothing is left there is no font, even when a fallback follows the semicolon.
    std::string_view name = names.substr(0, names.find(';'));
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    if (name.empty())
        return std::nullopt;
    return std::string(name);
}

} // namespace

std::optional<std::string> docxFontOf(const XmlAttributes& attributes, const DocxThemeFonts& theme)
{
    // A theme attribute wins over the family named beside it.
    for (const auto& [name, prefixed] :
         {std::pair{"asciiTheme", "w:asciiTheme"}, std::pair{"hAnsiTheme", "w:hAnsiTheme"}}) {
        // A theme reference that does not resolve is passed over, and the search goes on to the
        // next one and then to the plain names.
        if (const auto value = attributes.value(name, prefixed)) {
            if (auto family = theme.resolve(*value))
                return family;
        }
    }
    // The hAnsi name is used only when the ascii attribute is absent; an ascii attribute that is
    // empty gives no font.
    auto font = attributes.value("ascii", "w:ascii");
    if (!font)
        font = attributes.value("hAnsi", "w:hAnsi");
    return font ? firstFontName(*font) : std::nullopt;
}

std::optional<std::string> docxComplexFontOf(const XmlAttributes& attributes)
{
    const auto font = attributes.value("cs", "w:cs");
    return font ? firstFontName(*font) : std::nullopt;
}

// The returned styles hold what their own chains state, without the document defaults, which go to
// `defaults` if the caller passes it. A caller has to lay a style over those defaults itself.
DocxStyleTable DocxStylesParser::parse(const Bytes& xml, const DocxThemeFonts& theme,
                                       DocxStyleDefaults* defaults)
{
    StylesHandler handler(theme);
    // A style is filed at its closing tag, so one that the file breaks off in the middle of is
    // left out, while those closed before it are kept.
    XmlReader::parse(xml, handler); // an optional part: what was read before an error stands
    // Empties the formatting out of handler.styles, so below this the styles are looked up in
    // `table`. The document defaults and the default ids are separate members and remain usable.
    DocxStyleTable table = resolveInheritance(handler.styles, handler.order);
    if (defaults) {
        *defaults = DocxStyleDefaults{};
        if (handler.documentDefaults) {
            CharacterStyle character = handler.documentDefaults->style.characterStyle;
            // The defaults do not pass through resolveInheritance, so their switches have to be
            // written into the character style here.
            applySwitches(character, handler.documentDefaults->switches);
            defaults->documentCharacter = character;
            defaults->documentComplexScript = handler.documentDefaults->style.complexScript;
            handler.documentDefaults->style.paragraph.applyTo(defaults->documentParagraph);
        }
        // Text whose styles state no size is drawn at the format's own size,
        // not at the size of text typed here.
        if (!defaults->documentCharacter.fontSize)
            defaults->documentCharacter.fontSize = docxUnstatedFontSize;
        // Copied after the font size is filled in, so that paragraphs have a size even without a
        // default paragraph style. The blocks below then lay the default style over these copies,
        // leaving the document values as they are.
        defaults->paragraph = defaults->documentParagraph;
        defaults->paragraphCharacter = defaults->documentCharacter;
        defaults->paragraphComplexScript = defaults->documentComplexScript;
        if (handler.defaultTableStyleId) {
            // The id may be missing from the table when the file broke off inside that style; the
            // table defaults then keep their initial values.
            if (const auto found = table.find(*handler.defaultTableStyleId); found != table.end()) {
                defaults->tableBorders = found->second.tableBorders;
                defaults->cellMargins = found->second.cellMargins;
                defaults->tableAlignment = found->second.tableAlignment;
                defaults->tableStyleId = found->first;
            }
        }
        if (handler.defaultParagraphStyleId) {
            if (const auto found = table.find(*handler.defaultParagraphStyleId); found != table.end()) {
                defaults->paragraphCharacter =
                    found->second.characterStyle.merging(defaults->documentCharacter);
                // The style's own complex-script values come first and the document's fill the
                // gaps, matching the order of the merge above.
                defaults->paragraphComplexScript = found->second.complexScript;
                defaults->paragraphComplexScript.inheritFrom(defaults->documentComplexScript);
                found->second.paragraph.applyTo(defaults->paragraph);
            }
            // A paragraph that names no style is of the default one.
            defaults->paragraph.styleName = *handler.defaultParagraphStyleId;
        }
    }
    return table;
}

} // namespace tarno
