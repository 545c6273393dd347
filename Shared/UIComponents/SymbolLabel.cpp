/*
 * The setters store a value and schedule a repaint, and each paint resolves the theme colour
 * afresh for this widget before SymbolImage strokes the symbol.
 */
#include "UIComponents/SymbolLabel.h"

#include "UIComponents/SymbolImage.h"

#include <QPainter>

#include <cmath>

namespace tarno {

SymbolLabel::SymbolLabel(const QString& symbol, qreal points, const AppearanceColor& color, QWidget* parent)
    : QWidget(parent), m_symbol(symbol), m_points(points), m_color(color)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolLabel::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolLabel::setColor(const AppearanceColor& color)
{
    m_color = color;
    update();
}

void SymbolLabel::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void SymbolLabel::setWeight(QFont::Weight weight)
{
    m_weight = weight;
    update();
}

// The square side is the point size plus a fifth, rounded up: 13 points give 15.6, so 16 x 16.
QSize SymbolLabel::sizeHint() const
{
    const int side = static_cast<int>(std::ceil(m_points * 1.2));
    return {side, side};
}

void SymbolLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = m_color.resolved(this);
    // Multiplying keeps the colour's own translucency: alpha 0.5 at opacity 0.5 draws at 0.25.
    color.setAlphaF(color.alphaF() * m_opacity);
    SymbolImage::paint(painter, m_symbol, rect(), color, m_points, m_weight);
}

} // namespace tarno
