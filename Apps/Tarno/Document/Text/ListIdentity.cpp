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

bool ListIdentity::showsAbove(const List& list, const std::map<int, int>& above)
{
    return std::all_of(above.begin(), above.end(), [&](const std::pair<const int, int>& shown) {
        const auto last = list.lastNumbers.find(shown.first);
        if (last != list.lastNumbers.end())
            return last->second == shown.second;
        const auto start = list.starts.find(shown.first);
        return start == list.starts.end() || start->second == shown.second;
    });
}

bool ListIdentity::looksAlike(const List& list, int level, const Look& look)
{
    const auto found = list.looks.find(level);
    return found == list.looks.end() || found->second == look;
}

bool ListIdentity::nestsIn(const List& list, int level, const Shown& shown)
{
    if (shown.look && !looksAlike(list, level, *shown.look))
        return false;
    const bool itemAbove = !list.lastNumbers.empty() && list.lastNumbers.begin()->first < level;
    // Clauses of a list used at their level alone go on where the levels
    // above read as they did.
    const bool levelAbove = !shown.above.empty() && list.lastNumbers.contains(level);
    return (itemAbove || levelAbove) && countsOn(list, level, shown.number) && showsAbove(list, shown.above);
}

int ListIdentity::nestingList(ParagraphStyle::ListType type, int level, const Shown& shown) const
{
    if (m_last != 0 && nestsIn(m_lists[static_cast<std::size_t>(m_last - 1)], level, shown))
        return m_last;
    for (auto it = m_recentNumbered.rbegin(); it != m_recentNumbered.rend(); ++it) {
        const List& list = m_lists[static_cast<std::size_t>(*it - 1)];
        if (list.type == type && nestsIn(list, level, shown))
            return *it;
    }
    return 0;
}

void ListIdentity::item(ParagraphStyle& style, std::optional<int> shownNumber,
                        const std::map<int, int>& shownAbove)
{
    if (!style.listType)
        return;
    const ParagraphStyle::ListType type = *style.listType;
    const int level = style.listLevel;
    // A header of the list shows no number and takes none.
    const bool header = style.listLabel && style.listLabel->empty();
    const Look look{type, style.listLabel, style.listLabelFont};
    const Shown shown{shownNumber, shownAbove, header ? nullptr : &look};
    int id = 0;
    if (m_current != 0) {
        const List& current = m_lists[static_cast<std::size_t>(m_current - 1)];
        if (level > 0 || goesOn(current, type, shownNumber))
            id = m_current;
        // A numbered item that cannot count on under the item just before
        // it (a chapter's section after the chapter's bullets) goes on in
        // the list it does count on in, where there is one; one whose label
        // shows other numbers above than the list counts there belongs to
        // another list, and so does one that looks otherwise at its level.
        if (level > 0 && isNumbered(type)) {
            const bool above = showsAbove(current, shownAbove);
            if (!above || !countsOn(current, level, shownNumber)) {
                if (const int nesting = nestingList(type, level, shown))
                    id = nesting;
                else if (!above)
                    id = 0;
            }
        }
        if (id != 0 && !header && !looksAlike(m_lists[static_cast<std::size_t>(id - 1)], level, look))
            id = 0;
    }
    if (id == 0 && level == 0 && isNumbered(type) && shownNumber > 1) {
        for (std::size_t i = m_lists.size(); i-- > 0 && id == 0;) {
            const List& list = m_lists[i];
            const auto last = list.lastNumbers.find(0);
            if (list.type == type && last != list.lastNumbers.end() && last->second == *shownNumber - 1 &&
                (header || looksAlike(list, 0, look)))
                id = static_cast<int>(i) + 1;
        }
    }
    if (id == 0 && level > 0 && isNumbered(type))
        id = nestingList(type, level, shown);
    if (id == 0) {
        m_lists.push_back({type, {}, {}, {}, {}});
        id = static_cast<int>(m_lists.size());
    }

    List& list = m_lists[static_cast<std::size_t>(id - 1)];
    if (!header)
        list.looks.try_emplace(level, look);
    // The levels below this item count afresh under it.
    list.lastNumbers.erase(list.lastNumbers.upper_bound(level), list.lastNumbers.end());
    list.unnumbered.erase(list.unnumbered.upper_bound(level), list.unnumbered.end());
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
        // A level above that no item has counted starts at what it shows.
        for (const auto& [above, number] : shownAbove) {
            if (above < level && !list.lastNumbers.contains(above))
                list.starts.try_emplace(above, number);
        }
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
    style.listLevelStarts.clear();
    if (isNumbered(type)) {
        for (auto it = list.starts.begin(); it != list.starts.end() && it->first < level; ++it) {
            if (it->second != 1)
                style.listLevelStarts.insert(*it);
        }
    }
    m_current = id;
    m_last = id;
}

} // namespace tarno
