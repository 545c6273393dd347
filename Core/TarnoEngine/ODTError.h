#pragma once

#include <stdexcept>
#include <string>

namespace tarno {

// Failures of the OpenDocument text reader. what() is the user-facing
// description: a fixed text followed by the detail.
class ODTError : public std::runtime_error
{
public:
    enum class Kind
    {
        xmlParsingFailed,
        missingRequiredPart,
        documentTooLarge
    };

    // "Failed to parse ODT XML: " + the parser's description.
    static ODTError xmlParsingFailed(const std::string& detail);
    // "Required part missing from ODT: " + the part path.
    static ODTError missingRequiredPart(const std::string& path);
    // "This document is too large to open: it holds " + what it holds too
    // much of (ReadBudget::description) + ".".
    static ODTError documentTooLarge(const std::string& limit);

    Kind kind() const { return m_kind; }
    const std::string& detail() const { return m_detail; }

private:
    ODTError(Kind kind, std::string detail);

    Kind m_kind;
    std::string m_detail;
};

} // namespace tarno
