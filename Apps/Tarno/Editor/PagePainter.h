#pragma once

#include "Editor/PageDecorations.h"

#include <QList>
#include <QRectF>

class QPainter;

namespace tarno {

class PageNotes;
class PagedLayout;

// Paints everything of a page that is not body text, in layout coordinates
// (points): the sheet, watermark, guides and break marks on screen; only the
// sheet and watermark on paper; the footnote area on both.
class PagePainter
{
public:
    PagePainter(const PagedLayout& layout, const PageDecorations& decorations,
                const PageNotes* notes = nullptr);

    void paintScreenPage(QPainter* painter, int page) const;
    void paintPrintPage(QPainter* painter, int page) const;

    // x of the column boundaries inside rect, left edge first:
    // columnCount + 1 entries for two or more columns, else the two edges.
    static QList<qreal> columnXPositions(const QRectF& rect, int columnCount,
                                         const QList<qreal>& columnWidths);

private:
    void paintSheet(QPainter* painter, const QRectF& page) const;
    void paintWatermark(QPainter* painter, const QRectF& page) const;
    void paintGuides(QPainter* painter, const QRectF& page) const;
    void paintBands(QPainter* painter, int page, const QRectF& rect) const;
    void paintBreakMark(QPainter* painter, int page) const;

    const PagedLayout& m_layout;
    const PageDecorations& m_decorations;
    const PageNotes* m_notes;
};

} // namespace tarno
