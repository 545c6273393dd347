#pragma once

#include <stdexcept>
#include <string>

namespace tarno {

// Failures of the engine facade. what() is the user-facing description.
class EngineError : public std::runtime_error
{
public:
    enum class Kind
    {
        unsupportedFormat,
        notImplemented,
        encodingError,
        lokNotAvailable
    };

    // "Unsupported file format: ." + the extension (lower case, may be empty).
    static EngineError unsupportedFormat(const std::string& extension);
    // What is missing + " is not yet implemented".
    static EngineError notImplemented(const std::string& what);
    // "Could not read file encoding".
    static EngineError encodingError();
    // "LibreOfficeKit is not available". Declared for callers; never thrown.
    static EngineError lokNotAvailable();

    Kind kind() const { return m_kind; }
    // The extension or the missing feature; empty for the other kinds.
    const std::string& detail() const { return m_detail; }

private:
    EngineError(Kind kind, std::string detail);

    Kind m_kind;
    std::string m_detail;
};

} // namespace tarno
