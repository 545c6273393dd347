#pragma once

class QKeyEvent;

namespace tarno {

// Alt with a key that would type (Alt+F, Alt+Shift+1) is the desktop's key
// for a menu: the window's menu bar takes those it has a menu for, and a
// text never types the others. AltGr, which types characters on many
// keyboards, is no such key, and neither is Ctrl+Alt.
bool isMenuKey(const QKeyEvent& key);

} // namespace tarno
