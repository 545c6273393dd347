/*
 * Paints a symbol over a rounded tint, both derived at paint time from the active and hover flags.
 * Enter and leave events flip the hover flag, while setActive() is called from outside; a click
 * does not change the active state by itself. Colours are resolved against this widget on each
 * call, so none is cached.
 */
#include "UIComponents/TbHoverButton.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/SymbolImage.h"

#include <QPainter>
#include <QPainterPath>

namespace tarno {

namespace {
constexpr qreal tintOpacity = 0.15;
constexpr qreal symbolPoints = 13;
const QColor systemGray(142, 142, 147);
} // namespace

TbHoverButton::TbHoverButton(const QString& icon, const QString& label, bool isActive, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon), m_label(label), m_active(isActive)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(sizeHint());
    setToolTip(label);
    setAccessibleName(label);
}

void TbHoverButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

QColor TbHoverButton::backgroundColor() const
{
    QColor color;
    if (m_active)
        color = SuiteTheme::accentBlue().resolved(this);
    else if (m_hovering)
        color = systemGray;
    else
        return Qt::transparent;
    // Only the two tints get here. The idle case returns earlier because Qt::transparent is black
    // with zero alpha, and setting 0.15 on it would paint a faint black.
    color.setAlphaF(tintOpacity);
    return color;
}

QColor TbHoverButton::foregroundColor() const
{
    // Hovering changes only the background; the symbol's colour depends on the active flag alone.
    return m_active ? SuiteTheme::accentBlue().resolved(this) : SuiteTheme::textPrimary().resolved(this);
}

void TbHoverButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), SuiteTheme::inputRadius, SuiteTheme::inputRadius);
    painter.fillPath(path, backgroundColor());
    SymbolImage::paint(painter, m_icon, rect(), foregroundColor(), symbolPoints);
}

void TbHoverButton::enterEvent(QEnterEvent* event)
{
    m_hovering = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TbHoverButton::leaveEvent(QEvent* event)
{
    m_hovering = false;
    update();
    QAbstractButton::leaveEvent(event);
}

} // namespace tarno
