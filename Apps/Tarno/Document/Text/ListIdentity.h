#pragma once

#include "TarnoEngine/RichDocument.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarno {

// What an item's marker shows: its own number (none for a bullet or an
// item without one; a list may count from 0) and the numbers its label shows
// for the levels above, by level.
struct ShownListNumbers
{
    std::optional<int> number;
    std::map<int, int> above;
};

// Tells which list each item of a text belongs to from the numbers its
// markers show, in reading order: a numbered item goes on with the list
// whose last number at its level is one less, even past another list or a
// paragraph between them; "1." after an interruption starts a list of its
// own. Nested items belong to the item above them, also past paragraphs
// between them when their numbers go on.
class ListIdentity
{
public:
    // Sets the item's listId, listStart and listLevelStarts; `shownNumber`
    // is the number its marker shows (a list may count from 0), none for a
    // bullet or an item without one (its marker typed over), which counts
    // as the next number. `shownAbove` holds the numbers its label shows
    // for the levels above, by level ("3.1" shows 3 at level 0): a level no
    // item has counted starts there.
    void item(ParagraphStyle& style, std::optional<int> shownNumber,
              const std::map<int, int>& shownAbove = {});
    // A block between items that is no item.
    void interrupt() { m_current = 0; }

private:
    // What an item's level shows: its kind, its label and the label's face.
    // The items of one level of one list look alike: an item that looks
    // otherwise (a bullet "o" after bullets "•") starts a list of its own.
    struct Look
    {
        ParagraphStyle::ListType type;
        std::optional<std::string> label;
        std::optional<std::string> font;

        bool operator==(const Look&) const = default;
    };

    struct List
    {
        ParagraphStyle::ListType type;
        std::map<int, int> lastNumbers; // by level
        std::map<int, int> starts;      // by level
        // By level: the items without a number of their own before the
        // level's first numbered one.
        std::map<int, int> unnumbered;
        std::map<int, Look> looks; // by level
    };

    // What an item shows, as item() takes it.
    struct Shown
    {
        std::optional<int> number;
        const std::map<int, int>& above;
        const Look* look; // none for a header, which shows no label
    };

    static bool looksAlike(const List& list, int level, const Look& look);

    static bool goesOn(const List& list, ParagraphStyle::ListType type, std::optional<int> shownNumber);
    // Whether a numbered item at `level` (above 0) counts on at its level
    // in the list.
    static bool countsOn(const List& list, int level, std::optional<int> shownNumber);
    // Whether it does so under one of the list's items, or under the levels
    // above as the list's items at its level showed them, looking as they do.
    static bool nestsIn(const List& list, int level, const Shown& shown);
    // Whether the numbers a label shows for the levels above are those the
    // list counts there, or starts them at where it counts none.
    static bool showsAbove(const List& list, const std::map<int, int>& above);
    // The list a numbered item at `level` goes on in past the paragraphs and
    // lists since its last item: its label shows the numbers of the items
    // above it. 0 for none.
    int nestingList(ParagraphStyle::ListType type, int level, const Shown& shown) const;

    std::vector<List> m_lists; // a list's id is its index + 1
    int m_current = 0;         // the list of the item just before, if any
    int m_last = 0;            // the list of the last item, whatever came after it
    // The lists that numbered items went on in last, the latest last: a
    // chapter's numbered headings go on past the other lists in it.
    std::vector<int> m_recentNumbered;
};

} // namespace tarno
