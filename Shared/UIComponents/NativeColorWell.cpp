#include "UIComponents/NativeColorWell.h"

#include "UIComponents/ColorWell.h"

#include <QHBoxLayout>

namespace tarno {

NativeColorWell::NativeColorWell(const QColor& color, int width, int height, QWidget* parent)
    : QWidget(parent), m_well(new ColorWell(color, this))
{
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_well);
    m_well->setFixedSize(width, height);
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
