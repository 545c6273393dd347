#pragma once

// A framed paragraph in the editor's text: the renderer keeps the model's
// frame under TextKeys::paragraphFrame on the block format, which the
// paged layout places the paragraph's lines by and a save writes back.

#include "TarnoEngine/RichDocument.h"

#include <QString>

#include <optional>

class QTextBlockFormat;

namespace tarno {

// "name=value" per stated field, joined by ";", e.g. "xAlign=2;wrap=2".
QString framePlacementValue(const FramePlacement& frame);
// The frame of such a value; fields that do not read keep their defaults.
FramePlacement framePlacementFromValue(const QString& value);

// The frame a block keeps; absent when it keeps none.
std::optional<FramePlacement> blockFrame(const QTextBlockFormat& format);
// Keeps `frame` on the block; none clears it.
void setBlockFrame(QTextBlockFormat& format, const std::optional<FramePlacement>& frame);

} // namespace tarno
