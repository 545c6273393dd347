#include "Editor/SheetShadow.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainter>

#include <cmath>
#include <deque>

namespace tarno {

namespace {

constexpr int ringCount = 6;
// How far the largest ring reaches beyond the page, in points (its growth
// and its downward offset, with a point to spare).
constexpr qreal reach = 2.0 * ringCount + 2;

// The rings around a small page at one device scale.
struct Rings
{
    qreal scale = 0;
    QImage image;
    int outer = 0; // device pixels the shadow reaches beyond the page
    int inner = 0; // device pixels of the page kept at each corner
};

const Rings& ringsAt(qreal scale)
{
    // A few scales are kept: windows at different zooms share them.
    static std::deque<Rings> made;
    for (const Rings& rings : made) {
        if (qFuzzyCompare(rings.scale, scale))
            return rings;
    }
    if (made.size() == 4)
        made.pop_front();
    Rings& rings = made.emplace_back();
    rings.scale = scale;
    rings.outer = int(std::ceil(reach * scale));
    // The rings' top corners reach a point into the page (the downward
    // offset), so the corner pieces keep that much of it.
    rings.inner = int(std::ceil(2 * scale)) + 1;
    const int side = 2 * (rings.outer + rings.inner) + 1;
    rings.image = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    rings.image.fill(Qt::transparent);
    QPainter painter(&rings.image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    const qreal inside = (side - 2 * rings.outer) / scale;
    SheetShadow::paintRings(&painter, QRectF(rings.outer / scale, rings.outer / scale, inside, inside));
    return rings;
}

} // namespace

void SheetShadow::paintRings(QPainter* painter, const QRectF& page)
{
    // A soft shadow, 12 points of blur, slightly offset downward, then a
    // tighter one.
    painter->save();
    painter->setPen(Qt::NoPen);
    for (int k = ringCount; k >= 1; --k) {
        const qreal grow = 2.0 * k;
        painter->setBrush(QColor::fromRgbF(0, 0, 0, 0.08f / ringCount));
        painter->drawRoundedRect(page.adjusted(-grow, -grow + 1, grow, grow + 1), grow, grow);
    }
    painter->setBrush(QColor::fromRgbF(0, 0, 0, 0.06f));
    painter->drawRect(page.adjusted(-0.75, -0.25, 0.75, 1.25));
    painter->restore();
}

void SheetShadow::paint(QPainter* painter, const QRectF& page)
{
    const QTransform world = painter->worldTransform();
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const qreal scale = world.m11() * ratio;
    const bool scaledOnly =
        world.type() <= QTransform::TxScale && world.m11() > 0 && qFuzzyCompare(world.m11(), world.m22());
    if (!scaledOnly) {
        paintRings(painter, page);
        return;
    }
    const Rings& rings = ringsAt(scale);
    const QImage& image = rings.image;
    const QRectF device(world.map(page.topLeft()) * ratio, world.map(page.bottomRight()) * ratio);
    const int left = int(std::round(device.left()));
    const int top = int(std::round(device.top()));
    const int right = int(std::round(device.right()));
    const int bottom = int(std::round(device.bottom()));
    const int corner = rings.outer + rings.inner;
    const int side = image.width();
    const int middle = side / 2;
    const int across = right - left - 2 * rings.inner;
    const int down = bottom - top - 2 * rings.inner;
    if (across < 0 || down < 0) {
        paintRings(painter, page);
        return;
    }
    painter->save();
    painter->resetTransform();
    const auto piece = [&](int x, int y, int width, int height, const QRect& source) {
        painter->drawImage(QRectF(x / ratio, y / ratio, width / ratio, height / ratio), image, source);
    };
    const int outerLeft = left - rings.outer;
    const int outerTop = top - rings.outer;
    const int farLeft = right + rings.outer - corner;
    const int farTop = bottom + rings.outer - corner;
    piece(outerLeft, outerTop, corner, corner, QRect(0, 0, corner, corner));
    piece(farLeft, outerTop, corner, corner, QRect(side - corner, 0, corner, corner));
    piece(outerLeft, farTop, corner, corner, QRect(0, side - corner, corner, corner));
    piece(farLeft, farTop, corner, corner, QRect(side - corner, side - corner, corner, corner));
    piece(left + rings.inner, outerTop, across, corner, QRect(middle, 0, 1, corner));
    piece(left + rings.inner, farTop, across, corner, QRect(middle, side - corner, 1, corner));
    piece(outerLeft, top + rings.inner, corner, down, QRect(0, middle, corner, 1));
    piece(farLeft, top + rings.inner, corner, down, QRect(side - corner, middle, corner, 1));
    painter->restore();
}

} // namespace tarno
