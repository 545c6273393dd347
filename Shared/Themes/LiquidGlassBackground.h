#pragma once

#include "Themes/VisualEffectView.h"

namespace tarno {

// The chrome's translucent background: follows its window's active state and
// is emphasized. Place it under a widget's content, or let placeBehind()
// size it to a widget and keep it at the back.
class LiquidGlassBackground : public VisualEffectView
{
    Q_OBJECT
public:
    LiquidGlassBackground(Material material, BlendingMode blendingMode, QWidget* parent = nullptr);

    // Puts a background filling `target` behind all of target's children.
    static LiquidGlassBackground* placeBehind(QWidget* target, Material material, BlendingMode blendingMode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace tarno
