/*
 * Passes the material, blending mode and state on to the base view's separate setters.
 * Construction goes through the same setEffect() and then turns emphasis on, which setEffect()
 * does not touch.
 */
#include "UIComponents/VisualEffectBackground.h"

namespace tarno {

VisualEffectBackground::VisualEffectBackground(Material material, BlendingMode blendingMode, State state,
                                               QWidget* parent)
    : VisualEffectView(parent)
{
    setEffect(material, blendingMode, state);
    setEmphasized(true);
}

void VisualEffectBackground::setEffect(Material material, BlendingMode blendingMode, State state)
{
    setMaterial(material);
    setBlendingMode(blendingMode);
    setState(state);
}

} // namespace tarno
