/*
 * Paints what surrounds the body text on a page: shadow and sheet, watermark, guides, header and
 * footer bands, break marks and the footnote area. It works back to front through two entry
 * points, one for the screen, which can be limited to an exposed strip, and one for print, which
 * leaves out the editing aids. Both take page rectangles from the layout and decorations adjusted
 * to the page, then send header and footer text through one routine that picks the document for
 * the page and draws the copy the band cache lays out. Helpers change pens and brushes freely, so
 * the entry points save and restore the painter around them.
 */
#include "Editor/PagePainter.h"

#include "Editor/BandCache.h"
#include "Editor/PageNotes.h"
#include "Editor/PagedLayout.h"
#include "Editor/Pdf/PdfPaintDevice.h"
#include "Editor/PointDevice.h"
#include "Editor/SectionZoneTexts.h"
#include "Editor/SheetShadow.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

const QColor breakBlue(0, 122, 255);
const QColor sectionOrange(255, 149, 0);

QColor withAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

// One unwrapped line of text, measured on construction so that a caller can centre it before
// drawing. The layout is built against pointDevice() rather than the painter's own device, so the
// size is known before any painter is involved.
struct PointText
{
    explicit PointText(const QString& text, const QFont& font) : layout(text, font, pointDevice())
    {
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough that ordinary text does not wrap; only this one line is created, so wrapped
        // text would be lost. The size below therefore takes the natural text width, not this one.
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
        layout.endLayout();
        size = QSizeF(line.naturalTextWidth(), line.ascent() + line.descent());
    }
    void draw(QPainter* painter, const QPointF& origin, const QColor& color)
    {
        painter->setPen(color);
        PdfPaintDevice::expectText(painter, layout, origin, {});
        layout.draw(painter, origin);
    }
    QTextLayout layout;
    QSizeF size;
};

} // namespace

// Without a shared cache the painter makes its own; a cache passed in stays the caller's and must
// outlive the painter. m_bands reads m_ownBands, so the class must declare m_ownBands first. The
// time is taken once, so every band this painter draws is given the same moment.
PagePainter::PagePainter(const PagedLayout& layout, const PageDecorations& decorations,
                         const ZoneTexts& zones, const PageNotes* notes, const SectionZoneTexts* sections,
                         BandCache* bands)
    : m_layout(layout), m_decorations(decorations), m_zones(zones), m_notes(notes), m_sections(sections),
      m_ownBands(bands ? nullptr : std::make_unique<BandCache>()), m_bands(bands ? bands : m_ownBands.get()),
      m_now(QDateTime::currentDateTime())
{
}

PagePainter::~PagePainter() = default;

// Starts from what onPage() gives and replaces the four distances and spacings together, or not at
// all. The header distance alone decides: when it is unset, the footer values stay as they were
// too, even if the layout has a setup for the page.
PageDecorations PagePainter::pageDecorations(const PagedLayout& layout, const PageDecorations& decorations,
                                             int page)
{
    PageDecorations own = decorations.onPage(page);
    // A later section's bands stand where its own page puts them.
    if (const std::optional<PageSetup> setup = layout.pageSetupOf(page); setup && own.headerDistance) {
        own.headerDistance = setup->headerDistance;
        own.footerDistance = setup->footerDistance;
        own.headerSpacing = setup->headerSpacing;
        own.footerSpacing = setup->footerSpacing;
    }
    return own;
}

// The second value is the number shown on the last page, not a count of pages: where three pages
// are numbered 5, 6 and 7, it is 7.
PageFields PagePainter::pageFields(const PagedLayout& layout, int page)
{
    return PageFields{layout.pageNumber(page), layout.pageNumber(layout.pageCount() - 1),
                      pageNumberFormatName(layout.pageNumberFormat(page))};
}

namespace {

// A zone's pictures may stand anywhere on its page, placed by their anchors.
bool holdsPictures(const QTextDocument& zone)
{
    // Qt keeps an inline object as one replacement character in the block's text, so no formats
    // need reading. Any inline object counts, not just a picture, which at worst costs a needless
    // redraw.
    for (QTextBlock block = zone.begin(); block.isValid(); block = block.next()) {
        if (block.text().contains(QChar::ObjectReplacementCharacter))
            return true;
    }
    return false;
}

} // namespace

// Draws one band's text, or nothing on a blank page before a section, for an empty band rectangle
// or for an empty text. An invalid `exposed`, the default, means the whole page is wanted.
void PagePainter::paintBandText(QPainter* painter, int page, bool header, const QRectF& band,
                                const QRectF& exposed) const
{
    if (m_layout.isBlankBeforeSection(page))
        return;
    const QTextDocument* text = nullptr;
    // Pages of the first section, and all pages when no section texts were given, use the
    // document's own zones; later sections ask m_sections which texts they show.
    if (const int section = m_layout.sectionOfPage(page); m_sections && section > 0) {
        const SectionZoneTexts::Shown shown =
            m_sections->shownIn(section, m_zones, m_decorations.differentFirstPage);
        text =
            shown
                .texts[zoneIndex(m_sections->zoneForPage(page, header, m_decorations.oddEvenHeaders, shown))];
    } else {
        text = m_zones[zoneIndex(HeaderFooterBand::zoneForPage(page, header, m_decorations))];
    }
    if (!text || band.isEmpty() || text->isEmpty())
        return;
    const QRectF paper = m_layout.pageRect(page);
    // A key or the caret's blinking draws a strip of the body again, which
    // the band's lines, kept to the band's height, do not reach.
    if (exposed.isValid() &&
        !exposed.intersects(QRectF(paper.left(), band.top(), paper.width(), band.height())) &&
        !holdsPictures(*text))
        return;
    // A footer placed by the file's distance ends there and grows upwards.
    const bool fromBottom = !header && m_decorations.footerDistance.has_value();
    const PageGeometry geometry = m_layout.pageGeometry(page);
    const QRectF textArea(paper.left() + geometry.marginLeft, paper.top() + geometry.marginTop,
                          geometry.contentWidth(), geometry.contentHeight());
    PageFields fields = pageFields(m_layout, page);
    fields.filePath = m_decorations.filePath;
    const HeaderFooterBand::BandPage onPage{paper, textArea};
    // The result is a reference into the cache, not a document owned here, so it is drawn at once
    // and not kept.
    QTextDocument& copy =
        m_bands->band(*text, band.width(), fields, m_now, HeaderFooterBand::bandLocalPage(band, onPage));
    HeaderFooterBand::drawLaidOutBand(painter, copy, band, fromBottom, onPage, header);
}

// The order matters: the sheet's fill would hide a watermark drawn before it, and the footnote
// area comes last because it lays its own ground over what is already there.
void PagePainter::paintScreenPage(QPainter* painter, int page, const QRectF& exposed) const
{
    const QRectF rect = m_layout.pageRect(page);
    painter->save();
    paintSheet(painter, rect, exposed);
    paintWatermark(painter, rect);
    if (m_decorations.showLayoutGuides) {
        paintGuides(painter, page, rect);
    }
    paintBands(painter, page, rect, exposed);
    if (m_decorations.showLayoutGuides) {
        paintBreakMark(painter, page);
    }
    if (m_notes) {
        m_notes->paintFootnoteArea(painter, page, m_decorations.paperColor, exposed);
    }
    painter->restore();
}

// Has three looks. With no editing, both bands show their text under a light veil. The band being
// edited on this page gets a tint and side lines but no text, and the same band on other pages
// gets a fainter tint with its text. A negative editing page means that band is not being edited.
void PagePainter::paintBands(QPainter* painter, int page, const QRectF& rect, const QRectF& exposed) const
{
    const PageGeometry g = m_layout.pageGeometry(page);
    const PageDecorations d = pageDecorations(m_layout, m_decorations, page);
    const bool editing = d.editingHeaderOnPage >= 0 || d.editingFooterOnPage >= 0;
    const QColor accent = QGuiApplication::palette().color(QPalette::Highlight);
    const QRectF content = m_layout.contentRect(page);
    // A band as tall as a text too tall for its page is tinted no further
    // than its text shows: above the text area, or below it.
    const QRectF aboveText(rect.left(), rect.top(), rect.width(),
                           std::max<qreal>(0, content.top() - rect.top()));
    const QRectF belowText(rect.left(), content.bottom(), rect.width(),
                           std::max<qreal>(0, rect.bottom() - content.bottom()));
    const QRectF header = HeaderFooterBand::screenHeaderRect(rect, g, d);
    const QRectF footer = HeaderFooterBand::screenFooterRect(rect, g, d);
    const QRectF headerShown = header.intersected(aboveText);
    const QRectF footerShown = footer.intersected(belowText);
    if (editing) {
        // Everything but the band being edited steps back.
        painter->fillRect(content, QColor::fromRgbF(1, 1, 1, 0.6f));
    }
    // `box` is the full band the text is laid out in, `shown` the part that may be tinted.
    // `openTop` also tells header from footer: a header's outline is open towards the paper's top
    // edge, a footer's towards the bottom, so the closing line faces the body.
    auto band = [&](const QRectF& box, const QRectF& shown, int editingPage, bool openTop) {
        if (box.isEmpty()) {
            return;
        }
        if (editingPage == page) {
            painter->fillRect(shown, withAlpha(accent, 0.04));
            painter->setPen(QPen(withAlpha(accent, 0.25), 0.5));
            painter->drawLine(shown.topLeft(), shown.bottomLeft());
            painter->drawLine(shown.topRight(), shown.bottomRight());
            if (openTop) {
                painter->drawLine(shown.bottomLeft(), shown.bottomRight());
            } else {
                painter->drawLine(shown.topLeft(), shown.topRight());
            }
        } else if (editingPage >= 0) {
            painter->fillRect(shown, withAlpha(accent, 0.02));
        }
        // The band being edited shows its editor instead of its text.
        if (editingPage != page) {
            paintBandText(painter, page, openTop, box, exposed);
        }
    };
    if (d.showHeader) {
        band(header, headerShown, d.editingHeaderOnPage, true);
    }
    if (d.showFooter) {
        band(footer, footerShown, d.editingFooterOnPage, false);
    }
    // Must follow the band text, since the veil works by covering it: a quarter of white over
    // black text gives a dark grey of about 64 out of 255.
    if (!editing) {
        if (d.showHeader && !headerShown.isEmpty()) {
            painter->fillRect(headerShown, QColor::fromRgbF(1, 1, 1, 0.25f));
        }
        if (d.showFooter && !footerShown.isEmpty()) {
            painter->fillRect(footerShown, QColor::fromRgbF(1, 1, 1, 0.25f));
        }
    }
}

// Draws the whole page without shadow, border, guides, break marks or veil, and places the bands
// by the print rectangles. The editing state is not consulted, so a band open in an editor still
// prints its text.
void PagePainter::paintPrintPage(QPainter* painter, int page) const
{
    const QRectF rect = m_layout.pageRect(page);
    painter->save();
    painter->fillRect(rect, m_decorations.paperColor);
    paintWatermark(painter, rect);
    if (m_notes) {
        m_notes->paintFootnoteArea(painter, page, m_decorations.paperColor);
    }
    const PageGeometry g = m_layout.pageGeometry(page);
    const PageDecorations d = pageDecorations(m_layout, m_decorations, page);
    if (d.showHeader) {
        paintBandText(painter, page, true, HeaderFooterBand::printHeaderRect(rect, g, d));
    }
    if (d.showFooter) {
        paintBandText(painter, page, false, HeaderFooterBand::printFooterRect(rect, g, d));
    }
    painter->restore();
}

void PagePainter::paintSheet(QPainter* painter, const QRectF& page, const QRectF& exposed) const
{
    // The shadow, then the sheet and its hairline border. A key redraws a
    // strip of the page: the sheet and its border are drawn for that strip
    // only, as the whole sheet's height costs the raster engine a pass over
    // every line of it (and a wake-up of its fill threads) for a few lines.
    SheetShadow::paint(painter, page);
    constexpr qreal spare = 2;
    // The strip is widened by the spare so that edges on its boundary are covered too. When it
    // misses the sheet the area is empty, but the shadow, which can lie outside the sheet, has
    // been drawn by then.
    const QRectF area =
        exposed.isValid() ? page.intersected(exposed.adjusted(-spare, -spare, spare, spare)) : page;
    if (area.isEmpty()) {
        return;
    }
    painter->fillRect(area, m_decorations.paperColor);
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(QColor::fromRgbF(0, 0, 0, 0.04f), 0.5));
    // Inset by half the pen's width, so the whole stroke falls on the sheet.
    QRectF border = page.adjusted(0.25, 0.25, -0.25, -0.25);
    if (area != page) {
        // Cut short out of sight: the cut ends fall outside the strip.
        painter->save();
        painter->setClipRect(area, Qt::IntersectClip);
        // For a strip from 300 to 320 the area is 298 to 322 and the border runs from 296 to 324,
        // so its false top and bottom edges are clipped away and only the sides show. Near the
        // sheet's real top or bottom, max and min keep the true edge, which is then drawn.
        border.setTop(std::max(border.top(), area.top() - spare));
        border.setBottom(std::min(border.bottom(), area.bottom() + spare));
        painter->drawRect(border);
        painter->restore();
        return;
    }
    painter->drawRect(border);
}

void PagePainter::paintWatermark(QPainter* painter, const QRectF& page) const
{
    if (m_decorations.watermarkText.isEmpty()) {
        return;
    }
    QFont font = QGuiApplication::font();
    // Qt refuses point sizes of zero or less, so the size is kept at 1 or above.
    font.setPointSizeF(std::clamp<qreal>(m_decorations.watermarkFontSize, 1, 1000));
    font.setBold(true);
    PointText text(m_decorations.watermarkText, font);
    painter->save();
    // Moving to the centre before rotating makes the text turn about the page's middle. It is then
    // drawn from minus half its size: a text 300 by 40 starts at (-150, -20).
    painter->translate(page.center());
    painter->rotate(m_decorations.watermarkRotation);
    text.draw(painter, QPointF(-text.size.width() / 2, -text.size.height() / 2),
              m_decorations.watermarkColor);
    painter->restore();
}

// Gives the column edges from left to right, one more than there are columns. Widths are fractions
// of the rectangle and count only when there is one per column; otherwise the columns are equal.
// For a left edge of 72 and a width of 400, fractions 0.25 and 0.75 give 72, 172 and 472, and no
// fractions give 72, 272 and 472. Fractions are not normalised, so the last edge meets the right
// side only if they add up to 1.
QList<qreal> PagePainter::columnXPositions(const QRectF& rect, int columnCount,
                                           const QList<qreal>& columnWidths)
{
    if (columnCount < 2) {
        return {rect.left(), rect.right()};
    }
    QList<qreal> positions{rect.left()};
    if (columnWidths.size() == columnCount) {
        qreal x = rect.left();
        for (qreal fraction : columnWidths) {
            x += rect.width() * fraction;
            positions.append(x);
        }
    } else {
        for (int k = 1; k <= columnCount; ++k) {
            positions.append(rect.left() + k * rect.width() / columnCount);
        }
    }
    return positions;
}

void PagePainter::paintGuides(QPainter* painter, int pageIndex, const QRectF& page) const
{
    const PageGeometry g = m_layout.pageGeometry(pageIndex);
    const QRectF content(page.left() + g.marginLeft, page.top() + g.marginTop, g.contentWidth(),
                         g.contentHeight());
    painter->save();
    QPen pen(QColor::fromRgbF(0, 0, 0, 0.12f), 0.5);
    pen.setDashPattern({4 / 0.5, 3 / 0.5}); // dash lengths are in pen widths
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(content);
    const qreal header = m_decorations.headerHeight;
    // A header taller than the top margin gets no guide, as its line would cross the text area.
    // The sides stop 4 short of the paper's edge; the footer below mirrors this.
    if (m_decorations.showHeader && header > 0 && header <= g.marginTop) {
        const qreal y = page.top() + header;
        painter->drawLine(QPointF(content.left(), y), QPointF(content.right(), y));
        painter->drawLine(QPointF(content.left(), page.top() + 4), QPointF(content.left(), y));
        painter->drawLine(QPointF(content.right(), page.top() + 4), QPointF(content.right(), y));
    }
    const qreal footer = m_decorations.footerHeight;
    if (m_decorations.showFooter && footer > 0 && footer <= g.marginBottom) {
        const qreal y = page.bottom() - footer;
        painter->drawLine(QPointF(content.left(), y), QPointF(content.right(), y));
        painter->drawLine(QPointF(content.left(), y), QPointF(content.left(), page.bottom() - 4));
        painter->drawLine(QPointF(content.right(), y), QPointF(content.right(), page.bottom() - 4));
    }
    if (m_decorations.showColumnGuides && m_decorations.columnCount >= 2) {
        QPen columnPen(withAlpha(breakBlue, 0.15), 0.5);
        columnPen.setDashPattern({6 / 0.5, 4 / 0.5});
        painter->setPen(columnPen);
        const QList<qreal> xs =
            columnXPositions(content, m_decorations.columnCount, m_decorations.columnWidths);
        // Starts at 1 because the first position is the content's left edge, already drawn by the
        // frame.
        for (qsizetype k = 1; k < xs.size(); ++k) {
            painter->drawLine(QPointF(xs[k], content.top()), QPointF(xs[k], content.bottom()));
        }
    }
    painter->restore();
}

// Marks where a page was ended by a break; a page for which the layout reports no such end gets
// nothing. The end's y counts from the content's top, and the line sits 4 below it.
void PagePainter::paintBreakMark(QPainter* painter, int page) const
{
    const std::optional<PagedLayout::PageEnd> end = m_layout.pageEnd(page);
    if (!end) {
        return;
    }
    const QRectF content = m_layout.contentRect(page);
    const QColor color = end->section ? sectionOrange : breakBlue;
    const qreal y = content.top() + end->y + 4;
    painter->save();
    QPen pen(withAlpha(color, 0.35), 1);
    if (end->section) {
        pen.setDashPattern({8, 3, 2, 3});
    } else {
        pen.setDashPattern({6, 4});
    }
    painter->setPen(pen);
    painter->drawLine(QPointF(content.left(), y), QPointF(content.right(), y));
    QFont font = QGuiApplication::font();
    font.setPointSizeF(9);
    font.setWeight(QFont::Medium);
    PointText label(end->section ? QStringLiteral("Section Break") : QStringLiteral("Page Break"), font);
    const qreal x = content.left() + (content.width() - label.size.width()) / 2;
    const qreal h = label.size.height();
    // Painted after the line and before the label, so the line does not run through the words. A
    // label 60 by 12 gets a patch 72 by 14, centred on the line.
    painter->fillRect(QRectF(x - 6, y - h / 2 - 1, label.size.width() + 12, h + 2), m_decorations.paperColor);
    label.draw(painter, QPointF(x, y - h / 2), withAlpha(color, 0.5));
    painter->restore();
}

} // namespace tarno
