/*
 * Streams the comments part through a handler that builds one pending record at a time. An opening
 * comment element fills the record from its attributes, text elements gather in a paragraph
 * buffer, the end of an outermost paragraph moves the buffer into the record, and the closing
 * comment element trims the text and files the record. Text and paragraphs count only while a
 * record is pending.
 */
#include "TarnoEngine/DocxCommentsParser.h"

#include "TarnoEngine/DocxPartHandler.h"

#include <optional>
#include <unordered_map>

namespace tarno {
namespace {

std::string_view trimmed(std::string_view text)
{
    constexpr std::string_view whitespace = " \t\n\r\v\f";
    const auto first = text.find_first_not_of(whitespace);
    if (first == std::string_view::npos)
        return {};
    // Some character here is not white space, so the second search cannot fail. For " a b " the
    // first is at 1 and the last at 3, giving a length of 3.
    return text.substr(first, text.find_last_not_of(whitespace) - first + 1);
}

struct CommentsHandler : DocxPartHandler<CommentsHandler>
{
    std::vector<DocxParsedComment> comments;
    std::unordered_map<std::string, std::size_t> indexById;
    std::optional<DocxParsedComment> current;
    std::string paragraphText;
    bool hasParagraph = false;
    int paragraphDepth = 0;
    int textDepth = 0;

    void startContent(std::string_view name, const XmlAttributes& attributes)
    {
        if (name == "comment") {
            const auto id = attributes.value("id", "w:id").value_or("");
            // No record is started without an id, so the content that follows is passed over by
            // the checks on current.
            if (id.empty())
                return;
            current = DocxParsedComment{std::string(id),
                                        std::string(attributes.value("author", "w:author").value_or("")),
                                        std::string(attributes.value("date", "w:date").value_or("")),
                                        {},
                                        std::string(attributes.value("initials", "w:initials").value_or(""))};
            paragraphText.clear();
            hasParagraph = false;
            paragraphDepth = 0;
        } else if (!current) {
            return;
        } else if (name == "p") {
            ++paragraphDepth;
        } else if (name == "t") {
            ++textDepth;
        }
    }

    void contentCharacters(std::string_view text)
    {
        if (textDepth > 0 && current)
            paragraphText += text;
    }

    // Needs a pending record. The flag, not the text's emptiness, decides on the line break, so
    // empty paragraphs count: "a", "" and "b" give "a\n\nb".
    void endParagraph()
    {
        if (hasParagraph)
            current->text += '\n';
        current->text += paragraphText;
        paragraphText.clear();
        hasParagraph = true;
    }

    void endContent(std::string_view name)
    {
        if (!current)
            return;
        if (name == "t") {
            if (textDepth > 0)
                --textDepth;
        } else if (name == "p") {
            // A text box's paragraphs inside a paragraph read as part of it.
            if (paragraphDepth > 0 && --paragraphDepth == 0)
                endParagraph();
        } else if (name == "comment") {
            // Text that stood outside a paragraph, or in one not closed, is still in the buffer
            // and becomes a last paragraph.
            if (!paragraphText.empty())
                endParagraph();
            current->text = std::string(trimmed(current->text));
            if (auto found = indexById.find(current->id); found != indexById.end()) {
                comments[found->second] = std::move(*current);
            } else {
                // The index must take its copy of the id before the move below empties the record;
                // size() is the place push_back is about to fill.
                indexById.emplace(current->id, comments.size());
                comments.push_back(std::move(*current));
            }
            current.reset();
        }
    }
};

} // namespace

std::vector<DocxParsedComment> DocxCommentsParser::parse(const Bytes& xml)
{
    CommentsHandler handler;
    XmlReader::parse(xml, handler); // an optional part: what was read before an error stands
    return std::move(handler.comments);
}

} // namespace tarno
