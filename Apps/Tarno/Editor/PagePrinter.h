#pragma once

#include "Editor/HeaderFooterBand.h"
#include "Editor/PageDecorations.h"

#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace tarno {

class BandCache;
class PageNotes;
class PagedLayout;
class SectionZoneTexts;

// Prints the paged layout page by page: paper of the page size, no paper
// margins, the sheet's watermark, the header and footer bands of `zones`
// with their field tokens replaced, and the body text; nothing of the
// screen's guides, break marks, band tints or highlights (find indicator,
// focus dimming). The layout is the screen's, so lines break identically.
class PagePrinter
{
public:
    // Called before each page is drawn with its index (from 0) and the page
    // count; returning false stops the job, which then fails.
    using PageCallback = std::function<bool(int page, int pageCount)>;

    // Sets the device's page layout to the page size with zero margins and
    // draws every page. Returns false when the device cannot be painted on,
    // refuses a new page or the callback stops the job.
    // `notes` (when given) draws each page's footnote area, `sections` the
    // zones of later sections' pages, `bands` the copies of the zone texts
    // the bands are drawn from (see PagePainter).
    static bool print(PagedLayout& layout, const PageDecorations& decorations, QPagedPaintDevice& device,
                      const PageCallback& onPage = {}, const ZoneTexts& zones = {},
                      const PageNotes* notes = nullptr, const SectionZoneTexts* sections = nullptr,
                      BandCache* bands = nullptr);
    // Writes a PDF to `path` through a temporary file that replaces the old
    // one only once complete, so a failed export leaves an existing file as
    // it was. On failure returns false and sets `error` (when given) to the
    // reason.
    static bool exportPdf(PagedLayout& layout, const PageDecorations& decorations, const QString& path,
                          QString* error = nullptr, const PageCallback& onPage = {},
                          const ZoneTexts& zones = {}, const PageNotes* notes = nullptr,
                          const SectionZoneTexts* sections = nullptr, BandCache* bands = nullptr);
};

} // namespace tarno
