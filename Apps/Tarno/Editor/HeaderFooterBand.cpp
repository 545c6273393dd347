#include "Editor/HeaderFooterBand.h"

#include "Document/DocumentFonts.h"
#include "Editor/FieldTokens.h"
#include "Editor/PointDevice.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace tarno {

namespace HeaderFooterBand {

HeaderFooterZone zoneForPage(int page, bool header, const PageDecorations& decorations)
{
    if (decorations.differentFirstPage && page == 0)
        return header ? HeaderFooterZone::firstPageHeader : HeaderFooterZone::firstPageFooter;
    if (decorations.oddEvenHeaders && (page + 1) % 2 == 0)
        return header ? HeaderFooterZone::evenHeader : HeaderFooterZone::evenFooter;
    return header ? HeaderFooterZone::header : HeaderFooterZone::footer;
}

namespace {

QRectF band(qreal left, qreal top, qreal width, qreal height)
{
    // Written as a negation so that NaN gives no band either.
    if (!(height > 0) || !(width > 0))
        return {};
    return QRectF(left, top, width, height);
}

} // namespace

QRectF screenHeaderRect(const QRectF& page, const PageGeometry& geometry, qreal headerHeight)
{
    return band(page.left() + geometry.marginLeft, page.top() + screenInset, geometry.contentWidth(),
                headerHeight - screenInset);
}

QRectF screenFooterRect(const QRectF& page, const PageGeometry& geometry, qreal footerHeight)
{
    return band(page.left() + geometry.marginLeft, page.bottom() - footerHeight, geometry.contentWidth(),
                footerHeight - screenInset);
}

QRectF printHeaderRect(const QRectF& page, const PageGeometry& geometry, qreal headerHeight)
{
    return band(page.left() + geometry.marginLeft, page.top() + printInset, geometry.contentWidth(),
                headerHeight);
}

QRectF printFooterRect(const QRectF& page, const PageGeometry& geometry, qreal footerHeight)
{
    return band(page.left() + geometry.marginLeft, page.bottom() - footerHeight - printInset,
                geometry.contentWidth(), footerHeight);
}

void prepareZoneDocument(QTextDocument& zone)
{
    zone.documentLayout()->setPaintDevice(pointDevice());
    zone.setDocumentMargin(0);
    QFont font(systemFontFamily());
    font.setPointSizeF(zoneFontPointSize);
    zone.setDefaultFont(font);
}

namespace {

QList<QTextOption::Tab> bandTabs(qreal width, qreal rightEdge)
{
    const qreal scale = tabPositionScale();
    return {QTextOption::Tab(width / 2 * scale, QTextOption::CenterTab),
            QTextOption::Tab(rightEdge * scale, QTextOption::RightTab)};
}

// Qt measures the text after a right tab with advances that can differ by a
// point or two from those it then lays out, which puts the last word past
// the band's edge or on a line of its own. Laid out with room to spare, a
// one-line block shows by how much; its right tab is pulled back by that.
void pullBackRightTabs(QTextDocument& band, qreal width)
{
    constexpr qreal room = 8;
    band.setTextWidth(width + room);
    QTextCursor cursor(&band);
    for (QTextBlock block = band.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        if (!layout || layout->lineCount() != 1 || !block.text().contains(u'\t'))
            continue;
        const qreal overshoot = layout->lineAt(0).naturalTextWidth() - width;
        if (overshoot <= 0)
            continue;
        QTextBlockFormat format;
        format.setTabPositions(bandTabs(width, width - overshoot));
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(format);
    }
    band.setTextWidth(width);
}

} // namespace

void setBandTabs(QTextDocument& zone, qreal width)
{
    const QList<QTextOption::Tab> tabs = bandTabs(width, width);
    QTextCursor cursor(&zone);
    bool changed = false;
    for (QTextBlock block = zone.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().tabPositions() == tabs)
            continue;
        if (!changed) {
            // One undo step, merged into the edit that follows, so that
            // placing an editor never stands alone on the undo stack.
            cursor.beginEditBlock();
            changed = true;
        }
        QTextBlockFormat format;
        format.setTabPositions(tabs);
        cursor.setPosition(block.position());
        cursor.mergeBlockFormat(format);
    }
    if (changed)
        cursor.endEditBlock();
}

std::unique_ptr<QTextDocument> bandDocument(const QTextDocument& zone, qreal width, int pageIndex,
                                            int pageCount, const PageDecorations& decorations,
                                            const QDateTime& now)
{
    std::unique_ptr<QTextDocument> copy(zone.clone());
    copy->setUndoRedoEnabled(false);
    prepareZoneDocument(*copy);
    copy->setDefaultFont(zone.defaultFont());
    substituteVariables(*copy, pageIndex, pageCount, decorations.pageNumberStartAt,
                        decorations.pageNumberFormat, now);
    setBandTabs(*copy, width);
    pullBackRightTabs(*copy, width);
    return copy;
}

QColor secondaryTextColor()
{
    return QColor::fromRgbF(0, 0, 0, 0.5f);
}

void drawBand(QPainter* painter, const QTextDocument& zone, const QRectF& rect, int pageIndex, int pageCount,
              const PageDecorations& decorations, const QDateTime& now)
{
    if (rect.isEmpty() || zone.isEmpty())
        return;
    const auto copy = bandDocument(zone, rect.width(), pageIndex, pageCount, decorations, now);
    painter->save();
    painter->translate(rect.topLeft());
    const QRectF clip(QPointF(0, 0), rect.size());
    painter->setClipRect(clip, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, secondaryTextColor());
    context.clip = clip;
    copy->documentLayout()->draw(painter, context);
    painter->restore();
}

} // namespace HeaderFooterBand

} // namespace tarno
