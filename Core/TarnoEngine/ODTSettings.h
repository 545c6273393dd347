#pragma once

// The package's "settings.xml": the document-wide layout options that the
// model holds and the format states there rather than in any style.

#include "FormatKit/Bytes.h"
#include "TarnoEngine/RichDocument.h"

#include <string>

namespace tarno::odtsettings {

// The part for `document`; empty when it needs none, so that a document
// with nothing to say there is written as before.
std::string settingsXml(const RichDocument& document);

// Takes what `settings` states into `document`; markup it cannot read
// changes nothing.
void readSettings(const Bytes& settings, RichDocument& document);

} // namespace tarno::odtsettings
