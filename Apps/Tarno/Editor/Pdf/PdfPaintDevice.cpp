#include "Editor/Pdf/PdfPaintDevice.h"

#include "Editor/LinePieces.h"
#include "Editor/Pdf/PdfEmbeddedFont.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImageWriter>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextLayout>
#include <QUrl>

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <vector>

namespace tarno {

namespace {

// Device units per inch: the resolution Qt's own PDF writer reports, so that
// whatever sizes itself by the device draws as it did there.
constexpr int resolution = 1200;
constexpr qreal pointsPerUnit = 72.0 / resolution;

// Fixed-point, without trailing zeros. Transformation matrices need more
// places than coordinates: their scale multiplies coordinates that run to
// the length of the whole document.
void appendNumber(QByteArray& out, qreal value, int places = 3)
{
    if (places == 3 && std::abs(value) < 0.0005) {
        out += '0';
        return;
    }
    char buffer[40];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places);
    char* end = result.ptr;
    while (end > buffer && end[-1] == '0') {
        --end;
    }
    if (end > buffer && end[-1] == '.') {
        --end;
    }
    if (end == buffer || (end == buffer + 1 && buffer[0] == '-')) {
        out += '0';
        return;
    }
    out.append(buffer, end - buffer);
}

QByteArray deflated(const QByteArray& data, int level)
{
    z_stream stream{};
    if (deflateInit(&stream, level) != Z_OK) {
        return {};
    }
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(data.size()))));
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int status = deflate(&stream, Z_FINISH);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        return {};
    }
    out.resize(qsizetype(stream.total_out));
    return out;
}

QByteArray textString(const QString& text)
{
    QByteArray out = "<FEFF";
    for (const QChar c : text) {
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    }
    return out + '>';
}

// A link's target as a PDF string: percent-encoded, so plain ASCII, with the
// string's delimiters escaped.
QByteArray uriString(const QString& href)
{
    const QByteArray encoded = QUrl(href).toEncoded();
    QByteArray out = "(";
    for (const char c : encoded) {
        if (c == '(' || c == ')' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + ')';
}

// The code points of `text`, each as its own string.
QStringList codePoints(const QString& text)
{
    QStringList out;
    for (qsizetype k = 0; k < text.size(); ++k) {
        if (text[k].isHighSurrogate() && k + 1 < text.size() && text[k + 1].isLowSurrogate()) {
            out.append(text.mid(k, 2));
            ++k;
        } else {
            out.append(QString(text[k]));
        }
    }
    return out;
}

struct ExpectedRun
{
    QGlyphRun run;
    QPointF start;   // left end of the run on its baseline, where its glyph positions count from
    qreal width = 0; // in device units; negative when not known
    qreal reach = 0; // how far off its baseline it may be drawn, in device units
    bool used = false;
};

} // namespace

class PdfPaintEngine : public QPaintEngine
{
public:
    explicit PdfPaintEngine(PdfPaintDevice& device, QIODevice* out)
        : QPaintEngine(PrimitiveTransform | PixmapTransform | PainterPaths | AlphaBlend | Antialiasing |
                       ConstantOpacity),
          m_device(device), m_out(out)
    {
    }

    QString creator;

    bool begin(QPaintDevice*) override
    {
        m_ok = m_out && m_out->isWritable();
        m_written = 0;
        m_objectOffsets.assign(1, 0);
        m_pages.clear();
        m_fonts.clear();
        m_fontIndex.clear();
        m_images.clear();
        m_alphaStates.clear();
        m_fontResources.clear();
        m_xobjects.clear();
        // Catalog, page tree, resources and information come first.
        for (int k = 0; k < 4; ++k) {
            newObject();
        }
        write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n");
        startPage();
        setActive(true);
        return m_ok;
    }

    bool end() override
    {
        finishPage();
        writeFonts();
        writeResources();
        writeObjectStart(pagesObject);
        QByteArray pages =
            "<<\n/Type /Pages\n/Count " + QByteArray::number(qsizetype(m_pages.size())) + "\n/Kids [";
        for (const int page : m_pages) {
            pages += QByteArray::number(page) + " 0 R ";
        }
        write(pages + "]\n>>\nendobj\n");
        writeObjectStart(catalogObject);
        write("<<\n/Type /Catalog\n/Pages 2 0 R\n>>\nendobj\n");
        writeObjectStart(infoObject);
        write("<<\n/Creator " + textString(creator) + "\n/CreationDate (D:" +
              QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1() +
              "Z)\n>>\nendobj\n");
        const qint64 xref = m_written;
        QByteArray table =
            "xref\n0 " + QByteArray::number(qsizetype(m_objectOffsets.size())) + "\n0000000000 65535 f \n";
        for (std::size_t k = 1; k < m_objectOffsets.size(); ++k) {
            table += QByteArray::number(m_objectOffsets[k]).rightJustified(10, '0') + " 00000 n \n";
        }
        table += "trailer\n<<\n/Size " + QByteArray::number(qsizetype(m_objectOffsets.size())) +
                 "\n/Root 1 0 R\n/Info 4 0 R\n>>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        write(table);
        setActive(false);
        return m_ok;
    }

    bool newPage()
    {
        finishPage();
        startPage();
        return m_ok;
    }

    Type type() const override { return Type(User + 17); }

    void updateState(const QPaintEngineState& state) override
    {
        const DirtyFlags flags = state.state();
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

    void drawPath(const QPainterPath& path) override
    {
        prepareDrawing();
        appendPath(m_page, path);
        paintCurrentPath(path.fillRule());
    }

    void drawRects(const QRectF* rects, int count) override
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
        paintCurrentPath(Qt::WindingFill);
    }

    void drawRects(const QRect* rects, int count) override
    {
        for (int k = 0; k < count; ++k) {
            const QRectF rect(rects[k]);
            drawRects(&rect, 1);
        }
    }

    void drawLines(const QLineF* lines, int count) override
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

    void drawLines(const QLine* lines, int count) override
    {
        for (int k = 0; k < count; ++k) {
            const QLineF line(lines[k]);
            drawLines(&line, 1);
        }
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count < 2) {
            return;
        }
        prepareDrawing();
        QPainterPath path(points[0]);
        for (int k = 1; k < count; ++k) {
            path.lineTo(points[k]);
        }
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

    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QList<QPointF> copy;
        copy.reserve(count);
        for (int k = 0; k < count; ++k) {
            copy.append(QPointF(points[k]));
        }
        drawPolygon(copy.constData(), count, mode);
    }

    void drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source) override
    {
        drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
    }

    void drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override
    {
        if (image.isNull() || rect.isEmpty()) {
            return;
        }
        prepareDrawing();
        const QRect part = source.toAlignedRect().intersected(image.rect());
        if (part.isEmpty()) {
            return;
        }
        const QByteArray name = imageName(image, part);
        if (m_opacity < 1) {
            m_page += alphaState(1, m_opacity) + " gs\n";
            m_penSet = m_brushSet = m_textColorSet = false;
        }
        m_page += "q ";
        appendNumber(m_page, rect.width());
        m_page += " 0 0 ";
        appendNumber(m_page, -rect.height());
        m_page += ' ';
        appendPoint(rect.bottomLeft());
        m_page += "cm /" + name + " Do Q\n";
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        if (ExpectedRun* expected = findExpected(p, item)) {
            expected->used = true;
            prepareDrawing();
            writeGlyphs(expected->run, p - expected->start, item, item.text());
            return;
        }
        if (outsideClip(p, item)) {
            return;
        }
        // Text drawn without its layout (a label, a picture's text) is shaped
        // again from its characters; when that gives other widths than were
        // drawn, its shapes are drawn instead.
        QTextLayout layout(item.text(), item.font(), &m_device);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        const qreal scale = std::sqrt(std::abs(m_matrix.determinant()));
        if (!line.isValid() || std::abs(line.naturalTextWidth() - item.width()) * scale >= 0.5) {
            QPaintEngine::drawTextItem(p, item);
            return;
        }
        prepareDrawing();
        const QList<QGlyphRun> runs = line.glyphRuns();
        for (const QGlyphRun& run : runs) {
            // Which characters went to which font is not told.
            writeGlyphs(run, p - QPointF(0, line.ascent()), item, runs.size() == 1 ? item.text() : QString());
        }
    }

    // Writes `run` moved by `shift`, in the pen's colour; `text` is what its
    // glyphs were shaped from.
    void writeGlyphs(const QGlyphRun& run, const QPointF& shift, const QTextItem& item, const QString& text)
    {
        const QRawFont font = run.rawFont();
        const QList<quint32> glyphs = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        const int fontIndex = embeddedFont(font);
        if (fontIndex < 0) {
            QPainterPath path;
            for (qsizetype k = 0; k < glyphs.size(); ++k) {
                path.addPath(font.pathForGlyph(glyphs[k]).translated(positions[k] + shift));
            }
            const QBrush brush = m_brush;
            const QPen pen = m_pen;
            m_brush = m_pen.brush();
            m_pen = QPen(Qt::NoPen);
            m_penSet = m_brushSet = false;
            appendPath(m_page, path);
            paintCurrentPath(Qt::WindingFill);
            m_brush = brush;
            m_pen = pen;
            m_penSet = m_brushSet = false;
            return;
        }
        PdfEmbeddedFont& embedded = *m_fonts[std::size_t(fontIndex)].font;
        recordCharacters(embedded, font, glyphs, text);

        const QFont requested = item.font();
        const bool syntheticItalic = requested.style() != QFont::StyleNormal && !embedded.isItalic();
        const bool syntheticBold = requested.weight() >= QFont::DemiBold && font.weight() < QFont::DemiBold;
        const qreal size = font.pixelSize();
        const QColor color = m_pen.color();
        m_page += "BT\n";
        const QRgba64 textColor = color.rgba64();
        if (!m_textColorSet || textColor != m_textColor || syntheticBold) {
            m_page += alphaState(color.alphaF() * m_opacity, color.alphaF() * m_opacity) + " gs ";
            appendColor(color, "rg\n");
            m_brushSet = m_penSet = false;
            m_textColorSet = true;
            m_textColor = textColor;
        }
        if (syntheticBold) {
            appendColor(color, "RG ");
            appendNumber(m_page, size / 30);
            m_page += " w 2 Tr\n";
            m_textColorSet = false;
        }
        m_page += "/F" + QByteArray::number(fontIndex) + ' ';
        appendNumber(m_page, size);
        m_page += " Tf\n";
        const qreal toText = size > 0 ? 1000 / size : 0;
        bool open = false;
        qreal x = 0;
        qreal baseline = 0;
        for (qsizetype k = 0; k < glyphs.size(); ++k) {
            const QPointF at = positions[k] + shift;
            if (!open || std::abs(at.y() - baseline) > 0.001) {
                if (open) {
                    m_page += "] TJ\n";
                }
                // The page runs downwards, so glyphs are turned upright here.
                m_page += syntheticItalic ? "1 0 0.2 -1 " : "1 0 0 -1 ";
                appendPoint(at);
                m_page += "Tm [";
                open = true;
                baseline = at.y();
            } else {
                const qreal adjust = (x - at.x()) * toText;
                if (std::abs(adjust) >= 0.05) {
                    appendNumber(m_page, adjust);
                }
            }
            m_page += '<';
            static constexpr char digits[] = "0123456789ABCDEF";
            const quint32 g = glyphs[k];
            m_page += digits[g >> 12 & 15];
            m_page += digits[g >> 8 & 15];
            m_page += digits[g >> 4 & 15];
            m_page += digits[g & 15];
            m_page += '>';
            x = at.x() + embedded.advance(g) * size / 1000;
        }
        if (open) {
            m_page += "] TJ\n";
        }
        if (syntheticBold) {
            m_page += "0 Tr\n";
        }
        m_page += "ET\n";
    }

    void expect(const QList<QGlyphRun>& runs, const QPointF& origin, const QTransform& toDevice)
    {
        const qreal scale = std::sqrt(std::abs(toDevice.determinant()));
        for (qsizetype k = 0; k < runs.size(); ++k) {
            const QGlyphRun& run = runs[k];
            if (run.glyphIndexes().isEmpty()) {
                continue;
            }
            // Text needing several fonts comes as one run per font, each with
            // the whole piece's bounds, and is drawn a font at a time: those
            // runs start at their first glyph and their widths are not known.
            const QRectF bounds = run.boundingRect();
            auto sameSpan = [&bounds](const QGlyphRun& other) {
                const QRectF b = other.boundingRect();
                return b.left() == bounds.left() && b.width() == bounds.width();
            };
            const bool split =
                (k > 0 && sameSpan(runs[k - 1])) || (k + 1 < runs.size() && sameSpan(runs[k + 1]));
            ExpectedRun expected;
            expected.run = run;
            const QPointF first = run.positions().constFirst();
            expected.start = QPointF(split ? first.x() : bounds.left(), first.y());
            expected.width = split ? -1 : bounds.width() * scale;
            expected.reach = std::max<qreal>(0.5, run.rawFont().pixelSize() * scale / 2);
            m_expectedReach = std::max(m_expectedReach, expected.reach);
            const QPointF device = toDevice.map(expected.start + origin);
            m_expectedAt.emplace(std::llround(device.y()), m_expected.size());
            m_expected.push_back(std::move(expected));
            m_expectedDevice.push_back(device);
        }
    }

    void addLink(const QRectF& device, const QString& href)
    {
        const QRectF page(QPointF(0, 0), m_device.m_pageSize / pointsPerUnit);
        if (device.intersects(page)) {
            m_links.append({device, href});
        }
    }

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

    int newObject()
    {
        m_objectOffsets.push_back(0);
        return int(m_objectOffsets.size() - 1);
    }

    void write(const QByteArray& data)
    {
        if (!m_ok) {
            return;
        }
        if (m_out->write(data) != data.size()) {
            m_ok = false;
        }
        m_written += data.size();
    }

    void writeObjectStart(int object)
    {
        m_objectOffsets[std::size_t(object)] = m_written;
        write(QByteArray::number(object) + " 0 obj\n");
    }

    void writeStream(int object, const QByteArray& data, const QByteArray& dictionary, int level)
    {
        const QByteArray packed = deflated(data, level);
        writeObjectStart(object);
        if (packed.isEmpty() && !data.isEmpty()) {
            write("<<\n" + dictionary + "/Length " + QByteArray::number(data.size()) + "\n>>\nstream\n");
            write(data);
        } else {
            write("<<\n" + dictionary + "/Filter /FlateDecode\n/Length " + QByteArray::number(packed.size()) +
                  "\n>>\nstream\n");
            write(packed);
        }
        write("\nendstream\nendobj\n");
    }

    void startPage()
    {
        m_page.clear();
        const qreal height = m_device.m_pageSize.height();
        m_page += "q ";
        appendNumber(m_page, pointsPerUnit);
        m_page += " 0 0 ";
        appendNumber(m_page, -pointsPerUnit);
        m_page += " 0 ";
        appendNumber(m_page, height);
        m_page += " cm\nq\n";
        m_stateDirty = true;
        m_penSet = m_brushSet = m_textColorSet = false;
        m_pageOpen = true;
    }

    void finishPage()
    {
        if (!m_pageOpen) {
            return;
        }
        m_pageOpen = false;
        m_page += "Q Q\n";
        const int content = newObject();
        writeStream(content, m_page, {}, Z_BEST_SPEED);
        const int page = newObject();
        m_pages.push_back(page);
        writeObjectStart(page);
        QByteArray object = "<<\n/Type /Page\n/Parent 2 0 R\n/MediaBox [0 0 ";
        appendNumber(object, m_device.m_pageSize.width());
        object += ' ';
        appendNumber(object, m_device.m_pageSize.height());
        object += "]\n/Resources 3 0 R\n/Contents " + QByteArray::number(content) + " 0 R\n";
        QList<int> annotations;
        for (qsizetype k = 0; k < m_links.size(); ++k) {
            annotations.append(newObject());
        }
        if (!annotations.isEmpty()) {
            object += "/Annots [";
            for (const int annotation : annotations) {
                object += QByteArray::number(annotation) + " 0 R ";
            }
            object += "]\n";
        }
        write(object + ">>\nendobj\n");
        for (qsizetype k = 0; k < m_links.size(); ++k) {
            writeObjectStart(annotations[k]);
            const QRectF& r = m_links[k].first;
            const qreal height = m_device.m_pageSize.height();
            QByteArray link = "<<\n/Type /Annot\n/Subtype /Link\n/Rect [";
            for (const qreal value : {r.left() * pointsPerUnit, height - r.bottom() * pointsPerUnit,
                                      r.right() * pointsPerUnit, height - r.top() * pointsPerUnit}) {
                appendNumber(link, value);
                link += ' ';
            }
            link += "]\n/Border [0 0 0]\n/A << /Type /Action /S /URI /URI " + uriString(m_links[k].second) +
                    " >>\n>>\nendobj\n";
            write(link);
        }
        m_links.clear();
        m_page.clear();
        m_expected.clear();
        m_expectedAt.clear();
        m_expectedDevice.clear();
        m_expectedReach = 0;
    }

    void updateClip(const QPainterPath& path, Qt::ClipOperation operation)
    {
        m_stateDirty = true;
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
            m_clips.append(mapped);
            break;
        }
    }

    // Writes the graphics state when it changed.
    void prepareDrawing()
    {
        if (!m_stateDirty) {
            return;
        }
        m_stateDirty = false;
        m_page += "Q q\n";
        m_penSet = m_brushSet = m_textColorSet = false;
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

    void appendPoint(const QPointF& point)
    {
        appendNumber(m_page, point.x());
        m_page += ' ';
        appendNumber(m_page, point.y());
        m_page += ' ';
    }

    static void appendPath(QByteArray& out, const QPainterPath& path)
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

    void appendColor(const QColor& color, const char* op)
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

    QByteArray alphaState(qreal stroke, qreal fill)
    {
        const int a = int(std::lround(std::clamp<qreal>(stroke, 0, 1) * 255));
        const int b = int(std::lround(std::clamp<qreal>(fill, 0, 1) * 255));
        const int key = a << 8 | b;
        auto it = m_alphaStates.find(key);
        if (it == m_alphaStates.end()) {
            it = m_alphaStates.emplace(key, "GS" + QByteArray::number(key)).first;
        }
        return '/' + it->second;
    }

    void applyPen()
    {
        if (m_penSet) {
            return;
        }
        m_penSet = true;
        m_textColorSet = false;
        const QColor color = m_pen.color();
        m_page += alphaState(color.alphaF() * m_opacity, m_brush.color().alphaF() * m_opacity) + " gs ";
        m_brushSet = false;
        appendColor(color, "RG ");
        qreal width = m_pen.widthF();
        if (m_pen.isCosmetic()) {
            const qreal scale = std::sqrt(std::abs(m_matrix.determinant()));
            width = (width > 0 ? width : 1) / (scale > 0 ? scale : 1);
        }
        appendNumber(m_page, width);
        m_page += " w ";
        m_page += m_pen.capStyle() == Qt::RoundCap    ? "1 J "
                  : m_pen.capStyle() == Qt::SquareCap ? "2 J "
                                                      : "0 J ";
        m_page += m_pen.joinStyle() == Qt::RoundJoin   ? "1 j "
                  : m_pen.joinStyle() == Qt::BevelJoin ? "2 j "
                                                       : "0 j ";
        appendNumber(m_page, std::max<qreal>(1, m_pen.miterLimit()));
        m_page += " M [";
        if (m_pen.style() != Qt::SolidLine) {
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

    void applyBrush()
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

    void paintCurrentPath(Qt::FillRule rule)
    {
        const bool fill = m_brush.style() != Qt::NoBrush;
        const bool stroke = m_pen.style() != Qt::NoPen;
        if (fill) {
            applyBrush();
        }
        if (stroke) {
            applyPen();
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
            m_page += "n\n";
        }
    }

    QByteArray imageName(const QImage& image, const QRect& part)
    {
        const QString key = QString::number(image.cacheKey()) + QLatin1Char('/') + QString::number(part.x()) +
                            QLatin1Char(',') + QString::number(part.y()) + QLatin1Char(',') +
                            QString::number(part.width()) + QLatin1Char(',') + QString::number(part.height());
        auto it = m_images.find(key);
        if (it != m_images.end()) {
            return it.value();
        }
        const QImage piece = part == image.rect() ? image : image.copy(part);
        const bool alpha = piece.hasAlphaChannel();
        const QImage rgb = piece.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB888);
        int mask = 0;
        QByteArray colors;
        colors.reserve(qsizetype(rgb.width()) * rgb.height() * 3);
        QByteArray alphas;
        for (int y = 0; y < rgb.height(); ++y) {
            if (alpha) {
                const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
                for (int x = 0; x < rgb.width(); ++x) {
                    const QRgb c = line[x];
                    colors.append(char(qRed(c)));
                    colors.append(char(qGreen(c)));
                    colors.append(char(qBlue(c)));
                    alphas.append(char(qAlpha(c)));
                }
            } else {
                colors.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
            }
        }
        const QByteArray size = "/Width " + QByteArray::number(rgb.width()) + "\n/Height " +
                                QByteArray::number(rgb.height()) + '\n';
        if (alpha) {
            mask = newObject();
            writeStream(mask, alphas,
                        "/Type /XObject\n/Subtype /Image\n" + size +
                            "/ColorSpace /DeviceGray\n/BitsPerComponent 8\n",
                        Z_DEFAULT_COMPRESSION);
        }
        const int object = newObject();
        const QByteArray dictionary = "/Type /XObject\n/Subtype /Image\n" + size +
                                      "/ColorSpace /DeviceRGB\n/BitsPerComponent 8\n" +
                                      (mask ? "/SMask " + QByteArray::number(mask) + " 0 R\n" : QByteArray());
        // A photograph is far smaller as JPEG, at a quality where the
        // difference does not show; flat pictures pack smaller exactly.
        QByteArray jpeg;
        if (!alpha && qsizetype(rgb.width()) * rgb.height() >= 64 * 64) {
            QBuffer buffer(&jpeg);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter writer(&buffer, "jpeg");
            writer.setQuality(94);
            if (!writer.write(rgb)) {
                jpeg.clear();
            }
        }
        const QByteArray packed = deflated(colors, Z_DEFAULT_COMPRESSION);
        if (!jpeg.isEmpty() && jpeg.size() < packed.size()) {
            writeObjectStart(object);
            write("<<\n" + dictionary + "/Filter /DCTDecode\n/Length " + QByteArray::number(jpeg.size()) +
                  "\n>>\nstream\n");
            write(jpeg);
            write("\nendstream\nendobj\n");
        } else {
            writeStream(object, colors, dictionary, Z_DEFAULT_COMPRESSION);
        }
        const QByteArray name = "Im" + QByteArray::number(object);
        m_images.insert(key, name);
        m_xobjects += '/' + name + ' ' + QByteArray::number(object) + " 0 R\n";
        return name;
    }

    // The index of the PDF font for `font`, or -1 when it cannot be embedded.
    int embeddedFont(const QRawFont& font)
    {
        const QString key = font.familyName() + QLatin1Char('\n') + font.styleName() + QLatin1Char('\n') +
                            QString::number(font.weight()) + QLatin1Char('\n') +
                            QString::number(font.style());
        const auto known = m_fontIndex.constFind(key);
        if (known != m_fontIndex.constEnd()) {
            return m_fonts[std::size_t(known.value())].font ? known.value() : -1;
        }
        Font entry;
        entry.key = key;
        entry.font = PdfEmbeddedFont::fromRawFont(font);
        if (entry.font) {
            entry.object = newObject();
        }
        const int index = int(m_fonts.size());
        m_fonts.push_back(std::move(entry));
        m_fontIndex.insert(key, index);
        return m_fonts.back().font ? index : -1;
    }

    // Ties each glyph to the characters it was shaped from: glyphs the
    // face's character map gives for a character take that character, and
    // any other glyph (a ligature, a contextual form) takes the characters up
    // to the next one that maps.
    static void recordCharacters(PdfEmbeddedFont& embedded, const QRawFont& font,
                                 const QList<quint32>& glyphs, const QString& text)
    {
        if (std::all_of(glyphs.cbegin(), glyphs.cend(), [&](quint32 g) { return embedded.knows(g); })) {
            return;
        }
        const QStringList characters = codePoints(text);
        QList<quint32> mapped(characters.size());
        for (qsizetype k = 0; k < characters.size(); ++k) {
            int count = 1;
            quint32 glyph = 0;
            if (font.glyphIndexesForChars(characters[k].constData(), int(characters[k].size()), &glyph,
                                          &count) &&
                count >= 1) {
                mapped[k] = glyph;
            }
        }
        qsizetype next = 0;
        for (qsizetype k = 0; k < glyphs.size(); ++k) {
            if (next < characters.size() && mapped[next] == glyphs[k]) {
                embedded.use(glyphs[k], characters[next++]);
                continue;
            }
            qsizetype end = characters.size();
            if (k + 1 < glyphs.size()) {
                end = next + 1;
                while (end < characters.size() && mapped[end] != glyphs[k + 1]) {
                    ++end;
                }
                if (end >= characters.size()) {
                    end = std::min(next + 1, characters.size());
                }
            }
            QString joined;
            for (qsizetype j = next; j < end; ++j) {
                // A page or line break drawn with its neighbour is no text.
                if (characters[j].size() != 1 || characters[j][0].category() != QChar::Other_Control) {
                    joined += characters[j];
                }
            }
            embedded.use(glyphs[k], joined);
            next = std::max(next, end);
        }
    }

    // Whether text that no run was announced for would fall wholly outside
    // the clip (Qt draws lines near the clip's edge that cannot show).
    bool outsideClip(const QPointF& p, const QTextItem& item) const
    {
        if (!m_clipEnabled || m_clips.isEmpty()) {
            return false;
        }
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        const QRectF device = m_matrix.mapRect(box);
        for (const QPainterPath& clip : m_clips) {
            if (!clip.boundingRect().intersects(device)) {
                return true;
            }
        }
        return false;
    }

    // The announced run drawn at `p`: the one starting there with the item's
    // width. Raised and lowered text (superscripts, subscripts) is drawn off
    // the baseline its run gives, so the nearest within half its size counts.
    ExpectedRun* findExpected(const QPointF& p, const QTextItem& item)
    {
        if (m_expected.empty()) {
            return nullptr;
        }
        const QPointF device = m_matrix.map(p);
        const qreal scale = std::sqrt(std::abs(m_matrix.determinant()));
        const qreal width = item.width() * scale;
        ExpectedRun* best = nullptr;
        qreal bestDistance = 0;
        const auto first = m_expectedAt.lower_bound(qint64(std::floor(device.y() - m_expectedReach)));
        const auto last = m_expectedAt.upper_bound(qint64(std::ceil(device.y() + m_expectedReach)));
        for (auto it = first; it != last; ++it) {
            ExpectedRun& candidate = m_expected[it->second];
            const QPointF at = m_expectedDevice[it->second];
            const qreal distance = std::abs(at.y() - device.y());
            if (!candidate.used && std::abs(at.x() - device.x()) < 0.5 &&
                (candidate.width < 0 || std::abs(candidate.width - width) < 0.5) &&
                distance <= candidate.reach && (!best || distance < bestDistance)) {
                best = &candidate;
                bestDistance = distance;
            }
        }
        return best;
    }

    void writeFonts()
    {
        for (std::size_t k = 0; k < m_fonts.size(); ++k) {
            Font& entry = m_fonts[k];
            if (!entry.font) {
                continue;
            }
            const PdfEmbeddedFont& font = *entry.font;
            // A subset's name starts with six capitals that differ between subsets.
            QByteArray tag;
            for (std::size_t n = k + 1, j = 0; j < 6; ++j, n /= 26) {
                tag += char('A' + n % 26);
            }
            const QByteArray name = tag + '+' + font.postScriptName();
            const int cidFont = newObject();
            const int descriptor = newObject();
            const int file = newObject();
            const int unicode = newObject();
            m_fontResources +=
                "/F" + QByteArray::number(qsizetype(k)) + ' ' + QByteArray::number(entry.object) + " 0 R\n";
            writeObjectStart(entry.object);
            write("<<\n/Type /Font\n/Subtype /Type0\n/BaseFont /" + name +
                  "\n/Encoding /Identity-H\n/DescendantFonts [" + QByteArray::number(cidFont) +
                  " 0 R]\n/ToUnicode " + QByteArray::number(unicode) + " 0 R\n>>\nendobj\n");
            writeObjectStart(cidFont);
            write("<<\n/Type /Font\n/Subtype /CIDFontType2\n/BaseFont /" + name +
                  "\n/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 "
                  ">>\n/FontDescriptor " +
                  QByteArray::number(descriptor) + " 0 R\n/CIDToGIDMap /Identity\n/W " + font.widthsArray() +
                  "\n>>\nendobj\n");
            writeObjectStart(descriptor);
            QByteArray text = "<<\n/Type /FontDescriptor\n/FontName /" + name + "\n/Flags " +
                              QByteArray(font.isItalic() ? "68" : "4") + "\n/FontBBox " + font.boundingBox() +
                              "\n/ItalicAngle " + QByteArray(font.isItalic() ? "-12" : "0") + "\n/Ascent ";
            appendNumber(text, font.ascent());
            text += "\n/Descent ";
            appendNumber(text, font.descent());
            text += "\n/CapHeight ";
            appendNumber(text, font.ascent());
            text += "\n/StemV 80\n/FontFile2 " + QByteArray::number(file) + " 0 R\n>>\nendobj\n";
            write(text);
            const QByteArray subset = font.subsetFile();
            writeStream(file, subset, "/Length1 " + QByteArray::number(subset.size()) + '\n',
                        Z_DEFAULT_COMPRESSION);
            writeStream(unicode, font.toUnicodeMap(), {}, Z_DEFAULT_COMPRESSION);
        }
    }

    void writeResources()
    {
        writeObjectStart(resourcesObject);
        QByteArray states;
        for (const auto& [key, name] : m_alphaStates) {
            states += '/' + name + " << /CA ";
            appendNumber(states, (key >> 8) / 255.0);
            states += " /ca ";
            appendNumber(states, (key & 0xff) / 255.0);
            states += " >>\n";
        }
        write("<<\n/ProcSet [/PDF /Text /ImageB /ImageC]\n/Font <<\n" + m_fontResources +
              ">>\n/XObject <<\n" + m_xobjects + ">>\n/ExtGState <<\n" + states + ">>\n>>\nendobj\n");
    }

    PdfPaintDevice& m_device;
    QIODevice* m_out;
    bool m_ok = true;
    qint64 m_written = 0;
    std::vector<qint64> m_objectOffsets;
    std::vector<int> m_pages;
    QByteArray m_page;
    bool m_pageOpen = false;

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

PdfPaintDevice::PdfPaintDevice(QIODevice* out) : m_engine(std::make_unique<PdfPaintEngine>(*this, out)) {}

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
        return int(std::lround(m_pageSize.width() / pointsPerUnit));
    case PdmHeight:
        return int(std::lround(m_pageSize.height() / pointsPerUnit));
    case PdmWidthMM:
        return int(std::lround(m_pageSize.width() * 25.4 / 72));
    case PdmHeightMM:
        return int(std::lround(m_pageSize.height() * 25.4 / 72));
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return resolution;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    }
    return 0;
}

void PdfPaintDevice::expectText(QPainter* painter, const QTextLayout& layout, const QPointF& origin,
                                const QRectF& clip)
{
    auto* engine = painter ? dynamic_cast<PdfPaintEngine*>(painter->paintEngine()) : nullptr;
    if (!engine) {
        return;
    }
    const QPointF at = origin + layout.position();
    const QTransform toDevice = painter->combinedTransform();
    for (int k = 0; k < layout.lineCount(); ++k) {
        const QTextLine line = layout.lineAt(k);
        if (clip.isValid() && !clip.intersects(line.rect().translated(at))) {
            continue;
        }
        engine->expect(line.glyphRuns(), at, toDevice);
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
    expectText(painter, *layout, origin, clip);
    const QPointF at = origin + layout->position();
    const QTransform toDevice = painter->combinedTransform();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        if (!format.isAnchor() || format.anchorHref().isEmpty()) {
            continue;
        }
        const int from = fragment.position() - block.position();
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
        expectText(painter, block, origin, clip);
    }
}

} // namespace tarno
