/*
 * Presents a PDF paint engine to QPainter as a paint device and tells that engine which text is
 * about to be drawn. Page size and resolution reach Qt through metric(), while pages and the
 * creator go straight to the engine. The expectText overloads narrow from document to block to
 * layout lines, and hand over each line's glyph runs with their characters; the block form adds
 * link areas as well. Positions are taken with the painter's transform at the time of the call, so
 * the painter must already be set up as it will be for drawing.
 */
#include "Editor/Pdf/PdfPaintDevice.h"

#include "Editor/LinePieces.h"
#include "Editor/Pdf/PdfPaintEngine.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>

#include <climits>
#include <cmath>

namespace tarno {

PdfPaintDevice::PdfPaintDevice(QIODevice* out) : m_engine(std::make_unique<PdfPaintEngine>(*this, out)) {}

// Defined where the engine's full type is known, which the unique_ptr needs in order to delete it.
PdfPaintDevice::~PdfPaintDevice() = default;

void PdfPaintDevice::setPageSize(const QSizeF& points)
{
    m_pageSize = points;
}

void PdfPaintDevice::setCreator(const QString& creator)
{
    m_engine->creator = creator;
}

bool PdfPaintDevice::newPage()
{
    return m_engine->newPage();
}

QPaintEngine* PdfPaintDevice::paintEngine() const
{
    return m_engine.get();
}

int PdfPaintDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return int(std::lround(m_pageSize.width() / PdfPaintEngine::pointsPerUnit));
    case PdmHeight:
        return int(std::lround(m_pageSize.height() / PdfPaintEngine::pointsPerUnit));
    // Points are 72 to the inch, so a width of 595 gives 210 mm after rounding.
    case PdmWidthMM:
        return int(std::lround(m_pageSize.width() * 25.4 / 72));
    case PdmHeightMM:
        return int(std::lround(m_pageSize.height() * 25.4 / 72));
    case PdmNumColors:
        // The metric is an int, which cannot hold the colour count of 32 bits.
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return PdfPaintEngine::resolution;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}

namespace {

// `text` is the layout's: a block's layout does not hold it.
void expectLines(PdfPaintEngine& engine, QPainter* painter, const QTextLayout& layout, const QString& text,
                 const QPointF& origin, const QRectF& clip)
{
    const QPointF at = origin + layout.position();
    const QTransform toDevice = painter->combinedTransform();
    for (int k = 0; k < layout.lineCount(); ++k) {
        const QTextLine line = layout.lineAt(k);
        // An invalid clip means no clipping. The test is made in the painter's own coordinates,
        // before toDevice applies.
        if (clip.isValid() && !clip.intersects(line.rect().translated(at))) {
            continue;
        }
        const QList<QGlyphRun> runs = line.glyphRuns();
        engine.expect(runs, glyphClusters(line, text, runs), at, toDevice);
    }
}

} // namespace

void PdfPaintDevice::expectText(QPainter* painter, const QTextLayout& layout, const QPointF& origin,
                                const QRectF& clip)
{
    // With a null painter or one drawing elsewhere nothing happens, so callers may share this path
    // with other devices.
    if (auto* engine = painter ? dynamic_cast<PdfPaintEngine*>(painter->paintEngine()) : nullptr) {
        expectLines(*engine, painter, layout, layout.text(), origin, clip);
    }
}

void PdfPaintDevice::expectText(QPainter* painter, const QTextBlock& block, const QPointF& origin,
                                const QRectF& clip)
{
    auto* engine = painter ? dynamic_cast<PdfPaintEngine*>(painter->paintEngine()) : nullptr;
    const QTextLayout* layout = block.layout();
    if (!engine || !layout) {
        return;
    }
    expectLines(*engine, painter, *layout, block.text(), origin, clip);
    const QPointF at = origin + layout->position();
    const QTransform toDevice = painter->combinedTransform();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (!format.isAnchor() || format.anchorHref().isEmpty()) {
            continue;
        }
        // Fragments count from the start of the document, the layout from the start of its block:
        // a fragment at 130 in a block at 120 starts at 10.
        const int from = fragment.position() - block.position();
        // A link wrapped over several lines yields a rectangle for each piece, not one box around
        // them all.
        for (const LinePiece& piece : linePieces(*layout, from, from + fragment.length())) {
            const QRectF rect =
                QRectF(piece.left, piece.line.y(), piece.right - piece.left, piece.line.height())
                    .translated(at);
            if (!clip.isValid() || clip.intersects(rect)) {
                engine->addLink(toDevice.mapRect(rect), format.anchorHref());
            }
        }
    }
}

void PdfPaintDevice::expectText(QPainter* painter, const QTextDocument& document, const QRectF& clip)
{
    if (!painter || !dynamic_cast<PdfPaintEngine*>(painter->paintEngine())) {
        return;
    }
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QTextLayout* lines = block.layout();
        if (!lines || lines->lineCount() == 0) {
            continue;
        }
        // Qt draws a block's lines from its bounding rectangle's corner, which
        // for a block in a table cell is not where its layout says it is.
        const QPointF origin = layout->blockBoundingRect(block).topLeft() - lines->position();
        // The block overload adds the layout's position again, which undoes the subtraction: a
        // corner at y 200 with a position of 180 gives an origin of 20, and the lines land at 200.
        expectText(painter, block, origin, clip);
    }
}

} // namespace tarno
