#pragma once

// What a section of a document sets beside its text and its page: how it
// starts, its text columns and how its footnotes are numbered. Lengths are
// points.

#include <optional>
#include <vector>

namespace tarno {

// Where a section's text begins once the section before it ends.
enum class SectionStart
{
    nextPage,
    continuous, // on the page the section before ends on
    oddPage,    // on the next odd-numbered page, an empty one left between if need be
    evenPage,
    nextColumn
};

// The columns a section's text is set in. Kept and written back; the text
// is laid out in one column whatever they say.
struct TextColumns
{
    // A column of its own width, and the gap after it (none after the last).
    struct Column
    {
        double width = 0;
        double spaceAfter = 0;

        bool operator==(const Column&) const = default;
    };

    int count = 1;
    // Between columns of equal width.
    double spacing = 36;
    // A line drawn between the columns.
    bool separator = false;
    // Columns of their own widths, left to right; empty when all `count`
    // share the text width equally.
    std::vector<Column> columns;

    bool isSingle() const { return count <= 1 && columns.size() <= 1 && !separator; }
    bool operator==(const TextColumns&) const = default;
};

// How footnotes are numbered: each part absent where nothing says it.
struct NoteNumbering
{
    enum class Format
    {
        decimal,
        upperRoman,
        lowerRoman,
        upperLetter,
        lowerLetter,
        symbols // *, †, ‡, §, then doubled
    };
    enum class Restart
    {
        continuous,
        eachSection,
        eachPage
    };

    std::optional<Format> format;
    std::optional<Restart> restart;
    // The number the first note takes (and takes again at each restart).
    std::optional<int> start;

    bool empty() const { return !format && !restart && !start; }
    bool operator==(const NoteNumbering&) const = default;
};

// The largest number a file may give a section's first note.
inline constexpr int maxNoteNumberStart = 32767;

} // namespace tarno
