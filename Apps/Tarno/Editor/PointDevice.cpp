#include "Editor/PointDevice.h"

#include <QImage>

// Exported by QtGui: the dpi that QTextEngine scales tab positions against.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace tarno {

QPaintDevice* pointDevice()
{
    static QImage device = [] {
        QImage image(4, 4, QImage::Format_RGB32);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

qreal tabPositionScale()
{
    return qt_defaultDpiY() / 72.0;
}

} // namespace tarno
