// Lists: which list a paragraph is an item of, at what level, where the
// list counts from, and whether the paragraph shows its item's label.

#include "TarnoEngine/ODTContentState.h"

#include "TarnoEngine/ListBullets.h"

#include <algorithm>
#include <cctype>

namespace tarno {
namespace {

// Far above any list a document numbers, and small enough for any label.
constexpr long long maxListStart = 32767;

// A list whose style is unknown: its name decides the kind.
ParagraphStyle::ListType listTypeFromName(const std::string& styleName)
{
    std::string lower = styleName;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find("number") != std::string::npos || lower.find("ordered") != std::string::npos)
        return ParagraphStyle::ListType::numbered;
    return ParagraphStyle::ListType::bullet;
}

} // namespace

// An outermost list is a list of its own unless it goes on with one
// before it: the one its text:continue-list names, or the last one.
void ODTContentParser::State::openList(const XmlAttributes& attributes)
{
    int id = 0;
    if (const auto named = attributes.value("text:continue-list")) {
        if (const auto found = listIdsByXmlId.find(std::string(*named)); found != listIdsByXmlId.end())
            id = found->second;
    } else if (attributes.value("text:continue-numbering") == "true") {
        id = listId;
    }
    listId = id != 0 ? id : ++listCount;
    if (const auto own = attributes.value("xml:id"))
        listIdsByXmlId.insert_or_assign(std::string(*own), listId);
}

void ODTContentParser::State::startList(const XmlAttributes& attributes)
{
    std::string styleName;
    if (const auto own = attributes.value("text:style-name"))
        styleName = std::string(*own);
    else if (!lists.empty())
        styleName = lists.back();
    if (lists.empty())
        openList(attributes);
    lists.push_back(std::move(styleName));
}

void ODTContentParser::State::startListItem(std::string_view local, const XmlAttributes& attributes)
{
    itemLabelPending = local == "list-item";
    if (const auto start = odtcontent::parseInteger(attributes.value("text:start-value")))
        pendingListStart = static_cast<int>(std::clamp<long long>(*start, 0, maxListStart));
    else
        pendingListStart.reset();
}

void ODTContentParser::State::applyListLevel(ParagraphStyle& style, std::uint32_t paragraphFields)
{
    const int level = std::min(static_cast<int>(lists.size()) - 1, 9);
    const std::string& listStyle = lists.back();
    std::optional<ParagraphStyle::ListType> type;
    const ListLevelDefinition* own = nullptr;
    if (const auto found = styles.listStyles.find(listStyle); found != styles.listStyles.end()) {
        // An undefined level takes the kind of the nearest level above.
        for (int l = level; l >= 0 && !type; --l) {
            if (const auto& defined = found->second[static_cast<std::size_t>(l)])
                type = defined->type;
        }
        if (const auto& defined = found->second[static_cast<std::size_t>(level)])
            own = &*defined;
    }
    style.listType = type ? *type : listTypeFromName(listStyle);
    style.listLevel = level;
    style.listId = listId;
    if (pendingListStart) {
        listStarts[{listId, level}] = *pendingListStart;
        pendingListStart.reset();
    }
    const auto start = listStarts.find({listId, level});
    const int startValue = start != listStarts.end() ? start->second : own ? own->start : 1;
    if (startValue != 1)
        style.listStart = startValue;
    // The levels above, which its label shows where no item counts them.
    if (const auto found = styles.listStyles.find(listStyle); found != styles.listStyles.end()) {
        for (int above = 0; above < level; ++above) {
            const auto& defined = found->second[static_cast<std::size_t>(above)];
            if (defined && isNumbered(defined->type) && defined->start != 1)
                style.listLevelStarts[above] = defined->start;
        }
    }
    if (!itemLabelPending)
        style.listLabel = std::string();
    else if (own && own->label && isNumbered(*style.listType) == isNumbered(own->type)) {
        style.listLabel = own->label;
        // A letter is a bullet only in its face.
        if (!isNumbered(own->type) && !isOfferedBullet(*own->label))
            style.listLabelFont = own->labelFont;
    }
    itemLabelPending = false;
    // The level places its items unless their own style does.
    if (own && own->indent && !(paragraphFields & ParsedODTStyle::indentField))
        style.indent = *own->indent;
    if (own && own->firstLineIndent && !(paragraphFields & ParsedODTStyle::firstLineIndentField))
        style.firstLineIndent = *own->firstLineIndent;
}

} // namespace tarno
