#pragma once

#include "Editor/HeaderFooterBand.h"
#include "Editor/PageDecorations.h"

#include <QString>

class QPagedPaintDevice;

namespace tarno {

class PagedLayout;

// Prints the paged layout page by page: paper of the page size, no paper
// margins, the sheet's watermark, the header and footer bands of `zones`
// with their field tokens replaced, and the body text; nothing of the
// screen's guides, break marks or band tints. The layout is the screen's, so lines break identically.
class PagePrinter
{
public:
    // Sets the device's page layout to the page size with zero margins and
    // draws every page. Returns false when the device cannot be painted on.
    static bool print(PagedLayout& layout, const PageDecorations& decorations, QPagedPaintDevice& device,
                      const ZoneTexts& zones = {});
    static bool exportPdf(PagedLayout& layout, const PageDecorations& decorations, const QString& path,
                          const ZoneTexts& zones = {});
};

} // namespace tarno
