#include "TarnoEngine/DocxStylesParser.h"

#include "TarnoEngine/DocxPartHandler.h"
#include "TarnoEngine/DocxValues.h"

#include <array>
#include <vector>

namespace tarno {
namespace {

using docx::isOn;

// The on/off switches a style sets itself, on or off. A style that switches
// bold off is not bold even when its base style is: inheritance takes the
// nearest style in the chain that says anything.
enum Switch
{
    bold,
    italic,
    underline,
    strike,
    superscript,
    subscript,
    switchCount
};
using Switches = std::array<std::optional<bool>, switchCount>;

struct RawStyle
{
    ParsedStyle style;
    Switches switches;
    enum State
    {
        unresolved,
        inProgress,
        resolved
    } state = unresolved;
};

struct StylesHandler : DocxPartHandler<StylesHandler>
{
    explicit StylesHandler(const DocxThemeFonts& themeFonts) : theme(themeFonts) {}

    const DocxThemeFonts& theme;
    std::unordered_map<std::string, RawStyle> styles;
    std::vector<std::string> order; // ids as first met in the file
    std::optional<RawStyle> documentDefaults;
    std::optional<std::string> defaultParagraphStyleId;
    std::optional<std::string> currentStyleId;
    RawStyle current;
    int runPropertiesDepth = 0;

    void startContent(std::string_view name, const XmlAttributes& attributes)
    {
        const auto val = attributes.value("val", "w:val");
        auto& paragraph = current.style.paragraphStyle;
        auto& character = current.style.characterStyle;
        auto& switches = current.switches;

        if (name == "rPr") {
            ++runPropertiesDepth;
        } else if (name == "docDefaults") {
            currentStyleId.reset();
            current = RawStyle();
        } else if (name == "style") {
            const auto id = attributes.value("styleId", "w:styleId");
            currentStyleId = id ? std::optional<std::string>(*id) : std::nullopt;
            current = RawStyle();
            if (id && attributes.value("type", "w:type") == "paragraph" &&
                isOn(attributes.value("default", "w:default")) && !defaultParagraphStyleId)
                defaultParagraphStyleId = std::string(*id);
        } else if (name == "basedOn") {
            current.style.basedOn = val ? std::optional<std::string>(*val) : std::nullopt;
        } else if (name == "jc") {
            if (val == "left" || val == "start")
                paragraph.alignment = ParagraphStyle::TextAlignment::left;
            else if (val == "center")
                paragraph.alignment = ParagraphStyle::TextAlignment::center;
            else if (val == "right" || val == "end")
                paragraph.alignment = ParagraphStyle::TextAlignment::right;
            else if (val == "both")
                paragraph.alignment = ParagraphStyle::TextAlignment::justified;
        } else if (name == "spacing") {
            if (auto before = attributes.value("before", "w:before"); before && docx::parseDecimal(*before))
                paragraph.spacingBefore = *docx::parseDecimal(*before) / 20;
            if (auto after = attributes.value("after", "w:after"); after && docx::parseDecimal(*after))
                paragraph.spacingAfter = *docx::parseDecimal(*after) / 20;
            if (auto line = attributes.value("line", "w:line"))
                applyDocxLineSpacing(paragraph, *line, attributes.value("lineRule", "w:lineRule"));
        } else if (name == "ind") {
            auto left = attributes.value("left", "w:left");
            if (!left)
                left = attributes.value("start", "w:start");
            auto right = attributes.value("right", "w:right");
            if (!right)
                right = attributes.value("end", "w:end");
            if (auto value = left ? docx::parseDecimal(*left) : std::nullopt)
                paragraph.indent = *value / 20;
            if (auto value = right ? docx::parseDecimal(*right) : std::nullopt)
                paragraph.indentRight = *value / 20;
            if (auto firstLine = attributes.value("firstLine", "w:firstLine")) {
                if (auto value = docx::parseDecimal(*firstLine))
                    paragraph.firstLineIndent = *value / 20;
            }
        } else if (name == "b") {
            switches[bold] = isOn(val);
        } else if (name == "i") {
            switches[italic] = isOn(val);
        } else if (name == "u") {
            switches[underline] = val != "none";
        } else if (name == "strike") {
            switches[strike] = isOn(val);
        } else if (name == "sz") {
            if (val) {
                if (auto size = docx::fontSizeFromHalfPoints(*val))
                    character.fontSize = size;
            }
        } else if (name == "rFonts") {
            if (auto font = docxFontOf(attributes, theme))
                character.fontName = std::move(font);
        } else if (name == "color") {
            if (runPropertiesDepth > 0)
                character.color = val ? docx::normalizedColor(*val) : std::nullopt;
        } else if (name == "highlight") {
            if (val)
                character.highlightColor = docx::highlightColor(*val);
        } else if (name == "vertAlign") {
            if (val) {
                switches[superscript] = *val == "superscript";
                switches[subscript] = *val == "subscript";
            }
        }
    }

    void endContent(std::string_view name)
    {
        if (name == "rPr") {
            --runPropertiesDepth;
        } else if (name == "style") {
            if (currentStyleId && styles.insert_or_assign(*currentStyleId, current).second)
                order.push_back(*currentStyleId);
            currentStyleId.reset();
        } else if (name == "docDefaults") {
            documentDefaults = current;
        }
    }
};

void applySwitches(CharacterStyle& style, const Switches& switches)
{
    style.isBold = switches[bold].value_or(false);
    style.isItalic = switches[italic].value_or(false);
    style.isUnderline = switches[underline].value_or(false);
    style.isStrikethrough = switches[strike].value_or(false);
    style.isSuperscript = switches[superscript].value_or(false);
    style.isSubscript = switches[subscript].value_or(false);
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
    std::vector<RawStyle*> chain;
    for (const auto& id : order) {
        chain.clear();
        for (auto next = styles.find(id);
             next != styles.end() && next->second.state == RawStyle::unresolved;) {
            next->second.state = RawStyle::inProgress;
            chain.push_back(&next->second);
            const auto& basedOn = next->second.style.basedOn;
            next = basedOn ? styles.find(*basedOn) : styles.end();
        }
        for (auto link = chain.rbegin(); link != chain.rend(); ++link) {
            RawStyle& style = **link;
            const auto parent = style.style.basedOn ? styles.find(*style.style.basedOn) : styles.end();
            if (parent != styles.end() && parent->second.state == RawStyle::resolved) {
                style.style.characterStyle =
                    style.style.characterStyle.merging(parent->second.style.characterStyle);
                for (std::size_t k = 0; k < style.switches.size(); ++k) {
                    if (!style.switches[k])
                        style.switches[k] = parent->second.switches[k];
                }
            }
            style.state = RawStyle::resolved;
        }
    }

    DocxStyleTable table;
    table.reserve(styles.size());
    for (auto& [id, raw] : styles) {
        applySwitches(raw.style.characterStyle, raw.switches);
        table.emplace(id, std::move(raw.style));
    }
    return table;
}

} // namespace

void mergeDocxParagraphStyle(ParagraphStyle& style, const ParagraphStyle& own)
{
    style.alignment = own.alignment;
    if (own.spacingBefore > 0)
        style.spacingBefore = own.spacingBefore;
    // The styles part fills what a style leaves open with the model's
    // defaults; 8 points after is taken as left open, so that the document
    // defaults beneath show through.
    if (own.spacingAfter > 0 && own.spacingAfter != ParagraphStyle().spacingAfter)
        style.spacingAfter = own.spacingAfter;
    if (own.lineSpacing != ParagraphStyle().lineSpacing || own.lineRule != ParagraphStyle().lineRule) {
        style.lineSpacing = own.lineSpacing;
        style.lineRule = own.lineRule;
    }
    if (own.indent > 0)
        style.indent = own.indent;
}

void applyDocxLineSpacing(ParagraphStyle& style, std::string_view line, std::optional<std::string_view> rule)
{
    const auto value = docx::parseDecimal(line);
    if (!value || *value <= 0)
        return;
    if (rule == "exact" || rule == "atLeast") {
        style.lineSpacing = *value / 20;
        style.lineRule =
            rule == "exact" ? ParagraphStyle::LineRule::exact : ParagraphStyle::LineRule::atLeast;
    } else {
        style.lineSpacing = *value / 240;
        style.lineRule = ParagraphStyle::LineRule::multiple;
    }
}

std::optional<std::string> docxFontOf(const XmlAttributes& attributes, const DocxThemeFonts& theme)
{
    // A theme attribute wins over the family named beside it.
    for (const auto& [name, prefixed] :
         {std::pair{"asciiTheme", "w:asciiTheme"}, std::pair{"hAnsiTheme", "w:hAnsiTheme"}}) {
        if (const auto value = attributes.value(name, prefixed)) {
            if (auto family = theme.resolve(*value))
                return family;
        }
    }
    auto font = attributes.value("ascii", "w:ascii");
    if (!font)
        font = attributes.value("hAnsi", "w:hAnsi");
    if (!font || font->empty())
        return std::nullopt;
    return std::string(*font);
}

DocxStyleTable DocxStylesParser::parse(const Bytes& xml, const DocxThemeFonts& theme,
                                       DocxStyleDefaults* defaults)
{
    StylesHandler handler(theme);
    XmlReader::parse(xml, handler); // an optional part: what was read before an error stands
    DocxStyleTable table = resolveInheritance(handler.styles, handler.order);
    if (defaults) {
        *defaults = DocxStyleDefaults{};
        if (handler.documentDefaults) {
            CharacterStyle character = handler.documentDefaults->style.characterStyle;
            applySwitches(character, handler.documentDefaults->switches);
            defaults->documentCharacter = character;
            defaults->paragraph = handler.documentDefaults->style.paragraphStyle;
        }
        defaults->paragraphCharacter = defaults->documentCharacter;
        if (handler.defaultParagraphStyleId) {
            if (const auto found = table.find(*handler.defaultParagraphStyleId); found != table.end()) {
                defaults->paragraphCharacter =
                    found->second.characterStyle.merging(defaults->documentCharacter);
                mergeDocxParagraphStyle(defaults->paragraph, found->second.paragraphStyle);
            }
        }
    }
    return table;
}

} // namespace tarno
