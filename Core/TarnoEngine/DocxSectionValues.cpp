/*
 * Translates section settings between the words DOCX uses and the document model's values. Each
 * setting has one table that serves both directions, searched by valueNamed when reading and by
 * nameOf when writing, so the two cannot drift apart. On top of these, lineGridOf and
 * readNoteNumbering fill model objects from an element's attributes, and appendLineGrid and
 * appendNoteNumbering add the matching markup to the end of a string. Nothing is kept between
 * calls.
 */
#include "TarnoEngine/DocxSectionValues.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/XmlReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

namespace tarno::docxsection {

namespace {

// Compares exactly, case included. An unknown name gives nothing, which leaves the fallback to the
// caller: startNamed puts a new page in its place, noteFormatNamed passes the absence on.
template <class Value, std::size_t N>
std::optional<Value> valueNamed(const std::array<std::pair<std::string_view, Value>, N>& names,
                                std::string_view name)
{
    for (const auto& [written, value] : names) {
        if (written == name)
            return value;
    }
    return std::nullopt;
}

// A value without a row is written under the first row's name, so the first row of each table
// doubles as the fallback, and a new enum value needs a row of its own to survive a save.
template <class Value, std::size_t N>
std::string_view nameOf(const std::array<std::pair<std::string_view, Value>, N>& names, Value value)
{
    for (const auto& [written, known] : names) {
        if (known == value)
            return written;
    }
    return names.front().first;
}

constexpr std::array<std::pair<std::string_view, SectionStart>, 5> startNames{{
    {"nextPage", SectionStart::nextPage},
    {"continuous", SectionStart::continuous},
    {"oddPage", SectionStart::oddPage},
    {"evenPage", SectionStart::evenPage},
    {"nextColumn", SectionStart::nextColumn},
}};

constexpr std::array<std::pair<std::string_view, PageNumbering::Format>, 5> pageFormatNames{{
    {"decimal", PageNumbering::Format::decimal},
    {"upperRoman", PageNumbering::Format::upperRoman},
    {"lowerRoman", PageNumbering::Format::lowerRoman},
    {"upperLetter", PageNumbering::Format::upperLetter},
    {"lowerLetter", PageNumbering::Format::lowerLetter},
}};

constexpr std::array<std::pair<std::string_view, NoteNumbering::Format>, 6> noteFormatNames{{
    {"decimal", NoteNumbering::Format::decimal},
    {"upperRoman", NoteNumbering::Format::upperRoman},
    {"lowerRoman", NoteNumbering::Format::lowerRoman},
    {"upperLetter", NoteNumbering::Format::upperLetter},
    {"lowerLetter", NoteNumbering::Format::lowerLetter},
    {"chicago", NoteNumbering::Format::symbols},
}};

constexpr std::array<std::pair<std::string_view, NoteNumbering::Restart>, 3> restartNames{{
    {"continuous", NoteNumbering::Restart::continuous},
    {"eachSect", NoteNumbering::Restart::eachSection},
    {"eachPage", NoteNumbering::Restart::eachPage},
}};

// "default" is understood on reading, but appendLineGrid leaves the type out for none, so it is
// not written back.
constexpr std::array<std::pair<std::string_view, LineGrid::Type>, 4> gridTypeNames{{
    {"default", LineGrid::Type::none},
    {"lines", LineGrid::Type::lines},
    {"linesAndChars", LineGrid::Type::linesAndChars},
    {"snapToChars", LineGrid::Type::snapToChars},
}};

// No page is taller than this (22 inches in twips), so neither is a line
// pitch anyone set.
constexpr long long maxLinePitchTwips = 31680;

} // namespace

SectionStart startNamed(std::string_view name)
{
    return valueNamed(startNames, name).value_or(SectionStart::nextPage);
}

std::string_view startName(SectionStart start)
{
    return nameOf(startNames, start);
}

PageNumbering::Format pageNumberFormatNamed(std::string_view name)
{
    return valueNamed(pageFormatNames, name).value_or(PageNumbering::Format::decimal);
}

std::string_view pageNumberFormatName(PageNumbering::Format format)
{
    return nameOf(pageFormatNames, format);
}

bool isFormatName(std::string_view name)
{
    // The longest name the format defines is under 40 letters.
    constexpr std::size_t longestName = 64;
    // Plain ASCII ranges keep the test independent of the locale, and none of the accepted
    // characters needs escaping in an attribute. "ideographDigital" passes; an empty name or one
    // with a space or quote does not.
    return !name.empty() && name.size() <= longestName && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    });
}

std::optional<NoteNumbering::Format> noteFormatNamed(std::string_view name)
{
    return valueNamed(noteFormatNames, name);
}

std::string_view noteFormatName(NoteNumbering::Format format)
{
    return nameOf(noteFormatNames, format);
}

std::optional<NoteNumbering::Restart> noteRestartNamed(std::string_view name)
{
    return valueNamed(restartNames, name);
}

std::string_view noteRestartName(NoteNumbering::Restart restart)
{
    return nameOf(restartNames, restart);
}

LineGrid lineGridOf(const XmlAttributes& attributes)
{
    LineGrid grid;
    // A missing type keeps the grid's initial one, while an unknown word sets none.
    if (const auto type = attributes.value("type", "w:type"))
        grid.type = valueNamed(gridTypeNames, *type).value_or(LineGrid::Type::none);
    // The file counts in twentieths of a point: 360 becomes a pitch of 18. Zero, negative,
    // unreadable and oversized values leave the pitch unstated.
    const auto pitchText = attributes.value("linePitch", "w:linePitch");
    // A pitch of nothing would give every line no height.
    if (const auto pitch = pitchText ? docx::parseInteger(*pitchText) : std::nullopt;
        pitch && *pitch > 0 && *pitch <= maxLinePitchTwips)
        grid.pitch = double(*pitch) / 20;
    const auto spaceText = attributes.value("charSpace", "w:charSpace");
    // Unlike the pitch, the spacing may be zero or negative. The range is checked before the cast,
    // so a number too large for int is dropped instead of being changed by the narrowing.
    if (const auto space = spaceText ? docx::parseInteger(*spaceText) : std::nullopt;
        space && *space >= std::numeric_limits<int>::min() && *space <= std::numeric_limits<int>::max())
        grid.charSpace = int(*space);
    return grid;
}

void appendLineGrid(std::string& out, const LineGrid& grid)
{
    using namespace docxbodywriter;
    if (grid.empty())
        return;
    out += "<w:docGrid";
    if (grid.type != LineGrid::Type::none)
        appendAttribute(out, "w:type", nameOf(gridTypeNames, grid.type));
    // Undoes the division by 20 in lineGridOf; rounding, not truncating, brings back the whole
    // number that was read even where the fraction is inexact.
    if (grid.pitch)
        appendAttribute(out, "w:linePitch", std::llround(*grid.pitch * 20));
    if (grid.charSpace)
        appendAttribute(out, "w:charSpace", *grid.charSpace);
    out += "/>";
}

// Called once for each child element and adds to what earlier calls set. When both flags are true,
// `format` wins.
void readNoteNumbering(NoteNumbering& numbering, bool format, bool restart, const XmlAttributes& attributes)
{
    const auto value = attributes.value("val", "w:val");
    if (!value)
        return;
    if (format) {
        // Assigned only when the word is known, so an unknown one does not erase a format set by
        // an earlier call.
        if (const auto named = noteFormatNamed(*value))
            numbering.format = named;
    } else if (restart) {
        if (const auto named = noteRestartNamed(*value))
            numbering.restart = named;
    } else if (const auto start = docx::parseInteger(*value)) {
        // Out of range numbers are kept at the nearest limit, not dropped: -3 becomes 0. Clamping
        // comes before the cast so that the value fits an int.
        numbering.start = static_cast<int>(std::clamp<long long>(*start, 0, maxNoteNumberStart));
    }
}

void appendNoteNumbering(std::string& out, const NoteNumbering& numbering)
{
    using namespace docxbodywriter;
    if (numbering.empty())
        return;
    // The schema's order: format, start, restart.
    out += "<w:footnotePr>";
    if (numbering.format)
        appendValElement(out, "w:numFmt", noteFormatName(*numbering.format));
    // Tests whether a start is stated, not its value, so a start of 0 is still written.
    if (numbering.start)
        appendValElement(out, "w:numStart", *numbering.start);
    if (numbering.restart)
        appendValElement(out, "w:numRestart", noteRestartName(*numbering.restart));
    out += "</w:footnotePr>";
}

} // namespace tarno::docxsection
