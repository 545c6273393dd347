/*
 * Hands painting to the owner's callback and keeps a hover flag, which is set before the repaint
 * is requested so that a callback reading isHovering() sees the new state; an empty callback draws
 * nothing.
 */
#include "UIComponents/PaintedButton.h"

#include <QPainter>

namespace tarno {

PaintedButton::PaintedButton(Painter painter, QWidget* parent)
    : QAbstractButton(parent), m_painter(std::move(painter))
{
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
}

void PaintedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (m_painter)
        m_painter(painter, rect());
}

void PaintedButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void PaintedButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tarno
