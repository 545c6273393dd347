/*
 * Turns a formula's SVG into an inline text object and draws it. formulaImageFromSvg measures the
 * SVG, formulaFormat stores it in a character format beside its LaTeX and a PNG rendering, and the
 * handler paints it from that format alone. The handler has to be registered with a layout before
 * that layout can size or draw formulas. The colour of a formula that follows the text is settled
 * at each drawing, while its PNG is fixed when the format is made.
 */
#include "Document/Text/FormulaAttachment.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>
#include <QTextDocument>

namespace tarno {

namespace {

// Pixels per point of the PNG kept for writers: sharp when printed.
constexpr double pngScale = 3;
const char* const handlerName = "tarnoFormulaHandler";

// The root element's colour attribute, which currentColor follows.
QByteArray withRootColor(const QByteArray& svg, const QColor& color)
{
    // The space before "color" keeps attributes such as stop-color from matching, and only a
    // six-digit value is replaced.
    static const QRegularExpression rootColor(QStringLiteral("^(<svg[^>]*?\\scolor=\")#[0-9a-fA-F]{6}\""));
    QString text = QString::fromUtf8(svg);
    const QString name = color.name(QColor::HexRgb);
    const QRegularExpressionMatch match = rootColor.match(text);
    // Without such an attribute, one is put in by replacing the first four characters, so the SVG
    // has to begin with "<svg".
    if (match.hasMatch())
        text.replace(match.capturedStart(), match.capturedLength(),
                     match.captured(1) + name + QLatin1Char('"'));
    else
        text.replace(0, 4, QStringLiteral("<svg color=\"") + name + QLatin1Char('"'));
    return text.toUtf8();
}

QByteArray pngOf(const QByteArray& svg, QSizeF size)
{
    QSvgRenderer renderer(svg);
    // Rounded up and at least one pixel, as an empty image can't be painted: 20.5 by 10 points
    // gives 62 by 30 pixels.
    QImage image(qMax(1, qCeil(size.width() * pngScale)), qMax(1, qCeil(size.height() * pngScale)),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the image is saved.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

} // namespace

// The viewBox counts 1000 units to the em, with y = 0 on the baseline and y growing downwards. "0
// -750 2000 1000" at 12 points is 24 wide and 12 high, with a descent of (-750 + 1000) / 1000 * 12
// = 3.
std::optional<FormulaImage> formulaImageFromSvg(const QByteArray& svg, double pointSize)
{
    static const QRegularExpression viewBox(QStringLiteral("^<svg[^>]*?\\sviewBox=\"([^\"]*)\""));
    const QRegularExpressionMatch match = viewBox.match(QString::fromUtf8(svg.left(4096)));
    if (!match.hasMatch() || pointSize <= 0)
        return std::nullopt;
    const QStringList numbers =
        match.captured(1).split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts);
    if (numbers.size() != 4)
        return std::nullopt;
    bool ok[4];
    const double y = numbers[1].toDouble(&ok[0]);
    const double w = numbers[2].toDouble(&ok[1]);
    const double h = numbers[3].toDouble(&ok[2]);
    numbers[0].toDouble(&ok[3]);
    // Written as !(w > 0) so that NaN is refused along with zero and negative sizes.
    if (!ok[0] || !ok[1] || !ok[2] || !ok[3] || !(w > 0) || !(h > 0) || w > maxEms * 1000 ||
        h > maxEms * 1000)
        return std::nullopt;
    FormulaImage image;
    image.svg = svg;
    image.size = QSizeF(w / 1000 * pointSize, h / 1000 * pointSize);
    // A box that ends above the baseline gets a descent of 0, not a negative one.
    image.descent = std::max(0.0, (y + h) / 1000 * pointSize);
    return image;
}

QTextCharFormat formulaFormat(const FormulaImage& image, const QString& latex, const QColor& color)
{
    QTextCharFormat format;
    format.setObjectType(TextObjects::formula);
    format.setProperty(FormulaProperties::svg, image.svg);
    format.setProperty(FormulaProperties::descent, image.descent);
    format.setProperty(FormulaProperties::followsTextColor, !color.isValid());
    format.setProperty(QTextFormat::ImageWidth, image.size.width());
    format.setProperty(QTextFormat::ImageHeight, image.size.height());
    setValue(format, TextKeys::mathLatex, latex);
    // Only the PNG's copy is recoloured, black when no colour is given; the SVG stored above stays
    // as it came.
    const QByteArray png =
        pngOf(withRootColor(image.svg, color.isValid() ? color : QColor(Qt::black)), image.size);
    const ImageRun run =
        ImageRun::withData(Bytes(png.cbegin(), png.cend()), image.size.width(), image.size.height());
    format.setProperty(imageRunProperty, QVariant::fromValue(run));
    return format;
}

bool isFormula(const QTextFormat& format)
{
    return format.objectType() == TextObjects::formula;
}

void registerFormulaHandler(QTextDocument* document)
{
    if (document)
        registerFormulaHandler(document, document->documentLayout());
}

void registerFormulaHandler(QTextDocument* document, QAbstractTextDocumentLayout* layout)
{
    if (!document || !layout)
        return;
    // Looked up by name among the document's own children, so registering again, or for another
    // layout, reuses one handler and its cached renderers.
    auto* handler =
        document->findChild<FormulaAttachmentCell*>(QLatin1String(handlerName), Qt::FindDirectChildrenOnly);
    if (!handler) {
        handler = new FormulaAttachmentCell(document); // owned by the document
        handler->setObjectName(QLatin1String(handlerName));
    }
    layout->registerHandler(TextObjects::formula, handler);
}

FormulaAttachmentCell::FormulaAttachmentCell(QObject* parent) : QObject(parent) {}

FormulaAttachmentCell::~FormulaAttachmentCell() = default;

QSizeF FormulaAttachmentCell::intrinsicSize(QTextDocument*, int, const QTextFormat& format)
{
    return objectSize(format);
}

void FormulaAttachmentCell::drawObject(QPainter* painter, const QRectF& rect, QTextDocument*, int,
                                       const QTextFormat& format)
{
    QByteArray svg = format.property(FormulaProperties::svg).toByteArray();
    if (svg.isEmpty())
        return;
    // Recoloured before the lookup, so the cache is keyed by the coloured SVG and a new text
    // colour gets a renderer of its own.
    if (format.boolProperty(FormulaProperties::followsTextColor))
        svg = withRootColor(svg, pageTextColor());
    // Formulas are few; a text full of them just starts the cache over.
    if (m_renderers.size() > 512 && !m_renderers.contains(svg))
        m_renderers.clear();
    // A new key starts with a null pointer, filled just below. The reference is taken after the
    // clearing above, which would leave it dangling.
    std::shared_ptr<QSvgRenderer>& renderer = m_renderers[svg];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(svg);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    renderer->render(painter, rect);
    painter->restore();
}

} // namespace tarno
