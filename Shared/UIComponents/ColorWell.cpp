/*
 * Paints a colour swatch and shares activation with ColorPanel. A click asks the panel to activate
 * or release this well; the panel answers through setActive(), the one place m_active changes, and
 * then delivers picks through takeColorFromPanel().
 */
#include "UIComponents/ColorWell.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/ColorPanel.h"

#include <QPainter>
#include <QPainterPath>

namespace tarno {

ColorWell::ColorWell(const QColor& color, QWidget* parent) : QAbstractButton(parent), m_color(color)
{
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QAbstractButton::clicked, this, &ColorWell::toggleActivation);
}

ColorWell::~ColorWell()
{
    // Runs while this is still a complete ColorWell, because the panel calls setActive(false) back
    // on it if it is the active one.
    ColorPanel::deactivate(this);
}

void ColorWell::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void ColorWell::setActive(bool active)
{
    // Ends the mutual calls with the panel: deactivate() calls setActive(false) again, which
    // returns here because m_active was already updated.
    if (active == m_active)
        return;
    m_active = active;
    if (!active)
        ColorPanel::deactivate(this);
    update();
}

void ColorWell::setDrawingOpacity(qreal opacity)
{
    m_drawingOpacity = opacity;
    update();
}

void ColorWell::takeColorFromPanel(const QColor& color)
{
    m_color = color;
    update();
    emit colorPicked(color);
}

void ColorWell::toggleActivation()
{
    if (m_active)
        ColorPanel::deactivate(this);
    else
        ColorPanel::activate(this);
}

void ColorWell::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_drawingOpacity);
    // The half-pixel inset keeps a 1-wide border inside the widget: 32 by 22 gives a 31 by 21
    // path.
    const QRectF swatch = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = SuiteTheme::inputRadius;
    QPainterPath path;
    path.addRoundedRect(swatch, radius, radius);
    // A checkerboard under translucent colours, so their alpha shows.
    if (m_color.alpha() < 255) {
        painter.save();
        painter.setClipPath(path);
        for (int y = 0; y < height(); y += 4)
            for (int x = 0; x < width(); x += 4)
                painter.fillRect(x, y, 4, 4, ((x + y) / 4) % 2 ? QColor(204, 204, 204) : Qt::white);
        painter.restore();
    }
    painter.fillPath(path, m_color);
    const QColor border =
        m_active ? SuiteTheme::accentBlue().resolved(this) : SuiteTheme::dividerColor().resolved(this);
    painter.setPen(QPen(border, m_active ? 2.0 : 1.0));
    painter.drawPath(path);
}

} // namespace tarno
