#pragma once

// The bounds every font size keeps (TarnoEngine/FontSizeBounds.h), applied
// to editor text where it comes in from outside the engine's readers: Qt's
// HTML reader, a paste and the editor's own clipboard form. The layout then
// never meets a size its fonts cannot be measured at.

class QTextDocument;
class QTextFormat;

namespace tarno {

// The format's point and pixel sizes brought within the bounds. A size that
// is no number above zero, or held as another type (Qt would read a string
// of digits as one), is removed: the text then takes the size around it.
// Returns whether the format changed.
bool boundFontSizes(QTextFormat& format);

// The same for every character and paragraph mark of `text`. A text whose
// sizes all lie within the bounds is not walked, only its distinct formats
// looked at.
void boundFontSizes(QTextDocument& text);

} // namespace tarno
