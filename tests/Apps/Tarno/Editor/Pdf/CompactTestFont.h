#pragma once

// Builds OpenType faces with PostScript (CFF) outlines for the tests, so
// that the PDF writer meets such a face whatever this machine has
// installed: the outlines of the printable ASCII characters are copied
// from an installed TrueType face.

#include <QByteArray>
#include <QString>

namespace tarno::test {

struct CompactFontOptions
{
    QString family;
    // Glyphs keyed by character ids (as East Asian faces are), with ids
    // that differ from the glyph indexes; otherwise keyed by names.
    bool cidKeyed = false;
    // Each glyph program ends in a local subroutine.
    bool subroutines = false;
    // A CFF table to carry instead of the one built from those settings,
    // for the same glyphs.
    QByteArray compactTable = {};
};

// The glyph that stands for `c`, a printable ASCII character, in such a
// face.
inline quint32 compactGlyph(char c)
{
    return quint32(c - 31);
}

// The face's file; load it with QFontDatabase::addApplicationFontFromData.
QByteArray makeCompactFont(const CompactFontOptions& options);

} // namespace tarno::test
