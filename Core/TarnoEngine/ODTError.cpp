/*
 * Builds the reader's exceptions: each factory fixes the kind, and the private constructor
 * composes the what() text from kind and detail, then keeps both for callers.
 */
#include "TarnoEngine/ODTError.h"

#include <utility>

namespace tarno {
namespace {

std::string describe(ODTError::Kind kind, const std::string& detail)
{
    switch (kind) {
    case ODTError::Kind::xmlParsingFailed:
        return "Failed to parse ODT XML: " + detail;
    case ODTError::Kind::missingRequiredPart:
        return "Required part missing from ODT: " + detail;
    case ODTError::Kind::documentTooLarge:
        return "This document is too large to open: it holds " + detail + ".";
    }
    // Reached only by a value outside the enumerators, since the switch covers all three.
    return detail;
}

} // namespace

// The base is initialised before the members, so describe() reads detail before it is moved from.
ODTError::ODTError(Kind kind, std::string detail)
    : std::runtime_error(describe(kind, detail)), m_kind(kind), m_detail(std::move(detail))
{
}

ODTError ODTError::xmlParsingFailed(const std::string& detail)
{
    return ODTError(Kind::xmlParsingFailed, detail);
}

ODTError ODTError::missingRequiredPart(const std::string& path)
{
    return ODTError(Kind::missingRequiredPart, path);
}

ODTError ODTError::documentTooLarge(const std::string& limit)
{
    return ODTError(Kind::documentTooLarge, limit);
}

} // namespace tarno
