#pragma once

// The paint engine behind PdfPaintDevice, private to the files of this folder.
// One painting fills one file, so the engine is one class holding the whole
// file's state; its work is spread over files by what it writes:
// PdfPaintEngine.cpp the file around the pages (objects, pages and their
// links, resources, cross-reference table), PdfPaintEngineGraphics.cpp the
// painter's state and shapes, PdfPaintEngineText.cpp text and its fonts,
// PdfPaintEngineImages.cpp pictures.

#include "Editor/Pdf/PdfEmbeddedFont.h"
#include "Editor/Pdf/PdfGlyphText.h"
#include "Editor/Pdf/PdfPaintDevice.h"

#include <QBrush>
#include <QByteArray>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPaintEngine>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QRgba64>
#include <QString>
#include <QTransform>

#include <cstddef>
#include <map>
#include <optional>
#include <utility>
#include <vector>

class QIODevice;

namespace tarno {

class PdfPaintEngine : public QPaintEngine
{
public:
    // Device units per inch: the resolution Qt's own PDF writer reports, so that
    // whatever sizes itself by the device draws as it did there.
    static constexpr int resolution = 1200;
    static constexpr qreal pointsPerUnit = 72.0 / resolution;

    explicit PdfPaintEngine(PdfPaintDevice& device, QIODevice* out)
        : QPaintEngine(PrimitiveTransform | PixmapTransform | PainterPaths | AlphaBlend | Antialiasing |
                       ConstantOpacity),
          m_device(device), m_out(out)
    {
    }

    QString creator;

    bool begin(QPaintDevice*) override;
    bool end() override;
    bool newPage();

    Type type() const override { return Type(User + 17); }

    void updateState(const QPaintEngineState& state) override;
    void drawPath(const QPainterPath& path) override;
    void drawRects(const QRectF* rects, int count) override;
    void drawRects(const QRect* rects, int count) override;
    void drawLines(const QLineF* lines, int count) override;
    void drawLines(const QLine* lines, int count) override;
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override;
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override;
    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override;
    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override;
    void drawTextItem(const QPointF& p, const QTextItem& item) override;

    void writeGlyphs(const QGlyphRun& run, const QPointF& shift, const QTextItem& item, const QString& text,
                     const std::vector<GlyphCluster>& clusters);
    // `texts` as glyphClusters() gives them for `runs`.
    void expect(const QList<QGlyphRun>& runs, const std::vector<RunText>& texts, const QPointF& origin,
                const QTransform& toDevice);
    void addLink(const QRectF& device, const QString& href);

private:
    static constexpr int catalogObject = 1;
    static constexpr int pagesObject = 2;
    static constexpr int resourcesObject = 3;
    static constexpr int infoObject = 4;

    struct Font
    {
        QString key;
        std::optional<PdfEmbeddedFont> font;
        int object = 0;
    };

    struct ExpectedRun
    {
        QGlyphRun run;
        RunText text;   // no clusters where the character map ties glyphs back
        QPointF origin; // where the layout is drawn, in the painter's coordinates
        QPointF start;  // left end of the run on its baseline, where its glyph positions count from
        // In device units: the run's width, and how far from `start` the run
        // may be drawn. A part of text needing several fonts is drawn from
        // an edge its glyphs only come near, with a width they only suggest.
        qreal width = 0;
        qreal slack = 0;
        bool exact = true;
        qreal reach = 0; // how far off its baseline it may be drawn, in device units
        bool used = false;
    };

    // The file and its objects (PdfPaintEngine.cpp).
    static void appendNumber(QByteArray& out, qreal value, int places = 3);
    static QByteArray textString(const QString& text);
    static QByteArray deflated(const QByteArray& data, int level);
    int newObject();
    void write(const QByteArray& data);
    void writeObjectStart(int object);
    void writeStream(int object, const QByteArray& data, const QByteArray& dictionary, int level);
    void startPage();
    void finishPage();
    void writeResources();

    // State and shapes (PdfPaintEngineGraphics.cpp).
    void updateClip(const QPainterPath& path, Qt::ClipOperation operation);
    void prepareDrawing();
    void appendPoint(const QPointF& point);
    static void appendPath(QByteArray& out, const QPainterPath& path);
    void appendColor(const QColor& color, const char* op);
    QByteArray alphaState(qreal stroke, qreal fill);
    void applyPen();
    void applyBrush();
    void paintCurrentPath(Qt::FillRule rule);

    // Pictures (PdfPaintEngineImages.cpp).
    QByteArray imageName(const QImage& image, const QRect& part);

    // Text and fonts (PdfPaintEngineText.cpp).
    int embeddedFont(const QRawFont& font);
    static void recordCharacters(PdfEmbeddedFont& embedded, const QRawFont& font,
                                 const QList<quint32>& glyphs, const QString& text);
    // How the text of glyphs reaches the page's text.
    enum class Reading
    {
        asDrawn,   // by the glyphs' own texts
        marked,    // as the marked text around the glyphs
        spelledOut // character by character, in unseen glyphs sharing the glyphs' room
    };
    struct TextPiece
    {
        qsizetype firstGlyph = 0;
        qsizetype endGlyph = 0;
        QString text;
        Reading reading = Reading::asDrawn;
    };
    static std::vector<TextPiece> readClusters(PdfEmbeddedFont& embedded, const QGlyphRun& run,
                                               const std::vector<GlyphCluster>& clusters);
    void writeSpelledOut(const PdfEmbeddedFont& embedded, const QGlyphRun& run, const QPointF& shift,
                         const TextPiece& piece);
    static void appendGlyph(QByteArray& out, quint32 glyph);
    bool outsideClip(const QPointF& p, const QTextItem& item) const;
    ExpectedRun* findExpected(const QPointF& p, const QTextItem& item);
    void writeFonts();

    PdfPaintDevice& m_device;
    QIODevice* m_out;
    bool m_ok = true;
    qint64 m_written = 0;
    std::vector<qint64> m_objectOffsets;
    std::vector<int> m_pages;
    QByteArray m_page;
    bool m_pageOpen = false;
    QSizeF m_openPageSize;

    QTransform m_matrix;
    QPen m_pen;
    QBrush m_brush;
    qreal m_opacity = 1;
    bool m_clipEnabled = false;
    QList<QPainterPath> m_clips;
    bool m_stateDirty = true;
    bool m_penSet = false;
    bool m_brushSet = false;
    // The fill colour the last text left, which the next text in the same
    // colour need not set again.
    bool m_textColorSet = false;
    QRgba64 m_textColor;

    QList<std::pair<QRectF, QString>> m_links; // on the page being drawn, in device units
    std::vector<ExpectedRun> m_expected;
    std::vector<QPointF> m_expectedDevice;
    std::multimap<qint64, std::size_t> m_expectedAt;
    qreal m_expectedReach = 0;

    std::vector<Font> m_fonts;
    QHash<QString, int> m_fontIndex;
    QHash<QString, QByteArray> m_images;
    std::map<int, QByteArray> m_alphaStates;
    QByteArray m_fontResources;
    QByteArray m_xobjects;
};

} // namespace tarno
