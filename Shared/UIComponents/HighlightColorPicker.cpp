/*
 * Draws a two-part button and turns its clicks into highlight requests. A click on the left part
 * sends the shown colour straight out through colorChange; a click on the right part toggles a
 * popover, which calls choosePreset() or chooseNoHighlight() back on this object. Both store the
 * new colour first, then emit colorEdited, then colorChange, then close the popover. The paint
 * callbacks read the stored colours when they run, so a change needs no more than an update().
 */
#include "UIComponents/HighlightColorPicker.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/HighlightPopover.h"
#include "UIComponents/PaintedButton.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace tarno {

namespace {
constexpr QSize applySize(26, 30);
constexpr QSize chevronSize(14, 30);
constexpr QSizeF swatchSize(20, 18);
constexpr qreal swatchRadius = 3;
constexpr double matchTolerance = 0.05;
} // namespace

const std::vector<HighlightColorPicker::Preset>& HighlightColorPicker::presetColors()
{
    static const std::vector<Preset> presets = {
        {QStringLiteral("Yellow"), QColor::fromRgbF(1.0f, 0.95f, 0.4f)},
        {QStringLiteral("Green"), QColor::fromRgbF(0.6f, 0.95f, 0.55f)},
        {QStringLiteral("Cyan"), QColor::fromRgbF(0.55f, 0.9f, 1.0f)},
        {QStringLiteral("Pink"), QColor::fromRgbF(1.0f, 0.7f, 0.78f)},
        {QStringLiteral("Orange"), QColor::fromRgbF(1.0f, 0.8f, 0.4f)},
        {QStringLiteral("Purple"), QColor::fromRgbF(0.82f, 0.7f, 1.0f)},
        {QStringLiteral("Red"), QColor::fromRgbF(1.0f, 0.6f, 0.6f)},
        {QStringLiteral("Gray"), QColor::fromRgbF(0.85f, 0.85f, 0.85f)},
    };
    return presets;
}

HighlightColorPicker::HighlightColorPicker(std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), m_color(color),
      m_applyButton(new PaintedButton([this](QPainter& p, const QRect& r) { paintApplyButton(p, r); }, this)),
      m_chevronButton(
          new PaintedButton([this](QPainter& p, const QRect& r) { paintChevronButton(p, r); }, this))
{
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_applyButton, 0, Qt::AlignVCenter);
    layout->addWidget(m_chevronButton, 0, Qt::AlignVCenter);
    m_applyButton->setFixedSize(applySize);
    m_chevronButton->setFixedSize(chevronSize);
    m_applyButton->setToolTip(tr("Apply Highlight"));
    m_chevronButton->setToolTip(tr("Choose Highlight Color"));
    setFixedSize(applySize.width() + chevronSize.width(), applySize.height());
    connect(m_applyButton, &QAbstractButton::clicked, this, &HighlightColorPicker::applyClicked);
    connect(m_chevronButton, &QAbstractButton::clicked, this, [this] { setPopoverShown(!m_showPopover); });
}

// Emits nothing, so the owner can call it from a colorEdited handler without starting a loop. The
// remembered preset is left alone.
void HighlightColorPicker::setColor(std::optional<QColor> color)
{
    m_color = color;
    m_applyButton->update();
    if (m_popover)
        m_popover->refresh();
}

// The flag changes before close(), because closing hides the popover and its hideEvent() calls
// this method again with false; the early return ends that second call. Each opening makes a new
// popover, as a closed one deletes itself.
void HighlightColorPicker::setPopoverShown(bool shown)
{
    if (shown == m_showPopover)
        return;
    m_showPopover = shown;
    if (shown) {
        m_popover = new HighlightPopover(this);
        m_popover->showBelow(this);
    } else if (m_popover && m_popover->isVisible()) {
        m_popover->close();
    }
}

// Both colours are converted to RGB first, so one stored as HSV compares properly. Against
// Yellow's blue of 0.4, a blue of 0.44 still matches and 0.46 does not.
bool HighlightColorPicker::isSelected(const QColor& preset) const
{
    if (!m_color || !m_color->isValid() || !preset.isValid())
        return false;
    const QColor a = m_color->toRgb();
    const QColor b = preset.toRgb();
    return std::fabs(a.redF() - b.redF()) < matchTolerance &&
           std::fabs(a.greenF() - b.greenF()) < matchTolerance &&
           std::fabs(a.blueF() - b.blueF()) < matchTolerance;
}

void HighlightColorPicker::applyClicked()
{
    // The same fallback as in paintApplyButton(), so a click applies what the swatch shows. With
    // neither colour there is nothing to apply, and the click toggles the popover instead.
    const std::optional<QColor> shown = m_color ? m_color : m_lastAppliedColor;
    if (shown)
        emit colorChange(shown);
    else
        setPopoverShown(!m_showPopover);
}

void HighlightColorPicker::choosePreset(const QColor& preset)
{
    m_color = preset;
    m_lastAppliedColor = preset;
    m_applyButton->update();
    emit colorEdited(m_color);
    emit colorChange(preset);
    setPopoverShown(false);
}

// Keeps m_lastAppliedColor: after picking Green and then removing the highlight, the swatch still
// shows Green and the next click on the left part applies it again.
void HighlightColorPicker::chooseNoHighlight()
{
    m_color.reset();
    m_applyButton->update();
    emit colorEdited(m_color);
    emit colorChange(std::nullopt);
    setPopoverShown(false);
}

void HighlightColorPicker::paintApplyButton(QPainter& painter, const QRect& rect)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF swatch(QPointF(rect.center().x() + 0.5 - swatchSize.width() / 2,
                                rect.center().y() + 0.5 - swatchSize.height() / 2),
                        swatchSize);
    QPainterPath path;
    if (const std::optional<QColor> shown = m_color ? m_color : m_lastAppliedColor) {
        path.addRoundedRect(swatch, swatchRadius, swatchRadius);
        painter.fillPath(path, *shown);
    } else {
        // An empty swatch: a hairline drawn inside its edge.
        const QRectF inner = swatch.adjusted(0.5, 0.5, -0.5, -0.5);
        // The pen straddles the path by half a unit on both sides, so the 0.5 inset keeps the line
        // within the swatch, and a radius of 2.5 gives its outer edge the same 3 as the filled
        // form.
        path.addRoundedRect(inner, swatchRadius - 0.5, swatchRadius - 0.5);
        QColor border = SuiteTheme::textSecondary().resolved(this);
        border.setAlphaF(0.35f);
        painter.setPen(QPen(border, 1));
        painter.drawPath(path);
    }
    painter.setPen(SuiteTheme::textPrimary().resolved(this));
    painter.setFont(SuiteTheme::systemFont(12, QFont::DemiBold));
    painter.drawText(rect, Qt::AlignCenter, tr("A"));
}

void HighlightColorPicker::paintChevronButton(QPainter& painter, const QRect& rect)
{
    painter.setPen(SuiteTheme::textSecondary().resolved(this));
    painter.setFont(SuiteTheme::systemFont(11));
    painter.drawText(rect, Qt::AlignCenter, tr("▾"));
}

} // namespace tarno
