#pragma once

#include "UIComponents/PopoverFrame.h"

#include <QPointer>

#include <vector>

class QAbstractButton;

namespace tarno {

class HighlightColorPicker;

// The highlight picker's popover: the eight presets in a grid of four columns
// (each swatch named and tooltipped after its preset, the one matching the
// picker's colour outlined in the accent colour) and a "No Highlight" row.
// A pop-up window that hangs below the picker with its arrow pointing up at
// it, and closes when the user clicks elsewhere. Deletes itself when closed.
class HighlightPopover : public PopoverFrame
{
    Q_OBJECT
public:
    explicit HighlightPopover(HighlightColorPicker* picker);

    // Redraws the swatch marks after the picker's colour changed.
    void refresh();

    QAbstractButton* swatch(const QString& presetName) const;
    QAbstractButton* noHighlightButton() const { return m_noHighlight; }
    // Whether the swatch of a preset is outlined as the current colour.
    bool isMarked(const QString& presetName) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QPointer<HighlightColorPicker> m_picker;
    std::vector<QAbstractButton*> m_swatches;
    QAbstractButton* m_noHighlight;
};

} // namespace tarno
