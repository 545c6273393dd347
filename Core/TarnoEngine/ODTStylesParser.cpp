/*
 * Builds an ODTStyleTable from the XML of a style part. XmlReader calls startElement and
 * endElement; the start tag of a style, page layout or list opens a current object, nested
 * elements fill it, and the end tag stores it under its name. Which object is open decides how an
 * element is read, so the order of the branches in startElement matters. The read functions set
 * bits in paragraphFields and characterFields for stated values, and the apply functions copy just
 * those, which lets a child be laid over its parent. Lengths become points and colours six
 * upper-case hex digits.
 */
#include "TarnoEngine/ODTStylesParser.h"

#include "TarnoEngine/FontSizeBounds.h"
#include "TarnoEngine/ListBullets.h"
#include "TarnoEngine/ODTBorderLines.h"
#include "TarnoEngine/ODTPageNumberFormats.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

namespace tarno {
namespace {

// Recognises a frame set against the foot of the page or of its text area; a frame placed in
// another way gives nothing.
std::optional<FramePlacement> footFrame(const XmlAttributes& attributes)
{
    using Frame = FramePlacement;
    // A missing attribute compares unequal to a word, so both the position and what it is relative
    // to must be present and match.
    const auto down = attributes.value("style:vertical-rel");
    if (attributes.value("style:vertical-pos") != "bottom" || (down != "page" && down != "page-content"))
        return std::nullopt;
    Frame frame;
    frame.verticalAlignment = Frame::VerticalAlignment::bottom;
    // "page" measures from the paper's edge, "page-content" from the area inside the margins.
    frame.verticalAnchor = down == "page" ? Frame::Anchor::page : Frame::Anchor::margin;
    const auto across = attributes.value("style:horizontal-rel");
    frame.horizontalAnchor = across == "page"           ? Frame::Anchor::page
                             : across == "page-content" ? Frame::Anchor::margin
                                                        : Frame::Anchor::text;
    static constexpr std::pair<std::string_view, Frame::Alignment> places[] = {
        {"left", Frame::Alignment::left},
        {"center", Frame::Alignment::center},
        {"right", Frame::Alignment::right},
        {"inside", Frame::Alignment::inside},
        {"outside", Frame::Alignment::outside}};
    // A position that is missing or not in the list keeps the default alignment of FramePlacement.
    for (const auto& [name, alignment] : places) {
        if (attributes.value("style:horizontal-pos") == name)
            frame.horizontalAlignment = alignment;
    }
    if (attributes.value("style:wrap") == "none")
        frame.wrap = Frame::Wrap::notBeside;
    // The left margin alone sets the horizontal space and the top margin alone the vertical one.
    // An unreadable or negative length counts as 0, so "-3pt" gives 0.
    if (const auto side = attributes.value("fo:margin-left"))
        frame.horizontalSpace = std::max(0.0, parseODTLength(*side).value_or(0));
    if (const auto top = attributes.value("fo:margin-top"))
        frame.verticalSpace = std::max(0.0, parseODTLength(*top).value_or(0));
    return frame;
}

// Line breaks do not count as blanks, so trimmed leaves them in place.
bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The whole text as a decimal number (an optional sign, digits, a point).
std::optional<double> parseNumber(std::string_view text)
{
    // std::from_chars takes a minus sign but no plus sign, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return std::nullopt;
    double value = 0;
    // std::from_chars ignores the locale, so the decimal separator is a point on every system. It
    // also takes an exponent: "1e3" is 1000.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so "12abc" is refused. "inf" and "nan" do parse and are
    // refused by the last test.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    // The size test comes first: with a text shorter than the suffix the subtraction would wrap
    // and substr would throw.
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Turns a quoted family such as "'Some Font'" into "Some Font". Double quotes are left in place.
std::string stripApostrophes(std::string_view text)
{
    while (!text.empty() && text.front() == '\'')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '\'')
        text.remove_suffix(1);
    return std::string(text);
}

// What parseBorder found. Callers test the colour to learn whether there is a line at all; a width
// is never set without a colour.
struct Border
{
    std::optional<std::string> color; // absent: no border
    // Width in eighths of a point, at least 1; absent where the value names no width.
    std::optional<int> eighths;
};

// "0.5pt solid #000000", "none", "thin double #ff0000" and the like.
Border parseBorder(std::string_view value)
{
    Border border;
    value = trimmed(value);
    if (value.empty() || value == "none" || value == "hidden")
        return border;
    std::optional<double> widthPoints;
    std::optional<std::string> color;
    bool visibleStyle = true;
    // The parts may come in any order. A word that is no width, colour or hiding word, such as
    // "solid", is passed over here; the callers search the whole value for the line style
    // themselves.
    while (!value.empty()) {
        const auto space = value.find(' ');
        const std::string_view token = value.substr(0, space);
        value = space == std::string_view::npos ? std::string_view() : trimmed(value.substr(space + 1));
        if (token.empty())
            continue;
        // One such word hides the line whatever stands beside it: "1pt none #ff0000" is no border.
        if (token == "none" || token == "hidden") {
            visibleStyle = false;
        } else if (token == "thin") {
            widthPoints = 0.5;
        } else if (token == "medium") {
            widthPoints = 1.0;
        } else if (token == "thick") {
            widthPoints = 1.5;
        } else if (token.front() == '#') {
            // A colour that cannot be read leaves this empty, and the line becomes black below.
            color = parseODTColor(token);
        } else if (const auto length = parseODTLength(token)) {
            widthPoints = *length;
        }
    }
    // Has to come before the colour gets its default, because a set colour is what marks a border
    // as present.
    if (!visibleStyle || (widthPoints && *widthPoints <= 0))
        return border;
    border.color = color ? *color : std::string("000000");
    // "0.5pt" gives 4. The lower bound keeps a hairline: 0.05 points would round to 0 and becomes
    // 1. The upper bound keeps the product within the range of int.
    if (widthPoints)
        border.eighths = std::max(1, static_cast<int>(std::lround(std::min(*widthPoints, 1000.0) * 8)));
    return border;
}

// A cell's edge: no line for "none", else its width, style and colour;
// `widths` sizes the lines of a double one.
BorderLine borderLine(std::string_view value, std::optional<std::string_view> widths)
{
    const Border border = parseBorder(value);
    // A line of style none is returned rather than nothing, so the edge counts as stated and can
    // override an inherited line.
    if (!border.color)
        return BorderLine{BorderLine::Style::none, 0, std::nullopt};
    BorderLine line;
    line.color = border.color;
    // Eighths back to points, so 4 gives 0.5; a border without a width gets 0.5 as well.
    line.width = border.eighths ? *border.eighths / 8.0 : 0.5;
    if (value.find("double") != std::string_view::npos) {
        // The width given is both lines and the gap between them.
        const OdtTwoLines two = odtTwoLines(line.width, widths);
        line.style = two.style;
        line.width = two.width;
    } else if (value.find("dotted") != std::string_view::npos) {
        line.style = BorderLine::Style::dotted;
    } else if (value.find("dash") != std::string_view::npos) {
        line.style = BorderLine::Style::dashed;
    }
    return line;
}

// style:page-number: a whole number the first page gets; "auto" goes on
// counting.
std::optional<int> pageNumberOf(const XmlAttributes& attributes)
{
    // The largest number a page can be given.
    constexpr int maxPageNumber = 32'767;
    const auto text = attributes.value("style:page-number");
    if (!text)
        return std::nullopt;
    const auto value = parseNumber(trimmed(*text));
    // "auto" is no number and gives nothing, as does a fraction such as "2.5".
    if (!value || *value != std::floor(*value))
        return std::nullopt;
    // Clamped while still a double, since converting an out-of-range double to int is undefined.
    // "-3" gives 0 and "40000" gives 32767.
    return static_cast<int>(std::clamp(*value, 0.0, double(maxPageNumber)));
}

} // namespace

// Gives points: "2in" is 144, "1.5pc" is 18, and a number without a unit is taken as points.
// Percentages, unknown units and upper-case ones such as "2CM" give nothing, which lets callers
// keep the value they had.
std::optional<double> parseODTLength(std::string_view text)
{
    text = trimmed(text);
    struct Unit
    {
        std::string_view suffix;
        double points;
    };
    // No suffix is the end of another, so the order of the units has no effect.
    static constexpr Unit units[] = {{"in", 72.0}, {"cm", 28.3465}, {"mm", 2.83465},
                                     {"pt", 1.0},  {"pc", 12.0},    {"px", 0.75}};
    for (const Unit& unit : units) {
        if (endsWith(text, unit.suffix)) {
            // The inner trim allows blanks between number and unit, as in "2 cm".
            const auto number = parseNumber(trimmed(text.substr(0, text.size() - unit.suffix.size())));
            // A text that ends in a unit cannot be a bare number either, so the search stops here
            // instead of trying the rest.
            if (!number)
                return std::nullopt;
            return *number * unit.points;
        }
    }
    return parseNumber(text);
}

// "#1a2b3c" and "1a2b3c" both give "1A2B3C". Words such as "transparent" and three-digit forms
// give nothing, which the paragraph and text readers store as no colour.
std::optional<std::string> parseODTColor(std::string_view text)
{
    text = trimmed(text);
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    if (text.size() != 6)
        return std::nullopt;
    std::string color;
    for (const char c : text) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex)
            return std::nullopt;
        // Letters are raised to upper case so that one colour has one spelling.
        color += static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
    }
    return color;
}

// Copies just the stated fields. A plain value such as an indent of 0 cannot show whether it was
// stated, so the bits decide: a stated 0 replaces the parent's indent, an unstated one leaves it.
void ParsedODTStyle::applyParagraph(ParagraphStyle& target, const ParsedODTStyle& source)
{
    const ParagraphStyle& from = source.paragraphStyle;
    const std::uint32_t fields = source.paragraphFields;
    if (fields & alignmentField)
        target.alignment = from.alignment;
    if (fields & spacingBeforeField)
        target.spacingBefore = from.spacingBefore;
    if (fields & spacingAfterField)
        target.spacingAfter = from.spacingAfter;
    if (fields & contextualSpacingField)
        target.contextualSpacing = from.contextualSpacing;
    // Amount and rule share a bit because the amount means nothing alone: 1.5 is a factor under
    // one rule and a number of points under another.
    if (fields & lineSpacingField) {
        target.lineSpacing = from.lineSpacing;
        target.lineRule = from.lineRule;
    }
    if (fields & indentField)
        target.indent = from.indent;
    if (fields & indentRightField)
        target.indentRight = from.indentRight;
    if (fields & firstLineIndentField)
        target.firstLineIndent = from.firstLineIndent;
    if (fields & pageBreakBeforeField)
        target.isPageBreakBefore = from.isPageBreakBefore;
    // Colour, size and style of an edge travel together. An edge stated as "none" has its bit set
    // and no colour, which removes the inherited line.
    if (fields & topBorderField) {
        target.topBorderColor = from.topBorderColor;
        target.topBorderSize = from.topBorderSize;
        target.topBorderStyle = from.topBorderStyle;
    }
    if (fields & leftBorderField) {
        target.leftBorderColor = from.leftBorderColor;
        target.leftBorderSize = from.leftBorderSize;
        target.leftBorderStyle = from.leftBorderStyle;
    }
    if (fields & bottomBorderField) {
        target.bottomBorderColor = from.bottomBorderColor;
        target.bottomBorderSize = from.bottomBorderSize;
        target.bottomBorderStyle = from.bottomBorderStyle;
    }
    if (fields & rightBorderField) {
        target.rightBorderColor = from.rightBorderColor;
        target.rightBorderSize = from.rightBorderSize;
        target.rightBorderStyle = from.rightBorderStyle;
    }
    if (fields & backgroundField)
        target.backgroundColor = from.backgroundColor;
    // The list is replaced, not merged: a style that states one stop drops its parent's stops.
    if (fields & tabStopsField)
        target.tabStops = from.tabStops;
    // The companion flag writingModeIsPage lies outside ParagraphStyle, so it is not carried here;
    // ODTStyleTable::resolve copies it under the same bit.
    if (fields & writingModeField)
        target.isRightToLeft = from.isRightToLeft;
}

// These two values lie outside CharacterStyle although their bits are in characterFields, so
// applyCharacter does not carry them and a caller that needs them has to run both functions.
void ParsedODTStyle::applyComplexScript(ParsedODTStyle& target, const ParsedODTStyle& source)
{
    if (source.characterFields & complexFontNameField)
        target.complexFontName = source.complexFontName;
    if (source.characterFields & complexFontSizeField)
        target.complexFontSize = source.complexFontSize;
}

// Turns stops counted from the indent into stops counted from where the indent itself starts: an
// indent of 36 moves a stop at 72 to 108. It must run once, after the indent is final, since a
// second call would shift the stops again.
void ParsedODTStyle::tabStopsFromIndent(ParagraphStyle& style)
{
    for (TabStop& stop : style.tabStops)
        stop.position += style.indent;
}

// Same scheme as applyParagraph, driven by the bits of characterFields.
void ParsedODTStyle::applyCharacter(CharacterStyle& target, const ParsedODTStyle& source)
{
    const CharacterStyle& from = source.characterStyle;
    const std::uint32_t fields = source.characterFields;
    if (fields & fontNameField)
        target.fontName = from.fontName;
    if (fields & fontSizeField)
        target.fontSize = from.fontSize;
    if (fields & boldField)
        target.isBold = from.isBold;
    if (fields & italicField)
        target.isItalic = from.isItalic;
    if (fields & underlineField)
        target.isUnderline = from.isUnderline;
    // Single and double share a bit, so a child's single line replaces a parent's double one
    // instead of being added to it.
    if (fields & strikethroughField) {
        target.isStrikethrough = from.isStrikethrough;
        target.isDoubleStrikethrough = from.isDoubleStrikethrough;
    }
    if (fields & allCapsField)
        target.isAllCaps = from.isAllCaps;
    if (fields & shadowField)
        target.hasShadow = from.hasShadow;
    if (fields & outlineField)
        target.isOutline = from.isOutline;
    if (fields & reliefField) {
        target.isEmbossed = from.isEmbossed;
        target.isEngraved = from.isEngraved;
    }
    if (fields & hiddenField)
        target.isHidden = from.isHidden;
    if (fields & smallCapsField)
        target.isSmallCaps = from.isSmallCaps;
    // The colour copied may be empty: one that was stated but could not be read clears the
    // parent's.
    if (fields & colorField)
        target.color = from.color;
    if (fields & highlightField)
        target.highlightColor = from.highlightColor;
    // Stated normal text sets both flags to false and so ends an inherited superscript or
    // subscript.
    if (fields & positionField) {
        target.isSuperscript = from.isSuperscript;
        target.isSubscript = from.isSubscript;
    }
}

// The known faces go into the table itself, so names declared in another part resolve here, and
// they are part of the table that parse returns.
ODTStylesParser::ODTStylesParser(std::map<std::string, std::string> knownFontFaces)
{
    m_table.fontFaces = std::move(knownFontFaces);
}

ODTStyleTable ODTStylesParser::parse(const Bytes& xml, std::map<std::string, std::string> knownFontFaces)
{
    ODTStylesParser parser(std::move(knownFontFaces));
    // Malformed style parts are tolerated: what was read before the error
    // still applies, and the content reader reports a broken "content.xml".
    XmlReader::parse(xml, parser);
    // A member of a local object is not moved implicitly on return; without std::move the table
    // would be copied.
    return std::move(parser.m_table);
}

void ODTStylesParser::startElement(std::string_view name, const XmlAttributes& attributes)
{
    // Elements are matched without their namespace prefix. The first branch that fits takes the
    // element, so the ones that test for an open page layout or list level stand before those for
    // a style.
    const std::string_view local = XmlReader::localName(name);
    if (local == "default-style") {
        m_currentStyleName.reset();
        m_current = ParsedODTStyle();
        // Only the paragraph default is kept. For other families this is false, and the branches
        // that need an open style skip their properties.
        m_inStyle = attributes.value("style:family") == "paragraph";
    } else if (local == "style") {
        const auto styleName = attributes.value("style:name");
        // A style without a name is read all the same and dropped at its end tag.
        m_currentStyleName = styleName ? std::optional<std::string>(*styleName) : std::nullopt;
        m_current = ParsedODTStyle();
        if (const auto parent = attributes.value("style:parent-style-name"))
            m_current.parentStyleName = std::string(*parent);
        if (const auto master = attributes.value("style:master-page-name"); master && !master->empty())
            m_current.masterPageName = std::string(*master);
        // The depth is above zero while an automatic-styles element is open.
        m_current.isAutomatic = m_automaticDepth > 0;
        m_inStyle = true;
    } else if (local == "automatic-styles") {
        ++m_automaticDepth;
    } else if (local == "page-layout") {
        const auto layoutName = attributes.value("style:name");
        m_currentPageLayoutName = layoutName ? std::optional<std::string>(*layoutName) : std::nullopt;
        // The layout state is reset here, so that a layout that states little does not show the
        // values of the one before it.
        m_currentPageLayout = PageSetup{};
        m_currentBands = ODTPageBands{};
        m_currentPageNumberFormat.reset();
        m_currentColumns = TextColumns{};
        m_currentStatesColumns = false;
        // "right" starts on an odd page and "left" on an even one. Other usages make no entry, and
        // ODTStyleTable::sectionOf then keeps its default start.
        const auto usage = attributes.value("style:page-usage");
        if (m_currentPageLayoutName && (usage == "right" || usage == "left"))
            m_table.pageLayoutUsages[*m_currentPageLayoutName] =
                usage == "right" ? SectionStart::oddPage : SectionStart::evenPage;
    } else if (local == "page-layout-properties" && m_currentPageLayoutName) {
        readPageLayoutProperties(attributes);
    } else if (local == "columns" && m_currentPageLayoutName && m_bandStyle == 0) {
        // The flag makes the end tag store columns just for layouts that have this element.
        // Columns inside a header or footer style are kept out by the test of m_bandStyle, as they
        // are not the page's.
        m_currentStatesColumns = true;
        m_currentColumns.count = odtColumnCount(attributes.value("fo:column-count"));
        if (const auto gap = attributes.value("fo:column-gap")) {
            if (const auto points = parseODTLength(*gap); points && *points >= 0)
                m_currentColumns.spacing = *points;
        }
    } else if (local == "column-sep" && m_currentPageLayoutName && m_bandStyle == 0) {
        // A separator element counts as a line even where it names no style; "none" alone turns it
        // off.
        m_currentColumns.separator = attributes.value("style:style") != "none";
    } else if (local == "columns" && m_inStyle) {
        // The same element inside a style. emplace also discards columns read earlier in that
        // style, so the gap and separator start from their defaults.
        TextColumns& columns = m_current.sectionColumns.emplace();
        columns.count = odtColumnCount(attributes.value("fo:column-count"));
        if (const auto gap = attributes.value("fo:column-gap")) {
            if (const auto points = parseODTLength(*gap); points && *points >= 0)
                columns.spacing = *points;
        }
    } else if (local == "column-sep" && m_inStyle && m_current.sectionColumns) {
        m_current.sectionColumns->separator = attributes.value("style:style") != "none";
    } else if ((local == "header-style" || local == "footer-style") && m_currentPageLayoutName) {
        // 1 stands for the header, 2 for the footer and 0 for neither; readBandProperties tells
        // the two apart by it.
        m_bandStyle = local == "header-style" ? 1 : 2;
    } else if (local == "header-footer-properties" && m_currentPageLayoutName && m_bandStyle != 0) {
        readBandProperties(attributes);
    } else if (local == "master-page") {
        // The count goes up for master pages with and without a name, so the flag is true just for
        // the first one in the part.
        m_inFirstMasterPage = m_masterPages++ == 0;
        // The document's page is the first master page's alone: a later
        // section's page is none of the first one's, even where the first
        // names no layout.
        const auto layout = attributes.value("style:page-layout-name");
        if (layout && m_inFirstMasterPage)
            m_table.firstMasterPageLayout = std::string(*layout);
        m_currentMasterPage = nullptr;
        if (const auto masterName = attributes.value("style:name")) {
            // This is the first master page with a name, which need not be the first of all.
            if (!m_table.firstMasterPage)
                m_table.firstMasterPage = std::string(*masterName);
            // The pointer leads into the table and is kept until the end tag clears it, so that
            // nested header and footer elements can set their flags on this page.
            m_currentMasterPage = &m_table.masterPages[std::string(*masterName)];
            m_currentMasterPage->pageLayout = std::string(layout.value_or(""));
            m_currentMasterPage->nextPage =
                std::string(attributes.value("style:next-style-name").value_or(""));
        }
    } else if (local == "header" || local == "footer") {
        // The conditional yields one of the two flags itself, not a copy, so the assignment sets
        // it. The presence of the element counts, not its content.
        if (m_inFirstMasterPage)
            (local == "header" ? m_table.firstMasterHasHeader : m_table.firstMasterHasFooter) = true;
        if (m_currentMasterPage)
            (local == "header" ? m_currentMasterPage->hasHeader : m_currentMasterPage->hasFooter) = true;
    } else if (local == "notes-configuration" && attributes.value("text:note-class") == "footnote") {
        // Settings for endnotes fail the test of the note class and are passed over.
        readNotesConfiguration(attributes);
    } else if (local == "font-face") {
        const auto faceName = attributes.value("style:name");
        const auto family = attributes.value("svg:font-family");
        // Both are needed: the name is the key that fontFamily looks up, the family is what it
        // returns.
        if (faceName && family)
            m_table.fontFaces[std::string(*faceName)] = stripApostrophes(trimmed(*family));
    } else if (local == "list-style") {
        const auto listName = attributes.value("style:name");
        m_currentListStyleName = listName ? std::optional<std::string>(*listName) : std::nullopt;
        m_currentListLevels = {};
    } else if (m_currentListStyleName &&
               (local == "list-level-style-number" || local == "list-level-style-bullet" ||
                local == "list-level-style-image")) {
        readListLevel(local, attributes);
    } else if (m_currentListLevel &&
               (local == "list-level-properties" || local == "list-level-label-alignment")) {
        readListLevelPosition(local, attributes);
    } else if (m_currentListLevel && local == "text-properties") {
        // The face the level's label is drawn in.
        if (const auto font = attributes.value("style:font-name", "fo:font-family")) {
            if (std::string family = fontFamily(*font); !family.empty())
                m_currentListLevel->labelFont = std::move(family);
        }
    } else if (m_inStyle && local == "paragraph-properties") {
        readParagraphProperties(attributes);
    } else if (m_inStyle && local == "tab-stops") {
        // Stated, even when empty: a style without stops clears its parent's.
        m_current.paragraphStyle.tabStops.clear();
        m_current.paragraphFields |= ParsedODTStyle::tabStopsField;
    } else if (m_inStyle && local == "tab-stop") {
        readTabStop(attributes);
    } else if (m_inStyle && local == "text-properties") {
        readTextProperties(attributes);
    } else if (m_inStyle && local == "table-cell-properties") {
        readCellProperties(attributes);
    } else if (m_inStyle && local == "graphic-properties") {
        using Alignment = ParagraphStyle::TextAlignment;
        // A missing position leaves the alignment unset. "outside" counts as right, and words
        // without a branch of their own, such as "inside" or "from-left", count as left.
        const auto position = attributes.value("style:horizontal-pos");
        if (position == "center")
            m_current.frameAlignment = Alignment::center;
        else if (position == "right" || position == "outside")
            m_current.frameAlignment = Alignment::right;
        else if (position)
            m_current.frameAlignment = Alignment::left;
        m_current.footFrame = footFrame(attributes);
    } else if (m_inStyle && local == "table-column-properties") {
        if (const auto width = attributes.value("style:column-width"))
            m_current.columnWidth = parseODTLength(*width);
        if (const auto share = attributes.value("style:rel-column-width"); share && endsWith(*share, "*")) {
            // The star is cut off before the number is read: "3276*" gives 3276. Zero and negative
            // shares are ignored.
            const auto value = parseNumber(share->substr(0, share->size() - 1));
            if (value && std::isfinite(*value) && *value > 0)
                m_current.relativeColumnWidth = *value;
        }
    } else if (m_inStyle && local == "table-properties") {
        readTableProperties(attributes);
    } else if (m_inStyle && local == "table-row-properties") {
        // A least height wins: a row-height beside it is only what the
        // writer measured.
        const auto least = attributes.value("style:min-row-height");
        const auto fixed = attributes.value("style:row-height");
        // A least height that is missing, unreadable or zero falls through to the fixed one, which
        // counts only where the row is not set to fit its content. A least height of "0.5in" gives
        // 36 points under the rule atLeast.
        if (const auto points = least ? parseODTLength(*least) : std::nullopt; points && *points > 0)
            m_current.rowHeight = RowHeight{*points, RowHeight::Rule::atLeast};
        else if (const auto height = fixed ? parseODTLength(*fixed) : std::nullopt;
                 height && *height > 0 && attributes.value("style:use-optimal-row-height") != "true")
            m_current.rowHeight = RowHeight{*height, RowHeight::Rule::exact};
    }
}

// Closes what startElement opened. Objects without a name are dropped here, and the state is
// cleared so that later elements are not taken for parts of a closed object.
void ODTStylesParser::endElement(std::string_view name)
{
    const std::string_view local = XmlReader::localName(name);
    if (local == "default-style") {
        if (m_inStyle)
            m_table.defaultParagraphStyle = std::move(m_current);
        // The style may have been moved from, so it gets a fresh value before it is used again.
        m_current = ParsedODTStyle();
        m_inStyle = false;
    } else if (local == "style") {
        if (m_currentStyleName)
            m_table.styles[*m_currentStyleName] = std::move(m_current);
        m_current = ParsedODTStyle();
        m_currentStyleName.reset();
        m_inStyle = false;
    } else if (local == "automatic-styles") {
        --m_automaticDepth;
    } else if (local == "page-layout") {
        if (m_currentPageLayoutName) {
            m_table.pageLayouts[*m_currentPageLayoutName] = m_currentPageLayout;
            m_table.pageLayoutBands[*m_currentPageLayoutName] = m_currentBands;
            // Stored just where it was stated. ODTStyleTable::merge counts on this when it erases
            // the format of a redefined layout.
            if (m_currentPageNumberFormat)
                m_table.pageNumberFormats[*m_currentPageLayoutName] = *m_currentPageNumberFormat;
            if (m_currentStatesColumns)
                m_table.pageLayoutColumns[*m_currentPageLayoutName] = m_currentColumns;
        }
        // With the name gone, "columns" and "column-sep" are read as parts of a style again.
        m_currentPageLayoutName.reset();
    } else if (local == "header-style" || local == "footer-style") {
        m_bandStyle = 0;
    } else if (local == "master-page") {
        m_inFirstMasterPage = false;
        m_currentMasterPage = nullptr;
    } else if (local == "list-style") {
        if (m_currentListStyleName)
            m_table.listStyles[*m_currentListStyleName] = m_currentListLevels;
        m_currentListStyleName.reset();
        m_currentListLevel = nullptr;
    } else if (local == "list-level-style-number" || local == "list-level-style-bullet" ||
               local == "list-level-style-image") {
        // The text properties of a list level are tested for before those of a style, so a level
        // left open would take the next style's font as its label font.
        m_currentListLevel = nullptr;
    }
}

namespace {

// Columns beyond this are not a page layout anyone reads.
constexpr long long maxColumns = 45;

} // namespace

// Writes straight into the table; an attribute that is absent leaves its field as it was.
void ODTStylesParser::readNotesConfiguration(const XmlAttributes& attributes)
{
    NoteNumbering& notes = m_table.footnoteNumbering;
    if (const auto format = attributes.value("style:num-format"))
        notes.format = odtNoteNumbering(*format);
    if (const auto start = attributes.value("text:start-value")) {
        long long value = 0;
        const auto [end, error] = std::from_chars(start->data(), start->data() + start->size(), value);
        // The stored number is one above the stated one: "0" gives 1 and "4" gives 5. Clamping
        // before the addition keeps the result between 1 and maxNoteNumberStart and rules out an
        // overflow. A text that is not wholly a number changes nothing.
        if (error == std::errc() && end == start->data() + start->size())
            notes.start = static_cast<int>(std::clamp(value, 0LL, 1LL * maxNoteNumberStart - 1)) + 1;
    }
    if (const auto at = attributes.value("text:start-numbering-at")) {
        using Restart = NoteNumbering::Restart;
        // A restart at each chapter becomes one at each section; other words than these two go on
        // counting through the document.
        notes.restart = *at == "page"      ? Restart::eachPage
                        : *at == "chapter" ? Restart::eachSection
                                           : Restart::continuous;
    }
}

// A missing or malformed count is one column, and the result is held between 1 and maxColumns: "0"
// gives 1 and "100" gives 45.
int ODTStylesParser::odtColumnCount(std::optional<std::string_view> text)
{
    long long count = 1;
    if (text) {
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), count);
        // For a text such as "2x" the 2 is already in `count` when the leftover is noticed, so it
        // has to be set back.
        if (error != std::errc() || end != text->data() + text->size())
            count = 1;
    }
    return static_cast<int>(std::clamp(count, 1LL, maxColumns));
}

// Needs an open layout with a name, which startElement checks before the call. Direction and
// colour go straight into the table under that name, while the number format and the sizes wait
// for the end tag.
void ODTStylesParser::readPageLayoutProperties(const XmlAttributes& attributes)
{
    if (const auto format = attributes.value("style:num-format"))
        m_currentPageNumberFormat = odtPageNumbering(*format);
    // The prefix test takes both "rl" and "rl-tb".
    if (const auto mode = attributes.value("style:writing-mode"); mode && mode->starts_with("rl"))
        m_table.rightToLeftPageLayouts.insert(*m_currentPageLayoutName);
    if (const auto background = attributes.value("fo:background-color")) {
        // A value such as "transparent" makes no entry, and ODTStyleTable::pageColor then answers
        // with nothing.
        if (auto color = parseODTColor(*background))
            m_table.pageLayoutColors[*m_currentPageLayoutName] = std::move(*color);
    }
    PageSetup& page = m_currentPageLayout;
    // Pairs an attribute with the member it fills. A missing or unreadable length keeps the
    // default of PageSetup.
    for (const auto& [name, field] :
         {std::pair{"fo:page-width", &PageSetup::width}, std::pair{"fo:page-height", &PageSetup::height},
          std::pair{"fo:margin-top", &PageSetup::marginTop},
          std::pair{"fo:margin-bottom", &PageSetup::marginBottom},
          std::pair{"fo:margin-left", &PageSetup::marginLeft},
          std::pair{"fo:margin-right", &PageSetup::marginRight}}) {
        if (const auto text = attributes.value(name)) {
            if (const auto points = parseODTLength(*text))
                page.*field = *points;
        }
    }
}

void ODTStylesParser::readBandProperties(const XmlAttributes& attributes)
{
    // The caller has ruled out 0, so a value other than 1 is the footer.
    const bool header = m_bandStyle == 1;
    const auto length = [&](std::string_view name) {
        const auto text = attributes.value(name);
        const auto points = text ? parseODTLength(*text) : std::nullopt;
        // A negative or absurd box is no box.
        return points && std::isfinite(*points) && *points >= 0 && *points < 1e4 ? *points : 0.0;
    };
    // A fixed height (svg:height) is at least that high as well.
    const double height = std::max(length("fo:min-height"), length("svg:height"));
    if (header) {
        m_currentBands.headerMinimumHeight = height;
        // The gap to the text is the margin on the side that faces it: the bottom one of a header,
        // the top one of a footer.
        m_currentBands.headerSpacing = length("fo:margin-bottom");
    } else {
        m_currentBands.footerMinimumHeight = height;
        m_currentBands.footerSpacing = length("fo:margin-top");
    }
}

// Fills the paragraph half of m_current. A field's bit marks it as stated, also where the stated
// value is the default, so that a child style can switch off what its parent switched on.
void ODTStylesParser::readParagraphProperties(const XmlAttributes& attributes)
{
    ParagraphStyle& style = m_current.paragraphStyle;
    std::uint32_t& fields = m_current.paragraphFields;
    using Field = ParsedODTStyle::ParagraphField;
    // The number is optional in itself and so needs no bit.
    if (const auto number = pageNumberOf(attributes))
        m_current.pageNumber = number;

    if (const auto align = attributes.value("fo:text-align")) {
        using Alignment = ParagraphStyle::TextAlignment;
        if (*align == "center")
            style.alignment = Alignment::center;
        else if (*align == "end" || *align == "right")
            style.alignment = Alignment::right;
        else if (*align == "justify")
            style.alignment = Alignment::justified;
        else
            style.alignment = Alignment::left;
        // Set for words without a branch of their own as well: "start" replaces an inherited
        // alignment with left.
        fields |= Field::alignmentField;
    }
    // The bit is set just with a readable length, so a margin given as a percentage leaves the
    // inherited one in force.
    const auto readLength = [&](std::string_view attribute, double& target, Field field) {
        if (const auto text = attributes.value(attribute)) {
            if (const auto points = parseODTLength(*text)) {
                target = *points;
                fields |= field;
            }
        }
    };
    readLength("fo:margin-top", style.spacingBefore, Field::spacingBeforeField);
    readLength("fo:margin-bottom", style.spacingAfter, Field::spacingAfterField);
    // ODF 1.3's attribute, and the extension that came before it.
    auto contextual = attributes.value("style:contextual-spacing");
    if (!contextual)
        contextual = attributes.value("loext:contextual-spacing");
    if (contextual) {
        style.contextualSpacing = *contextual == "true";
        fields |= Field::contextualSpacingField;
    }
    readLength("fo:margin-left", style.indent, Field::indentField);
    readLength("fo:margin-right", style.indentRight, Field::indentRightField);
    readLength("fo:text-indent", style.firstLineIndent, Field::firstLineIndentField);

    if (const auto lineHeight = attributes.value("fo:line-height")) {
        const std::string_view value = trimmed(*lineHeight);
        if (endsWith(value, "%")) {
            const auto percent = parseNumber(value.substr(0, value.size() - 1));
            // "150%" gives a factor of 1.5. A percentage that cannot be read counts as single
            // spacing and is still stated, while a word such as "normal" passes both branches and
            // leaves the inherited spacing.
            style.lineSpacing = percent ? *percent / 100.0 : 1.0;
            style.lineRule = ParagraphStyle::LineRule::multiple;
            fields |= Field::lineSpacingField;
        } else if (const auto points = parseODTLength(value); points && *points > 0) {
            style.lineSpacing = *points;
            style.lineRule = ParagraphStyle::LineRule::exact;
            fields |= Field::lineSpacingField;
        }
    }
    // Read after "fo:line-height" and written to the same two fields, so it wins where a style
    // states both.
    if (const auto atLeast = attributes.value("style:line-height-at-least")) {
        if (const auto points = parseODTLength(*atLeast); points && *points > 0) {
            style.lineSpacing = *points;
            style.lineRule = ParagraphStyle::LineRule::atLeast;
            fields |= Field::lineSpacingField;
        }
    }
    if (const auto mode = attributes.value("style:writing-mode")) {
        // For "page" the direction is stored as left to right, and the flag beside it records that
        // the value came from the page setting and not from a stated direction.
        style.isRightToLeft = mode->starts_with("rl");
        m_current.writingModeIsPage = *mode == "page";
        fields |= Field::writingModeField;
    }
    if (const auto breakBefore = attributes.value("fo:break-before")) {
        // Words such as "auto" are stated too and cancel an inherited break.
        style.isPageBreakBefore = *breakBefore == "page";
        fields |= Field::pageBreakBeforeField;
    }
    if (const auto background = attributes.value("fo:background-color")) {
        // "transparent" is stored as an empty colour with the bit set, which clears the parent's
        // background.
        style.backgroundColor = parseODTColor(*background);
        fields |= Field::backgroundField;
    }

    // Ties the attributes of one edge to its fields. Colour, size and line are references into the
    // current style, so what the loop writes to them lands in m_current at once.
    struct Side
    {
        const char* border;
        const char* widths;
        std::optional<std::string>& color;
        std::optional<int>& size;
        BorderLine::Style& line;
        Field field;
    };
    const Side sides[] = {
        {"fo:border-top", "style:border-line-width-top", style.topBorderColor, style.topBorderSize,
         style.topBorderStyle, Field::topBorderField},
        {"fo:border-left", "style:border-line-width-left", style.leftBorderColor, style.leftBorderSize,
         style.leftBorderStyle, Field::leftBorderField},
        {"fo:border-bottom", "style:border-line-width-bottom", style.bottomBorderColor,
         style.bottomBorderSize, style.bottomBorderStyle, Field::bottomBorderField},
        {"fo:border-right", "style:border-line-width-right", style.rightBorderColor, style.rightBorderSize,
         style.rightBorderStyle, Field::rightBorderField},
    };
    const auto allWidths = attributes.value("style:border-line-width");
    const auto all = attributes.value("fo:border");
    for (const Side& side : sides) {
        // The edge's own attribute wins over "fo:border". An edge with neither is skipped before
        // its bit is set and stays inherited.
        const auto value = attributes.value(side.border) ? attributes.value(side.border) : all;
        if (!value)
            continue;
        Border border = parseBorder(*value);
        side.color = std::move(border.color);
        side.size = side.color ? border.eighths : std::nullopt;
        // Set before the test for a double line, which may replace it; this also overwrites a
        // style left from an earlier properties element.
        side.line = BorderLine::Style::solid;
        if (side.color && value->find("double") != std::string_view::npos) {
            const auto widths = attributes.value(side.widths);
            // The width goes in as points, 4 eighths or 0.5 where none is given. An edge without
            // widths of its own uses the common attribute.
            const OdtTwoLines two =
                odtTwoLines(border.eighths.value_or(4) / 8.0, widths ? widths : allWidths);
            side.line = two.style;
            // Back from points to eighths and at least 1, so that a thin double line does not
            // round away to 0.
            side.size = std::max(1, int(std::lround(two.width * 8)));
        }
        fields |= side.field;
    }
}

// Adds one stop to the current style. A stop without a readable position is dropped, as there is
// no place to put it.
void ODTStylesParser::readTabStop(const XmlAttributes& attributes)
{
    const auto position = attributes.value("style:position");
    const auto points = position ? parseODTLength(*position) : std::nullopt;
    if (!points || !std::isfinite(*points))
        return;
    TabStop stop;
    stop.position = *points;
    const auto type = attributes.value("style:type").value_or("left");
    using Alignment = TabStop::Alignment;
    // "char" is read as a decimal stop; unknown types keep the default alignment of TabStop.
    if (type == "center")
        stop.alignment = Alignment::center;
    else if (type == "right")
        stop.alignment = Alignment::right;
    else if (type == "char")
        stop.alignment = Alignment::decimal;
    const auto style = attributes.value("style:leader-style").value_or("none");
    const auto text = attributes.value("style:leader-text").value_or("");
    using Leader = TabStop::Leader;
    // The leader character is asked before the line style, so "-" gives hyphens even beside
    // "dotted". Other visible text gives dots unless the style is "none", and with an empty or
    // blank text the style decides: "solid" gives underscores.
    if (text == "-")
        stop.leader = Leader::hyphen;
    else if (text == "_")
        stop.leader = Leader::underscore;
    else if (text == "\xC2\xB7")
        stop.leader = Leader::middleDot;
    else if (style == "dotted" || (style != "none" && !text.empty() && text != " "))
        stop.leader = Leader::dot;
    else if (style == "solid")
        stop.leader = Leader::underscore;
    else if (style == "dash" || style == "long-dash")
        stop.leader = Leader::hyphen;
    std::vector<TabStop>& stops = m_current.paragraphStyle.tabStops;
    stops.push_back(stop);
    // Sorted after each insertion, so the list is in order whenever it is read. The stable sort
    // leaves stops at one position in the order of the file.
    std::stable_sort(stops.begin(), stops.end(),
                     [](const TabStop& a, const TabStop& b) { return a.position < b.position; });
    m_current.paragraphFields |= ParsedODTStyle::tabStopsField;
}

// A font is named by a declared face or directly by its family, so a name without a face is
// returned as it is, without its apostrophes. Faces have to be known before the styles that use
// them are read; one declared later is not found.
std::string ODTStylesParser::fontFamily(std::string_view font) const
{
    std::string family = stripApostrophes(font);
    if (const auto face = m_table.fontFaces.find(family); face != m_table.fontFaces.end())
        family = face->second;
    return family;
}

// Fills the character half of m_current, with the same rule as for paragraphs: a stated "none" or
// "normal" sets the bit with a false value and so ends what a parent switched on.
void ODTStylesParser::readTextProperties(const XmlAttributes& attributes)
{
    CharacterStyle& style = m_current.characterStyle;
    std::uint32_t& fields = m_current.characterFields;
    using Field = ParsedODTStyle::CharacterField;

    if (const auto font = attributes.value("style:font-name", "fo:font-family")) {
        style.fontName = fontFamily(*font);
        fields |= Field::fontNameField;
    }
    if (const auto font = attributes.value("style:font-name-complex", "style:font-family-complex")) {
        // Kept in the parsed style and not in its CharacterStyle; applyComplexScript is what hands
        // it on.
        m_current.complexFontName = fontFamily(*font);
        fields |= Field::complexFontNameField;
    }
    // A percentage is relative to a size this reader does not track, so the
    // size is left to the paragraph rather than set to a made-up value.
    if (const auto size = attributes.value("fo:font-size")) {
        if (const auto points = parseODTLength(*size); points && *points > 0) {
            style.fontSize = boundedFontSize(*points);
            fields |= Field::fontSizeField;
        }
    }
    if (const auto size = attributes.value("style:font-size-complex")) {
        if (const auto points = parseODTLength(*size); points && *points > 0) {
            m_current.complexFontSize = boundedFontSize(*points);
            fields |= Field::complexFontSizeField;
        }
    }
    if (const auto weight = attributes.value("fo:font-weight")) {
        int numeric = 0;
        const auto [end, error] = std::from_chars(weight->data(), weight->data() + weight->size(), numeric);
        const bool isNumber = error == std::errc() && end == weight->data() + weight->size();
        // Numbers from 600 on are bold: "700" is, "500" is not. The whole text must be a number,
        // so "700x" is not bold.
        style.isBold = *weight == "bold" || (isNumber && numeric >= 600);
        fields |= Field::boldField;
    }
    if (const auto fontStyle = attributes.value("fo:font-style")) {
        style.isItalic = *fontStyle == "italic" || *fontStyle == "oblique";
        fields |= Field::italicField;
    }
    if (const auto underline = attributes.value("style:text-underline-style")) {
        // Line styles are not told apart: "dotted" and "wave" become an underline like "solid".
        style.isUnderline = *underline != "none";
        fields |= Field::underlineField;
    }
    if (const auto strike = attributes.value("style:text-line-through-style")) {
        // The type counts just where there is a line at all, and a double line switches the single
        // flag off, so the two flags are not both true.
        const bool doubled =
            *strike != "none" && attributes.value("style:text-line-through-type") == "double";
        style.isStrikethrough = *strike != "none" && !doubled;
        style.isDoubleStrikethrough = doubled;
        fields |= Field::strikethroughField;
    }
    if (const auto transform = attributes.value("fo:text-transform")) {
        // "lowercase" and "capitalize" are not kept, but they do end inherited capitals.
        style.isAllCaps = *transform == "uppercase";
        fields |= Field::allCapsField;
    }
    if (const auto shadow = attributes.value("fo:text-shadow")) {
        style.hasShadow = *shadow != "none";
        fields |= Field::shadowField;
    }
    if (const auto outline = attributes.value("style:text-outline")) {
        style.isOutline = *outline == "true";
        fields |= Field::outlineField;
    }
    if (const auto relief = attributes.value("style:font-relief")) {
        // A word other than these two, such as "none", makes both flags false and removes an
        // inherited relief.
        style.isEmbossed = *relief == "embossed";
        style.isEngraved = *relief == "engraved";
        fields |= Field::reliefField;
    }
    if (const auto variant = attributes.value("fo:font-variant")) {
        style.isSmallCaps = *variant == "small-caps";
        fields |= Field::smallCapsField;
    }
    if (const auto display = attributes.value("text:display")) {
        // The attribute says how the text is displayed, so "none" is the value that hides it.
        style.isHidden = *display == "none";
        fields |= Field::hiddenField;
    }
    if (const auto color = attributes.value("fo:color")) {
        style.color = parseODTColor(*color);
        fields |= Field::colorField;
    }
    if (const auto background = attributes.value("fo:background-color")) {
        style.highlightColor = parseODTColor(*background);
        fields |= Field::highlightField;
    }
    if (const auto position = attributes.value("style:text-position")) {
        const std::string_view value = trimmed(*position);
        // The first word is the shift; a size after it is not used. "33% 58%" raises the text,
        // "-33% 58%" lowers it, and "0% 100%" does neither but still ends an inherited shift.
        const std::string_view first = value.substr(0, value.find(' '));
        style.isSuperscript = false;
        style.isSubscript = false;
        if (first == "super") {
            style.isSuperscript = true;
        } else if (first == "sub") {
            style.isSubscript = true;
        } else if (endsWith(first, "%")) {
            const auto percent = parseNumber(first.substr(0, first.size() - 1));
            style.isSuperscript = percent && *percent > 0;
            style.isSubscript = percent && *percent < 0;
        }
        fields |= Field::positionField;
    }
}

void ODTStylesParser::readTableProperties(const XmlAttributes& attributes)
{
    if (const auto number = pageNumberOf(attributes))
        m_current.pageNumber = number;
    // Zero, negative and unreadable widths become empty, which means not stated, so
    // ODTStyleTable::resolve keeps an ancestor's width.
    const auto positive = [](std::optional<double> value) {
        return value && std::isfinite(*value) && *value > 0 ? value : std::nullopt;
    };
    if (const auto width = attributes.value("style:width"))
        m_current.tableWidth = positive(parseODTLength(*width));
    if (const auto share = attributes.value("style:rel-width"); share && endsWith(*share, "%"))
        m_current.tableWidthPercent = positive(parseNumber(share->substr(0, share->size() - 1)));
    // A table set against the margins or centred takes no indent of its own.
    const auto align = attributes.value("table:align");
    // "margins" has no branch of its own and is stored as left; without the attribute the
    // alignment stays unset and can be inherited.
    if (align == "center")
        m_current.tableAlignment = DocTable::Alignment::center;
    else if (align == "right")
        m_current.tableAlignment = DocTable::Alignment::right;
    else if (align)
        m_current.tableAlignment = DocTable::Alignment::left;
    if (const auto margin = attributes.value("fo:margin-left"); margin && (!align || *align == "left"))
        m_current.tableIndent = parseODTLength(*margin);
    // A stated left-to-right mode is stored as false and not as empty, so it overrides a parent's
    // right-to-left table.
    if (const auto mode = attributes.value("style:writing-mode"))
        m_current.tableRightToLeft = mode->starts_with("rl");
}

void ODTStylesParser::readCellProperties(const XmlAttributes& attributes)
{
    if (const auto background = attributes.value("fo:background-color"))
        m_current.cellBackgroundColor = parseODTColor(*background);
    // "automatic" leaves the content where its cell's writer puts it: at
    // the top.
    if (const auto align = attributes.value("style:vertical-align")) {
        m_current.cellVerticalAlignment = *align == "middle"   ? TableCell::VerticalAlignment::center
                                          : *align == "bottom" ? TableCell::VerticalAlignment::bottom
                                                               : TableCell::VerticalAlignment::top;
    }
    if (const auto all = attributes.value("fo:border")) {
        // The common border has to be read before the single edges, which replace it below: "0.5pt
        // solid" with a top of "none" leaves three lines.
        const BorderLine line = borderLine(*all, attributes.value("style:border-line-width"));
        m_current.cellBorders.top = m_current.cellBorders.left = m_current.cellBorders.bottom =
            m_current.cellBorders.right = line;
    }
    // Names the edge by a pointer to its member, which the loop applies to the borders of the
    // current style.
    struct Side
    {
        const char* border;
        const char* widths;
        std::optional<BorderLine> BorderEdges::*edge;
    };
    for (const Side& side : {Side{"fo:border-top", "style:border-line-width-top", &BorderEdges::top},
                             Side{"fo:border-left", "style:border-line-width-left", &BorderEdges::left},
                             Side{"fo:border-bottom", "style:border-line-width-bottom", &BorderEdges::bottom},
                             Side{"fo:border-right", "style:border-line-width-right", &BorderEdges::right}}) {
        if (const auto value = attributes.value(side.border)) {
            const auto widths = attributes.value(side.widths);
            // As for paragraphs, the edge's own line widths come first and the common ones stand
            // in for them.
            m_current.cellBorders.*side.edge =
                borderLine(*value, widths ? widths : attributes.value("style:border-line-width"));
        }
    }
    // Wider than any page: a damaged value, and none is no room at all.
    const auto padding = [](std::string_view value) -> std::optional<double> {
        const auto length = parseODTLength(value);
        if (!length || !std::isfinite(*length))
            return std::nullopt;
        // "-2pt" gives 0 and "2000pt" gives 1584, while a text that is no length gives nothing.
        return std::clamp(*length, 0.0, 1584.0);
    };
    if (const auto all = attributes.value("fo:padding")) {
        const auto width = padding(*all);
        // Sets the four sides first, so that the single attributes below can replace them.
        m_current.cellPadding = CellMargins{width, width, width, width};
    }
    for (const auto& [attribute, side] :
         {std::pair{"fo:padding-top", &CellMargins::top}, std::pair{"fo:padding-left", &CellMargins::left},
          std::pair{"fo:padding-bottom", &CellMargins::bottom},
          std::pair{"fo:padding-right", &CellMargins::right}}) {
        if (const auto value = attributes.value(attribute)) {
            // An unreadable side keeps what the common padding gave it.
            if (const auto width = padding(*value))
                m_current.cellPadding.*side = width;
        }
    }
}

} // namespace tarno
