#pragma once

// The content types a package's "[Content_Types].xml" gives its parts: an
// Override by part name, else a Default by the name's extension. Part names
// and extensions compare without regard to letter case, as the packaging
// rules say.

#include "FormatKit/Bytes.h"

#include <map>
#include <string>
#include <string_view>

namespace tarno {

class DocxContentTypes
{
public:
    // Malformed XML keeps what was read before the error.
    static DocxContentTypes parse(const Bytes& xml);

    // The type of a part ("word/media/a.png"); empty when neither an
    // Override nor a Default names one.
    std::string typeOf(std::string_view partPath) const;

private:
    std::map<std::string, std::string> m_defaults;  // by extension, lower case
    std::map<std::string, std::string> m_overrides; // by part name without "/", lower case
};

} // namespace tarno
