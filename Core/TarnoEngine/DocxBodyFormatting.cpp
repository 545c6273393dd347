#include "TarnoEngine/DocxBodyHandler.h"

#include "TarnoEngine/DocxStyleIds.h"
#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/FieldInstructions.h"
#include "TarnoEngine/ListBullets.h"

#include <algorithm>
#include <climits>

namespace tarno::docxbody {

namespace {

int clampedInt(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

} // namespace

// Paragraph formatting.

void BodyHandler::applyParagraphStyle(std::string_view styleId)
{
    auto* open = frame();
    if (!open)
        return;
    auto& style = open->entry.paragraph.style;
    style.styleName = std::string(styleId);
    const auto found = m_context.styles.find(std::string(styleId));
    if (found != m_context.styles.end()) {
        // A named style brings its own base styles: beneath it lie the
        // document defaults, not the default paragraph style.
        const ParsedStyle* tableStyle = cellTableStyle();
        ParagraphStyle beneathParagraph =
            m_context.defaults ? m_context.defaults->documentParagraph : fileFormatParagraphDefaults();
        if (tableStyle)
            tableStyle->paragraph.applyTo(beneathParagraph);
        style.alignment = beneathParagraph.alignment;
        style.spacingBefore = beneathParagraph.spacingBefore;
        style.spacingAfter = beneathParagraph.spacingAfter;
        style.autoSpacingBefore = beneathParagraph.autoSpacingBefore;
        style.autoSpacingAfter = beneathParagraph.autoSpacingAfter;
        style.contextualSpacing = beneathParagraph.contextualSpacing;
        style.lineSpacing = beneathParagraph.lineSpacing;
        style.lineRule = beneathParagraph.lineRule;
        style.indent = beneathParagraph.indent;
        style.indentRight = beneathParagraph.indentRight;
        style.firstLineIndent = beneathParagraph.firstLineIndent;
        style.tabStops = beneathParagraph.tabStops;
        style.isPageBreakBefore = beneathParagraph.isPageBreakBefore;
        found->second.paragraph.applyTo(style);
        // A style may make its paragraphs items of a list (numbered
        // headings); their own numbering, read after it, wins.
        if (const auto& numbering = found->second.paragraph.numberingId) {
            style.listLevel = found->second.paragraph.numberingLevel.value_or(0);
            applyNumbering(*open, *numbering);
        }
        CharacterStyle beneath =
            m_context.defaults ? m_context.defaults->documentCharacter : CharacterStyle{};
        if (tableStyle)
            beneath = tableStyle->characterStyle.merging(beneath);
        open->baseCharStyle = found->second.characterStyle.merging(beneath);
        open->charStyle = open->baseCharStyle;
        open->baseComplexScript = found->second.complexScript;
        if (m_context.defaults)
            open->baseComplexScript.inheritFrom(m_context.defaults->documentComplexScript);
    }
    if (auto level = docx::headingLevelForStyleId(styleId)) {
        style.headingLevel = level;
        style.headingStyledByFile = found != m_context.styles.end();
    }
}

// The table style as a paragraph of the open cell takes it: with the
// conditional formats (header row, bands...) the cell's place gives it, as
// far as they are known before the table's last row is read.
const ParsedStyle* BodyHandler::cellTableStyle()
{
    if (m_frames.size() != 1 || !structuralTableOpen() || !m_tables.back().cell || !m_tables.back().styleId)
        return nullptr;
    OpenTable& open = m_tables.back();
    if (!open.cellStyle) {
        const auto found = m_context.styles.find(*open.styleId);
        if (found == m_context.styles.end())
            return nullptr;
        int column = 0;
        if (open.row) {
            for (const TableCell& cell : open.row->cells)
                column += std::max(cell.columnSpan, 1);
        }
        const DocxCellPlace place{static_cast<int>(open.table.rows.size()), column, open.cell->columnSpan, 0,
                                  static_cast<int>(open.table.gridColumns.size())};
        open.cellStyle =
            docxCellTableStyle(found->second, docxCellConditionals(found->second, open.look, place));
    }
    return &*open.cellStyle;
}

// A positional tab stands at the centre or the right edge of the text
// whatever stops the paragraph has: it becomes a tab to a stop of its own
// there, and the paragraph's other stops give way, so that the tab reaches
// it from wherever the text before it ends.
void BodyHandler::positionalTab(const XmlAttributes& attributes)
{
    auto* open = frame();
    if (!open)
        return;
    const auto alignment = attributes.value("alignment", "w:alignment");
    const double width = m_context.defaults ? m_context.defaults->textWidth : 468;
    TabStop stop;
    if (alignment == "center") {
        stop.position = width / 2;
        stop.alignment = TabStop::Alignment::center;
    } else if (alignment == "right") {
        stop.position = width;
        stop.alignment = TabStop::Alignment::right;
    } else {
        addInline(Tab{});
        return;
    }
    stop.leader = docxTabLeader(attributes);
    auto& stops = open->entry.paragraph.style.tabStops;
    std::erase_if(stops, [&](const TabStop& own) { return own.position != stop.position; });
    if (stops.empty())
        stops.push_back(stop);
    addInline(Tab{});
}

void BodyHandler::paragraphProperty(Element element, const XmlAttributes& attributes)
{
    auto* open = frame();
    if (!open)
        return;
    auto& style = open->entry.paragraph.style;
    const auto val = attributes.value("val", "w:val");
    switch (element) {
    case Element::jc:
        if (!isOpen(Element::pPr))
            break;
        if (const auto alignment = docxAlignment(val))
            style.alignment = *alignment;
        break;
    case Element::spacing:
        if (!isOpen(Element::pPr))
            break;
        docxSpacing(attributes).applyTo(style);
        break;
    case Element::ind:
        docxIndents(attributes).applyTo(style);
        break;
    case Element::tab:
        if (auto change = docxTabChange(attributes))
            applyTabChanges(style.tabStops, {*change});
        break;
    case Element::pageBreakBefore:
        // Off undoes what the paragraph's style asks.
        if (isOpen(Element::pPr) && !isOpen(Element::rPr))
            style.isPageBreakBefore = docx::isOn(val);
        break;
    case Element::bidi:
        // A section's w:bidi, inside a paragraph's properties too, is the
        // section's.
        if (isOpen(Element::pPr) && !isOpen(Element::sectPr))
            style.isRightToLeft = docx::isOn(val);
        break;
    case Element::snapToGrid:
        // A run's, the paragraph mark's too, is about the character grid.
        if (isOpen(Element::pPr) && !isOpen(Element::rPr))
            style.snapToGrid = docx::isOn(val);
        break;
    case Element::contextualSpacing:
        if (isOpen(Element::pPr) && !isOpen(Element::rPr))
            style.contextualSpacing = docx::isOn(val);
        break;
    case Element::ilvl:
        if (auto level = val ? docx::parseInteger(*val) : std::nullopt) {
            style.listLevel = static_cast<int>(std::clamp<long long>(*level, 0, docx::maxListLevel));
            // A level of its own in the list its style makes it an item of.
            if (open->numberingId)
                applyNumbering(*open, std::string(*open->numberingId));
        }
        break;
    case Element::numId:
        if (val)
            applyNumbering(*open, *val);
        break;
    default:
        break;
    }
}

void BodyHandler::shading(const XmlAttributes& attributes)
{
    const auto fill = attributes.value("fill", "w:fill");
    const auto color = fill ? docx::normalizedColor(*fill) : std::nullopt;
    // A cell's fill of none hides its table style's.
    if (fill && isOpen(Element::tcPr) && structuralTableOpen() && openCell())
        m_tables.back().cellStatesFill = true;
    if (!color)
        return;
    if (isOpen(Element::tcPr)) {
        if (structuralTableOpen() && openCell())
            openCell()->backgroundColor = color;
    } else if (isOpen(Element::rPr) && !isOpen(Element::pPr)) {
        // A run's shading is its background; a highlight, drawn over it, wins.
        if (auto* open = frame(); open && !open->charStyle.highlightColor && *color != "FFFFFF")
            open->charStyle.highlightColor = color;
    } else if (isOpen(Element::pPr)) {
        if (auto* open = frame())
            open->entry.paragraph.style.backgroundColor = color;
    }
}

void BodyHandler::borderEdge(Element element, const XmlAttributes& attributes)
{
    const auto edgeOf = [element](BorderEdges& edges) -> std::optional<BorderLine>* {
        switch (element) {
        case Element::top:
            return &edges.top;
        case Element::left:
        case Element::start:
            return &edges.left;
        case Element::bottom:
            return &edges.bottom;
        case Element::right:
        case Element::end:
            return &edges.right;
        case Element::insideH:
            return &edges.insideH;
        case Element::insideV:
            return &edges.insideV;
        default:
            return nullptr;
        }
    };
    if (isOpen(Element::tblCellMar) || isOpen(Element::tcMar)) {
        if (!structuralTableOpen())
            return;
        // A row's exceptions (w:tblPrEx) are not the table's.
        CellMargins* margins = nullptr;
        if (isOpen(Element::tcMar))
            margins = openCell() ? &openCell()->margins : nullptr;
        else if (!m_tables.back().row)
            margins = &m_tables.back().ownMargins;
        auto* side = !margins                                                ? nullptr
                     : element == Element::top                               ? &margins->top
                     : element == Element::left || element == Element::start ? &margins->left
                     : element == Element::bottom                            ? &margins->bottom
                     : element == Element::right || element == Element::end  ? &margins->right
                                                                             : nullptr;
        if (side)
            *side = docxCellMargin(attributes);
        return;
    }
    if (isOpen(Element::tblBorders)) {
        // A row's exceptions (w:tblPrEx) are not the table's but that
        // row's.
        if (structuralTableOpen()) {
            auto& open = m_tables.back();
            if (auto* edge = edgeOf(open.row ? open.rowBorders : open.ownBorders); edge && !open.cell)
                *edge = docxBorderLine(attributes);
        }
        return;
    }
    if (isOpen(Element::tcBorders)) {
        if (structuralTableOpen() && openCell() && element != Element::insideH &&
            element != Element::insideV) {
            if (auto* edge = edgeOf(openCell()->borders))
                *edge = docxBorderLine(attributes);
        }
        return;
    }
    auto* open = frame();
    if (!isOpen(Element::pBdr) || !open)
        return;
    auto& style = open->entry.paragraph.style;
    // Only the lines drawn as two are told apart; every other line,
    // "none" among them, is a solid one.
    const BorderLine::Style line = docxBorderStyle(attributes.value("val", "w:val").value_or("single"));
    const BorderLine::Style drawn = isTwoLines(line) ? line : BorderLine::Style::solid;
    const auto colorValue = attributes.value("color", "w:color");
    auto color = colorValue ? docx::normalizedColor(*colorValue) : std::nullopt;
    const auto sizeValue = attributes.value("sz", "w:sz");
    std::optional<int> size;
    if (const auto parsed = sizeValue ? docx::parseInteger(*sizeValue) : std::nullopt)
        size = clampedInt(*parsed);
    // The format's largest spacing is 31 points; a border without one sits
    // right at the text.
    const auto spaceValue = attributes.value("space", "w:space");
    const auto parsedSpace = spaceValue ? docx::parseInteger(*spaceValue) : std::nullopt;
    const int space = int(std::clamp<long long>(parsedSpace.value_or(0), 0, 31));
    switch (element) {
    case Element::top:
        style.topBorderStyle = drawn;
        style.topBorderColor = color.value_or("999999");
        if (size)
            style.topBorderSize = size;
        style.topBorderSpace = space;
        break;
    case Element::left:
        style.leftBorderStyle = drawn;
        style.leftBorderColor = color.value_or("007AFF");
        if (size)
            style.leftBorderSize = size;
        // Keep the text clear of the bar; a later w:ind sets its own.
        style.indent = std::max(style.indent, 20.0);
        break;
    case Element::bottom:
        style.bottomBorderStyle = drawn;
        style.bottomBorderColor = color.value_or("999999");
        if (size)
            style.bottomBorderSize = size;
        style.bottomBorderSpace = space;
        break;
    case Element::right:
        style.rightBorderStyle = drawn;
        style.rightBorderColor = color.value_or("999999");
        if (size)
            style.rightBorderSize = size;
        break;
    default:
        break;
    }
}

// Run formatting.

void BodyHandler::runProperty(Element element, const XmlAttributes& attributes)
{
    auto* open = frame();
    if (!open)
        return;
    auto& style = open->charStyle;
    const auto val = attributes.value("val", "w:val");
    const bool inRunProperties = isOpen(Element::rPr);
    switch (element) {
    case Element::rStyle:
        if (val) {
            // The entries of a table of contents a word processor builds
            // carry its link style, which they do not show: they look as
            // the contents' paragraph styles and their own properties say.
            if (auto found = m_context.styles.find(std::string(*val));
                found != m_context.styles.end() &&
                !(docx::isHyperlinkStyleName(found->second.name) && tableOfContentsIn(style.fields))) {
                // A run's style is nearer the run than its paragraph's: its
                // face and size win over those the paragraph gave (code
                // marked in a fixed-pitch face keeps it), the run's own
                // properties after it win over both.
                style = found->second.characterStyle.merging(style);
                open->complexScript.inheritFrom(found->second.complexScript);
            }
        }
        break;
    case Element::b:
        if (inRunProperties)
            style.isBold = docx::isOn(val);
        break;
    case Element::i:
        if (inRunProperties)
            style.isItalic = docx::isOn(val);
        break;
    case Element::u:
        if (inRunProperties)
            style.isUnderline = val != "none";
        break;
    case Element::strike:
        if (inRunProperties)
            style.isStrikethrough = docx::isOn(val);
        break;
    case Element::vanish:
        if (inRunProperties)
            style.isHidden = docx::isOn(val);
        break;
    case Element::smallCaps:
        if (inRunProperties)
            style.isSmallCaps = docx::isOn(val);
        break;
    case Element::caps:
        if (inRunProperties)
            style.isAllCaps = docx::isOn(val);
        break;
    case Element::dstrike:
        if (inRunProperties)
            style.isDoubleStrikethrough = docx::isOn(val);
        break;
    case Element::shadow:
        if (inRunProperties)
            style.hasShadow = docx::isOn(val);
        break;
    case Element::outline:
        if (inRunProperties)
            style.isOutline = docx::isOn(val);
        break;
    case Element::emboss:
        if (inRunProperties)
            style.isEmbossed = docx::isOn(val);
        break;
    case Element::imprint:
        if (inRunProperties)
            style.isEngraved = docx::isOn(val);
        break;
    case Element::sz:
        if (inRunProperties && val) {
            if (auto size = docx::fontSizeFromHalfPoints(*val))
                style.fontSize = size;
        }
        break;
    case Element::rFonts:
        if (auto font =
                docxFontOf(attributes, m_context.themeFonts ? *m_context.themeFonts : DocxThemeFonts{}))
            style.fontName = std::move(font);
        if (auto complex = docxComplexFontOf(attributes))
            open->complexScript.fontName = std::move(complex);
        break;
    case Element::szCs:
        if (inRunProperties && val) {
            if (auto size = docx::fontSizeFromHalfPoints(*val))
                open->complexScript.fontSize = size;
        }
        break;
    case Element::cs:
        if (inRunProperties)
            open->markedComplex = docx::isOn(val);
        break;
    case Element::rtl:
        if (inRunProperties)
            style.isRightToLeft = docx::isOn(val);
        break;
    case Element::color:
        if (inRunProperties)
            style.color = val ? docx::normalizedColor(*val) : std::nullopt;
        break;
    case Element::highlight:
        if (val)
            style.highlightColor = docx::highlightColor(*val);
        break;
    case Element::vertAlign:
        if (inRunProperties && val) {
            style.isSuperscript = *val == "superscript";
            style.isSubscript = *val == "subscript";
        }
        break;
    default:
        break;
    }
}

// Lists.

void BodyHandler::applyNumbering(ParagraphFrame& open, std::string_view numberingId)
{
    auto& style = open.entry.paragraph.style;
    if (numberingId == "0") {
        open.numberingId.reset();
        clearList(style);
        return;
    }
    open.numberingId = std::string(numberingId);
    const auto level = [&]() -> const DocxListLevel* {
        if (auto found = m_context.numbering.find(*open.numberingId + ":" + std::to_string(style.listLevel));
            found != m_context.numbering.end())
            return &found->second;
        if (auto bare = m_context.numbering.find(*open.numberingId); bare != m_context.numbering.end())
            return &bare->second;
        return nullptr;
    }();
    if (level && level->showsNothing) {
        // A list that shows nothing still sets its items' indents; the
        // paragraph's own, read after this, win.
        applyLevelIndents(style, *level);
        clearList(style);
        return;
    }
    if (level) {
        applyListLevel(style, *level);
        // The levels above, which its label shows before an item of theirs
        // has counted them.
        for (int above = 0; above < style.listLevel; ++above) {
            const auto found = m_context.numbering.find(*open.numberingId + ":" + std::to_string(above));
            if (found != m_context.numbering.end() && isNumbered(found->second.type) &&
                found->second.start != 1)
                style.listLevelStarts[above] = found->second.start;
        }
    } else {
        clearList(style);
        style.listType = ParagraphStyle::ListType::bullet;
    }
    style.listId = listIdFor(numberingId);
}

void BodyHandler::clearList(ParagraphStyle& style)
{
    style.listType.reset();
    style.listId = 0;
    style.listStart.reset();
    style.listLevelStarts.clear();
    style.listLabel.reset();
    style.listLabelFont.reset();
    style.legalNumbering = false;
}

void BodyHandler::applyLevelIndents(ParagraphStyle& style, const DocxListLevel& level)
{
    if (level.indent)
        style.indent = *level.indent;
    if (level.firstLineIndent)
        style.firstLineIndent = *level.firstLineIndent;
}

void BodyHandler::applyListLevel(ParagraphStyle& style, const DocxListLevel& level)
{
    style.listType = level.type;
    style.listStart = level.start != 1 ? std::optional<int>(level.start) : std::nullopt;
    style.listLevelStarts.clear();
    style.legalNumbering = isNumbered(level.type) && level.legal;
    // A bullet the editor draws is shown as chosen, any other as the
    // level's; a label like the editor's own is left to it, so that the
    // lists it writes read back as they were.
    style.listLabel.reset();
    style.listLabelFont.reset();
    if (isNumbered(level.type) && level.label && *level.label != defaultListLabel(style.listLevel))
        style.listLabel = level.label;
    if (!isNumbered(level.type) && level.label && isKeptBullet(*level.label) &&
        *level.label != levelBullet(style.listLevel)) {
        style.listLabel = level.label;
        // A letter is a bullet only in its face.
        if (!isOfferedBullet(*level.label))
            style.listLabelFont = level.labelFont;
    }
    // The level's indents, unless the paragraph states its own after this.
    applyLevelIndents(style, level);
}

// Each numbering instance is a list of its own, numbered 1, 2, ... in the
// order the part first uses them.
int BodyHandler::listIdFor(std::string_view numberingId)
{
    const auto [found, added] =
        m_listIds.try_emplace(std::string(numberingId), static_cast<int>(m_listIds.size()) + 1);
    return found->second;
}

} // namespace tarno::docxbody
