#pragma once

namespace tarno::WindowAnimations {

// Whether the editor windows animate their chrome. Tests switch animations
// off: every transition then takes effect at once, and the window's fixed
// delays shrink to the next main-loop turn.
bool enabled();
void setEnabled(bool enabled);

// `milliseconds`, or 0 while animations are off.
int duration(int milliseconds);

} // namespace tarno::WindowAnimations
