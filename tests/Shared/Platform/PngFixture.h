#pragma once

// A small PNG picture for the tests of readers and writers that carry
// pictures.

#include <QBuffer>
#include <QByteArray>
#include <QImage>

namespace tarno::test {

inline QByteArray pngBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return data;
}

} // namespace tarno::test
