#pragma once

// Fonts of the editor's text. Family names are kept exactly as a document
// names them (they round-trip through every writer); only drawing substitutes
// installed families for names this system lacks.

#include <QFont>
#include <QString>

namespace tarno {

// Installs the drawing substitutions once per process; the application calls
// it at start-up, before any document is shown. Safe to call again.
//   "SF Pro"                      -> the system's general UI family
//   "SF Mono", "Menlo", "Courier" -> DejaVu Sans Mono (a true monospace face)
//   "Helvetica"                   -> Liberation Sans, then Nimbus Sans
//   "Georgia"                     -> DejaVu Serif
// QFont::family() still answers the name as written afterwards.
void installFontSubstitutions();

// The desktop's default sans-serif family as fontconfig resolves it here
// ("DejaVu Sans", say): the family of new text unless the user chose
// another, a name every program on this system can find.
QString defaultSansFamily();

// The family that stands for "the system font" in the editor's text: runs in
// it carry no font name when converted back to the model.
QString systemFontFamily();
bool isSystemFontFamily(const QString& family);

// The system font at a size in points, at normal weight.
QFont systemFont(double pointSize);

// The family new text is written in for a preferred name: the name itself
// when it is installed or has a substitute, else the system family.
QString installedFamilyOr(const QString& family);

} // namespace tarno
