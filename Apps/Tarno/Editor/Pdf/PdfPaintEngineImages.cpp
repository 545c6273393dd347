/*
 * Splits a picture into its pixels, stored as an object of their own, and a short instruction in
 * `m_page` that places it. `drawImage` crops the source to the image, asks `imageName` for the
 * object's name and scales it into the target. `imageName` looks in `m_images` and encodes and
 * writes the picture when it is new. This may happen in the middle of a page, because the page's
 * operators stay in memory until the page ends.
 */
#include "Editor/Pdf/PdfPaintEngine.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPixmap>

#include <zlib.h>

namespace tarno {

// Pictures: each distinct image (or part of one) written once as an image
// object, with its alpha as a soft mask, and placed wherever it is drawn.

void PdfPaintEngine::drawPixmap(const QRectF& rect, const QPixmap& pixmap, const QRectF& source)
{
    drawImage(rect, pixmap.toImage(), source, Qt::AutoColor);
}

void PdfPaintEngine::drawImage(const QRectF& rect, const QImage& image, const QRectF& source,
                               Qt::ImageConversionFlags)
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
    // Set outside the `q` and `Q` below, so this alpha outlasts the picture; the cleared flags
    // make the next shape write its own.
    if (m_opacity < 1) {
        m_page += alphaState(1, m_opacity) + " gs\n";
        m_penSet = m_brushSet = m_textColorSet = false;
    }
    // PDF draws a picture into a unit square with its top at 1, while y runs down here, so the
    // height is negated and the bottom left corner is the origin: 300 by 150 at (100, 200) gives
    // `300 0 0 -150 100 350 cm`.
    m_page += "q ";
    appendNumber(m_page, rect.width());
    m_page += " 0 0 ";
    appendNumber(m_page, -rect.height());
    m_page += ' ';
    appendPoint(rect.bottomLeft());
    m_page += "cm /" + name + " Do Q\n";
}

QByteArray PdfPaintEngine::imageName(const QImage& image, const QRect& part)
{
    // Qt changes an image's cache key when its pixels change, so an edited image is written anew.
    // The part is in the key because each crop becomes its own object.
    const QString key = QString::number(image.cacheKey()) + QLatin1Char('/') + QString::number(part.x()) +
                        QLatin1Char(',') + QString::number(part.y()) + QLatin1Char(',') +
                        QString::number(part.width()) + QLatin1Char(',') + QString::number(part.height());
    auto it = m_images.find(key);
    if (it != m_images.end()) {
        return it.value();
    }
    const QImage piece = part == image.rect() ? image : image.copy(part);
    const bool alpha = piece.hasAlphaChannel();
    // ARGB32 is not premultiplied, as the soft mask needs: colours already multiplied by their
    // alpha would be darkened a second time.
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
            // Scan lines are padded to four bytes, so just the pixels are taken: at width 5, 15
            // bytes of 16.
            colors.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
        }
    }
    const QByteArray size =
        "/Width " + QByteArray::number(rgb.width()) + "\n/Height " + QByteArray::number(rgb.height()) + '\n';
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
    // Packed here to compare sizes; if that fails, `packed` is empty and the JPEG is not chosen. A
    // chosen JPEG bypasses `writeStream`, which would deflate it on top.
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

} // namespace tarno
