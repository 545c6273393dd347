#include "EditorTestSupport.h"

#include "Editor/SheetShadow.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

using namespace tarno;

namespace {

// A page on the view's grey ground at a zoom and pixel ratio, its shadow
// drawn by `shadow`, the sheet white on top.
template <typename Shadow> QImage pageOnGround(qreal zoom, qreal ratio, QPointF offset, Shadow shadow)
{
    QImage image(QSize(420, 420) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(QColor(232, 232, 232));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(offset);
    painter.scale(zoom, zoom);
    const QRectF page(20, 20, 300, 180);
    shadow(&painter, page);
    painter.fillRect(page, Qt::white);
    return image;
}

int largestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

} // namespace

// The shadow drawn from its cached pieces looks as the rings drawn in full,
// at every zoom and pixel ratio, wherever the page lies on the pixel grid:
// corners in place, edges the whole length of the page, nothing missing.
TEST(SheetShadow, PiecesLookAsTheRingsDrawnInFull)
{
    for (const qreal zoom : {0.25, 0.5, 1.0, 1.25, 2.0}) {
        for (const qreal ratio : {1.0, 2.0}) {
            for (const QPointF offset : {QPointF(0, 0), QPointF(0.4, 0.7)}) {
                SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", ratio " << ratio << ", offset "
                                                << offset.x() << "," << offset.y());
                const QImage full = pageOnGround(zoom, ratio, offset, SheetShadow::paintRings);
                const QImage pieces = pageOnGround(zoom, ratio, offset, SheetShadow::paint);
                // Rounding the page to whole device pixels changes a faint edge a little;
                // a piece missing or out of place changes it by 30 or more.
                EXPECT_LE(largestDifference(full, pieces), 8);
                // The shadow is there: below the page's middle, darker than
                // the ground.
                const QPoint below(((20 + 150) * zoom + offset.x()) * ratio,
                                   ((20 + 180 + 4) * zoom + offset.y()) * ratio);
                EXPECT_LT(qRed(pieces.pixel(below)), 232);
            }
        }
    }
}

// A rotated view cannot use straight pieces; it draws the rings in full.
TEST(SheetShadow, RotatedPagesDrawTheRings)
{
    const auto rotated = [](auto shadow) {
        QImage image(400, 400, QImage::Format_ARGB32_Premultiplied);
        image.fill(QColor(232, 232, 232));
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(200, 40);
        painter.rotate(30);
        shadow(&painter, QRectF(10, 10, 150, 200));
        return image;
    };
    EXPECT_EQ(rotated(SheetShadow::paint), rotated(SheetShadow::paintRings));
}
