#pragma once

#include <QIcon>
#include <QString>

namespace tarno {

// A menu or button icon drawn from a named symbol (SymbolImage) each time it
// is painted, in the application palette's text colour of that moment, so it
// follows a switch between light and dark and stays sharp at any scale.
QIcon symbolIcon(const QString& name);

} // namespace tarno
