/*
 * Turns painter state and shapes into operators in `m_page`, writing state as late as possible.
 * `updateState` copies what changed and notes it in flags; nothing reaches the page until
 * something is drawn. A drawing call runs `prepareDrawing` to bring clip and transform up to date
 * and adds its path, then `paintCurrentPath` or `applyPen` writes the colours and line settings
 * still missing. The flags tell what the page already has in force, so code that writes an alpha
 * state or restores an earlier state has to clear those it overturns.
 */
#include "Editor/Pdf/PdfPaintEngine.h"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace tarno {

// Shapes on the page: the painter's state (transform, clip, pen, brush,
// opacity) written when it changed, and the lines, rectangles, polygons and
// paths drawn in it.

void PdfPaintEngine::updateState(const QPaintEngineState& state)
{
    const DirtyFlags flags = state.state();
    // The transform is taken before the clips below, because `updateClip` maps them through
    // `m_matrix`.
    if (flags & DirtyTransform) {
        m_matrix = state.transform();
        m_stateDirty = true;
    }
    if (flags & DirtyPen) {
        m_pen = state.pen();
        m_penSet = false;
    }
    if (flags & DirtyBrush) {
        m_brush = state.brush();
        m_brushSet = false;
    }
    // Opacity goes into the alpha state that pen and brush write along with their colours, so
    // these have to be written again.
    if (flags & DirtyOpacity) {
        m_opacity = state.opacity();
        m_penSet = m_brushSet = m_textColorSet = false;
    }
    if (flags & DirtyClipEnabled) {
        m_clipEnabled = state.isClipEnabled();
        m_stateDirty = true;
    }
    if (flags & DirtyClipPath) {
        updateClip(state.clipPath(), state.clipOperation());
    }
    if (flags & DirtyClipRegion) {
        QPainterPath path;
        path.addRegion(state.clipRegion());
        updateClip(path, state.clipOperation());
    }
}

void PdfPaintEngine::drawPath(const QPainterPath& path)
{
    prepareDrawing();
    appendPath(m_page, path);
    paintCurrentPath(path.fillRule());
}

void PdfPaintEngine::drawRects(const QRectF* rects, int count)
{
    prepareDrawing();
    for (int k = 0; k < count; ++k) {
        const QRectF& r = rects[k];
        appendNumber(m_page, r.x());
        m_page += ' ';
        appendNumber(m_page, r.y());
        m_page += ' ';
        appendNumber(m_page, r.width());
        m_page += ' ';
        appendNumber(m_page, r.height());
        m_page += " re\n";
    }
    // The rectangles of one call form a single path painted once, so a translucent fill does not
    // build up where they overlap.
    paintCurrentPath(Qt::WindingFill);
}

void PdfPaintEngine::drawRects(const QRect* rects, int count)
{
    for (int k = 0; k < count; ++k) {
        const QRectF rect(rects[k]);
        drawRects(&rect, 1);
    }
}

void PdfPaintEngine::drawLines(const QLineF* lines, int count)
{
    if (m_pen.style() == Qt::NoPen) {
        return;
    }
    prepareDrawing();
    for (int k = 0; k < count; ++k) {
        appendPoint(lines[k].p1());
        m_page += "m ";
        appendPoint(lines[k].p2());
        m_page += "l\n";
    }
    applyPen();
    m_page += "S\n";
}

void PdfPaintEngine::drawLines(const QLine* lines, int count)
{
    for (int k = 0; k < count; ++k) {
        const QLineF line(lines[k]);
        drawLines(&line, 1);
    }
}

void PdfPaintEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode)
{
    if (count < 2) {
        return;
    }
    prepareDrawing();
    QPainterPath path(points[0]);
    for (int k = 1; k < count; ++k) {
        path.lineTo(points[k]);
    }
    // A polyline stays open and is stroked without a fill, whatever the brush; the other modes
    // close the path and choose a fill rule.
    if (mode == PolylineMode) {
        if (m_pen.style() == Qt::NoPen) {
            return;
        }
        appendPath(m_page, path);
        applyPen();
        m_page += "S\n";
        return;
    }
    path.closeSubpath();
    path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
    appendPath(m_page, path);
    paintCurrentPath(path.fillRule());
}

void PdfPaintEngine::drawPolygon(const QPoint* points, int count, PolygonDrawMode mode)
{
    QList<QPointF> copy;
    copy.reserve(count);
    for (int k = 0; k < count; ++k) {
        copy.append(QPointF(points[k]));
    }
    drawPolygon(copy.constData(), count, mode);
}

void PdfPaintEngine::updateClip(const QPainterPath& path, Qt::ClipOperation operation)
{
    m_stateDirty = true;
    // Mapped to device units now, so that a later change of transform does not move the clip.
    const QPainterPath mapped = m_matrix.map(path);
    switch (operation) {
    case Qt::NoClip:
        m_clipEnabled = false;
        m_clips.clear();
        break;
    case Qt::ReplaceClip:
        m_clipEnabled = true;
        m_clips = {mapped};
        break;
    case Qt::IntersectClip:
        m_clipEnabled = true;
        // `prepareDrawing` writes the clips one after another and each narrows the last, which
        // gives the intersection without computing it.
        m_clips.append(mapped);
        break;
    }
}

// Writes the graphics state when it changed.
void PdfPaintEngine::prepareDrawing()
{
    if (!m_stateDirty) {
        return;
    }
    m_stateDirty = false;
    // A clip in PDF can be narrowed but not widened, so the state saved at the page's start is
    // restored, saved again and built up anew. The restore also drops pen, brush and text colour,
    // hence the cleared flags.
    m_page += "Q q\n";
    m_penSet = m_brushSet = m_textColorSet = false;
    // Clips come before the transform because they are already in device units. `n` ends each path
    // without painting it.
    if (m_clipEnabled) {
        for (const QPainterPath& clip : std::as_const(m_clips)) {
            appendPath(m_page, clip);
            m_page += clip.fillRule() == Qt::OddEvenFill ? "W* n\n" : "W n\n";
        }
    }
    if (!m_matrix.isIdentity()) {
        appendNumber(m_page, m_matrix.m11(), 9);
        m_page += ' ';
        appendNumber(m_page, m_matrix.m12(), 9);
        m_page += ' ';
        appendNumber(m_page, m_matrix.m21(), 9);
        m_page += ' ';
        appendNumber(m_page, m_matrix.m22(), 9);
        m_page += ' ';
        appendNumber(m_page, m_matrix.dx(), 9);
        m_page += ' ';
        appendNumber(m_page, m_matrix.dy(), 9);
        m_page += " cm\n";
    }
}

void PdfPaintEngine::appendPoint(const QPointF& point)
{
    appendNumber(m_page, point.x());
    m_page += ' ';
    appendNumber(m_page, point.y());
    m_page += ' ';
}

void PdfPaintEngine::appendPath(QByteArray& out, const QPainterPath& path)
{
    for (int k = 0; k < path.elementCount(); ++k) {
        const QPainterPath::Element e = path.elementAt(k);
        switch (e.type) {
        case QPainterPath::MoveToElement:
        case QPainterPath::LineToElement:
            appendNumber(out, e.x);
            out += ' ';
            appendNumber(out, e.y);
            out += e.type == QPainterPath::MoveToElement ? " m\n" : " l\n";
            break;
        case QPainterPath::CurveToElement:
            // A curve takes three elements: its first control point here, the second control point
            // and the end point in the two that follow. All go out in one `c`, and `k` then skips
            // the two already used.
            for (int j = 0; j < 3 && k + j < path.elementCount(); ++j) {
                const QPainterPath::Element c = path.elementAt(k + j);
                appendNumber(out, c.x);
                out += ' ';
                appendNumber(out, c.y);
                out += ' ';
            }
            out += "c\n";
            k += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
}

void PdfPaintEngine::appendColor(const QColor& color, const char* op)
{
    const QColor rgb = color.toRgb();
    appendNumber(m_page, rgb.redF());
    m_page += ' ';
    appendNumber(m_page, rgb.greenF());
    m_page += ' ';
    appendNumber(m_page, rgb.blueF());
    m_page += ' ';
    m_page += op;
}

QByteArray PdfPaintEngine::alphaState(qreal stroke, qreal fill)
{
    // Both alphas are rounded to bytes and packed into one key, so equal pairs share a resource:
    // stroke 0.5 and fill 1 give 128 and 255, key 33023 and the name `/GS33023`. Clamping keeps
    // the fill's byte from spilling into the stroke's.
    const int a = int(std::lround(std::clamp<qreal>(stroke, 0, 1) * 255));
    const int b = int(std::lround(std::clamp<qreal>(fill, 0, 1) * 255));
    const int key = a << 8 | b;
    auto it = m_alphaStates.find(key);
    if (it == m_alphaStates.end()) {
        it = m_alphaStates.emplace(key, "GS" + QByteArray::number(key)).first;
    }
    return '/' + it->second;
}

void PdfPaintEngine::applyPen()
{
    if (m_penSet) {
        return;
    }
    m_penSet = true;
    m_textColorSet = false;
    const QColor color = m_pen.color();
    // One `gs` sets the alpha of strokes and fills together, so the brush's is passed along, and
    // the brush is marked to be written again.
    m_page += alphaState(color.alphaF() * m_opacity, m_brush.color().alphaF() * m_opacity) + " gs ";
    m_brushSet = false;
    appendColor(color, "RG ");
    qreal width = m_pen.widthF();
    // A cosmetic pen keeps its width under a transform, so the scale is divided out: at double
    // size the determinant is 4, the scale 2, and width 1 is written as 0.5. Width 0 counts as 1.
    if (m_pen.isCosmetic()) {
        const qreal scale = std::sqrt(std::abs(m_matrix.determinant()));
        width = (width > 0 ? width : 1) / (scale > 0 ? scale : 1);
    }
    appendNumber(m_page, width);
    m_page += " w ";
    m_page += m_pen.capStyle() == Qt::RoundCap ? "1 J " : m_pen.capStyle() == Qt::SquareCap ? "2 J " : "0 J ";
    m_page += m_pen.joinStyle() == Qt::RoundJoin   ? "1 j "
              : m_pen.joinStyle() == Qt::BevelJoin ? "2 j "
                                                   : "0 j ";
    appendNumber(m_page, std::max<qreal>(1, m_pen.miterLimit()));
    m_page += " M [";
    if (m_pen.style() != Qt::SolidLine) {
        // Qt gives dashes in pen widths while PDF takes lengths: a pattern of 4 and 2 at width 3
        // becomes 12 and 6.
        const qreal unit = width > 0 ? width : 1;
        for (const qreal dash : m_pen.dashPattern()) {
            appendNumber(m_page, dash * unit);
            m_page += ' ';
        }
        m_page += "] ";
        appendNumber(m_page, m_pen.dashOffset() * unit);
    } else {
        m_page += "] 0";
    }
    m_page += " d\n";
}

void PdfPaintEngine::applyBrush()
{
    if (m_brushSet) {
        return;
    }
    m_brushSet = true;
    m_textColorSet = false;
    const QColor color = m_brush.color();
    m_page += alphaState(m_pen.color().alphaF() * m_opacity, color.alphaF() * m_opacity) + " gs ";
    m_penSet = false;
    appendColor(color, "rg\n");
}

void PdfPaintEngine::paintCurrentPath(Qt::FillRule rule)
{
    const bool fill = m_brush.style() != Qt::NoBrush;
    const bool stroke = m_pen.style() != Qt::NoPen;
    if (fill) {
        applyBrush();
    }
    if (stroke) {
        applyPen();
        // `applyPen` marks the brush unset when it writes, so the brush is applied again; if the
        // pen was still in force, this returns at once.
        if (fill) {
            applyBrush();
        }
    }
    const bool odd = rule == Qt::OddEvenFill;
    if (fill && stroke) {
        m_page += odd ? "B*\n" : "B\n";
    } else if (fill) {
        m_page += odd ? "f*\n" : "f\n";
    } else if (stroke) {
        m_page += "S\n";
    } else {
        // Even with neither pen nor brush the path has to be ended, or it would run on into the
        // next shape.
        m_page += "n\n";
    }
}

} // namespace tarno
