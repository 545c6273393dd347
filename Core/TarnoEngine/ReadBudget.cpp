/*
 * Keeps the running total of a document's markup and gives the inline counters of ReadBudget.h
 * their limits, so that the header needs no DocxValues.h.
 */
#include "TarnoEngine/ReadBudget.h"

#include "TarnoEngine/DocxValues.h"

namespace tarno {

void ReadBudget::addMarkup(std::uint64_t bytes)
{
    m_markup += bytes;
    // A total equal to the limit still passes; bytes stay counted when this throws.
    if (m_markup > docx::maxDocumentMarkupBytes)
        throw Exceeded{Limit::markup};
}

std::size_t ReadBudget::maxCharacters()
{
    return docx::maxDocumentCharacters;
}

std::size_t ReadBudget::maxBlocks()
{
    return docx::maxDocumentBlocks;
}

std::string ReadBudget::description(Limit limit)
{
    switch (limit) {
    case Limit::markup:
        return "more than " + std::to_string(docx::maxDocumentMarkupBytes / (1024 * 1024)) +
               " MB of document markup";
    case Limit::characters:
        return "more than " + std::to_string(docx::maxDocumentCharacters) + " characters of text";
    case Limit::blocks:
        return "more than " + std::to_string(docx::maxDocumentBlocks) + " paragraphs, tables, rows and cells";
    }
    // Each enumerator has returned by here.
    return {};
}

} // namespace tarno
