#pragma once

// The picture bytes tests feed to readers, pastes and image commands.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QSize>
#include <QtEndian>

#include <cstdint>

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

namespace metafile {

template <class T> void put(QByteArray& data, T value)
{
    char bytes[sizeof(T)];
    qToLittleEndian(value, bytes);
    data.append(bytes, qsizetype(sizeof(T)));
}

} // namespace metafile

// A Windows metafile file, as pictures of Word documents come: a placeable
// header bounding a window of `width` by `height` units, `unitsPerInch` to
// the inch, and records that set that window and draw one line across it.
inline QByteArray wmfData(std::int16_t width = 1000, std::int16_t height = 500,
                          std::uint16_t unitsPerInch = 1000)
{
    using metafile::put;
    QByteArray records;
    const auto record = [&records](std::uint16_t function, std::int16_t y, std::int16_t x) {
        put<std::uint32_t>(records, 5);
        put<std::uint16_t>(records, function);
        put<std::int16_t>(records, y);
        put<std::int16_t>(records, x);
    };
    record(0x020B, 0, 0);          // the window's origin
    record(0x020C, height, width); // its extent
    record(0x0213, height, width); // a line to its far corner
    put<std::uint32_t>(records, 3);
    put<std::uint16_t>(records, 0); // the end
    QByteArray header;
    put<std::uint16_t>(header, 1);
    put<std::uint16_t>(header, 9);
    put<std::uint16_t>(header, 0x0300);
    put<std::uint32_t>(header, std::uint32_t((18 + records.size()) / 2));
    put<std::uint16_t>(header, 0);
    put<std::uint32_t>(header, 5);
    put<std::uint16_t>(header, 0);
    QByteArray file;
    put<std::uint32_t>(file, 0x9AC6CDD7);
    put<std::uint16_t>(file, 0);
    for (const std::int16_t side : {std::int16_t(0), std::int16_t(0), width, height})
        put<std::int16_t>(file, side);
    put<std::uint16_t>(file, unitsPerInch);
    put<std::uint32_t>(file, 0);
    std::uint16_t checksum = 0;
    for (qsizetype k = 0; k < file.size(); k += 2)
        checksum ^= qFromLittleEndian<std::uint16_t>(file.constData() + k);
    put<std::uint16_t>(file, checksum);
    return file + header + records;
}

// An enhanced metafile of a header framing `widthHimetric` by
// `heightHimetric` hundredths of a millimetre, and its end.
inline QByteArray emfData(std::int32_t widthHimetric = 2540, std::int32_t heightHimetric = 1270)
{
    using metafile::put;
    QByteArray file;
    put<std::uint32_t>(file, 1);  // the header record
    put<std::uint32_t>(file, 88); // its size
    for (const std::int32_t side : {0, 0, 99, 49})
        put<std::int32_t>(file, side); // bounds, in device pixels
    for (const std::int32_t side : {0, 0, widthHimetric, heightHimetric})
        put<std::int32_t>(file, side); // the frame
    file += " EMF";
    put<std::uint32_t>(file, 0x10000);
    put<std::uint32_t>(file, 88 + 20); // the whole file
    put<std::uint32_t>(file, 2);       // records
    put<std::uint16_t>(file, 1);       // handles
    put<std::uint16_t>(file, 0);
    for (const std::uint32_t value : {0u, 0u, 0u, 1024u, 768u, 320u, 240u})
        put<std::uint32_t>(file, value);
    for (const std::uint32_t value : {14u, 20u, 0u, 16u, 20u})
        put<std::uint32_t>(file, value); // the end record
    return file;
}

} // namespace tarno::test
