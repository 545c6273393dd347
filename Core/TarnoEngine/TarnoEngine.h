#pragma once

#include "TarnoEngine/DocumentModel.h"

#include <filesystem>
#include <string_view>

namespace tarno {

// A small entry object that opens a file by its extension. Saving and PDF
// export are declared and always fail. It holds only constants, so calls
// may come from any thread.
class TarnoEngine
{
public:
    static constexpr std::string_view version = "0.1.0";

    static TarnoEngine& shared();

    TarnoEngine(const TarnoEngine&) = delete;
    TarnoEngine& operator=(const TarnoEngine&) = delete;

    bool isLOKAvailable() const { return false; }

    // By the extension, compared in lower case: "docx" is read as a package
    // file in place (the reader's errors pass through); "txt", "rtf" and
    // "csv" are read whole as UTF-8 text (RTF is not interpreted). Throws
    // EngineError: notImplemented for "xlsx", "pptx", "odt", "ods" and
    // "odp", encodingError for text that is not UTF-8, unsupportedFormat for
    // anything else. A file that cannot be read throws
    // std::filesystem::filesystem_error.
    DocumentModel openDocument(const std::filesystem::path& url) const;

    // Always throws EngineError (notImplemented or unsupportedFormat by the
    // extension); nothing is written.
    void saveDocument(const DocumentModel& document, const std::filesystem::path& url) const;
    // Always throws EngineError::notImplemented("PDF export").
    void exportToPDF(const DocumentModel& document, const std::filesystem::path& url) const;

private:
    TarnoEngine() = default;
};

} // namespace tarno
