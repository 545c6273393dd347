#include "UIComponents/FontFamilyList.h"

#include <QFontDatabase>

#include <algorithm>

namespace tarno {

const QStringList& FontFamilyList::families()
{
    static const QStringList list = [] {
        QStringList names = QFontDatabase::families();
        // QString's operator< compares UTF-16 code units: case-sensitive, by
        // character codes, as the list is meant to be ordered.
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        return names;
    }();
    return list;
}

} // namespace tarno
