#pragma once

// The page a new document takes from the preferences.

#include "TarnoEngine/RichDocument.h"

namespace tarno {

class Preferences;

// The paper a new document takes from `preferences` (size and orientation)
// with the custom margins they hold, whichever margin preset is chosen and
// whether or not the margins leave room for text.
PageSetup customMarginsPage(const Preferences& preferences);

} // namespace tarno
