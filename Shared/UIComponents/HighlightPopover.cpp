/*
 * Fills the pop-up window with a button per preset and a row that removes the highlight. It holds
 * no colour of its own: painting asks the picker which preset is current, and clicks are handed to
 * the picker, which stores the choice, emits the signals and closes this window. The picker is
 * held through a QPointer and tested before each use. When the window hides for whatever reason,
 * hideEvent() brings the picker's open flag back in step.
 */
#include "UIComponents/HighlightPopover.h"

#include "Themes/SuiteTheme.h"
#include "UIComponents/HighlightColorPicker.h"
#include "UIComponents/PaintedButton.h"
#include "UIComponents/SymbolImage.h"

#include <QGridLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tarno {

namespace {
// These values depend on each other: four swatches of 28 and three gaps of 6 take 130, which is
// the width of 150 less a padding of 10 on both sides.
constexpr int contentWidth = 150;
constexpr int padding = 10;
constexpr int swatchSide = 28;
constexpr int gridSpacing = 6;
constexpr int columns = 4;
constexpr qreal swatchRadius = 4;
const QColor systemGray(142, 142, 147);
} // namespace

HighlightPopover::HighlightPopover(HighlightColorPicker* picker) : PopoverFrame(picker), m_picker(picker)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::NoFocus);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(contentMargins(padding));
    layout->setSpacing(8);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(gridSpacing);
    grid->setVerticalSpacing(gridSpacing);
    int index = 0;
    for (const HighlightColorPicker::Preset& preset : HighlightColorPicker::presetColors()) {
        const QColor color = preset.color;
        const QString name = preset.name;
        auto* swatch = new PaintedButton(
            [this, color, name](QPainter& painter, const QRect& rect) {
                painter.setRenderHint(QPainter::Antialiasing);
                const bool marked = isMarked(name);
                // The inset is half the pen width, so the outline stays inside the button: a
                // marked swatch has a box from 1 to 27 and a 2-wide line covering 0 to 2 at the
                // left edge.
                const qreal inset = marked ? 1.0 : 0.5;
                const QRectF box = QRectF(rect).adjusted(inset, inset, -inset, -inset);
                QPainterPath path;
                path.addRoundedRect(box, swatchRadius, swatchRadius);
                painter.fillPath(path, color);
                QColor outline = marked ? SuiteTheme::accentBlue().resolved(this) : systemGray;
                if (!marked)
                    outline.setAlphaF(0.3f);
                painter.setPen(QPen(outline, marked ? 2.0 : 1.0));
                painter.drawPath(path);
            },
            this);
        // The name is also the key that swatch() searches by, and isMarked() finds the preset by
        // it, so preset names must be unique.
        swatch->setObjectName(name);
        swatch->setToolTip(name);
        swatch->setFixedSize(swatchSide, swatchSide);
        connect(swatch, &QAbstractButton::clicked, this, [this, color] {
            if (m_picker)
                m_picker->choosePreset(color);
        });
        // Fills row by row in preset order: index 5, Purple, goes to row 1, column 1.
        grid->addWidget(swatch, index / columns, index % columns);
        m_swatches.push_back(swatch);
        ++index;
    }
    layout->addLayout(grid);

    m_noHighlight = new PaintedButton(
        [this](QPainter& painter, const QRect& rect) {
            painter.setRenderHint(QPainter::Antialiasing);
            QPainterPath path;
            path.addRoundedRect(QRectF(rect), swatchRadius, swatchRadius);
            QColor fill = systemGray;
            fill.setAlphaF(0.1f);
            painter.fillPath(path, fill);
            const QColor secondary = SuiteTheme::textSecondary().resolved(this);
            const QFont font = SuiteTheme::systemFont(11);
            const QString text = tr("No Highlight");
            const int textWidth = QFontMetrics(font).horizontalAdvance(text);
            const int symbolSide = 12;
            const int spacing = 4;
            // Symbol, gap and text are centred as one group. With a text 64 wide the group is 12 +
            // 4 + 64 = 80, so it starts 40 left of the centre.
            const int left = rect.center().x() - (symbolSide + spacing + textWidth) / 2;
            SymbolImage::paint(
                painter, QStringLiteral("xmark.circle"),
                QRectF(left, rect.center().y() - symbolSide / 2.0 + 0.5, symbolSide, symbolSide), secondary,
                11);
            painter.setFont(font);
            painter.setPen(secondary);
            painter.drawText(QRect(left + symbolSide + spacing, rect.top(), textWidth + 2, rect.height()),
                             Qt::AlignVCenter | Qt::AlignLeft, text);
        },
        this);
    m_noHighlight->setObjectName(QStringLiteral("noHighlight"));
    // 150 - 2 * 10 = 130, as wide as the swatch grid. The height follows the font the row is
    // painted with, so the two font sizes must change together.
    m_noHighlight->setFixedSize(contentWidth - 2 * padding,
                                QFontMetrics(SuiteTheme::systemFont(11)).height() + 8);
    connect(m_noHighlight, &QAbstractButton::clicked, this, [this] {
        if (m_picker)
            m_picker->chooseNoHighlight();
    });
    layout->addWidget(m_noHighlight);

    setFixedWidth(contentWidth);
    adjustSize();
}

// The "No Highlight" row is left out because its look does not depend on the picker's colour.
void HighlightPopover::refresh()
{
    for (QAbstractButton* swatch : m_swatches)
        swatch->update();
}

QAbstractButton* HighlightPopover::swatch(const QString& presetName) const
{
    for (QAbstractButton* swatch : m_swatches) {
        if (swatch->objectName() == presetName)
            return swatch;
    }
    return nullptr;
}

// Goes from the name to the preset's colour and lets the picker compare it. An unknown name or a
// picker that is gone gives false.
bool HighlightPopover::isMarked(const QString& presetName) const
{
    if (!m_picker)
        return false;
    for (const HighlightColorPicker::Preset& preset : HighlightColorPicker::presetColors()) {
        if (preset.name == presetName)
            return m_picker->isSelected(preset.color);
    }
    return false;
}

void HighlightPopover::mousePressEvent(QMouseEvent* event)
{
    // A press on the picker that closes the popover must not reach the picker
    // as well, or its chevron would open the popover again at once.
    if (m_picker && !rect().contains(event->position().toPoint())) {
        // Compared in global coordinates, since the popover is a window of its own and its local
        // positions mean nothing to the picker.
        const QRect pickerArea(m_picker->mapToGlobal(QPoint(0, 0)), m_picker->size());
        if (pickerArea.contains(event->globalPosition().toPoint()))
            setAttribute(Qt::WA_NoMouseReplay);
    }
    // The attribute has to be set by now, because handling this press can close the popover.
    // Closing resets the picker's flag to false, so a replayed press on the chevron would toggle
    // it back to true.
    PopoverFrame::mousePressEvent(event);
}

void HighlightPopover::hideEvent(QHideEvent* event)
{
    PopoverFrame::hideEvent(event);
    // Covers a close the picker did not ask for, such as a click elsewhere; without it the next
    // chevron click would only clear a stale flag. If the picker started the close, its flag is
    // already false and the call returns at once. The comparison stops an old popover from closing
    // a newer one.
    if (m_picker && m_picker->popover() == this)
        m_picker->setPopoverShown(false);
}

} // namespace tarno
