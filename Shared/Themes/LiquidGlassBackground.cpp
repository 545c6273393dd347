/*
 * Sets up an emphasized backdrop that follows window activity, and can tie it to a target widget,
 * whose resize events it filters to keep filling it.
 */
#include "Themes/LiquidGlassBackground.h"

#include <QEvent>

namespace tarno {

LiquidGlassBackground::LiquidGlassBackground(Material material, BlendingMode blendingMode, QWidget* parent)
    : VisualEffectView(parent)
{
    setMaterial(material);
    setBlendingMode(blendingMode);
    setState(State::followsWindowActiveState);
    setEmphasized(true);
}

LiquidGlassBackground* LiquidGlassBackground::placeBehind(QWidget* target, Material material,
                                                          BlendingMode blendingMode)
{
    auto* background = new LiquidGlassBackground(material, blendingMode, target);
    background->setGeometry(target->rect());
    background->lower();
    // A child added to an already visible parent stays hidden until it is shown explicitly.
    background->show();
    target->installEventFilter(background);
    return background;
}

bool LiquidGlassBackground::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    // False passes the event on, so the target still handles its own resize.
    return false;
}

} // namespace tarno
