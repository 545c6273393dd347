#pragma once

#include <QAbstractButton>

#include <functional>

namespace tarno {

// A plain button (no bezel) whose look is drawn by its owner, and whose whole
// rectangle takes clicks. It tracks hovering for owners that draw a hover
// look, and never takes keyboard focus.
class PaintedButton : public QAbstractButton
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRect&)>;

    explicit PaintedButton(Painter painter, QWidget* parent = nullptr);

    bool isHovering() const { return m_hovering; }
    QSize sizeHint() const override { return minimumSize().expandedTo({1, 1}); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Painter m_painter;
    bool m_hovering = false;
};

} // namespace tarno
