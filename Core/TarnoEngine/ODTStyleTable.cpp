/*
 * Joins style tables and answers what a document needs from them. merge folds a second table into
 * this one: same-named entries of the second win, but the first master page stays with the table
 * that had one. The questions about the document's page start from firstMasterPageLayout, a name
 * that is the key into several maps kept per page layout; sectionOf asks these maps for a master
 * page given by name. resolve flattens a style and its parents into one style. Merging has to come
 * first, as the answers are taken from what the maps hold at the time.
 */
#include "TarnoEngine/ODTStylesParser.h"

#include <set>
#include <utility>

namespace tarno {
namespace {

// A parent chain longer than this is cut: style files do not need more, and
// a hostile one cannot make every resolution walk forever.
constexpr int maxAncestors = 10;

} // namespace

// `other` is taken by value so that its entries can be moved out. A same-named entry is replaced
// whole, not field by field.
void ODTStyleTable::merge(ODTStyleTable other)
{
    for (auto& [name, style] : other.styles)
        styles[name] = std::move(style);
    for (auto& [name, levels] : other.listStyles)
        listStyles[name] = levels;
    for (auto& [name, family] : other.fontFaces)
        fontFaces[name] = std::move(family);
    for (auto& [name, page] : other.pageLayouts) {
        pageLayouts[name] = page;
        // A layout has a number format here only where it states one, so the former one is
        // dropped; a redefined layout would otherwise keep the numbering of the one it replaces.
        pageNumberFormats.erase(name);
    }
    for (auto& [name, format] : other.pageNumberFormats)
        pageNumberFormats[name] = format;
    for (auto& [name, bands] : other.pageLayoutBands)
        pageLayoutBands[name] = bands;
    for (auto& [name, columns] : other.pageLayoutColumns)
        pageLayoutColumns[name] = columns;
    for (auto& [name, usage] : other.pageLayoutUsages)
        pageLayoutUsages[name] = usage;
    // The former colours go before the new ones are added; in the other order the erase would take
    // the new ones too.
    for (const auto& entry : other.pageLayouts)
        pageLayoutColors.erase(entry.first);
    for (auto& [name, color] : other.pageLayoutColors)
        pageLayoutColors[name] = std::move(color);
    for (auto& [name, master] : other.masterPages)
        masterPages[name] = master;
    if (!firstMasterPage)
        firstMasterPage = std::move(other.firstMasterPage);
    if (!other.footnoteNumbering.empty())
        footnoteNumbering = other.footnoteNumbering;
    for (const auto& entry : other.pageLayouts)
        rightToLeftPageLayouts.erase(entry.first);
    // Inserts the names not yet present; the erase above has already removed the layouts that
    // `other` redefines.
    rightToLeftPageLayouts.merge(other.rightToLeftPageLayouts);
    // Name and flags move together, since the flags say which bands that same master page shows;
    // mixed, they would shift the margins of the wrong page.
    if (!firstMasterPageLayout) {
        firstMasterPageLayout = std::move(other.firstMasterPageLayout);
        firstMasterHasHeader = other.firstMasterHasHeader;
        firstMasterHasFooter = other.firstMasterHasFooter;
    }
    if (other.defaultParagraphStyle)
        defaultParagraphStyle = std::move(other.defaultParagraphStyle);
}

namespace {

// The page of a layout, the text moved below a header and above a footer
// the master page shows: the format puts a header at the top margin, the
// text below the header's least height and spacing; the footer likewise.
std::optional<PageSetup> layoutPage(const ODTStyleTable& table, const std::string& layout, bool header,
                                    bool footer)
{
    const auto found = table.pageLayouts.find(layout);
    if (found == table.pageLayouts.end())
        return std::nullopt;
    PageSetup page = found->second;
    const auto bands = table.pageLayoutBands.find(layout);
    const ODTPageBands box = bands != table.pageLayoutBands.end() ? bands->second : ODTPageBands{};
    if (header) {
        // The distance takes the margin before the margin grows. With a top margin of 50, a least
        // height of 14 and a spacing of 6, the header starts at 50 and the text at 70.
        page.headerDistance = page.marginTop;
        page.headerSpacing = box.headerSpacing;
        page.marginTop += box.headerMinimumHeight + box.headerSpacing;
    }
    if (footer) {
        page.footerDistance = page.marginBottom;
        page.footerSpacing = box.footerSpacing;
        page.marginBottom += box.footerMinimumHeight + box.footerSpacing;
    }
    return page;
}

} // namespace

// Empty when no first master page named a layout, and also when the table holds no layout of that
// name.
std::optional<PageSetup> ODTStyleTable::pageSetup() const
{
    if (!firstMasterPageLayout)
        return std::nullopt;
    return layoutPage(*this, *firstMasterPageLayout, firstMasterHasHeader, firstMasterHasFooter);
}

std::optional<std::string> ODTStyleTable::pageColor() const
{
    if (!firstMasterPageLayout)
        return std::nullopt;
    const auto found = pageLayoutColors.find(*firstMasterPageLayout);
    return found == pageLayoutColors.end() ? std::nullopt : std::optional<std::string>(found->second);
}

// An unknown master page gives a default section. A known one whose layout is not in the table has
// no page, and the lookups below leave the section's defaults for what the layout does not state.
DocumentSection ODTStyleTable::sectionOf(const std::string& masterPage) const
{
    DocumentSection section;
    const auto master = masterPages.find(masterPage);
    if (master == masterPages.end())
        return section;
    const std::string& layout = master->second.pageLayout;
    section.page = layoutPage(*this, layout, master->second.hasHeader, master->second.hasFooter);
    if (const auto format = pageNumberFormats.find(layout); format != pageNumberFormats.end()) {
        section.pageNumberFormat = format->second.format;
        section.pageNumberFormatName = format->second.formatName;
    }
    if (const auto columns = pageLayoutColumns.find(layout); columns != pageLayoutColumns.end())
        section.columns = columns->second;
    if (const auto usage = pageLayoutUsages.find(layout); usage != pageLayoutUsages.end())
        section.start = usage->second;
    return section;
}

TextColumns ODTStyleTable::columns() const
{
    if (!firstMasterPageLayout)
        return {};
    const auto found = pageLayoutColumns.find(*firstMasterPageLayout);
    return found == pageLayoutColumns.end() ? TextColumns{} : found->second;
}

PageNumbering ODTStyleTable::pageNumberFormat() const
{
    if (!firstMasterPageLayout)
        return {};
    const auto found = pageNumberFormats.find(*firstMasterPageLayout);
    return found == pageNumberFormats.end() ? PageNumbering{} : found->second;
}

bool ODTStyleTable::pageRightToLeft() const
{
    return firstMasterPageLayout && rightToLeftPageLayouts.contains(*firstMasterPageLayout);
}

// Flattens the parent chain. For a style A with parent B and grandparent C the chain is A, B, C,
// applied as C, B, A. The default paragraph style is not mixed in.
std::optional<ParsedODTStyle> ODTStyleTable::resolve(const std::string& name) const
{
    const auto found = styles.find(name);
    if (found == styles.end())
        return std::nullopt;

    // Nearest first; applied farthest first so that nearer styles win.
    std::vector<const ParsedODTStyle*> chain{&found->second};
    // Holds the style itself from the start, so a loop such as A, B, A ends after B.
    std::set<std::string> visited{name};
    std::optional<std::string> next = found->second.parentStyleName;
    for (int step = 0; step < maxAncestors && next; ++step) {
        if (visited.count(*next))
            break;
        const auto parent = styles.find(*next);
        // A parent that is not in the table ends the chain; what was gathered up to there still
        // applies.
        if (parent == styles.end())
            break;
        visited.insert(*next);
        chain.push_back(&parent->second);
        next = parent->second.parentStyleName;
    }

    ParsedODTStyle result;
    // These three are the style's own and are not inherited.
    result.parentStyleName = found->second.parentStyleName;
    result.isAutomatic = found->second.isAutomatic;
    result.masterPageName = found->second.masterPageName;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        const ParsedODTStyle& style = **it;
        ParsedODTStyle::applyParagraph(result.paragraphStyle, style);
        ParsedODTStyle::applyCharacter(result.characterStyle, style);
        ParsedODTStyle::applyComplexScript(result, style);
        // Follows the bit of the direction it belongs to, so the nearest style that states a
        // direction decides both.
        if (style.paragraphFields & ParsedODTStyle::writingModeField)
            result.writingModeIsPage = style.writingModeIsPage;
        result.paragraphFields |= style.paragraphFields;
        result.characterFields |= style.characterFields;
        // From here on the values are optional and need no bit: an empty one leaves the ancestor's
        // in place.
        if (style.columnWidth)
            result.columnWidth = style.columnWidth;
        if (style.relativeColumnWidth)
            result.relativeColumnWidth = style.relativeColumnWidth;
        if (style.tableWidth)
            result.tableWidth = style.tableWidth;
        if (style.tableWidthPercent)
            result.tableWidthPercent = style.tableWidthPercent;
        if (style.tableIndent)
            result.tableIndent = style.tableIndent;
        if (style.tableAlignment)
            result.tableAlignment = style.tableAlignment;
        if (style.tableRightToLeft)
            result.tableRightToLeft = style.tableRightToLeft;
        if (style.cellBackgroundColor)
            result.cellBackgroundColor = style.cellBackgroundColor;
        if (style.cellVerticalAlignment)
            result.cellVerticalAlignment = style.cellVerticalAlignment;
        // Edges are inherited one at a time: a child that states just the top line keeps its
        // parent's other three.
        for (auto edge : {&BorderEdges::top, &BorderEdges::left, &BorderEdges::bottom, &BorderEdges::right}) {
            if (style.cellBorders.*edge)
                result.cellBorders.*edge = style.cellBorders.*edge;
        }
        for (auto side : {&CellMargins::top, &CellMargins::left, &CellMargins::bottom, &CellMargins::right}) {
            if (style.cellPadding.*side)
                result.cellPadding.*side = style.cellPadding.*side;
        }
        if (style.pageNumber)
            result.pageNumber = style.pageNumber;
        if (style.frameAlignment)
            result.frameAlignment = style.frameAlignment;
        if (style.footFrame)
            result.footFrame = style.footFrame;
        if (style.rowHeight)
            result.rowHeight = style.rowHeight;
        if (style.sectionColumns)
            result.sectionColumns = style.sectionColumns;
    }
    return result;
}

} // namespace tarno
