#pragma once

#include <QGraphicsEffect>

class QVariantAnimation;

namespace tarno {

// Draws its widget scaled to 0.97 about the centre while pressed and at full
// size otherwise, easing between the two over the theme's press duration.
class PressRecessEffect : public QGraphicsEffect
{
    Q_OBJECT
public:
    explicit PressRecessEffect(QObject* parent = nullptr);

    void setPressed(bool pressed);
    bool isPressed() const { return m_pressed; }
    // The scale being drawn now (it moves while the animation runs).
    qreal scale() const { return m_scale; }

protected:
    void draw(QPainter* painter) override;

private:
    bool m_pressed = false;
    qreal m_scale = 1.0;
    QVariantAnimation* m_animation;
};

} // namespace tarno
