/*
 * Turns paragraph and character formatting into named style definitions, and supplies the number,
 * colour and attribute text they are made of. The two style methods each build a string of
 * attributes and hand it to styleName(), which returns the name of an equal style or adds a new
 * one to the set m_styleTarget points to. Along the way they collect the faces they name in
 * m_fonts, so the font declarations can be written only afterwards. chooseDirections() has to run
 * before the paragraph styles, which read the flag it sets.
 */
#include "TarnoEngine/ODTContentWriter.h"

#include "TarnoEngine/ODTBorderLines.h"
#include "TarnoEngine/XmlText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

// The automatic styles of paragraphs and text, one per distinct set of
// properties, and the attribute values every part writes.

namespace tarno::odtwriter {
namespace {

// Lengths beyond this are damage; clamping keeps the numbers printable.
constexpr double maxLength = 1e7;

} // namespace

// Prints a fixed number of decimals and then trims them: with two decimals 1.5 goes from "1.50" to
// "1.5", and 12 from "12.00" to "12". The decimal sign is a full stop whatever the locale, since
// std::to_chars ignores it.
std::string number(double value, int decimals)
{
    // This comes before the clamp, which would let a NaN through and turn an infinity into the
    // largest length.
    if (!std::isfinite(value))
        value = 0;
    value = std::clamp(value, -maxLength, maxLength);
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    // A failed conversion leaves the text empty, and it ends up as "0" below.
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    // Without a decimal point the zeros count: trimming "100" would leave "1".
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    // A small negative value such as -0.001 rounds to "-0.00" and is trimmed to "-0", which is
    // written as plain zero.
    if (text.empty() || text == "-0")
        text = "0";
    return text;
}

// The value is taken to be in points already; nothing is converted here.
std::string points(double value)
{
    return number(value) + "pt";
}

// The leading space lets calls follow one another directly after a tag's name. Only the value is
// escaped, so the name has to be valid XML as it stands.
void attribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    XmlText::appendEscaped(out, value);
    out += '"';
}

// Gives "#" and the digits in upper case, or nothing for a colour that is missing or not
// hexadecimal, in which case the callers leave the attribute or border out. The single case also
// matters to styleName(), which compares text: "ff0000" and "FF0000" come out as one style.
std::optional<std::string> hexColor(const std::optional<std::string>& color)
{
    if (color && XmlText::isHexColor(*color)) {
        std::string upper = *color;
        // std::toupper is undefined for negative values, hence the unsigned char.
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return "#" + upper;
    }
    return std::nullopt;
}

namespace {

// One side's fo:border and, for two lines, its style:border-line-width.
void appendBorder(std::string& body, std::string_view side, const std::string& hex,
                  std::optional<int> eighths, int fallback, BorderLine::Style line)
{
    // Sizes are eighths of a point: 4 gives 0.5pt and 16 gives 2pt. A missing, zero or negative
    // size takes the fallback, which is in eighths too.
    const double width = (eighths && *eighths > 0 ? *eighths : fallback) / 8.0;
    const std::string name(side);
    if (!isTwoLines(line)) {
        attribute(body, "fo:border-" + name, points(width) + " solid " + hex);
        return;
    }
    // For a double border fo:border states the width of the whole, both lines and the gap, and the
    // second attribute how it is divided.
    attribute(body, "fo:border-" + name, points(odtTwoLinesTotal(line, width)) + " double " + hex);
    attribute(body, "style:border-line-width-" + name, odtTwoLinesWidths(line, width));
}

// The format measures stops from the paragraph's left indent.
void appendTabStop(std::string& body, const TabStop& stop, double indent)
{
    body += "<style:tab-stop";
    // With an indent of 36 a stop at 90 is written as 54pt; one that lies left of the indent comes
    // out negative.
    attribute(body, "style:position", points(stop.position - indent));
    switch (stop.alignment) {
    case TabStop::Alignment::center:
        attribute(body, "style:type", "center");
        break;
    case TabStop::Alignment::right:
        attribute(body, "style:type", "right");
        break;
    case TabStop::Alignment::decimal:
        // A decimal stop is one that aligns on a character, here the full stop.
        attribute(body, "style:type", "char");
        attribute(body, "style:char", ".");
        break;
    // Left is the format's default type, so nothing is stated.
    case TabStop::Alignment::left:
        break;
    }
    switch (stop.leader) {
    case TabStop::Leader::dot:
        attribute(body, "style:leader-style", "dotted");
        attribute(body, "style:leader-text", ".");
        break;
    case TabStop::Leader::hyphen:
        attribute(body, "style:leader-style", "solid");
        attribute(body, "style:leader-text", "-");
        break;
    case TabStop::Leader::underscore:
        attribute(body, "style:leader-style", "solid");
        attribute(body, "style:leader-text", "_");
        break;
    case TabStop::Leader::middleDot:
        attribute(body, "style:leader-style", "dotted");
        // The middle dot in UTF-8, spelt as bytes so that it does not depend on the encoding of
        // the source.
        attribute(body, "style:leader-text", "\xC2\xB7");
        break;
    case TabStop::Leader::none:
        break;
    }
    body += "/>";
}

} // namespace

namespace {

// Declared ahead because the overload for blocks calls the one for tables, which in turn calls the
// one for paragraphs.
bool holdsRightToLeft(const std::vector<Paragraph>& paragraphs);
bool holdsRightToLeft(const DocTable& table);

bool holdsRightToLeft(const std::vector<DocumentBlock>& blocks)
{
    return std::any_of(blocks.begin(), blocks.end(), [](const DocumentBlock& block) {
        const auto* paragraph = std::get_if<Paragraph>(&block);
        // A block that is not a paragraph has to be a table: std::get throws for anything else.
        return paragraph ? paragraph->style.isRightToLeft : holdsRightToLeft(std::get<DocTable>(block));
    });
}

bool holdsRightToLeft(const std::vector<Paragraph>& paragraphs)
{
    return std::any_of(paragraphs.begin(), paragraphs.end(),
                       [](const Paragraph& paragraph) { return paragraph.style.isRightToLeft; });
}

// The table's own direction counts as well as its text, so a right-to-left table of left-to-right
// paragraphs is found too. Nested tables are searched by recursion, and the search ends at the
// first hit.
bool holdsRightToLeft(const DocTable& table)
{
    if (table.isRightToLeft)
        return true;
    for (const TableRow& row : table.rows) {
        for (const TableCell& cell : row.cells) {
            if (holdsRightToLeft(cell.paragraphs))
                return true;
            for (const NestedTable& nested : cell.nestedTables) {
                if (holdsRightToLeft(nested.table))
                    return true;
            }
        }
    }
    return false;
}

} // namespace

// Decides whether left-to-right paragraphs state their direction. One right-to-left paragraph or
// table in the body, a header, a footer or a note is enough for paragraphStyle() to write "lr-tb"
// on the others; without any, the attribute is left out. The answer covers the whole document, so
// it has to be known before the first paragraph style is made.
void ContentWriter::chooseDirections()
{
    const RichDocument& d = m_document;
    const std::vector<const std::vector<DocumentBlock>*> texts{&d.blocks,
                                                               &d.headerBlocks,
                                                               &d.footerBlocks,
                                                               &d.firstPageHeaderBlocks,
                                                               &d.firstPageFooterBlocks,
                                                               &d.evenHeaderBlocks,
                                                               &d.evenFooterBlocks};
    // This assignment starts the flag afresh; the loops below can only turn it on.
    m_statesLeftToRight =
        std::any_of(texts.begin(), texts.end(), [](const auto* blocks) { return holdsRightToLeft(*blocks); });
    for (const DocumentSection& section : d.laterSections) {
        // A later section may leave a zone unset, so each is tested before it is read.
        for (const auto* zone :
             {&section.headerBlocks, &section.footerBlocks, &section.firstPageHeaderBlocks,
              &section.firstPageFooterBlocks, &section.evenHeaderBlocks, &section.evenFooterBlocks})
            m_statesLeftToRight = m_statesLeftToRight || (*zone && holdsRightToLeft(**zone));
    }
    for (const auto* notes : {&d.footnotes, &d.endnotes}) {
        for (const auto& [id, paragraphs] : *notes)
            m_statesLeftToRight = m_statesLeftToRight || holdsRightToLeft(paragraphs);
    }
}

// One automatic style per distinct set of properties.
std::string ContentWriter::styleName(std::string_view prefix, std::string_view family,
                                     const std::string& body)
{
    // The family is part of the key because a paragraph style and a text style must not share a
    // name even if their bodies were equal.
    std::string key;
    key.reserve(family.size() + body.size() + 1);
    key += family;
    key += '|';
    key += body;
    StyleSet& set = *m_styleTarget;
    const auto found = set.names.find(key);
    if (found != set.names.end())
        return found->second;
    // The count is kept per prefix and raised before use, so the first "P" style of a set ends in
    // P1 and the next distinct one in P2. The set's own prefix goes in front.
    std::string name = set.prefix + std::string(prefix) + std::to_string(++set.counts[std::string(prefix)]);
    // The tag is left open on purpose: the body brings any further attributes of the style and
    // then the ">" that closes it.
    set.xml += "<style:style style:name=\"" + name + "\" style:family=\"" + std::string(family) + "\"";
    set.xml += body;
    set.xml += "</style:style>";
    set.names.emplace(std::move(key), name);
    return name;
}

// Builds the style in the order XML demands: attributes of the style itself, then the paragraph
// properties with their tab stops, then the text properties. The fixed order also lets equal
// formatting give equal text, which styleName() needs to find a match. The call has effects beyond
// the name: it takes the document's start and may add a face to m_fonts.
std::string ContentWriter::paragraphStyle(const ParagraphStyle& style, BreakBefore breakBefore,
                                          int headingStyle, bool inList, std::string_view listStyleName,
                                          bool markFace, bool hidden)
{
    std::string body;
    // The format writes a space in a style name as "_20_", so level 2 refers to "Heading_20_2".
    // Zero or less means no heading.
    if (headingStyle > 0)
        body += " style:parent-style-name=\"Heading_20_" + std::to_string(headingStyle) + "\"";
    if (!listStyleName.empty())
        attribute(body, "style:list-style-name", listStyleName);
    const std::optional<PageStart> start = takeDocumentStart();
    std::optional<int> pageNumber = start ? start->number : std::nullopt;
    // A section break wins over the document's start: both the master page and the page number are
    // then the section's.
    if (breakBefore == BreakBefore::section) {
        const PageStart section = pendingSectionStart();
        body += " style:master-page-name=\"" + section.master + "\"";
        pageNumber = section.number;
    } else if (start) {
        body += " style:master-page-name=\"" + start->master + "\"";
    }
    // The first ">" ends the style's own tag, so anything that belongs to the style, such as its
    // parent or master page, has to be added above this line.
    body += "><style:paragraph-properties";
    if (pageNumber)
        attribute(body, "style:page-number", std::to_string(*pageNumber));
    // The format has no automatic spacing: the space it makes is written.
    attribute(body, "fo:margin-top",
              points(style.autoSpacingBefore ? autoSpacingPoints : style.spacingBefore));
    attribute(body, "fo:margin-bottom",
              points(style.autoSpacingAfter ? autoSpacingPoints : style.spacingAfter));
    if (style.contextualSpacing)
        attribute(body, "style:contextual-spacing", "true");
    // A list item without indents of its own takes them from its list
    // level; zero here would pull its marker into the margin.
    if (!inList || style.indent != 0 || style.firstLineIndent != 0) {
        // Both are written as soon as one is not zero: an item with an indent of 36 and no
        // first-line indent states 0pt for the latter, rather than mixing its margin with the
        // level's.
        attribute(body, "fo:margin-left", points(style.indent));
        attribute(body, "fo:text-indent", points(style.firstLineIndent));
    }
    attribute(body, "fo:margin-right", points(style.indentRight));
    // A spacing that is zero, negative or not finite is left unstated, so the inherited line
    // height applies.
    if (std::isfinite(style.lineSpacing) && style.lineSpacing > 0) {
        switch (style.lineRule) {
        case ParagraphStyle::LineRule::multiple:
            // Here the spacing is a factor, so 1.15 becomes "115%"; for the other two rules it is
            // a length in points.
            attribute(body, "fo:line-height", number(style.lineSpacing * 100, 2) + "%");
            break;
        case ParagraphStyle::LineRule::exact:
            attribute(body, "fo:line-height", points(style.lineSpacing));
            break;
        case ParagraphStyle::LineRule::atLeast:
            attribute(body, "style:line-height-at-least", points(style.lineSpacing));
            break;
        }
    }
    // The office suite reads start and end of a right-to-left paragraph as
    // the page's left and right, and its margins as the paragraph's own
    // start and end: the start of such a paragraph is the end of the line.
    const bool rightToLeft = style.isRightToLeft;
    switch (style.alignment) {
    case ParagraphStyle::TextAlignment::left:
        attribute(body, "fo:text-align", rightToLeft ? "end" : "start");
        break;
    case ParagraphStyle::TextAlignment::center:
        attribute(body, "fo:text-align", "center");
        break;
    case ParagraphStyle::TextAlignment::right:
        attribute(body, "fo:text-align", rightToLeft ? "start" : "end");
        break;
    case ParagraphStyle::TextAlignment::justified:
        attribute(body, "fo:text-align", "justify");
        break;
    }
    if (rightToLeft)
        attribute(body, "style:writing-mode", "rl-tb");
    else if (m_statesLeftToRight)
        attribute(body, "style:writing-mode", "lr-tb");
    if (breakBefore == BreakBefore::page)
        attribute(body, "fo:break-before", "page");
    if (const auto background = hexColor(style.backgroundColor))
        attribute(body, "fo:background-color", *background);
    // A side is drawn only if it has a valid colour, whatever its size says. Without a size the
    // left side is 2pt wide and the others 0.5pt.
    bool hasBorder = false;
    if (const auto top = hexColor(style.topBorderColor)) {
        appendBorder(body, "top", *top, style.topBorderSize, 4, style.topBorderStyle);
        hasBorder = true;
    }
    if (const auto left = hexColor(style.leftBorderColor)) {
        appendBorder(body, "left", *left, style.leftBorderSize, 16, style.leftBorderStyle);
        hasBorder = true;
    }
    if (const auto bottom = hexColor(style.bottomBorderColor)) {
        appendBorder(body, "bottom", *bottom, style.bottomBorderSize, 4, style.bottomBorderStyle);
        hasBorder = true;
    }
    if (const auto right = hexColor(style.rightBorderColor)) {
        appendBorder(body, "right", *right, style.rightBorderSize, 4, style.rightBorderStyle);
        hasBorder = true;
    }
    // The padding keeps the lines off the text, and is left out for a paragraph without borders so
    // that its text does not shift.
    if (hasBorder)
        attribute(body, "fo:padding", "1pt");
    // Without stops the element closes itself; otherwise it stays open to hold them.
    if (style.tabStops.empty()) {
        body += "/>";
    } else {
        body += "><style:tab-stops>";
        for (const TabStop& stop : style.tabStops)
            appendTabStop(body, stop, style.indent);
        body += "</style:tab-stops></style:paragraph-properties>";
    }
    // Only the face and size, and whether a wholly hidden paragraph is: a
    // run states its own, while weight and slant stated here would be
    // every unstated run's.
    const MarkStyle& mark = style.markStyle;
    // The mark and its size may both be missing, so they are tested before the value is read.
    const bool sized = mark && mark->fontSize && std::isfinite(*mark->fontSize) && *mark->fontSize > 0;
    const bool hiddenMark = hidden && mark && mark->isHidden;
    if (sized || hiddenMark) {
        body += "<style:text-properties";
        if (sized) {
            attribute(body, "fo:font-size", points(*mark->fontSize));
            attribute(body, "style:font-size-complex", points(*mark->fontSize));
        }
        // The face is stated only together with a size; a mark that names a face alone writes
        // nothing.
        if (sized && markFace && mark->fontName && !mark->fontName->empty()) {
            attribute(body, "style:font-name", *mark->fontName);
            attribute(body, "style:font-name-complex", *mark->fontName);
            // A face that is used has to be declared too, and only once.
            if (std::find(m_fonts.begin(), m_fonts.end(), *mark->fontName) == m_fonts.end())
                m_fonts.push_back(*mark->fontName);
        }
        if (hiddenMark)
            attribute(body, "text:display", "none");
        body += "/>";
    }
    return styleName("P", "paragraph", body);
}

// Writes only what the run sets. A flag that is off adds no attribute, so the run keeps what its
// paragraph style gives it; a run with nothing set still gets a style, with empty text properties.
std::string ContentWriter::textStyle(const CharacterStyle& style)
{
    std::string body = "><style:text-properties";
    // A run is shown in one face and size: its complex-script text (Arabic,
    // Hebrew, Persian) takes the same, where other programs would fall back
    // to a face of their own.
    if (style.fontName && !style.fontName->empty()) {
        attribute(body, "style:font-name", *style.fontName);
        attribute(body, "style:font-name-complex", *style.fontName);
        // The same list the paragraph marks add to, in order of first use.
        if (std::find(m_fonts.begin(), m_fonts.end(), *style.fontName) == m_fonts.end())
            m_fonts.push_back(*style.fontName);
    }
    if (style.fontSize && std::isfinite(*style.fontSize) && *style.fontSize > 0) {
        attribute(body, "fo:font-size", points(*style.fontSize));
        attribute(body, "style:font-size-complex", points(*style.fontSize));
    }
    if (style.isBold) {
        attribute(body, "fo:font-weight", "bold");
        attribute(body, "style:font-weight-complex", "bold");
    }
    if (style.isItalic) {
        attribute(body, "fo:font-style", "italic");
        attribute(body, "style:font-style-complex", "italic");
    }
    if (style.isUnderline) {
        attribute(body, "style:text-underline-style", "solid");
        attribute(body, "style:text-underline-width", "auto");
        attribute(body, "style:text-underline-color", "font-color");
    }
    // A double strike needs both attributes: the line style that turns the line on and the type
    // that doubles it.
    if (style.isStrikethrough || style.isDoubleStrikethrough)
        attribute(body, "style:text-line-through-style", "solid");
    if (style.isDoubleStrikethrough)
        attribute(body, "style:text-line-through-type", "double");
    if (style.isSmallCaps)
        attribute(body, "fo:font-variant", "small-caps");
    if (style.isAllCaps)
        attribute(body, "fo:text-transform", "uppercase");
    if (style.hasShadow)
        attribute(body, "fo:text-shadow", "1pt 1pt");
    if (style.isOutline)
        attribute(body, "style:text-outline", "true");
    // Both effects share one attribute, which an element may carry only once, so embossed wins
    // where both are set.
    if (style.isEmbossed)
        attribute(body, "style:font-relief", "embossed");
    else if (style.isEngraved)
        attribute(body, "style:font-relief", "engraved");
    if (style.isHidden)
        attribute(body, "text:display", "none");
    if (const auto color = hexColor(style.color))
        attribute(body, "fo:color", *color);
    if (const auto highlight = hexColor(style.highlightColor))
        attribute(body, "fo:background-color", *highlight);
    // Superscript wins over subscript for the same reason; the percentage is the size of the
    // raised or lowered text relative to the run's.
    if (style.isSuperscript)
        attribute(body, "style:text-position", "super 58%");
    else if (style.isSubscript)
        attribute(body, "style:text-position", "sub 58%");
    body += "/>";
    // Text styles are numbered apart from paragraph styles, under their own prefix.
    return styleName("T", "text", body);
}

} // namespace tarno::odtwriter
