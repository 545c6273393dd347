#pragma once

// What an RTF section sets beside its paper and its headers and footers:
// where it starts, how its pages are numbered and its text columns.

#include <QChar>

#include <array>
#include <optional>
#include <utility>

namespace tarno {

// Where one section ends and the next begins in the text read or written.
inline constexpr QChar rtfSectionBreak(0x1D);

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
        lowerLetter
    };

    Start start = Start::nextPage;
    PageNumbers pageNumbers = PageNumbers::decimal;
    // \pgnrestart with \pgnstarts (1 when it says none); absent, the pages
    // count on from the section before.
    std::optional<int> pageNumberStart;
    int columns = 1;              // \cols
    double columnSpacing = 36;    // \colsx, in points
    bool columnSeparator = false; // \linebetcol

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
inline constexpr std::array<std::pair<const char*, RtfSectionLayout::PageNumbers>, 5> rtfPageNumberWords{{
    {"pgndec", RtfSectionLayout::PageNumbers::decimal},
    {"pgnucrm", RtfSectionLayout::PageNumbers::upperRoman},
    {"pgnlcrm", RtfSectionLayout::PageNumbers::lowerRoman},
    {"pgnucltr", RtfSectionLayout::PageNumbers::upperLetter},
    {"pgnlcltr", RtfSectionLayout::PageNumbers::lowerLetter},
}};

} // namespace tarno
