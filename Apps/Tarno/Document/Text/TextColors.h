#pragma once

// Fixed colours that the renderer writes into the text and the conversion
// back recognises, so that they never reach a saved file as formatting the
// user chose. Everything else appearance-dependent is left unset in the text
// and resolved from the palette when drawn.

#include <QColor>

namespace tarno {

// Text left without a colour of its own, and whatever else is drawn on the
// page in the text's colour (rules, picture placeholders, formulas). The page
// keeps the light appearance whatever the system's, so this is not the
// palette's text colour, which is light in a dark appearance.
inline QColor pageTextColor()
{
    return QColor(Qt::black);
}
// The foreground of links and footnote markers.
inline QColor linkColor()
{
    return QColor(0x00, 0x68, 0xDA);
}
// The secondary label role ("Quote", "Caption", "Definition" text).
inline QColor secondaryLabelColor()
{
    return QColor(0x80, 0x80, 0x80);
}
// The background of a commented range (yellow at 35 %).
inline QColor commentHighlightColor()
{
    return QColor(255, 204, 0, 89);
}
// The underline colour of a commented range (orange at 50 %).
inline QColor commentUnderlineColor()
{
    return QColor(255, 149, 0, 128);
}

} // namespace tarno
