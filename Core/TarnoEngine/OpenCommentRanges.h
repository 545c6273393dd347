#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarno {

// The comments whose ranges are open at one point of a story (read past
// their range start, not yet past its end), in the order they opened. Both
// readers keep one while they read a body.
//
// A small file can open ranges by the hundred thousand before it closes
// one, so opening and closing each cost O(log n) whatever is open.
class OpenCommentRanges
{
public:
    // How many open ranges a run carries: the earliest opened. Every run
    // read holds a copy of the ids over it, so ranges by the thousand over
    // thousands of runs would ask for gigabytes; review rarely stacks more
    // than a few comments on one word. A comment left off its runs still
    // stands, at the paragraph its range starts in.
    static constexpr std::size_t maxPerRun = 16;

    // Opens the range of `id`; a range already open keeps its place.
    void open(std::string_view id);
    // Closes it; an id that is not open is passed over.
    void close(std::string_view id);
    bool isEmpty() const { return m_byOrder.empty(); }
    // The ids a run read here carries, at most maxPerRun, oldest first.
    std::vector<std::string> runIds() const;

    // How many entries the lookups so far had to look at: what the ranges
    // of a file cost, kept so a test can bound it without timing.
    std::size_t entriesExamined() const { return m_examined; }

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view id) const { return std::hash<std::string_view>{}(id); }
    };
    // id -> its place in the opening order.
    using Order = std::unordered_map<std::string, std::uint64_t, Hash, std::equal_to<>>;

    // Looks `id` up, counting the entries its bucket holds.
    Order::iterator find(std::string_view id);

    Order m_order;
    std::map<std::uint64_t, std::string> m_byOrder;
    std::uint64_t m_nextOrder = 0;
    std::size_t m_examined = 0;
};

} // namespace tarno
