/*
 * Builds the engine's exceptions: the factories pass a kind and a detail to the private
 * constructor, which composes the message once for what() and keeps both values for callers to
 * inspect.
 */
#include "TarnoEngine/EngineError.h"

namespace tarno {
namespace {

std::string describe(EngineError::Kind kind, const std::string& detail)
{
    switch (kind) {
    case EngineError::Kind::unsupportedFormat:
        return "Unsupported file format: ." + detail;
    case EngineError::Kind::notImplemented:
        return detail + " is not yet implemented";
    case EngineError::Kind::encodingError:
        return "Could not read file encoding";
    case EngineError::Kind::lokNotAvailable:
        return "LibreOfficeKit is not available";
    }
    return {};
}

} // namespace

// The base class is initialised before the members, so the message is composed while the detail
// still holds its text; only then is it moved.
EngineError::EngineError(Kind kind, std::string detail)
    : std::runtime_error(describe(kind, detail)), m_kind(kind), m_detail(std::move(detail))
{
}

EngineError EngineError::unsupportedFormat(const std::string& extension)
{
    return {Kind::unsupportedFormat, extension};
}

EngineError EngineError::notImplemented(const std::string& what)
{
    return {Kind::notImplemented, what};
}

EngineError EngineError::encodingError()
{
    return {Kind::encodingError, {}};
}

EngineError EngineError::lokNotAvailable()
{
    return {Kind::lokNotAvailable, {}};
}

} // namespace tarno
