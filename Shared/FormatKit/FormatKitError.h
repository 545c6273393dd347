#pragma once

#include <stdexcept>
#include <string>

namespace tarno {

// Failures of the package layer. what() is the user-facing description.
class FormatKitError : public std::runtime_error {
public:
    enum class Kind { fileNotFoundInArchive, xmlParsingFailed, invalidArchive };

    static FormatKitError fileNotFoundInArchive(const std::string& path);
    static FormatKitError xmlParsingFailed(const std::string& detail);
    static FormatKitError invalidArchive();

    Kind kind() const { return m_kind; }
    // The path or detail the error carries; empty for invalidArchive.
    const std::string& detail() const { return m_detail; }

private:
    FormatKitError(Kind kind, std::string detail);

    Kind m_kind;
    std::string m_detail;
};

} // namespace tarno
