/*
 * Accepts Alt, with or without Shift, when the key event carries printable text; Ctrl or Meta
 * rules it out.
 */
#include "Editor/MenuKeys.h"

#include <QKeyEvent>

namespace tarno {

bool isMenuKey(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers();
    if (!(modifiers & Qt::AltModifier) || (modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        return false;
    const QString text = key.text();
    return !text.isEmpty() && text.front().isPrint();
}

} // namespace tarno
