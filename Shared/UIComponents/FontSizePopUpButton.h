#pragma once

#include "UIComponents/PopUpButton.h"

namespace tarno {

// The size pop-up's own button type. It adds no behaviour: it exists so the
// size list can be told apart from the other pop-ups (by type) and so font
// changes sent through the application never resize or restyle it.
class FontSizePopUpButton : public PopUpButton
{
    Q_OBJECT
public:
    using PopUpButton::PopUpButton;
};

} // namespace tarno
