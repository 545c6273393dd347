/*
 * Turns a path into a document by choosing a reader from the extension alone; the content is not
 * looked at to find the format. A docx path goes straight to DocxParser, while plain text is read
 * whole, checked by isValidUtf8 and only then moved into the model. Formats known but not handled
 * and unknown extensions end in different errors, so a caller can tell them apart.
 */
#include "TarnoEngine/TarnoEngine.h"

#include "TarnoEngine/DocxParser.h"
#include "TarnoEngine/EngineError.h"

#include <cerrno>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <system_error>

namespace tarno {

namespace {

std::string lowerCaseExtension(const std::filesystem::path& url)
{
    // Only the last suffix counts, so "a.b.DOCX" gives "docx". A name that is just ".docx" has no
    // extension for std::filesystem and gives an empty string, which the callers reject as
    // unsupported.
    std::string extension = url.extension().string();
    if (!extension.empty() && extension.front() == '.') {
        extension.erase(0, 1);
    }
    // Folds ASCII letters only, so the result does not depend on the locale.
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension;
}

std::string readWholeFile(const std::filesystem::path& url)
{
    std::ifstream in(url, std::ios::binary);
    if (!in) {
        // A failed open need not set errno, and a code of 0 would read as success, so ENOENT takes
        // its place.
        throw std::filesystem::filesystem_error(
            "Could not read file", url, std::error_code(errno ? errno : ENOENT, std::generic_category()));
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        throw std::filesystem::filesystem_error("Could not read file", url,
                                                std::make_error_code(std::errc::io_error));
    }
    return bytes;
}

// Well-formed UTF-8: no stray or missing continuation bytes, no overlong
// forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        // char may be signed; unsigned bytes are needed for the range comparisons below.
        const auto lead = static_cast<std::uint8_t>(text[i]);
        std::size_t length = 0;
        // Bounds for the second byte alone. Some lead bytes narrow them; later bytes take the full
        // continuation range.
        std::uint8_t low = 0x80;
        std::uint8_t high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 80 80 would be an overlong form, and ED A0 80 would be the surrogate U+D800.
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // F0 needs 0x90 or more to reach U+10000; F4 90 would pass U+10FFFF.
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        // Must come before the reads below: E2 82 at the end of the text asks for three bytes and
        // has two.
        if (i + length > text.size()) {
            return false;
        }
        const auto second = static_cast<std::uint8_t>(text[i + 1]);
        if (second < low || second > high) {
            return false;
        }
        for (std::size_t k = 2; k < length; ++k) {
            if ((static_cast<std::uint8_t>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += length;
    }
    return true;
}

} // namespace

TarnoEngine& TarnoEngine::shared()
{
    // Built on the first call, and the language makes that safe when several threads arrive
    // together.
    static TarnoEngine instance;
    return instance;
}

DocumentModel TarnoEngine::openDocument(const std::filesystem::path& url) const
{
    const std::string extension = lowerCaseExtension(url);
    if (extension == "docx") {
        return {DocumentModel::DocumentType::text, DocxParser::parse(url)};
    }
    if (extension == "xlsx") {
        throw EngineError::notImplemented("XLSX parsing");
    }
    if (extension == "pptx") {
        throw EngineError::notImplemented("PPTX parsing");
    }
    if (extension == "odt" || extension == "ods" || extension == "odp") {
        throw EngineError::notImplemented("ODF parsing");
    }
    if (extension == "txt" || extension == "rtf" || extension == "csv") {
        std::string text = readWholeFile(url);
        // An empty file passes and opens as empty text. A leading byte order mark is valid UTF-8
        // too and stays in the text.
        if (!isValidUtf8(text)) {
            throw EngineError::encodingError();
        }
        return {DocumentModel::DocumentType::text, std::move(text)};
    }
    throw EngineError::unsupportedFormat(extension);
}

void TarnoEngine::saveDocument(const DocumentModel&, const std::filesystem::path& url) const
{
    const std::string extension = lowerCaseExtension(url);
    if (extension == "docx") {
        throw EngineError::notImplemented("DOCX writing");
    }
    if (extension == "xlsx") {
        throw EngineError::notImplemented("XLSX writing");
    }
    if (extension == "pptx") {
        throw EngineError::notImplemented("PPTX writing");
    }
    // Also reached by extensions openDocument knows, such as "txt" and "odt".
    throw EngineError::unsupportedFormat(extension);
}

void TarnoEngine::exportToPDF(const DocumentModel&, const std::filesystem::path&) const
{
    throw EngineError::notImplemented("PDF export");
}

} // namespace tarno
