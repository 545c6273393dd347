#pragma once

#include "Themes/VisualEffectView.h"

namespace tarno {

// A translucent background whose material, blending and active state the
// caller chooses (an inactive one stays inactive when its window becomes
// active). Emphasized from the start.
class VisualEffectBackground : public VisualEffectView
{
    Q_OBJECT
public:
    VisualEffectBackground(Material material, BlendingMode blendingMode, State state,
                           QWidget* parent = nullptr);

    // Sets all three again; the emphasis stays as made.
    void setEffect(Material material, BlendingMode blendingMode, State state);
};

} // namespace tarno
