#include "Window/PageSetupChoices.h"

#include "Document/TarnoDocument.h"
#include "Document/Text/PageSetupLimits.h"

#include <array>
#include <cmath>
#include <optional>

namespace tarno::PageSetupChoices {

namespace {

struct Paper
{
    const char* name;
    double shortSide;
    double longSide;
};

constexpr std::array<Paper, 3> papers = {{{"Letter", 612, 792}, {"A4", 595, 842}, {"Legal", 612, 1008}}};

struct Preset
{
    const char* name;
    double margin;
};

constexpr std::array<Preset, 3> presets = {{{"Normal", 72}, {"Narrow", 36}, {"Wide", 108}}};

// Writes `page` into the document when it leaves a text area. The page is
// saved with the text, so a new one is an edit like any other: autosave
// writes it, closing asks, and the file is no longer saved back as it was
// read.
bool adopt(TarnoDocument& document, const PageSetup& page)
{
    if (!leavesTextArea(page))
        return false;
    if (page == document.pageSetup())
        return false;
    document.pageWidth = page.width;
    document.pageHeight = page.height;
    document.marginTop = page.marginTop;
    document.marginBottom = page.marginBottom;
    document.marginLeft = page.marginLeft;
    document.marginRight = page.marginRight;
    ++document.changeCount;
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
    names << QStringLiteral("Custom");
    return names;
}

QString pageSizeName(const TarnoDocument& document)
{
    // Files give sizes in finer units than whole points (A4 is 595.3 x 841.9
    // in most DOCX files), and nobody calls such a page by another name.
    const double w = std::round(document.pageWidth);
    const double h = std::round(document.pageHeight);
    for (const Paper& paper : papers) {
        if ((w == paper.shortSide && h == paper.longSide) || (w == paper.longSide && h == paper.shortSide))
            return QString::fromLatin1(paper.name);
    }
    return QStringLiteral("Letter");
}

QString marginPresetName(const TarnoDocument& document)
{
    for (const Preset& preset : presets) {
        const double m = preset.margin;
        if (document.marginTop == m && document.marginBottom == m && document.marginLeft == m &&
            document.marginRight == m)
            return QString::fromLatin1(preset.name);
    }
    return QStringLiteral("Custom");
}

bool applyPageSize(TarnoDocument& document, const QString& name, bool landscape)
{
    for (const Paper& paper : papers) {
        if (name != QLatin1String(paper.name))
            continue;
        PageSetup page = document.pageSetup();
        page.width = landscape ? paper.longSide : paper.shortSide;
        page.height = landscape ? paper.shortSide : paper.longSide;
        return adopt(document, page);
    }
    return false;
}

bool applyMarginPreset(TarnoDocument& document, const QString& name)
{
    for (const Preset& preset : presets) {
        if (name != QLatin1String(preset.name))
            continue;
        PageSetup page = document.pageSetup();
        page.marginTop = page.marginBottom = page.marginLeft = page.marginRight = preset.margin;
        return adopt(document, page);
    }
    return false;
}

bool applyOrientation(TarnoDocument& document, bool landscape)
{
    const bool isLandscape = document.pageHeight < document.pageWidth;
    if (isLandscape == landscape)
        return false;
    PageSetup page = document.pageSetup();
    std::swap(page.width, page.height);
    return adopt(document, page);
}

bool setMargin(TarnoDocument& document, Margin margin, double points)
{
    PageSetup page = document.pageSetup();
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
    return adopt(document, page);
}

} // namespace tarno::PageSetupChoices
