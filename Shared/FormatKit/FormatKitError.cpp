/*
 * Builds the package layer's exceptions: each factory fixes the kind, and the constructor composes
 * the message for what() from kind and detail.
 */
#include "FormatKit/FormatKitError.h"

namespace tarno {
namespace {

std::string describe(FormatKitError::Kind kind, const std::string& detail)
{
    switch (kind) {
    case FormatKitError::Kind::fileNotFoundInArchive:
        return "File not found in archive: " + detail;
    case FormatKitError::Kind::xmlParsingFailed:
        return "XML parsing failed: " + detail;
    case FormatKitError::Kind::invalidArchive:
        return "The file is not a valid ZIP archive";
    }
    // Reached only by a value outside the enumerators.
    return {};
}

} // namespace

// The base is initialised before the members, so describe() reads `detail` before it is moved
// from.
FormatKitError::FormatKitError(Kind kind, std::string detail)
    : std::runtime_error(describe(kind, detail)), m_kind(kind), m_detail(std::move(detail))
{
}

FormatKitError FormatKitError::fileNotFoundInArchive(const std::string& path)
{
    return {Kind::fileNotFoundInArchive, path};
}

FormatKitError FormatKitError::xmlParsingFailed(const std::string& detail)
{
    return {Kind::xmlParsingFailed, detail};
}

FormatKitError FormatKitError::invalidArchive()
{
    return {Kind::invalidArchive, {}};
}

} // namespace tarno
