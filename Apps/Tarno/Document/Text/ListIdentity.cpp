#include "Document/Text/ListIdentity.h"

namespace tarno {

bool ListIdentity::goesOn(const List& list, ParagraphStyle::ListType type, std::optional<int> shownNumber)
{
    if (list.type != type)
        return false;
    if (!isNumbered(type) || !shownNumber)
        return true;
    const auto last = list.lastNumbers.find(0);
    return last == list.lastNumbers.end() || *shownNumber == last->second + 1;
}

void ListIdentity::item(ParagraphStyle& style, std::optional<int> shownNumber)
{
    if (!style.listType)
        return;
    const ParagraphStyle::ListType type = *style.listType;
    const int level = style.listLevel;
    int id = 0;
    if (m_current != 0 &&
        (level > 0 || goesOn(m_lists[static_cast<std::size_t>(m_current - 1)], type, shownNumber)))
        id = m_current;
    if (id == 0 && level == 0 && isNumbered(type) && shownNumber > 1) {
        for (std::size_t i = m_lists.size(); i-- > 0 && id == 0;) {
            const List& list = m_lists[i];
            const auto last = list.lastNumbers.find(0);
            if (list.type == type && last != list.lastNumbers.end() && last->second == *shownNumber - 1)
                id = static_cast<int>(i) + 1;
        }
    }
    if (id == 0 && level > 0 && isNumbered(type) && m_last != 0) {
        // A numbered item below the last item's level goes on with that
        // item's list past the paragraphs between them: its label shows
        // the numbers of the items above it.
        const List& list = m_lists[static_cast<std::size_t>(m_last - 1)];
        const bool itemAbove = !list.lastNumbers.empty() && list.lastNumbers.begin()->first < level;
        const auto own = list.lastNumbers.find(level);
        const bool counts =
            own == list.lastNumbers.end() ? shownNumber.value_or(0) <= 1 : shownNumber == own->second + 1;
        if (itemAbove && counts)
            id = m_last;
    }
    if (id == 0) {
        m_lists.push_back({type, {}, {}});
        id = static_cast<int>(m_lists.size());
    }

    List& list = m_lists[static_cast<std::size_t>(id - 1)];
    // The levels below this item count afresh under it.
    list.lastNumbers.erase(list.lastNumbers.upper_bound(level), list.lastNumbers.end());
    if (isNumbered(type) && shownNumber) {
        if (!list.lastNumbers.contains(level))
            list.starts[level] = *shownNumber;
        list.lastNumbers[level] = *shownNumber;
    }
    style.listId = id;
    const auto start = list.starts.find(level);
    style.listStart =
        start != list.starts.end() && start->second != 1 ? std::optional<int>(start->second) : std::nullopt;
    m_current = id;
    m_last = id;
}

} // namespace tarno
