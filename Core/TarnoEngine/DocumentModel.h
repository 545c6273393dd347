#pragma once

#include "TarnoEngine/RichDocument.h"

#include <string>
#include <variant>

namespace tarno {

// What the engine facade opens a file into.
struct DocumentModel
{
    enum class DocumentType
    {
        text,
        spreadsheet,
        presentation
    };

    // Plain text as read, a word-processing document, or the two kinds the
    // facade names but cannot open, which carry nothing.
    struct SpreadsheetContent
    {
        bool operator==(const SpreadsheetContent&) const = default;
    };
    struct PresentationContent
    {
        bool operator==(const PresentationContent&) const = default;
    };
    using Content = std::variant<std::string, RichDocument, SpreadsheetContent, PresentationContent>;

    DocumentType type = DocumentType::text;
    Content content;
};

} // namespace tarno
