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

// The grid a section sets its body lines on: each line of a paragraph that
// keeps to it takes a whole number of pitches, so a page holds the lines
// its author laid out. A character grid is kept for saving only.
struct LineGrid
{
    enum class Type
    {
        none, // a pitch may still be stated, and is kept
        lines,
        linesAndChars,
        snapToChars // characters snap to theirs; lines to the line grid
    };

    Type type = Type::none;
    // Points from one grid line to the next; absent where unstated.
    std::optional<double> pitch;
    // The character grid's spacing as the file states it, in its own units.
    std::optional<int> charSpace;

    // The pitch lines are set on, where the grid sets lines.
    std::optional<double> linePitch() const { return type == Type::none ? std::nullopt : pitch; }
    bool empty() const { return type == Type::none && !pitch && !charSpace; }
    bool operator==(const LineGrid&) const = default;
};

// The largest number a file may give a section's first note.
inline constexpr int maxNoteNumberStart = 32767;

} // namespace tarno
