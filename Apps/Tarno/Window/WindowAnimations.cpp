/*
 * Holds one switch for the whole process, on at start, that turns requested durations into 0 while
 * off.
 */
#include "Window/WindowAnimations.h"

namespace tarno::WindowAnimations {

namespace {
bool animationsOn = true;
}

bool enabled()
{
    return animationsOn;
}

void setEnabled(bool enabled)
{
    animationsOn = enabled;
}

int duration(int milliseconds)
{
    return animationsOn ? milliseconds : 0;
}

} // namespace tarno::WindowAnimations
