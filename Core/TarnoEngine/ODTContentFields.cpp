// The fields the reader keeps around the text they show: a table of
// contents and page references, written back by the writers as fields
// other programs update; and the bookmarks those references name.

#include "TarnoEngine/ODTContentState.h"

#include <charconv>

namespace tarno {

namespace {

constexpr std::size_t maxKeptFields = 32;
constexpr std::size_t maxPendingBookmarks = 64;

} // namespace

void ODTContentParser::State::keepField(std::string instruction)
{
    if (OpenParagraph* paragraph = directParagraph())
        flush(*paragraph);
    keptFields.push_back(FieldSpan{"o" + std::to_string(++keptFieldCount), std::move(instruction)});
}

void ODTContentParser::State::startBookmark(const XmlAttributes& attributes)
{
    const auto name = attributes.value("text:name");
    if (!name || name->empty() || pendingBookmarks.size() >= maxPendingBookmarks)
        return;
    if (OpenParagraph* paragraph = directParagraph())
        flush(*paragraph);
    pendingBookmarks.emplace_back(*name);
}

// A reference to the page a bookmark is on; other references show text
// the application does not keep apart.
void ODTContentParser::State::startBookmarkReference(const XmlAttributes& attributes)
{
    const auto name = attributes.value("text:ref-name");
    const bool page = attributes.value("text:reference-format") == std::optional<std::string_view>("page");
    const bool opens = page && name && !name->empty() &&
                       name->find_first_of(" \"\\") == std::string_view::npos &&
                       keptFields.size() < maxKeptFields;
    openedField.push_back(opens);
    if (opens)
        keepField("PAGEREF " + std::string(*name) + " \\h");
}

void ODTContentParser::State::endKeptFieldElement()
{
    if (openedField.empty())
        return;
    const bool opened = openedField.back();
    openedField.pop_back();
    if (opened && !keptFields.empty()) {
        if (OpenParagraph* paragraph = directParagraph())
            flush(*paragraph);
        keptFields.pop_back();
    }
}

void ODTContentParser::State::startTableOfContents()
{
    openedField.push_back(keptFields.size() < maxKeptFields);
    if (openedField.back())
        keepField(R"(TOC \o "1-3" \h \z \u)");
}

// The levels the index gathers, from its source's outline level.
void ODTContentParser::State::tableOfContentsSource(const XmlAttributes& attributes)
{
    if (openedField.empty() || !openedField.back() || keptFields.empty())
        return;
    const auto level = attributes.value("text:outline-level");
    int levels = 0;
    if (!level || std::from_chars(level->data(), level->data() + level->size(), levels).ec != std::errc() ||
        levels < 1 || levels > 9)
        return;
    keptFields.back().instruction = "TOC \\o \"1-" + std::to_string(levels) + "\" \\h \\z \\u";
}

} // namespace tarno
