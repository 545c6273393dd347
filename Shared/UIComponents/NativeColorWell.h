#pragma once

#include <QColor>
#include <QWidget>

namespace tarno {

class ColorWell;

// A colour swatch for inspector rows (32 x 22 by default) that opens the
// shared colour dialog. Every colour the user moves through becomes the
// swatch's colour first and is then reported.
class NativeColorWell : public QWidget
{
    Q_OBJECT
public:
    explicit NativeColorWell(const QColor& color = Qt::black, int width = 32, int height = 22,
                             QWidget* parent = nullptr);

    QColor color() const;
    void setColor(const QColor& color);

    ColorWell* well() const { return m_well; }

signals:
    void colorEdited(const QColor& color);
    void colorChange(const QColor& color);

private:
    ColorWell* m_well;
};

} // namespace tarno
