#pragma once

#include "FormatKit/Bytes.h"

namespace tarno {

// Removes from UTF-8 text every character that XML 1.0 does not allow (the
// control characters other than tab, line feed and carriage return, U+FFFE
// and U+FFFF), which some producers leave in package parts and which would
// otherwise make the whole part unreadable. Text that is not valid UTF-8 is
// returned unchanged; so is text with nothing to remove, without a copy.
Bytes removeDisallowedXmlCharacters(Bytes text);

} // namespace tarno
