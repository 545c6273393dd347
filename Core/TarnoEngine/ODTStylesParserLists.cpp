#include "TarnoEngine/ODTStylesParser.h"

#include "TarnoEngine/ListBullets.h"

#include <algorithm>
#include <charconv>

// The list styles of an ODT file: each level's numbering, label and place.

namespace tarno {
namespace {

// Far above any list a document numbers, and small enough for any label.
constexpr long long maxListStart = 32767;
// Longer than any prefix or suffix a label shows; a longer one is cut.
constexpr std::size_t maxLabelAffix = 32;

std::optional<ParagraphStyle::ListType> listTypeFromNumFormat(std::string_view format)
{
    using ListType = ParagraphStyle::ListType;
    if (format == "a")
        return ListType::lowerAlpha;
    if (format == "A")
        return ListType::upperAlpha;
    if (format == "i")
        return ListType::lowerRoman;
    if (format == "I")
        return ListType::upperRoman;
    // The suite names full-width digits so; the standard's own sample is
    // written in them.
    if (format == "1, 2, 3, ..." || format == "\uFF11, \uFF12, \uFF13, ...")
        return ListType::fullWidthNumbered;
    return ListType::numbered;
}

} // namespace

void ODTStylesParser::readListLevel(std::string_view local, const XmlAttributes& attributes)
{
    m_currentListLevel = nullptr;
    int level = 1;
    if (const auto text = attributes.value("text:level"))
        std::from_chars(text->data(), text->data() + text->size(), level);
    if (level < 1 || level > static_cast<int>(m_currentListLevels.size()))
        return;
    auto& slot = m_currentListLevels[static_cast<std::size_t>(level - 1)];
    slot = ListLevelDefinition{};
    m_currentListLevel = &*slot;
    if (local != "list-level-style-number") {
        slot->type = ParagraphStyle::ListType::bullet;
        // A bullet the editor draws is shown as chosen, any other as the
        // level's.
        const auto bullet = attributes.value("text:bullet-char");
        if (local == "list-level-style-bullet" && bullet && isKeptBullet(*bullet) &&
            *bullet != levelBullet(level - 1))
            slot->label = std::string(*bullet);
        return;
    }
    const std::string_view format = attributes.value("style:num-format").value_or("1");
    slot->type = *listTypeFromNumFormat(format);
    if (const auto start = attributes.value("text:start-value")) {
        long long value = 1;
        const auto [end, error] = std::from_chars(start->data(), start->data() + start->size(), value);
        if (error == std::errc() && end == start->data() + start->size())
            slot->start = static_cast<int>(std::clamp<long long>(value, 0, maxListStart));
    }
    // The numbers of the levels shown, outermost first and joined by full
    // stops, between the prefix and the suffix; an empty format shows none.
    std::string label(attributes.value("style:num-prefix").value_or("").substr(0, maxLabelAffix));
    if (!format.empty()) {
        long long shown = 1;
        if (const auto text = attributes.value("text:display-levels"))
            std::from_chars(text->data(), text->data() + text->size(), shown);
        shown = std::clamp<long long>(shown, 1, level);
        for (long long l = level - shown + 1; l <= level; ++l) {
            label += "%" + std::to_string(l);
            if (l < level)
                label += '.';
        }
    }
    label += attributes.value("style:num-suffix").value_or("").substr(0, maxLabelAffix);
    if (label != defaultListLabel(level - 1))
        slot->label = std::move(label);
}

// Where the items of a level stand: the label-alignment mode states the
// paragraph's indents outright, the older mode as the space before the label
// and the label's width.
void ODTStylesParser::readListLevelPosition(std::string_view local, const XmlAttributes& attributes)
{
    const auto length = [&](std::string_view name) {
        const auto value = attributes.value(name);
        return value ? parseODTLength(*value) : std::nullopt;
    };
    if (local == "list-level-label-alignment") {
        if (const auto margin = length("fo:margin-left"))
            m_currentListLevel->indent = margin;
        if (const auto indent = length("fo:text-indent"))
            m_currentListLevel->firstLineIndent = indent;
        return;
    }
    if (attributes.value("text:list-level-position-and-space-mode") == "label-alignment")
        return;
    const auto before = length("text:space-before");
    const auto width = length("text:min-label-width");
    if (before || width) {
        m_currentListLevel->indent = before.value_or(0) + width.value_or(0);
        m_currentListLevel->firstLineIndent = -width.value_or(0);
    }
}

} // namespace tarno
