#pragma once

// Faces a document names that are not installed here. Left to the font
// machinery, any such face is drawn in the desktop's default sans-serif,
// whatever it was: a serif body set in a sans face of other widths breaks
// its lines, and so its pages, elsewhere than its author saw. What the file
// says of the face (its class, pitch, classification numbers, character
// set) picks an installed face of the same kind instead.

#include "TarnoEngine/FontFaceDescription.h"

#include <QString>
#include <QStringList>

#include <vector>

// fontconfig's FcPattern, named here without its header.
struct _FcPattern;

namespace tarno {

// The family fontconfig draws the pattern's request with, after its
// configured and default substitutions; empty when nothing matches. The
// pattern is changed by the substitutions and stays the caller's.
QString matchedFamily(_FcPattern* pattern);

// The installed family fontconfig matches to the description, best first by
// the face's own name, then by that name without the character-set suffix
// older systems added ("Times New Roman Cyr" is "Times New Roman" for
// Cyrillic), then by its kind; nothing when the face is installed, has a
// substitute of its own, or is a symbol face (whose characters no other
// face draws alike).
QString substituteFamilyFor(const FontFaceDescription& face);

// Remembers the faces a document describes for the rest of the process, so
// that its text, its headers and footers, and later documents naming them
// find their substitutes. Safe from any thread.
void rememberDescribedFaces(const std::vector<FontFaceDescription>& faces);

// What is known of a face the document names, for the font table a save
// writes: the description a file read in this process gave it, else, for an
// installed face, its kind and pitch as fontconfig classes it; else the
// name alone.
FontFaceDescription describedFace(const QString& family);

// The families text in `family` is drawn with: the name as written (it is
// what the text keeps and writes), then the substitute a described face
// has, which the drawing falls to while the name is not installed.
QStringList drawnFamilies(const QString& family);

} // namespace tarno
