#pragma once

// Framed paragraphs between the editor's text and RTF: the model's frame
// as the RTF layer's placement words state it, and back.

#include "Platform/RtfParagraphExtras.h"
#include "TarnoEngine/RichDocument.h"

namespace tarno {

RtfFrame rtfFrameOf(const FramePlacement& frame);
FramePlacement framePlacementOf(const RtfFrame& frame);

} // namespace tarno
