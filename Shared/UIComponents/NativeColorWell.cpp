/*
 * Wraps a ColorWell in a fixed-size widget that it fills completely: reads and writes of the
 * colour go straight to the inner well, and each pick is emitted as colorEdited and then
 * colorChange.
 */
#include "UIComponents/NativeColorWell.h"

#include "UIComponents/ColorWell.h"


namespace tarno {

NativeColorWell::NativeColorWell(const QColor& color, int width, int height, QWidget* parent)
    : QWidget(parent), m_well(new ColorWell(color, this))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(width, height);
    m_well->setGeometry(0, 0, width, height);
    connect(m_well, &ColorWell::colorPicked, this, [this](const QColor& picked) {
        emit colorEdited(picked);
        emit colorChange(picked);
    });
}

QColor NativeColorWell::color() const
{
    return m_well->color();
}

void NativeColorWell::setColor(const QColor& color)
{
    m_well->setColor(color);
}

} // namespace tarno
