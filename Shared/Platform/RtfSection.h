#pragma once

// What an RTF section sets beside its paper and its headers and footers:
// where it starts, how its pages and notes are numbered and its text
// columns.

#include <QChar>

#include <array>
#include <optional>
#include <utility>

namespace tarno {

// Where one section ends and the next begins in the text read or written.
inline constexpr QChar rtfSectionBreak(0x1D);

// How footnotes are numbered: what is not said is the reader's default
// (or, for a section, the document's).
struct RtfNoteNumbering
{
    enum class Restart
    {
        continuous,
        eachSection,
        eachPage
    };
    enum class Format
    {
        decimal,
        lowerLetter,
        upperLetter,
        lowerRoman,
        upperRoman,
        symbols
    };

    std::optional<Restart> restart;
    std::optional<Format> format;
    std::optional<int> start;

    bool operator==(const RtfNoteNumbering&) const = default;
};

struct RtfSectionLayout
{
    enum class Start
    {
        nextPage,
        continuous,
        nextColumn,
        oddPage,
        evenPage
    };
    enum class PageNumbers
    {
        decimal,
        upperRoman,
        lowerRoman,
        upperLetter,
        lowerLetter,
        // Arabic letters in the order of their numeric values.
        arabicAbjad
    };

    Start start = Start::nextPage;
    PageNumbers pageNumbers = PageNumbers::decimal;
    // \pgnrestart with \pgnstarts (1 when it says none); absent, the pages
    // count on from the section before.
    std::optional<int> pageNumberStart;
    int columns = 1;              // \cols
    double columnSpacing = 36;    // \colsx, in points
    bool columnSeparator = false; // \linebetcol
    RtfNoteNumbering footnotes;   // the section's own

    bool operator==(const RtfSectionLayout&) const = default;
};

// The words that say how a section starts and how its pages are numbered.
inline constexpr std::array<std::pair<const char*, RtfSectionLayout::Start>, 5> rtfSectionStartWords{{
    {"sbkpage", RtfSectionLayout::Start::nextPage},
    {"sbknone", RtfSectionLayout::Start::continuous},
    {"sbkcol", RtfSectionLayout::Start::nextColumn},
    {"sbkodd", RtfSectionLayout::Start::oddPage},
    {"sbkeven", RtfSectionLayout::Start::evenPage},
}};
inline constexpr std::array<std::pair<const char*, RtfSectionLayout::PageNumbers>, 6> rtfPageNumberWords{{
    {"pgndec", RtfSectionLayout::PageNumbers::decimal},
    {"pgnucrm", RtfSectionLayout::PageNumbers::upperRoman},
    {"pgnlcrm", RtfSectionLayout::PageNumbers::lowerRoman},
    {"pgnucltr", RtfSectionLayout::PageNumbers::upperLetter},
    {"pgnlcltr", RtfSectionLayout::PageNumbers::lowerLetter},
    {"pgnbidia", RtfSectionLayout::PageNumbers::arabicAbjad},
}};

// The words of the document's footnote numbering; a section's own are the
// same with an "s" in front.
inline constexpr std::array<std::pair<const char*, RtfNoteNumbering::Restart>, 3> rtfNoteRestartWords{{
    {"ftnrstcont", RtfNoteNumbering::Restart::continuous},
    {"ftnrestart", RtfNoteNumbering::Restart::eachSection},
    {"ftnrstpg", RtfNoteNumbering::Restart::eachPage},
}};
inline constexpr std::array<std::pair<const char*, RtfNoteNumbering::Format>, 6> rtfNoteFormatWords{{
    {"ftnnar", RtfNoteNumbering::Format::decimal},
    {"ftnnalc", RtfNoteNumbering::Format::lowerLetter},
    {"ftnnauc", RtfNoteNumbering::Format::upperLetter},
    {"ftnnrlc", RtfNoteNumbering::Format::lowerRoman},
    {"ftnnruc", RtfNoteNumbering::Format::upperRoman},
    {"ftnnchi", RtfNoteNumbering::Format::symbols},
}};

} // namespace tarno
