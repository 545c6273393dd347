#include "TarnoEngine/ODTContentWriter.h"

#include "TarnoEngine/FieldInstructions.h"

#include <algorithm>
#include <charconv>

// Fields kept from an opened file: a table of contents becomes the format's
// own index around the paragraphs it last showed, a page reference a
// reference to its bookmark's page; other fields have no counterpart here
// and keep their result as text.

namespace tarno::odtwriter {

namespace {

// The deepest heading level a table of contents gathers: the end of its
// \o range, else three.
int tableOfContentsLevels(std::string_view instruction)
{
    const auto outline = instruction.find("\\o");
    if (outline == std::string_view::npos)
        return 3;
    const auto dash = instruction.find('-', outline);
    if (dash == std::string_view::npos)
        return 3;
    int levels = 0;
    const char* begin = instruction.data() + dash + 1;
    if (std::from_chars(begin, instruction.data() + instruction.size(), levels).ec != std::errc())
        return 3;
    return std::clamp(levels, 1, 10);
}

const FieldSpan* tableOfContentsField(const Paragraph& paragraph)
{
    for (const Run& run : paragraph.runs) {
        const auto* text = std::get_if<TextRun>(&run);
        if (text && !text->style.fields.empty() && isTableOfContents(text->style.fields.front()))
            return &text->style.fields.front();
    }
    return nullptr;
}

} // namespace

std::vector<std::string_view> ContentWriter::writeBookmarkStarts(std::string& out,
                                                                 const CharacterStyle& style)
{
    std::vector<std::string_view> started;
    for (const std::string& name : style.bookmarks) {
        if (!m_writtenBookmarks.insert(name).second)
            continue;
        out += "<text:bookmark-start";
        attribute(out, "text:name", name);
        out += "/>";
        started.push_back(name);
    }
    return started;
}

std::optional<std::string_view> ContentWriter::pageReferenceName(const CharacterStyle& style)
{
    if (style.fields.empty())
        return std::nullopt;
    const auto [type, rest] = fieldTypeAndRest(style.fields.back().instruction);
    if (type != "PAGEREF" || rest.empty())
        return std::nullopt;
    const auto name = rest.substr(0, rest.find_first_of(" \t\r\n\\"));
    if (name.empty() || name.front() == '"')
        return std::nullopt;
    return name;
}

std::string_view ContentWriter::tableOfContentsId(const Paragraph& paragraph)
{
    const FieldSpan* field = tableOfContentsField(paragraph);
    return field ? std::string_view(field->id) : std::string_view();
}

void ContentWriter::openTableOfContents(std::string& out, const Paragraph& paragraph)
{
    const FieldSpan* field = tableOfContentsField(paragraph);
    if (!field)
        return;
    m_openTableOfContents = field->id;
    out += "<text:table-of-content text:name=\"Table of Contents" + std::to_string(++m_tableOfContentsCount) +
           "\"><text:table-of-content-source text:outline-level=\"" +
           std::to_string(tableOfContentsLevels(field->instruction)) + "\"/><text:index-body>";
}

void ContentWriter::closeTableOfContents(std::string& out)
{
    if (m_openTableOfContents.empty())
        return;
    out += "</text:index-body></text:table-of-content>";
    m_openTableOfContents.clear();
}

} // namespace tarno::odtwriter
