#pragma once

#include <QStringView>

namespace tarno {

// Whether the text holds characters of a right-to-left or complex script
// (Hebrew, Arabic and the scripts after them up to Tibetan, and the Hebrew
// and Arabic presentation forms), which word processors set in a run's
// complex-script face and size rather than its own.
inline bool containsComplexScript(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x0590 && u <= 0x0FFF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFF))
            return true;
    }
    return false;
}

} // namespace tarno
