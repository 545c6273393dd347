#pragma once

#include <stdexcept>
#include <string>

namespace tarno {

// Failures of the DOCX reader. what() is the user-facing description. A
// package without its main part is reported by the package layer
// (FormatKitError::fileNotFoundInArchive), not here.
class DocxError : public std::runtime_error
{
public:
    enum class Kind
    {
        xmlParsingFailed,
        missingRequiredPart,
        notImplemented,
        passwordProtected,
        documentTooLarge
    };

    // "Failed to parse DOCX XML: " + the XML parser's description ("Unknown"
    // when it gives none).
    static DocxError xmlParsingFailed(const std::string& detail);
    // "Required part missing from DOCX: " + the part path.
    static DocxError missingRequiredPart(const std::string& path);
    // The feature name + " is not yet implemented".
    static DocxError notImplemented(const std::string& feature);
    // "This document is password-protected.": an encrypted package, which
    // is a compound file holding the encrypted ZIP, not a ZIP itself.
    static DocxError passwordProtected();
    // "This document is too large to open: it holds " + what it holds too
    // much of (ReadBudget::description) + ".".
    static DocxError documentTooLarge(const std::string& limit);

    Kind kind() const { return m_kind; }
    const std::string& detail() const { return m_detail; }

private:
    DocxError(Kind kind, std::string detail);

    Kind m_kind;
    std::string m_detail;
};

} // namespace tarno
