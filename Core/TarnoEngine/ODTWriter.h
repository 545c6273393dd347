#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/RichDocument.h"

namespace tarno {

// Writes a RichDocument as an OpenDocument text package (.odt, ODF 1.2):
// "mimetype" first and stored, the manifest, "content.xml" with automatic
// styles for the paragraph, character and table formatting, notes and
// comments, "styles.xml" with the headers and footers of its one master page,
// "settings.xml" when the spaces between paragraphs overlap, and the
// pictures under "Pictures/". Metadata is not written. A class of
// static functions only.
class ODTWriter
{
public:
    ODTWriter() = delete;

    // The package's bytes. Images whose bytes cannot be resolved are left
    // out. Throws what the package writer throws (FormatKitError,
    // std::filesystem::filesystem_error).
    static Bytes writeToData(const RichDocument& document);
};

} // namespace tarno
