#pragma once

#include "FormatKit/Bytes.h"
#include "TarnoEngine/FontFaceDescription.h"

#include <memory>
#include <vector>

namespace tarno {

// The faces a package's font table part describes, in part order.
class DocxFontTableParser
{
public:
    DocxFontTableParser() = delete;

    // Malformed XML keeps what was read before the error.
    static std::vector<FontFaceDescription> parse(const Bytes& xml);

    // The font table of a whole package, found as the main part names it;
    // none when the package is no package or has no readable table.
    static std::vector<FontFaceDescription> parsePackage(std::shared_ptr<const Bytes> package);
};

} // namespace tarno
