// Paragraphs: the w:p with its comment ranges, its properties (style,
// numbering, borders, shading, tabs, spacing, indents, alignment), and the
// list numbering instances its items are written under.

#include "TarnoEngine/DocxBodyWriter.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/DocxKeptProperties.h"
#include "TarnoEngine/DocxPlacement.h"
#include "TarnoEngine/DocxStylesParser.h"
#include "TarnoEngine/EngineAttributeKeys.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace tarno {

using namespace docxbodywriter;

namespace {

// WordprocessingML knows nine list levels (w:ilvl 0 to 8).
constexpr int maxListLevel = 8;

// The model's default spacing (0 before, 8 after, 1.15 lines) in the written
// units: such paragraphs take the spacing of the style Normal.
constexpr long long defaultBeforeTwips = 0;
constexpr long long defaultAfterTwips = 160;
constexpr long long defaultLineTwoHundredForties = 276;

int listTypeIndex(ParagraphStyle::ListType type)
{
    return static_cast<int>(type);
}

std::string_view tabAlignmentValue(TabStop::Alignment alignment)
{
    switch (alignment) {
    case TabStop::Alignment::center:
        return "center";
    case TabStop::Alignment::right:
        return "right";
    case TabStop::Alignment::decimal:
        return "decimal";
    case TabStop::Alignment::left:
        break;
    }
    return "left";
}

std::string_view tabLeaderValue(TabStop::Leader leader)
{
    switch (leader) {
    case TabStop::Leader::dot:
        return "dot";
    case TabStop::Leader::hyphen:
        return "hyphen";
    case TabStop::Leader::underscore:
        return "underscore";
    case TabStop::Leader::middleDot:
        return "middleDot";
    case TabStop::Leader::none:
        break;
    }
    return "none";
}

} // namespace

bool isUnlabelledItem(const ParagraphStyle& style)
{
    return style.listType && style.listLabel && style.listLabel->empty();
}

void DocxBodyWriter::endListContext()
{
    m_currentListIds.clear();
}

int DocxBodyWriter::newListInstance(ParagraphStyle::ListType type)
{
    const auto index = static_cast<std::size_t>(listTypeIndex(type));
    if (index < m_typeUsed.size() && !m_typeUsed[index]) {
        m_typeUsed[index] = true;
        return listTypeIndex(type) + 1;
    }
    m_listInstances.push_back(DocxListInstance{.type = type});
    return static_cast<int>(m_listInstances.size());
}

int DocxBodyWriter::numberingIdFor(const ParagraphStyle& style)
{
    const ParagraphStyle::ListType type = *style.listType;
    const int level = std::clamp(style.listLevel, 0, maxListLevel);
    int id = 0;
    if (style.listId != 0) {
        if (const auto found = m_namedListIds.find(style.listId); found != m_namedListIds.end())
            id = found->second;
        else
            id = m_namedListIds[style.listId] = newListInstance(type);
    } else if (const auto found = m_currentListIds.find(type); found != m_currentListIds.end()) {
        id = found->second;
    } else {
        id = m_currentListIds[type] = newListInstance(type);
    }
    DocxListInstance& instance = m_listInstances[static_cast<std::size_t>(id - 1)];
    // The first item of a level says how the level numbers and where it
    // counts from.
    const bool firstOfLevel = instance.levelTypes.try_emplace(level, type).second;
    if (style.listStart && isNumbered(type))
        instance.levelStarts.try_emplace(level, *style.listStart);
    // The levels above, which its label shows where no item counts them.
    if (isNumbered(type)) {
        for (const auto& [above, start] : style.listLevelStarts) {
            if (above < level)
                instance.levelStarts.try_emplace(above, start);
        }
    }
    if (style.listLabel && !style.listLabel->empty())
        instance.levelLabels.try_emplace(level, *style.listLabel);
    if (firstOfLevel && style.listLabelFont)
        instance.levelFonts.try_emplace(level, *style.listLabelFont);
    if (firstOfLevel && style.legalNumbering && isNumbered(type))
        instance.legalLevels.insert(level);
    return id;
}

void DocxBodyWriter::appendParagraph(std::string& out, const Paragraph& paragraph,
                                     const std::vector<int>* commentIds, bool endsSection)
{
    if (isShownByKeptMarkup(paragraph, endsSection, commentIds && !commentIds->empty()))
        return;
    const auto& style = paragraph.style;
    if (!style.listType) {
        endListContext();
    }
    out += "<w:p>";
    // The properties name the paragraph's style, whose switches its runs
    // then state off where they have them off.
    const docx::RunSwitches* const outerSwitches = m_runSwitches;
    appendParagraphProperties(out, style, endsSection);
    if (commentIds) {
        for (const int id : *commentIds) {
            out += "<w:commentRangeStart";
            appendAttribute(out, "w:id", id);
            out += "/>";
        }
    }
    m_skipLeadingPageBreaks = style.isPageBreakBefore;
    m_lastCheckBoxId.clear();
    for (const auto& run : paragraph.runs) {
        appendRun(out, run);
    }
    m_skipLeadingPageBreaks = false;
    m_runSwitches = outerSwitches;
    endParagraphFields(out);
    if (commentIds) {
        for (const int id : *commentIds) {
            out += "<w:commentRangeEnd";
            appendAttribute(out, "w:id", id);
            out += "/><w:r><w:commentReference";
            appendAttribute(out, "w:id", id);
            out += "/></w:r>";
        }
    }
    out += "</w:p>";
}

// One paragraph style only: a heading that is also a list item stays a
// heading and keeps its numbering. A paragraph of the file's own style
// keeps naming it, so that its outline level and what else the model has
// no field for stay the paragraph's, as long as the style reads back as
// the same heading or as none. Empty: the format's default, beneath a file
// that names none.
std::string DocxBodyWriter::paragraphStyleId(const ParagraphStyle& style) const
{
    const bool isHeading =
        style.headingLevel && *style.headingLevel >= 1 && *style.headingLevel <= headingStyleCount;
    const std::optional<int> readAs = docx::headingLevelForStyleId(style.styleName);
    const bool sameHeading = isHeading ? readAs == style.headingLevel : !readAs;
    // A list item of the default style is a list paragraph.
    if (m_paragraphStyles.defines(style.styleName) && sameHeading &&
        (style.styleName != m_paragraphStyles.defaultId || !style.listType))
        return style.styleName;
    if (isHeading)
        return "Heading" + std::to_string(*style.headingLevel);
    if (style.listType)
        return m_listParagraphStyleId;
    return m_paragraphStyles.defaultId;
}

// Children in the order the format's schema gives them, which strict
// consumers insist on.
void DocxBodyWriter::appendParagraphProperties(std::string& out, const ParagraphStyle& style,
                                               bool endsSection)
{
    out += "<w:pPr>";
    const std::size_t childrenStart = out.size();

    const bool isHeading =
        style.headingLevel && *style.headingLevel >= 1 && *style.headingLevel <= headingStyleCount;
    const std::string styleId = paragraphStyleId(style);
    if (styleId != m_paragraphStyles.defaultId)
        appendValElement(out, "w:pStyle", styleId);
    // What the style turns on and the paragraph has off is stated off.
    const docx::StyleSwitches* const switches = m_paragraphStyles.switchesOf(styleId);
    const docx::ParagraphSwitches styleOn = switches ? switches->paragraph : docx::ParagraphSwitches{};
    m_runSwitches = switches ? &switches->run : nullptr;

    if (style.isPageBreakBefore) {
        out += "<w:pageBreakBefore/>";
    } else if (styleOn.startsPage) {
        out += "<w:pageBreakBefore w:val=\"0\"/>";
    }
    if (style.frame) {
        out += docx::framePlacementElement(*style.frame);
    }

    if (style.listType && !isUnlabelledItem(style)) {
        out += "<w:numPr>";
        appendValElement(out, "w:ilvl", std::clamp(style.listLevel, 0, maxListLevel));
        appendValElement(out, "w:numId", numberingIdFor(style));
        out += "</w:numPr>";
    }

    struct Border
    {
        std::string_view element;
        const std::optional<std::string>& color;
        const std::optional<int>& size;
        int defaultSize;
        int space;
        BorderLine::Style line;
    };
    const Border borders[] = {
        {"w:top", style.topBorderColor, style.topBorderSize, defaultTopBorderSize,
         style.topBorderSpace.value_or(1), style.topBorderStyle},
        {"w:left", style.leftBorderColor, style.leftBorderSize, defaultLeftBorderSize, 8,
         style.leftBorderStyle},
        {"w:bottom", style.bottomBorderColor, style.bottomBorderSize, defaultBottomBorderSize,
         style.bottomBorderSpace.value_or(1), style.bottomBorderStyle},
        {"w:right", style.rightBorderColor, style.rightBorderSize, defaultRightBorderSize, 4,
         style.rightBorderStyle},
    };
    const bool hasBorder = std::any_of(std::begin(borders), std::end(borders),
                                       [](const Border& b) { return isValidColor(b.color); });
    if (hasBorder) {
        out += "<w:pBdr>";
        for (const auto& border : borders) {
            if (!isValidColor(border.color)) {
                continue;
            }
            out += '<';
            out += border.element;
            // A paragraph's border is always drawn, as one line or two.
            appendAttribute(out, "w:val", isTwoLines(border.line) ? docxBorderValue(border.line) : "single");
            appendAttribute(out, "w:sz", border.size.value_or(border.defaultSize));
            appendAttribute(out, "w:space", border.space);
            appendAttribute(out, "w:color", *border.color);
            out += "/>";
        }
        out += "</w:pBdr>";
    }

    if (isValidColor(style.backgroundColor)) {
        appendShading(out, *style.backgroundColor);
    }

    // A stop the style sets and the paragraph has not is cleared, or the
    // style's would stand again where the paragraph took it away.
    std::vector<long long> cleared;
    for (const TabStop& inherited : m_paragraphStyles.tabStopsOf(styleId)) {
        const long long at = toUnits(inherited.position, 20);
        if (std::none_of(style.tabStops.begin(), style.tabStops.end(),
                         [&](const TabStop& own) { return toUnits(own.position, 20) == at; }))
            cleared.push_back(at);
    }
    if (!style.tabStops.empty() || !cleared.empty()) {
        out += "<w:tabs>";
        for (const long long at : cleared) {
            out += "<w:tab";
            appendAttribute(out, "w:val", "clear");
            appendAttribute(out, "w:pos", at);
            out += "/>";
        }
        for (const TabStop& stop : style.tabStops) {
            out += "<w:tab";
            appendAttribute(out, "w:val", tabAlignmentValue(stop.alignment));
            if (stop.leader != TabStop::Leader::none)
                appendAttribute(out, "w:leader", tabLeaderValue(stop.leader));
            appendAttribute(out, "w:pos", toUnits(stop.position, 20));
            out += "/>";
        }
        out += "</w:tabs>";
    }

    if (style.isRightToLeft) {
        out += "<w:bidi/>";
    } else if (styleOn.rightToLeft) {
        appendValElement(out, "w:bidi", 0);
    }
    if (!style.snapToGrid)
        appendValElement(out, "w:snapToGrid", 0);
    else if (styleOn.offLineGrid)
        appendValElement(out, "w:snapToGrid", 1);

    const long long before = toUnits(style.spacingBefore, 20);
    const long long after = toUnits(style.spacingAfter, 20);
    const bool multiple = style.lineRule == ParagraphStyle::LineRule::multiple;
    const long long line = toUnits(style.lineSpacing, multiple ? 240 : 20);
    // A heading or list style brings spacing of its own, which the model's
    // values must override even when they are the defaults.
    const bool hasStyle = isHeading || style.listType;
    const bool autoSpacing = style.autoSpacingBefore || style.autoSpacingAfter;
    if (hasStyle || autoSpacing || m_fileStyles || before != defaultBeforeTwips ||
        after != defaultAfterTwips || !multiple || line != defaultLineTwoHundredForties) {
        out += "<w:spacing";
        // Beneath the file's own styles, a style may set space before that
        // the paragraph has none of.
        if (before != 0 || hasStyle || m_fileStyles) {
            appendAttribute(out, "w:before", before);
        }
        if (style.autoSpacingBefore || styleOn.autoSpacingBefore)
            appendAttribute(out, "w:beforeAutospacing", style.autoSpacingBefore ? 1 : 0);
        appendAttribute(out, "w:after", after);
        if (style.autoSpacingAfter || styleOn.autoSpacingAfter)
            appendAttribute(out, "w:afterAutospacing", style.autoSpacingAfter ? 1 : 0);
        appendAttribute(out, "w:line", line);
        appendAttribute(out, "w:lineRule",
                        multiple                                            ? "auto"
                        : style.lineRule == ParagraphStyle::LineRule::exact ? "exact"
                                                                            : "atLeast");
        out += "/>";
    }

    const long long left = toUnits(style.indent, 20);
    const long long right = toUnits(style.indentRight, 20);
    const long long firstLine = toUnits(style.firstLineIndent, 20);
    // A left border without an indent of its own would have readers move the
    // text clear of the bar; the model's indent is written to hold it.
    const bool hasLeftBorder = isValidColor(style.leftBorderColor);
    // Beneath the file's own default paragraph style, whatever it sets
    // is overridden: the model's values are the whole paragraph's.
    if (left != 0 || right != 0 || firstLine != 0 || hasLeftBorder || m_fileStyles) {
        out += "<w:ind";
        if (left != 0 || hasLeftBorder || m_fileStyles) {
            appendAttribute(out, "w:left", left);
        }
        if (right != 0 || m_fileStyles) {
            appendAttribute(out, "w:right", right);
        }
        if (firstLine > 0 || (m_fileStyles && firstLine == 0)) {
            appendAttribute(out, "w:firstLine", firstLine);
        } else if (firstLine < 0) {
            appendAttribute(out, "w:hanging", -firstLine);
        }
        out += "/>";
    }

    if (style.contextualSpacing)
        out += "<w:contextualSpacing/>";
    else if (styleOn.contextualSpacing)
        appendValElement(out, "w:contextualSpacing", 0);

    switch (style.alignment) {
    case ParagraphStyle::TextAlignment::left:
        if (m_fileStyles)
            appendValElement(out, "w:jc", "left");
        break;
    case ParagraphStyle::TextAlignment::center:
        appendValElement(out, "w:jc", "center");
        break;
    case ParagraphStyle::TextAlignment::right:
        appendValElement(out, "w:jc", "right");
        break;
    case ParagraphStyle::TextAlignment::justified:
        appendValElement(out, "w:jc", "both");
        break;
    }
    // Other programs size an empty paragraph and a list item's number by
    // the mark: without it they take the style's size.
    if (style.markStyle)
        appendRunProperties(out, *style.markStyle, false, m_runSwitches);
    if (endsSection)
        appendSectionProperties(out);
    docx::insertKeptProperties(out, childrenStart, docx::PropertyElement::paragraph, style.keptProperties);

    out += "</w:pPr>";
}

} // namespace tarno
