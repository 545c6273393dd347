#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarno {

// The section properties of a main part, found without reading its
// paragraphs: each outermost w:sectPr element, wherever it stands, copied
// out of markup that comes in pieces (a tag may be cut between two).
// Markup never holds a literal '<' outside a tag, so every "<...sectPr"
// found is one. Only the end of the text seen so far is kept, and an open
// element until it closes.
class DocxSectionScan
{
public:
    void feed(std::string_view piece);
    // The elements found, in order, inside one "sections" element.
    std::string finish();

private:
    void scan(bool last);
    void copy(std::size_t from, std::size_t to);

    // The text not yet let go, which starts at m_base of the whole.
    std::string m_text;
    std::size_t m_base = 0;
    // Where the next search for the name starts, in the whole text.
    std::size_t m_next = 0;
    std::size_t m_open = 0;
    int m_depth = 0;
    bool m_stopped = false;
    std::string m_sections = "<sections>";
};

} // namespace tarno
