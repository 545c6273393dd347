#pragma once

#include "TarnoEngine/RichDocument.h"

#include <map>
#include <optional>
#include <vector>

namespace tarno {

// Tells which list each item of a text belongs to from the numbers its
// markers show, in reading order: a numbered item goes on with the list
// whose last number at its level is one less, even past another list or a
// paragraph between them; "1." after an interruption starts a list of its
// own. Nested items belong to the item above them, also past paragraphs
// between them when their numbers go on.
class ListIdentity
{
public:
    // Sets the item's listId and listStart; `shownNumber` is the number its
    // marker shows (a list may count from 0), none for a bullet or an item
    // without one (its marker typed over), which counts as the next number.
    void item(ParagraphStyle& style, std::optional<int> shownNumber);
    // A block between items that is no item.
    void interrupt() { m_current = 0; }

private:
    struct List
    {
        ParagraphStyle::ListType type;
        std::map<int, int> lastNumbers; // by level
        std::map<int, int> starts;      // by level
        // By level: the items without a number of their own before the
        // level's first numbered one.
        std::map<int, int> unnumbered;
    };

    static bool goesOn(const List& list, ParagraphStyle::ListType type, std::optional<int> shownNumber);
    // Whether a numbered item at `level` (above 0) counts on at its level
    // in the list, and does so under one of the list's items.
    static bool countsOn(const List& list, int level, std::optional<int> shownNumber);
    static bool nestsIn(const List& list, int level, std::optional<int> shownNumber);
    // The list a numbered item at `level` goes on in past the paragraphs and
    // lists since its last item: its label shows the numbers of the items
    // above it. 0 for none.
    int nestingList(ParagraphStyle::ListType type, int level, std::optional<int> shownNumber) const;

    std::vector<List> m_lists; // a list's id is its index + 1
    int m_current = 0;         // the list of the item just before, if any
    int m_last = 0;            // the list of the last item, whatever came after it
    // The lists that numbered items went on in last, the latest last: a
    // chapter's numbered headings go on past the other lists in it.
    std::vector<int> m_recentNumbered;
};

} // namespace tarno
