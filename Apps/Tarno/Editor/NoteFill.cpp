/*
 * Measures note entries and decides how many of their lines each page's note area shows. add()
 * passes an entry to take(), which applies the fitting rule, and queues what is left over in
 * WaitingNotes. next() starts an empty area and runs the queue through the same take() until
 * something no longer fits. Once an entry has had to wait, the area is full and takes nothing
 * more, which keeps the notes in order.
 */
#include "Editor/NoteFill.h"

#include <algorithm>
#include <cmath>

namespace tarno {

namespace {

// Tolerance for heights summed entry by entry.
constexpr qreal epsilon = 1e-6;

// Negative, infinite and NaN heights become 0, so the running sums never shrink or turn into NaN.
qreal sane(qreal length)
{
    return std::isfinite(length) ? std::max<qreal>(0, length) : 0;
}

} // namespace

NoteEntry::NoteEntry(qreal height) : m_height(sane(height)) {}

NoteEntry::NoteEntry(qreal height, std::shared_ptr<const std::vector<qreal>> lineBottoms)
    : m_height(sane(height)), m_lines(std::move(lineBottoms))
{
    // Lines that cannot be told apart make one piece.
    if (m_lines && (m_lines->empty() || !std::is_sorted(m_lines->begin(), m_lines->end()) ||
                    !std::all_of(m_lines->begin(), m_lines->end(),
                                 [](qreal bottom) { return std::isfinite(bottom) && bottom >= 0; }) ||
                    m_lines->back() > m_height))
        m_lines.reset();
}

qreal NoteEntry::lineTop(int line) const
{
    // A line's top is the bottom of the line before it. Passing lineCount() gives the last bottom,
    // which partHeight() needs for its open end.
    return m_lines && line > 0 ? (*m_lines)[std::size_t(std::min(line, lineCount()) - 1)] : 0;
}

qreal NoteEntry::partHeight(int from, int to) const
{
    if (!m_lines)
        return m_height;
    // The last term is the room around the text, charged to every part. With height 50 and bottoms
    // 10, 20, 30 that room is 20, so lines [1, 3) take 30 - 10 + 20 = 40.
    return lineTop(to) - lineTop(from) + (m_height - m_lines->back());
}

int NoteEntry::linesFitting(int from, qreal room) const
{
    if (!m_lines)
        return m_height <= room + epsilon ? 1 : from;
    // The bottoms ascend: the last line whose part fits ends the run.
    const qreal limit = room - (m_height - m_lines->back()) + lineTop(from) + epsilon;
    const auto end = std::upper_bound(m_lines->begin() + from, m_lines->end(), limit);
    return int(end - m_lines->begin());
}

bool NoteEntry::operator==(const NoteEntry& other) const
{
    if (m_height != other.m_height)
        return false;
    if (m_lines == other.m_lines)
        return true;
    return m_lines && other.m_lines && *m_lines == *other.m_lines;
}

// ---------------------------------------------------------------- waiting

void WaitingNotes::pop()
{
    // The entry stays in the log, since other copies may still have it in their stretch.
    ++m_begin;
    m_frontLine = 0;
}

void WaitingNotes::push(const NoteEntry& entry, int from)
{
    if (empty())
        m_frontLine = from;
    // Entries beyond m_end were appended through another copy that shares this log.
    if (m_log && m_end < m_log->entries.size()) {
        if (m_log->entries[m_end] == entry) {
            ++m_end;
            return;
        }
        // The log goes on with other entries than this flow's: the entries
        // waiting here go into a log of this flow's own.
        auto own = std::make_shared<Log>();
        own->entries.assign(m_log->entries.begin() + std::ptrdiff_t(m_begin),
                            m_log->entries.begin() + std::ptrdiff_t(m_end));
        qreal sum = 0;
        for (const NoteEntry& waiting : own->entries)
            own->sums.push_back(sum += waiting.height());
        m_log = std::move(own);
        // The new log begins at the first waiting entry, so the stretch shifts: 2 to 5 becomes 0
        // to 3. m_end must be moved while m_begin still has its old value.
        m_end -= m_begin;
        m_begin = 0;
    }
    if (!m_log)
        m_log = std::make_shared<Log>();
    // Appending to the shared log does not disturb the other copies, whose own m_end stays where
    // it was.
    m_log->entries.push_back(entry);
    m_log->sums.push_back(m_log->sumBefore(m_end) + entry.height());
    ++m_end;
}

bool WaitingNotes::operator==(const WaitingNotes& other) const
{
    if (size() != other.size())
        return false;
    if (empty())
        return true;
    if (m_frontLine != other.m_frontLine)
        return false;
    if (m_log == other.m_log && m_begin == other.m_begin)
        return true;
    // Sums over different logs may differ by rounding alone.
    constexpr qreal rounding = 1e-6;
    if (std::abs(height() - other.height()) > rounding)
        return false;
    const auto entries = m_log->entries.begin();
    return std::equal(entries + std::ptrdiff_t(m_begin), entries + std::ptrdiff_t(m_end),
                      other.m_log->entries.begin() + std::ptrdiff_t(other.m_begin));
}

// ---------------------------------------------------------------- fill

int NoteFill::add(const NoteEntry& entry, qreal limit)
{
    const int end = take(entry, 0, limit);
    if (end < entry.lineCount())
        m_waiting.push(entry, end);
    return end;
}

int NoteFill::take(const NoteEntry& entry, int from, qreal limit)
{
    if (m_full)
        return from;
    const int count = entry.lineCount();
    const bool first = m_height <= 0;
    const qreal used = first ? areaTop : m_height;
    const qreal rest = entry.partHeight(from, count);
    // With limit 100, a first entry of 60 fills the area to 14 + 60 = 74. A first entry in one
    // piece is taken even when too tall, or it would wait for ever.
    if (used + rest <= limit + epsilon || (first && count - from <= 1)) {
        m_height = used + rest;
        return count;
    }
    m_full = true;
    // A note taller than a whole area goes on between two lines from
    // wherever it starts; a shorter one waits whole for the next area.
    if (count - from > 1 && areaTop + rest > limit + epsilon) {
        // The first entry gives up at least one line even if that overruns the limit; otherwise
        // every following area would be stuck at the same line.
        const int end = std::max(entry.linesFitting(from, limit - used), first ? from + 1 : from);
        if (end > from)
            m_height = used + entry.partHeight(from, end);
        return end;
    }
    return from;
}

NoteFill NoteFill::next(qreal limit) const
{
    NoteFill fill;
    fill.m_waiting = m_waiting;
    while (!fill.m_waiting.empty()) {
        const NoteEntry& entry = fill.m_waiting.front();
        // `entry` refers to the front of the queue, so pop() comes only after its last use.
        const int end = fill.take(entry, fill.m_waiting.frontLine(), limit);
        if (end < entry.lineCount()) {
            fill.m_waiting.setFrontLine(end);
            break;
        }
        fill.m_waiting.pop();
    }
    return fill;
}

} // namespace tarno
