#pragma once

#include <QPaintDevice>
#include <QSizeF>
#include <QString>

#include <memory>

class QIODevice;
class QPainter;
class QTextBlock;
class QTextLayout;
class QTextDocument;
class QAbstractTextDocumentLayout;
class QRectF;
class QPointF;

namespace tarno {

class PdfPaintEngine;

// A paint device that writes PDF pages to a stream, as fast as the pages
// can be drawn: text goes out as one string of glyphs per run, in fonts
// embedded with the glyphs used and a map back to the characters, with the
// text marked where glyphs alone cannot tell it in reading order (joined
// and reordered forms, right-to-left ligatures and marks), so the text
// stays selectable and searchable. Pictures, shapes, clips and transforms
// are written as drawn.
//
// Text drawn through QTextLayout reaches a paint engine without its glyphs,
// so callers announce each layout before drawing it (`expectText`); text
// that was not announced is drawn as shapes.
class PdfPaintDevice : public QPaintDevice
{
public:
    explicit PdfPaintDevice(QIODevice* out);
    ~PdfPaintDevice() override;
    PdfPaintDevice(const PdfPaintDevice&) = delete;
    PdfPaintDevice& operator=(const PdfPaintDevice&) = delete;

    // In points; set before painting begins.
    void setPageSize(const QSizeF& points);
    QSizeF pageSize() const { return m_pageSize; }
    void setCreator(const QString& creator);
    // Ends the page being drawn and starts the next; false when writing failed.
    bool newPage();

    QPaintEngine* paintEngine() const override;

    // Tell a painter on this device (a no-op for any other) about the lines of
    // `layout` within `clip` that are about to be drawn at `origin` (in the
    // painter's current coordinates), or about every block of `document`.
    // For a block, its links become links on the page.
    static void expectText(QPainter* painter, const QTextLayout& layout, const QPointF& origin,
                           const QRectF& clip);
    static void expectText(QPainter* painter, const QTextBlock& block, const QPointF& origin,
                           const QRectF& clip);
    static void expectText(QPainter* painter, const QTextDocument& document, const QRectF& clip);

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    friend class PdfPaintEngine;
    std::unique_ptr<PdfPaintEngine> m_engine;
    QSizeF m_pageSize{612, 792};
};

} // namespace tarno
