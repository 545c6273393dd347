#pragma once

// Fonts as the commands see them. A run "has a font" when its format names a
// family; every font a command writes carries family, size, weight and
// italic. Family names stay as written; which faces a name offers is read
// from the installed family it is drawn with (see installFontSubstitutions).

#include <QFont>
#include <QString>
#include <QTextCharFormat>

#include <optional>

namespace tarno {

// The font of a format, or nothing when the format names no family.
std::optional<QFont> fontOf(const QTextCharFormat& format);
// Writes family, size, weight and italic of `font` into `format`.
void setFont(QTextCharFormat& format, const QFont& font);

// "Helvetica" 12, else the system font at 12: the font a command uses when
// the typing attributes or a run have none.
QFont fallbackReferenceFont();

bool isBold(const QFont& font);
// Bold sets QFont::Bold, not bold QFont::Normal.
QFont withBold(QFont font, bool bold);
QFont withItalic(QFont font, bool italic);

// The installed family a name is drawn with: the name itself when it is
// installed, else its first installed substitute; empty for an unknown name.
QString drawnFamily(const QString& family);
// Whether the family (as written) offers a face with these traits.
bool hasFace(const QString& family, bool bold, bool italic);
// A font of the family (kept as written) with the traits at a size, when the
// family offers such a face.
std::optional<QFont> fontWithTraits(const QString& family, bool bold, bool italic, qreal pointSize);

} // namespace tarno
