#include "Editor/NoteFill.h"

#include <gtest/gtest.h>

#include <deque>
#include <random>

namespace tarno::test {
namespace {

constexpr qreal limit = 100;

// A note of `lines` lines of 10 points, with 4 points around and after them.
NoteEntry note(int lines)
{
    auto bottoms = std::make_shared<std::vector<qreal>>();
    for (int k = 1; k <= lines; ++k)
        bottoms->push_back(10.0 * k);
    return NoteEntry(10.0 * lines + 4, bottoms);
}

// The lines each page's area shows of an entry added to `fill`, page after
// page until nothing waits.
std::vector<qreal> heightsUntilShown(NoteFill fill)
{
    std::vector<qreal> heights{fill.height()};
    while (fill.hasWaiting() && heights.size() < 100) {
        fill = fill.next(limit);
        heights.push_back(fill.height());
    }
    return heights;
}

TEST(NoteFill, ANoteTallerThanAnAreaGoesOnBetweenLinesAndAShorterOneWaitsWhole)
{
    const struct
    {
        const char* name;
        std::vector<NoteEntry> entries;
        std::vector<int> shownNow; // lines each entry shows on the first page
        std::vector<qreal> heights;
    } cases[] = {
        // 14 top + 8 lines of 10 + 4: 8 lines fit (98), the next 12 go on.
        {"alone", {note(20)}, {8}, {98, 98, 58}},
        // After a note of 3 lines (48), 4 lines fit in the rest (92).
        {"after another", {note(3), note(20)}, {3, 4}, {92, 98, 98}},
        // A note of 4 lines that fits an area waits whole for the next.
        {"short waits whole", {note(5), note(4)}, {5, 0}, {68, 58}},
        // And all after it wait too, even one that would fit.
        {"all after wait", {note(5), note(4), note(1)}, {5, 0, 0}, {68, 72}},
        // A piece is shown whole where it starts an area, whatever its height.
        {"one piece", {NoteEntry(150), NoteEntry(20)}, {1, 0}, {164, 34}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NoteFill fill;
        std::vector<int> shown;
        for (const NoteEntry& entry : c.entries)
            shown.push_back(fill.add(entry, limit));
        EXPECT_EQ(shown, c.shownNow);
        EXPECT_EQ(heightsUntilShown(fill), c.heights);
    }
}

// The same rule over a plain queue, copied whole with every copy.
struct PlainFill
{
    NoteFill rule; // its own queue stays empty
    std::deque<std::pair<NoteEntry, int>> waiting;

    void add(const NoteEntry& entry)
    {
        const int end = rule.take(entry, 0, limit);
        if (end < entry.lineCount())
            waiting.emplace_back(entry, end);
    }
    PlainFill next() const
    {
        PlainFill fill{NoteFill(), waiting};
        while (!fill.waiting.empty()) {
            auto& [entry, from] = fill.waiting.front();
            from = fill.rule.take(entry, from, limit);
            if (from < entry.lineCount())
                break;
            fill.waiting.pop_front();
        }
        return fill;
    }
    bool operator==(const PlainFill& other) const { return rule == other.rule && waiting == other.waiting; }
};

TEST(NoteFill, CopiesThatShareWaitingNotesBehaveAsIndependentValues)
{
    // Flows copied, extended differently and moved on to later pages, as
    // the layout does with a flow placed twice or an earlier pass's flows:
    // each copy keeps its own waiting notes, and two copies are equal
    // exactly when their notes are.
    const std::vector<NoteEntry> pool = {note(1), note(3), note(7), note(25), NoteEntry(30)};
    std::mt19937 random(11);
    std::vector<std::pair<NoteFill, PlainFill>> flows(1);
    for (int step = 0; step < 4000; ++step) {
        auto& [fill, plain] = flows[random() % flows.size()];
        switch (random() % 4) {
        case 0:
            if (flows.size() < 12) {
                const auto copy = std::pair(fill, plain);
                flows.push_back(copy);
            }
            break;
        case 1:
            fill = fill.next(limit);
            plain = plain.next();
            break;
        default: {
            const NoteEntry& entry = pool[random() % pool.size()];
            fill.add(entry, limit);
            plain.add(entry);
        }
        }
        for (std::size_t i = 0; i < flows.size(); ++i) {
            SCOPED_TRACE(step);
            EXPECT_EQ(flows[i].first.height(), flows[i].second.rule.height());
            EXPECT_EQ(flows[i].first.hasWaiting(), !flows[i].second.waiting.empty());
            const std::size_t j = random() % flows.size();
            EXPECT_EQ(flows[i].first == flows[j].first, flows[i].second == flows[j].second);
        }
        if (HasFailure())
            return;
    }
    for (auto& [fill, plain] : flows) {
        for (int page = 0; page < 200 && (fill.hasWaiting() || !plain.waiting.empty()); ++page) {
            fill = fill.next(limit);
            plain = plain.next();
            ASSERT_EQ(fill.height(), plain.rule.height());
        }
        EXPECT_FALSE(fill.hasWaiting());
    }
}

} // namespace
} // namespace tarno::test
