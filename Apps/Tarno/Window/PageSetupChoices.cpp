/*
 * Reads and changes page size, margins, orientation and page numbering for the section at a text
 * position. breakAt() makes the basic choice: with no break before the position the document's own
 * fields hold the page, otherwise the section data stored at the break does. The page setters take
 * the current page from pageAt(), alter a copy and pass it to adopt(), which alone writes pages;
 * the numbering setters go through editLaterSection() and act on later sections only. Each
 * setter's result tells whether the document changed.
 */
#include "Window/PageSetupChoices.h"

#include "Document/TarnoDocument.h"
#include "Document/Text/PageSetupLimits.h"
#include "Document/Text/SectionBreaks.h"

#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace tarno::PageSetupChoices {

namespace {

// Sides are in points and named by length rather than direction, so one entry serves both
// orientations.
struct Paper
{
    const char* name;
    double shortSide;
    double longSide;
};

constexpr std::array<Paper, 3> papers = {{{"Letter", 612, 792}, {"A4", 595, 842}, {"Legal", 612, 1008}}};

// One margin in points, used for all four sides.
struct Preset
{
    const char* name;
    double margin;
};

constexpr std::array<Preset, 3> presets = {{{"Normal", 72}, {"Narrow", 36}, {"Wide", 108}}};

// The break that starts the section at `position`; none in the first.
std::optional<SectionBreak> breakAt(const TarnoDocument& document, int position)
{
    // A negative position stands for the first section, as does a document without text. Callers
    // may dereference attributedText only once a break has been found.
    if (position < 0 || !document.attributedText)
        return std::nullopt;
    return sectionBreakBefore(*document.attributedText, position);
}

// The first section as the later ones go on from it.
DocumentSection firstSection(const TarnoDocument& document)
{
    // The document's own fields override what the rich document says about the page, number format
    // and first page, so the later sections build on the current values.
    DocumentSection first =
        document.richDocument ? firstSectionOf(*document.richDocument) : DocumentSection{};
    first.page = document.pageSetup();
    first.pageNumberFormat = document.pageNumbering.format;
    first.pageNumberFormatName = document.pageNumbering.formatName;
    first.differentFirstPage = document.differentFirstPage;
    return first;
}

// The sections up to the one `found` starts, the last being that one.
std::vector<DocumentSection> sectionsUpTo(const TarnoDocument& document, const SectionBreak& found)
{
    std::vector<DocumentSection> sections = laterSectionsOf(*document.attributedText, firstSection(document));
    const std::vector<SectionBreak> breaks = sectionBreaks(*document.attributedText);
    std::size_t index = 0;
    // Relies on sections and breaks running in step: if the third break matches, the index is 2
    // and three sections are kept. If none matches, the index equals the number of breaks and the
    // list is not cut below that.
    while (index < breaks.size() && breaks[index].position != found.position)
        ++index;
    sections.resize(std::min(sections.size(), index + 1));
    return sections;
}

// Writes `page` into the document when it leaves a text area. A later
// section's page is an edit of the text, which counts itself; the first's
// is counted by whoever records the change.
bool adopt(TarnoDocument& document, const PageSetup& page, int position)
{
    // Both refusals come before any write, so a false result leaves the document as it was.
    if (!leavesTextArea(page))
        return false;
    if (page == pageAt(document, position))
        return false;
    if (const std::optional<SectionBreak> found = breakAt(document, position)) {
        std::vector<DocumentSection> sections = sectionsUpTo(document, *found);
        if (sections.empty())
            return false;
        // Starts from the section as it stands, so its numbering and other settings survive the
        // change of page. From here on it states a page of its own, which later sections without
        // one take over.
        DocumentSection section = sections.back();
        section.page = page;
        setSectionAt(*document.attributedText, found->position, section);
        return true;
    }
    document.pageWidth = page.width;
    document.pageHeight = page.height;
    document.marginTop = page.marginTop;
    document.marginBottom = page.marginBottom;
    document.marginLeft = page.marginLeft;
    document.marginRight = page.marginRight;
    return true;
}

} // namespace

QStringList paperSizeNames()
{
    QStringList names;
    for (const Paper& paper : papers)
        names << QString::fromLatin1(paper.name);
    return names;
}

QStringList marginPresetNames()
{
    QStringList names;
    for (const Preset& preset : presets)
        names << QString::fromLatin1(preset.name);
    // Stands for margins that fit no preset. It is not in the table, so applyMarginPreset()
    // returns false for it.
    names << QStringLiteral("Custom");
    return names;
}

// For example, if the second section states A4 and the third states nothing, a position in the
// third gives A4.
PageSetup pageAt(const TarnoDocument& document, int position)
{
    const std::optional<SectionBreak> found = breakAt(document, position);
    if (!found)
        return document.pageSetup();
    // A section that states no page has the one stated last before it.
    PageSetup page = document.pageSetup();
    for (const DocumentSection& section : sectionsUpTo(document, *found)) {
        if (section.page)
            page = *section.page;
    }
    return page;
}

bool inLaterSection(const TarnoDocument& document, int position)
{
    return breakAt(document, position).has_value();
}

QString pageSizeName(const TarnoDocument& document, int position)
{
    // Files give sizes in finer units than whole points (A4 is 595.3 x 841.9
    // in most DOCX files), and nobody calls such a page by another name.
    const PageSetup page = pageAt(document, position);
    const double w = std::round(page.width);
    const double h = std::round(page.height);
    for (const Paper& paper : papers) {
        // Either orientation matches, so a 792 x 612 page is still "Letter".
        if ((w == paper.shortSide && h == paper.longSide) || (w == paper.longSide && h == paper.shortSide))
            return QString::fromLatin1(paper.name);
    }
    // A size that fits no entry is also reported as "Letter"; the name alone does not prove the
    // page's size.
    return QStringLiteral("Letter");
}

// Margins are compared exactly, without the rounding used for page sizes: 72.1 on a single side
// already gives "Custom".
QString marginPresetName(const TarnoDocument& document, int position)
{
    const PageSetup page = pageAt(document, position);
    for (const Preset& preset : presets) {
        const double m = preset.margin;
        if (page.marginTop == m && page.marginBottom == m && page.marginLeft == m && page.marginRight == m)
            return QString::fromLatin1(preset.name);
    }
    return QStringLiteral("Custom");
}

// Margins are kept. The result is false for an unknown name, for a page already of that size and
// orientation, and where the margins would leave no text area.
bool applyPageSize(TarnoDocument& document, const QString& name, bool landscape, int position)
{
    for (const Paper& paper : papers) {
        if (name != QLatin1String(paper.name))
            continue;
        PageSetup page = pageAt(document, position);
        // A4 becomes 595 x 842 upright and 842 x 595 in landscape.
        page.width = landscape ? paper.longSide : paper.shortSide;
        page.height = landscape ? paper.shortSide : paper.longSide;
        return adopt(document, page, position);
    }
    return false;
}

bool applyMarginPreset(TarnoDocument& document, const QString& name, int position)
{
    for (const Preset& preset : presets) {
        if (name != QLatin1String(preset.name))
            continue;
        PageSetup page = pageAt(document, position);
        page.marginTop = page.marginBottom = page.marginLeft = page.marginRight = preset.margin;
        return adopt(document, page, position);
    }
    return false;
}

bool applyOrientation(TarnoDocument& document, bool landscape, int position)
{
    PageSetup page = pageAt(document, position);
    // A square page counts as portrait. Asking for landscape swaps two equal sides, and adopt()
    // then finds nothing changed.
    const bool isLandscape = page.height < page.width;
    if (isLandscape == landscape)
        return false;
    // Only the sides are swapped: each margin stays with its edge, so the turned page may have no
    // text area left and be refused.
    std::swap(page.width, page.height);
    return adopt(document, page, position);
}

// The value is not checked here; adopt() refuses it if the resulting page has no text area.
bool setMargin(TarnoDocument& document, Margin margin, double points, int position)
{
    PageSetup page = pageAt(document, position);
    switch (margin) {
    case Margin::top:
        page.marginTop = points;
        break;
    case Margin::bottom:
        page.marginBottom = points;
        break;
    case Margin::left:
        page.marginLeft = points;
        break;
    case Margin::right:
        page.marginRight = points;
        break;
    }
    return adopt(document, page, position);
}

// Gives nothing in the first section, whose settings live in the document's own fields.
std::optional<DocumentSection> laterSectionAt(const TarnoDocument& document, int position)
{
    const std::optional<SectionBreak> found = breakAt(document, position);
    if (!found)
        return std::nullopt;
    std::vector<DocumentSection> sections = sectionsUpTo(document, *found);
    if (sections.empty())
        return std::nullopt;
    return sections.back();
}

namespace {

// Gives the later section at `position` what `edit` makes of it, in one
// edit of the text; false where that changes nothing.
template <typename Edit> bool editLaterSection(TarnoDocument& document, int position, Edit edit)
{
    const std::optional<SectionBreak> found = breakAt(document, position);
    std::optional<DocumentSection> section = laterSectionAt(document, position);
    if (!found || !section)
        return false;
    // The copy lets an edit that ends in the same values go unwritten, so the text is not edited
    // for nothing.
    const DocumentSection before = *section;
    edit(*section);
    if (*section == before)
        return false;
    setSectionAt(*document.attributedText, found->position, *section);
    return true;
}

} // namespace

// Returns false in the first section, as setSectionPageNumberStart() does.
bool setSectionPageNumberFormat(TarnoDocument& document, PageNumbering::Format format, int position)
{
    return editLaterSection(document, position, [format](DocumentSection& section) {
        // A style of the file's own that shows as decimal stays until
        // another is chosen.
        if (format != section.pageNumberFormat)
            section.pageNumberFormatName.clear();
        section.pageNumberFormat = format;
    });
}

// The start is stored as given, with no range check here.
bool setSectionPageNumberStart(TarnoDocument& document, int start, int position)
{
    return editLaterSection(document, position,
                            [start](DocumentSection& section) { section.pageNumberStart = start; });
}

} // namespace tarno::PageSetupChoices
