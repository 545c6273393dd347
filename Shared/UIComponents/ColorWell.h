#pragma once

#include <QAbstractButton>
#include <QColor>

namespace tarno {

// A colour swatch that opens the shared colour dialog when clicked and takes
// the colours the user picks there while it is the active well. A click on
// an active well deactivates it again. Never takes keyboard focus.
class ColorWell : public QAbstractButton
{
    Q_OBJECT
public:
    explicit ColorWell(const QColor& color = Qt::black, QWidget* parent = nullptr);
    ~ColorWell() override;

    QColor color() const { return m_color; }
    // Sets the shown colour without reporting it.
    void setColor(const QColor& color);

    bool isActive() const { return m_active; }
    void setActive(bool active);

    // How strongly the swatch is drawn (1 = fully); a nearly invisible well can
    // lie over another control and still take its clicks.
    void setDrawingOpacity(qreal opacity);
    qreal drawingOpacity() const { return m_drawingOpacity; }

    // Called by the colour panel for every colour the user moves through.
    void takeColorFromPanel(const QColor& color);

    QSize sizeHint() const override { return {32, 22}; }

signals:
    // The user picked a colour in the panel; color() already holds it.
    void colorPicked(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void toggleActivation();

    QColor m_color;
    bool m_active = false;
    qreal m_drawingOpacity = 1.0;
};

} // namespace tarno
