#pragma once

// How the note area at the foot of a page fills as the flow places the
// lines that refer to notes. A page keeps its area free: a top (with the
// separator) and its entries, at most a share of the content height. An
// entry that does not fit waits, in order, for the next page's area, and
// all that come after it wait too. A note taller than a whole area goes on
// between two of its lines: the lines that fit are shown, the rest wait and
// go on in the next page's area, so no line of it is lost.

#include <QtGlobal>

#include <cstddef>
#include <memory>
#include <vector>

namespace tarno {

// One note's entry in a note area.
class NoteEntry
{
public:
    NoteEntry() = default;
    // An entry shown whole or not at all, `height` tall with the gap after it.
    explicit NoteEntry(qreal height);
    // An entry that may go on between lines: `height` tall with the room
    // around its text and the gap after it, `lineBottoms` the bottom of each
    // line from the text's top, ascending.
    NoteEntry(qreal height, std::shared_ptr<const std::vector<qreal>> lineBottoms);

    qreal height() const { return m_height; }
    // At least 1: an entry without lines is one piece.
    int lineCount() const { return m_lines ? int(m_lines->size()) : 1; }
    // The top of a line from the text's top.
    qreal lineTop(int line) const;
    // What the lines [from, to) take in an area: their own height, and the
    // entry's room around its text and after it. The whole entry's height
    // for all of its lines.
    qreal partHeight(int from, int to) const;
    // The end of the most lines from `from` whose part fits in `room`;
    // `from` when not even one does.
    int linesFitting(int from, qreal room) const;

    bool operator==(const NoteEntry& other) const;

private:
    qreal m_height = 0;
    std::shared_ptr<const std::vector<qreal>> m_lines; // none: one piece
};

// The entries (or the rest of an entry) waiting for the next pages' areas,
// in order. A flow is copied for every line placed, so a copy must not cost
// more however many entries wait: the entries stand in a log shared by the
// copies, each copy seeing its own stretch of it. Adding an entry that the
// log already holds next (the flow of an earlier pass going the same way)
// takes that one; a copy that goes another way than the log takes a log of
// its own.
class WaitingNotes
{
public:
    bool empty() const { return m_begin == m_end; }
    std::size_t size() const { return m_end - m_begin; }
    const NoteEntry& front() const { return m_log->entries[m_begin]; }
    // The first line of the front entry not shown yet.
    int frontLine() const { return m_frontLine; }
    void setFrontLine(int line) { m_frontLine = line; }
    void pop();
    // `from` is the entry's first line not shown yet (0 unless it goes
    // first, having started on the page before).
    void push(const NoteEntry& entry, int from);

    bool operator==(const WaitingNotes& other) const;

private:
    struct Log
    {
        std::vector<NoteEntry> entries;
        // The heights of the entries up to each, summed: two stretches of
        // different heights are told apart at once.
        std::vector<qreal> sums;
        qreal sumBefore(std::size_t index) const { return index > 0 ? sums[index - 1] : 0; }
    };
    qreal height() const { return m_log->sumBefore(m_end) - m_log->sumBefore(m_begin); }

    std::shared_ptr<Log> m_log;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    int m_frontLine = 0;
};

class NoteFill
{
public:
    // From the area's top to its first entry: the separator's room.
    static constexpr qreal areaTop = 14;

    // Adds an entry referred to on this page; returns the end of the lines
    // this area shows (0: it waits, lineCount(): all of it). What is not
    // shown waits for the next page's area.
    int add(const NoteEntry& entry, qreal limit);
    // The rule alone, without the waiting entries: this area shows the
    // lines [from, end) of the entry, and `end` is returned. The first entry
    // of an area always shows something: a piece whole (cut at the limit
    // when taller), a taller note at least its first line.
    int take(const NoteEntry& entry, int from, qreal limit);

    // 0, or areaTop and the entries shown.
    qreal height() const { return m_height; }
    qreal reserve(qreal limit) const { return m_height < limit ? m_height : limit; }
    bool hasWaiting() const { return !m_waiting.empty(); }
    // The next page's area, starting with the entries that wait.
    NoteFill next(qreal limit) const;

    bool operator==(const NoteFill& other) const = default;

private:
    qreal m_height = 0;
    bool m_full = false; // an entry had to wait: all later ones wait too
    WaitingNotes m_waiting;
};

} // namespace tarno
