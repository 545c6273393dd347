/*
 * Builds the DOCX reader's exceptions. Each named factory pairs a kind with a detail, and the
 * private constructor makes the message from the two and keeps both for the catcher to query.
 */
#include "TarnoEngine/DocxError.h"

namespace tarno {
namespace {

std::string describe(DocxError::Kind kind, const std::string& detail)
{
    switch (kind) {
    case DocxError::Kind::xmlParsingFailed:
        return "Failed to parse DOCX XML: " + detail;
    case DocxError::Kind::missingRequiredPart:
        return "Required part missing from DOCX: " + detail;
    case DocxError::Kind::notImplemented:
        return detail + " is not yet implemented";
    case DocxError::Kind::passwordProtected:
        return "This document is password-protected.";
    case DocxError::Kind::documentTooLarge:
        return "This document is too large to open: it holds " + detail + ".";
    }
    // The switch names every kind, so only a value outside the enumeration gets here.
    return {};
}

} // namespace

// The base class is initialised before the members, so the message is made from detail before
// detail is moved away.
DocxError::DocxError(Kind kind, std::string detail)
    : std::runtime_error(describe(kind, detail)), m_kind(kind), m_detail(std::move(detail))
{
}

DocxError DocxError::xmlParsingFailed(const std::string& detail)
{
    // The replacement happens before construction, so detail() also gives "Unknown", not just
    // what().
    return {Kind::xmlParsingFailed, detail.empty() ? std::string("Unknown") : detail};
}

DocxError DocxError::missingRequiredPart(const std::string& path)
{
    return {Kind::missingRequiredPart, path};
}

DocxError DocxError::notImplemented(const std::string& feature)
{
    return {Kind::notImplemented, feature};
}

DocxError DocxError::passwordProtected()
{
    return {Kind::passwordProtected, {}};
}

DocxError DocxError::documentTooLarge(const std::string& limit)
{
    return {Kind::documentTooLarge, limit};
}

} // namespace tarno
