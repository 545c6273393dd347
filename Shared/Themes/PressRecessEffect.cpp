/*
 * Flipping the pressed state starts an animation whose every step stores a new scale and requests
 * a repaint, which draws the source through that scale.
 */
#include "Themes/PressRecessEffect.h"

#include "Themes/SuiteTheme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace tarno {

namespace {
constexpr qreal pressedScale = 0.97;
}

PressRecessEffect::PressRecessEffect(QObject* parent)
    : QGraphicsEffect(parent), m_animation(new QVariantAnimation(this))
{
    // The theme gives seconds and Qt takes milliseconds: 0.08 becomes 80.
    m_animation->setDuration(static_cast<int>(SuiteTheme::pressAnimDuration * 1000));
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_scale = value.toReal();
        update();
    });
}

void PressRecessEffect::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    m_animation->stop();
    // Starting from the current scale avoids a jump when a press is reversed midway: released at
    // 0.98, it eases from 0.98 to 1.0.
    m_animation->setStartValue(m_scale);
    m_animation->setEndValue(pressed ? pressedScale : 1.0);
    m_animation->start();
}

void PressRecessEffect::draw(QPainter* painter)
{
    if (qFuzzyCompare(m_scale, 1.0)) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset);
    const QRectF bounds(offset, pixmap.deviceIndependentSize());
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Scaling about the centre keeps the shrink even: a source 100 wide loses 1.5 on each side at
    // 0.97.
    painter->translate(bounds.center());
    painter->scale(m_scale, m_scale);
    painter->translate(-bounds.center());
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace tarno
