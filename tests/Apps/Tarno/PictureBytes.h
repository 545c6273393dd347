#pragma once

// The picture bytes tests feed to readers, pastes and image commands.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>

namespace tarno::test {

// A small picture of one colour, encoded as PNG.
inline QByteArray pngData(int width, int height, const QColor& color = Qt::darkCyan)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

inline QByteArray pngData(QSize pixels, const QColor& color = Qt::darkCyan)
{
    return pngData(pixels.width(), pixels.height(), color);
}

} // namespace tarno::test
