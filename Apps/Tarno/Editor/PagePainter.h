#pragma once

#include "Editor/FieldTokens.h"
#include "Editor/HeaderFooterBand.h"
#include "Editor/PageDecorations.h"

#include <QDateTime>

#include <QList>
#include <QRectF>

#include <memory>

class QPainter;

namespace tarno {

class BandCache;
class PageNotes;
class PagedLayout;
class SectionZoneTexts;

// Paints everything of a page that is not body text, in layout coordinates
// (points): the sheet, watermark, guides, break marks and header and footer
// bands on screen; the sheet, watermark and band texts on paper; the
// footnote area on both. Field tokens show the date and time at which the
// painter was made.
class PagePainter
{
public:
    // `sections`, where given, gives the pages of later sections the zones
    // their sections show; without it every page shows `zones`. The bands
    // are drawn from the copies `bands` keeps (a view keeps one for all its
    // drawing); without it, from copies kept as long as the painter.
    PagePainter(const PagedLayout& layout, const PageDecorations& decorations, const ZoneTexts& zones = {},
                const PageNotes* notes = nullptr, const SectionZoneTexts* sections = nullptr,
                BandCache* bands = nullptr);
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    // `exposed` (when valid) is the part of the scene being drawn again.
    void paintScreenPage(QPainter* painter, int page, const QRectF& exposed = QRectF()) const;
    void paintPrintPage(QPainter* painter, int page) const;

    // What one page's bands show and where they stand: the decorations
    // with that page's own header and footer heights and, on a later
    // section's page, its own distances.
    static PageDecorations pageDecorations(const PagedLayout& layout, const PageDecorations& decorations,
                                           int page);
    // What the page fields of a page show, as its section numbers it.
    static PageFields pageFields(const PagedLayout& layout, int page);

    // x of the column boundaries inside rect, left edge first:
    // columnCount + 1 entries for two or more columns, else the two edges.
    static QList<qreal> columnXPositions(const QRectF& rect, int columnCount,
                                         const QList<qreal>& columnWidths);

private:
    void paintSheet(QPainter* painter, const QRectF& page, const QRectF& exposed) const;
    void paintWatermark(QPainter* painter, const QRectF& page) const;
    void paintGuides(QPainter* painter, int page, const QRectF& rect) const;
    void paintBands(QPainter* painter, int page, const QRectF& rect, const QRectF& exposed) const;
    void paintBandText(QPainter* painter, int page, bool header, const QRectF& band,
                       const QRectF& exposed = QRectF()) const;
    void paintBreakMark(QPainter* painter, int page) const;

    const PagedLayout& m_layout;
    const PageDecorations& m_decorations;
    const ZoneTexts& m_zones;
    const PageNotes* m_notes;
    const SectionZoneTexts* m_sections;
    std::unique_ptr<BandCache> m_ownBands;
    BandCache* m_bands;
    const QDateTime m_now;
};

} // namespace tarno
