/*
 * Draws a centred title over a background that appears only while the pointer is inside. Enter and
 * leave events keep the hover flag and schedule the repaint that shows it. The size comes from the
 * title and the font set in the constructor, so the layout follows the text rather than a fixed
 * width.
 */
#include "UIComponents/TbTextButton.h"

#include "Themes/SuiteTheme.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarno {

namespace {
constexpr int minimumSide = 24;
constexpr qreal hoverOpacity = 0.15;
const QColor systemGray(142, 142, 147);
} // namespace

TbTextButton::TbTextButton(const QString& text, const QString& label, QWidget* parent)
    : QAbstractButton(parent), m_label(label)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(SuiteTheme::systemFont(11, QFont::Medium));
    setText(text);
    setToolTip(label);
    setAccessibleName(label);
    // Fixed in both directions, so a layout neither stretches nor squeezes the button away from
    // sizeHint().
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Rounds the measured text up so no fraction of a pixel is lost, then applies the minimum to each
// side separately: a title 30.2 wide and 13.5 high gives 31 x 24.
QSize TbTextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const int textWidth = static_cast<int>(std::ceil(metrics.horizontalAdvance(text())));
    const int textHeight = static_cast<int>(std::ceil(metrics.height()));
    return {std::max(minimumSide, textWidth), std::max(minimumSide, textHeight)};
}

QColor TbTextButton::backgroundColor() const
{
    if (!m_hovering)
        return Qt::transparent;
    QColor color = systemGray;
    color.setAlphaF(hoverOpacity);
    return color;
}

void TbTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), SuiteTheme::inputRadius, SuiteTheme::inputRadius);
    painter.fillPath(path, backgroundColor());
    painter.setPen(SuiteTheme::textPrimary().resolved(this));
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void TbTextButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TbTextButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tarno
