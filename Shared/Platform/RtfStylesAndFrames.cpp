// Reading what a paragraph is of and where it stands beyond its look: the
// style sheet's paragraph styles with their outline levels, the style a
// paragraph names, and the frame it is placed in.

#include "Platform/RtfParser.h"

#include <algorithm>

namespace tarno::rtfreader {

namespace {

// A frame or its offset larger than the widest paper the format allows is
// a damaged value.
constexpr int maxFrameTwips = 31680;

// A value beyond the limit is pulled in to it, not dropped: 40000 twips count as 31680, which is
// 1584 points. The sign survives, so callers that need a length rather than an offset deal with
// negatives themselves.
double framePoints(int twips)
{
    return std::clamp(twips, -maxFrameTwips, maxFrameTwips) / twipsPerPoint;
}

// A level outside 0 to maxOutlineLevel is dropped, not clamped, so a style that states one is left
// with no level.
std::optional<int> outlineLevel(int value)
{
    return value >= 0 && value <= maxOutlineLevel ? std::optional(value) : std::nullopt;
}

} // namespace

// Within the style sheet the words describe the entry being read, and the result is true even for
// words not known here. Elsewhere they describe the paragraph, and an unknown word gives false.
bool Parser::styleWord(const QByteArray& word, int value, GroupState& s)
{
    if (s.destination == Destination::styleSheet) {
        // The number is held until endStyleName files the entry under it.
        if (word == "s")
            m_styleBeingNamed = value;
        else if (word == "cs" || word == "ds" || word == "ts")
            m_styleBeingNamed.reset(); // no paragraph's style
        else if (word == "outlinelevel")
            m_styleEntry.outlineLevel = outlineLevel(value);
        return true;
    }
    if (word == "s") {
        s.para.style = value;
        return true;
    }
    if (word == "outlinelevel") {
        // Stated as the paragraph's own, body text (9) too.
        s.para.outlineLevel = value;
        return true;
    }
    return false;
}

// Files the entry gathered by styleWord under its number; a repeated number replaces the earlier
// style.
void Parser::endStyleName()
{
    if (!m_styleBeingNamed)
        return;
    m_styleEntry.name = m_styleEntry.name.trimmed();
    m_styles[*m_styleBeingNamed] = std::move(m_styleEntry);
    // The moved-from entry gives way to a fresh one, so the next style does not start with this
    // one's name or level. With the number cleared, a further call stores nothing until another \s
    // is read.
    m_styleEntry = StyleDef{};
    m_styleBeingNamed.reset();
}

bool Parser::frameWord(const QByteArray& word, int value, ParaState& paragraph)
{
    static const std::pair<const char*, RtfFrame::From> horizontalFrom[] = {
        {"phcol", RtfFrame::From::text}, {"phmrg", RtfFrame::From::margin}, {"phpg", RtfFrame::From::page}};
    static const std::pair<const char*, RtfFrame::From> verticalFrom[] = {
        {"pvpara", RtfFrame::From::text}, {"pvmrg", RtfFrame::From::margin}, {"pvpg", RtfFrame::From::page}};
    static const std::pair<const char*, RtfFrame::Place> horizontalPlaces[] = {
        {"posxl", RtfFrame::Place::start},
        {"posxc", RtfFrame::Place::center},
        {"posxr", RtfFrame::Place::end},
        {"posxi", RtfFrame::Place::inside},
        {"posxo", RtfFrame::Place::outside}};
    static const std::pair<const char*, RtfFrame::Place> verticalPlaces[] = {
        {"posyt", RtfFrame::Place::start},
        {"posyc", RtfFrame::Place::center},
        {"posyb", RtfFrame::Place::end},
        {"posyin", RtfFrame::Place::inside},
        {"posyout", RtfFrame::Place::outside}};

    // Called only once a word has matched, so a paragraph without frame words keeps an empty
    // frame.
    const auto frame = [&paragraph]() -> RtfFrame& {
        if (!paragraph.frame)
            paragraph.frame.emplace();
        return *paragraph.frame;
    };
    const auto named = [&word](const auto& table, auto& field) {
        for (const auto& [name, meaning] : table) {
            if (word == name) {
                field = meaning;
                return true;
            }
        }
        return false;
    };
    // Matches land in these locals first: handing named a field of frame() would create a frame
    // even for a word that is in no table.
    RtfFrame::From from{};
    RtfFrame::Place place{};
    if (named(horizontalFrom, from)) {
        frame().horizontalFrom = from;
    } else if (named(verticalFrom, from)) {
        frame().verticalFrom = from;
    } else if (named(horizontalPlaces, place)) {
        frame().horizontal = place;
    } else if (named(verticalPlaces, place)) {
        frame().vertical = place;
    } else if (word == "posx" || word == "posnegx") {
        // The sign is in the value, so both words are read alike: \posx1440 is 72 points,
        // \posnegx-720 is -36. The offset shares its field with the named places, so the later of
        // \posx and \posxc wins.
        frame().horizontal = RtfFrame::Place::offset;
        frame().x = framePoints(value);
    } else if (word == "posy" || word == "posnegy") {
        frame().vertical = RtfFrame::Place::offset;
        frame().y = framePoints(value);
    } else if (word == "absw") {
        frame().width = std::max(0.0, framePoints(value));
    } else if (word == "absh") {
        // Negative: exactly as tall; positive: at least.
        frame().height = std::abs(framePoints(value));
        // \absh-400 is exactly 20 points, \absh400 at least 20.
        frame().exactHeight = value < 0;
    } else if (word == "dxfrtext") {
        // Sets both directions, so a \dfrmtxtx or \dfrmtxty must come after it to change one of
        // them.
        frame().horizontalSpace = frame().verticalSpace = std::max(0.0, framePoints(value));
    } else if (word == "dfrmtxtx") {
        frame().horizontalSpace = std::max(0.0, framePoints(value));
    } else if (word == "dfrmtxty") {
        frame().verticalSpace = std::max(0.0, framePoints(value));
    } else if (word == "nowrap") {
        frame().noWrap = true;
    } else {
        return false;
    }
    return true;
}

} // namespace tarno::rtfreader
