#pragma once

// The face a paragraph's style gives its text, kept by the renderer under
// TextKeys::styleFont on the block format: the paged layout sets a line of
// nothing but spaces as tall as this face.

#include <QFont>

#include <optional>

class QTextBlockFormat;

namespace tarno {

// The face of a block that keeps one; absent for one that keeps none or a
// value that does not read.
std::optional<QFont> blockStyleFont(const QTextBlockFormat& format);
// Keeps the families, size, weight and slant of `font` on the block.
void setBlockStyleFont(QTextBlockFormat& format, const QFont& font);

} // namespace tarno
