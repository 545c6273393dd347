#pragma once

#include <QStringList>

namespace tarno {

// The installed font families, sorted by plain character-code comparison.
// Built once, on first use, and shared by every family picker, so a window
// opens fast even with hundreds of families installed. Main thread only.
class FontFamilyList
{
public:
    FontFamilyList() = delete;

    static const QStringList& families();
};

} // namespace tarno
