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
    // without one.
    void item(ParagraphStyle& style, std::optional<int> shownNumber);
    // A block between items that is no item.
    void interrupt() { m_current = 0; }

private:
    struct List
    {
        ParagraphStyle::ListType type;
        std::map<int, int> lastNumbers; // by level
        std::map<int, int> starts;      // by level
    };

    static bool goesOn(const List& list, ParagraphStyle::ListType type, std::optional<int> shownNumber);

    std::vector<List> m_lists; // a list's id is its index + 1
    int m_current = 0;         // the list of the item just before, if any
    int m_last = 0;            // the list of the last item, whatever came after it
};

} // namespace tarno
