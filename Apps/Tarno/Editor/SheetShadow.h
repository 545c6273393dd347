#pragma once

#include <QRectF>

class QPainter;

namespace tarno {

// The soft shadow under a page on screen, drawn before the sheet covers
// the page. Its rings are drawn once per device scale into a small image
// whose corners are drawn as they are and whose middle row and column are
// stretched along the page's edges: filling the page-sized rings themselves
// took several milliseconds a page on every repaint.
namespace SheetShadow {

void paint(QPainter* painter, const QRectF& page);

// The rings themselves, as the image holds them.
void paintRings(QPainter* painter, const QRectF& page);

} // namespace SheetShadow

} // namespace tarno
