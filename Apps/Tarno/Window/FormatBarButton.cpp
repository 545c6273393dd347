/*
 * Paints the format bar's square icon buttons and the thin dividers between its controls. A
 * button's look comes from three flags: active, dim and hovered. The setters and the enter and
 * leave handlers change a flag and ask for a repaint, and the paint handler turns the flags into
 * opacity, background and symbol colour. Theme colours are resolved against the widget at each
 * use, so none is stored.
 */
#include "Window/FormatBarButton.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/SymbolImage.h"

#include <QPainter>
#include <QPainterPath>

namespace tarno {

namespace {
constexpr qreal activeTint = 0.1;
constexpr qreal symbolPoints = 14;
constexpr int dividerHeight = 20;
constexpr int dividerPadding = 4;

class FormatBarDivider : public QWidget
{
public:
    explicit FormatBarDivider(QWidget* parent) : QWidget(parent)
    {
        // The widget is 1 + 2 * 4 = 9 wide and the line is painted at x = 4, which leaves 4 clear
        // on each side.
        setFixedSize(1 + 2 * dividerPadding, dividerHeight);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(QRect(dividerPadding, 0, 1, height()), SuiteTheme::dividerColor().resolved(this));
    }
};
} // namespace

FormatBarButton::FormatBarButton(const QString& icon, const QString& help, QWidget* parent)
    : QAbstractButton(parent), m_icon(icon)
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(side, side);
    setToolTip(help);
    setAccessibleName(help);
    setObjectName(icon);
}

void FormatBarButton::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    update();
}

void FormatBarButton::setDim(bool dim)
{
    if (dim == m_dim)
        return;
    m_dim = dim;
    update();
}

QColor FormatBarButton::backgroundColor() const
{
    // Active is tested first, so an active button keeps its tint while the pointer is over it.
    if (m_active) {
        QColor tint = SuiteTheme::accentBlue().resolved(this);
        tint.setAlphaF(activeTint);
        return tint;
    }
    if (m_hovered) {
        // The bar is painted in the window colour itself, so the hover is a
        // step away from it: darker in light, lighter in dark.
        const QColor window = SuiteTheme::windowBg().resolved(this);
        // A light window grey of 240 becomes about 222 (240 / 1.08), a dark one of 40 becomes 64
        // (40 * 1.6).
        return window.lightness() >= 128 ? window.darker(108) : window.lighter(160);
    }
    return Qt::transparent;
}

QColor FormatBarButton::foregroundColor() const
{
    return m_active ? SuiteTheme::accentBlue().resolved(this) : SuiteTheme::textPrimary().resolved(this);
}

void FormatBarButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so a dim button fades its background and its symbol alike.
    painter.setOpacity(drawnOpacity());
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), SuiteTheme::inputRadius, SuiteTheme::inputRadius);
    painter.fillPath(path, backgroundColor());
    SymbolImage::paint(painter, m_icon, rect(), foregroundColor(), symbolPoints);
}

void FormatBarButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void FormatBarButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

QWidget* makeFormatBarDivider(QWidget* parent)
{
    auto* divider = new FormatBarDivider(parent);
    divider->setObjectName(QStringLiteral("formatBarDivider"));
    return divider;
}

} // namespace tarno
