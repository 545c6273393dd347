#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace tarno {

// What one document may cost to read, counted across all its parts as a
// reader builds the model. Each part is capped on its own by the package
// layer; this caps the document, so a small hostile file (a repeated-space
// element, a flood of empty paragraphs) is refused before it asks for
// gigabytes. The limits, with their reasons, are in DocxValues.h.
class ReadBudget
{
public:
    enum class Limit
    {
        markup,
        characters,
        blocks
    };

    // Thrown when a limit is passed. Each reader turns it into its own
    // error class, whose text names the limit (see description()).
    struct Exceeded
    {
        Limit limit;
    };

    // Bytes of XML a part will hand the parser, counted before it is read.
    void addMarkup(std::uint64_t bytes);
    // Bytes of UTF-8 text added to runs (an upper bound of its characters).
    void addCharacters(std::size_t count)
    {
        m_characters += count;
        if (m_characters > maxCharacters())
            throw Exceeded{Limit::characters};
    }
    // One paragraph, table, row or cell.
    void addBlock()
    {
        if (++m_blocks > maxBlocks())
            throw Exceeded{Limit::blocks};
    }

    // "more than 64000000 characters of text", ...: what the document
    // holds too much of, for the readers' error texts.
    static std::string description(Limit limit);

private:
    static std::size_t maxCharacters();
    static std::size_t maxBlocks();

    std::uint64_t m_markup = 0;
    std::size_t m_characters = 0;
    std::size_t m_blocks = 0;
};

} // namespace tarno
