#include "Document/Text/ListIdentity.h"

#include <algorithm>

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

bool ListIdentity::countsOn(const List& list, int level, std::optional<int> shownNumber)
{
    const auto own = list.lastNumbers.find(level);
    return own == list.lastNumbers.end() ? shownNumber.value_or(0) <= 1 : shownNumber == own->second + 1;
}

bool ListIdentity::nestsIn(const List& list, int level, std::optional<int> shownNumber)
{
    const bool itemAbove = !list.lastNumbers.empty() && list.lastNumbers.begin()->first < level;
    return itemAbove && countsOn(list, level, shownNumber);
}

int ListIdentity::nestingList(ParagraphStyle::ListType type, int level, std::optional<int> shownNumber) const
{
    if (m_last != 0 && nestsIn(m_lists[static_cast<std::size_t>(m_last - 1)], level, shownNumber))
        return m_last;
    for (auto it = m_recentNumbered.rbegin(); it != m_recentNumbered.rend(); ++it) {
        const List& list = m_lists[static_cast<std::size_t>(*it - 1)];
        if (list.type == type && nestsIn(list, level, shownNumber))
            return *it;
    }
    return 0;
}

void ListIdentity::item(ParagraphStyle& style, std::optional<int> shownNumber)
{
    if (!style.listType)
        return;
    const ParagraphStyle::ListType type = *style.listType;
    const int level = style.listLevel;
    int id = 0;
    if (m_current != 0) {
        const List& current = m_lists[static_cast<std::size_t>(m_current - 1)];
        if (level > 0 || goesOn(current, type, shownNumber))
            id = m_current;
        // A numbered item that cannot count on under the item just before
        // it (a chapter's section after the chapter's bullets) goes on in
        // the list it does count on in, where there is one.
        if (level > 0 && isNumbered(type) && !countsOn(current, level, shownNumber)) {
            if (const int nesting = nestingList(type, level, shownNumber))
                id = nesting;
        }
    }
    if (id == 0 && level == 0 && isNumbered(type) && shownNumber > 1) {
        for (std::size_t i = m_lists.size(); i-- > 0 && id == 0;) {
            const List& list = m_lists[i];
            const auto last = list.lastNumbers.find(0);
            if (list.type == type && last != list.lastNumbers.end() && last->second == *shownNumber - 1)
                id = static_cast<int>(i) + 1;
        }
    }
    if (id == 0 && level > 0 && isNumbered(type))
        id = nestingList(type, level, shownNumber);
    if (id == 0) {
        m_lists.push_back({type, {}, {}, {}});
        id = static_cast<int>(m_lists.size());
    }

    List& list = m_lists[static_cast<std::size_t>(id - 1)];
    // The levels below this item count afresh under it.
    list.lastNumbers.erase(list.lastNumbers.upper_bound(level), list.lastNumbers.end());
    list.unnumbered.erase(list.unnumbered.upper_bound(level), list.unnumbered.end());
    // A header of the list shows no number and takes none.
    const bool header = style.listLabel && style.listLabel->empty();
    if (isNumbered(type) && !shownNumber && !header) {
        // An item whose marker was typed over or deleted still takes a
        // number in the list: the items after it show theirs counting it.
        if (const auto last = list.lastNumbers.find(level); last != list.lastNumbers.end())
            ++last->second;
        else
            ++list.unnumbered[level];
    }
    if (isNumbered(type) && shownNumber) {
        if (!list.lastNumbers.contains(level))
            list.starts[level] = std::max(0, *shownNumber - list.unnumbered[level]);
        list.lastNumbers[level] = *shownNumber;
        // A few are enough to find a chapter's list again, and keep a
        // text of thousands of lists linear.
        constexpr std::size_t recentLimit = 16;
        std::erase(m_recentNumbered, id);
        m_recentNumbered.push_back(id);
        if (m_recentNumbered.size() > recentLimit)
            m_recentNumbered.erase(m_recentNumbered.begin());
    }
    style.listId = id;
    const auto start = list.starts.find(level);
    style.listStart =
        start != list.starts.end() && start->second != 1 ? std::optional<int>(start->second) : std::nullopt;
    m_current = id;
    m_last = id;
}

} // namespace tarno
