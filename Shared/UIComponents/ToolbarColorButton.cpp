/*
 * Draws a label, a chevron and a colour bar by hand and turns mouse presses into colour signals.
 * The child well holds the current colour, so color() reads it from there, while m_shownColor
 * caches what the bar paints: the display colour if one is set, otherwise the well's colour. A
 * pick in the well refreshes that cache and then emits both signals; a press on the body emits
 * colorChange alone. The setters funnel into updateColor(), which emits neither signal itself.
 */
#include "UIComponents/ToolbarColorButton.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/ColorWell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace tarno {

namespace {
constexpr QSize buttonSize(38, 30);
constexpr QSizeF barSize(18, 4);
constexpr qreal barRadius = 1.5;
// The well lies over the strip and takes its clicks, yet stays unseen.
constexpr qreal wellOpacity = 0.011;
} // namespace

ToolbarColorButton::ToolbarColorButton(const QString& label, const QFont& labelFont, const QColor& color,
                                       std::optional<QColor> displayColor, bool isHighlightStyle,
                                       QWidget* parent)
    : QWidget(parent), m_label(label), m_labelFont(labelFont), m_displayColor(displayColor),
      m_shownColor(displayColor.value_or(color)), m_isHighlightStyle(isHighlightStyle),
      m_colorWell(new ColorWell(color, this))
{
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(buttonSize);
    m_colorWell->setDrawingOpacity(wellOpacity);
    // Placed here as well as in resizeEvent(), because Qt holds back a hidden widget's resize
    // event until it is shown. At the fixed width of 38 the well covers x 24 to 37.
    m_colorWell->setGeometry(width() - stripWidth, 0, stripWidth, height());
    connect(m_colorWell, &ColorWell::colorPicked, this, [this](const QColor& picked) {
        // A display colour outranks the pick on the bar, so the cache follows the pick only when
        // there is none.
        if (!m_displayColor)
            m_shownColor = picked;
        update();
        emit colorEdited(picked);
        emit colorChange(picked);
    });
}

QColor ToolbarColorButton::color() const
{
    return m_colorWell->color();
}

void ToolbarColorButton::updateColor(const QColor& color, std::optional<QColor> displayColor,
                                     bool isHighlightStyle)
{
    m_isHighlightStyle = isHighlightStyle;
    if (m_colorWell->color() != color)
        m_colorWell->setColor(color);
    m_displayColor = displayColor;
    // With a blue display colour, changing the colour from red to green updates the well but
    // leaves the bar blue, so no repaint is asked for.
    const QColor shown = displayColor.value_or(color);
    if (shown != m_shownColor) {
        m_shownColor = shown;
        update();
    }
}

void ToolbarColorButton::setColor(const QColor& color)
{
    updateColor(color, m_displayColor, m_isHighlightStyle);
}

void ToolbarColorButton::setDisplayColor(std::optional<QColor> displayColor)
{
    updateColor(m_colorWell->color(), displayColor, m_isHighlightStyle);
}

void ToolbarColorButton::resizeEvent(QResizeEvent*)
{
    m_colorWell->setGeometry(width() - stripWidth, 0, stripWidth, height());
}

void ToolbarColorButton::mousePressEvent(QMouseEvent* event)
{
    // Accepted whatever the button, so that a right or middle press does not travel on to the
    // parent widget.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    const QRect strip(width() - stripWidth, 0, stripWidth, height());
    // A press on the strip that is delivered to the button itself is handed on to the well.
    if (strip.contains(event->position().toPoint())) {
        m_colorWell->click();
        return;
    }
    // The body re-applies the well's colour; the owner's colour is not written.
    emit colorChange(m_colorWell->color());
}

void ToolbarColorButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);

    // Label: centred 4 points left of and 3 points above the middle.
    painter.setFont(m_labelFont);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF labelMetrics(m_labelFont);
    // The box is exactly as large as the text, so its corner decides where the label lands: one 10
    // points wide starts at x 19 - 4 - 5 = 10.
    const QSizeF labelSize(labelMetrics.horizontalAdvance(m_label), labelMetrics.height());
    painter.drawText(
        QRectF(QPointF(centre.x() - 4 - labelSize.width() / 2, centre.y() - 3 - labelSize.height() / 2),
               labelSize),
        Qt::AlignCenter, m_label);

    // Chevron: 2 points in from the right edge, 2 points below the middle.
    const QFont chevronFont = SuiteTheme::systemFont(11);
    const QString chevron = QStringLiteral("▾");
    const QFontMetricsF chevronMetrics(chevronFont);
    const QSizeF chevronSize(chevronMetrics.horizontalAdvance(chevron), chevronMetrics.height());
    QColor secondary = palette().color(QPalette::WindowText);
    secondary.setAlphaF(0.5f);
    painter.setFont(chevronFont);
    painter.setPen(secondary);
    painter.drawText(
        QRectF(QPointF(width() - 2 - chevronSize.width(), centre.y() + 2 - chevronSize.height() / 2),
               chevronSize),
        Qt::AlignCenter, chevron);

    // Colour bar: 18 x 4, centred 4 points left of the middle, 4 above the bottom.
    const QRectF bar(QPointF(centre.x() - 4 - barSize.width() / 2, height() - 4 - barSize.height()), barSize);
    // At 38 x 30 the bar runs from x 6 to 24 and from y 22 to 26, so it ends where the strip
    // begins.
    QPainterPath path;
    path.addRoundedRect(bar, barRadius, barRadius);
    painter.fillPath(path, m_shownColor);
}

} // namespace tarno
