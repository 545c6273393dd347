/*
 * Reads the list tables of a document and finds the list level that holds for the current
 * paragraph. listWord fills m_lists and m_listOverrides while a group's destination is one of the
 * tables, and listDefinition and listLevel look them up by the override number the paragraph
 * names. The tables therefore have to be read before the paragraphs that use them. tidyListText
 * then cleans a paragraph's marker in its runs as its level asks.
 */
#include "Platform/RtfParser.h"

#include <algorithm>

namespace tarno::rtfreader {

// Symbol fonts keep their glyphs in the private use area. The two codes replaced here become
// U+2022 and U+25AA, which an ordinary font can draw; all other characters pass unchanged.
QString withStandardBullets(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() == 0xF0B7)
            c = QChar(0x2022);
        else if (c.unicode() == 0xF0A7)
            c = QChar(0x25AA);
    }
    return text;
}

namespace {

// Codes without a case fall back to decimal, noNumberCode among them, so listWord has to record
// separately that such a level shows no number.
RtfList::Numbering numberingFor(int code)
{
    switch (code) {
    case 0:
        return RtfList::Numbering::decimal;
    case 1:
        return RtfList::Numbering::upperRoman;
    case 2:
        return RtfList::Numbering::lowerRoman;
    case 3:
        return RtfList::Numbering::upperLetter;
    case 4:
        return RtfList::Numbering::lowerLetter;
    case 14: // double-byte decimal
        return RtfList::Numbering::fullWidthDecimal;
    default:
        // Bullets (23) and numberings we do not draw.
        return code == 23 ? RtfList::Numbering::bullet : RtfList::Numbering::decimal;
    }
}

// A level that shows no number (outline numbering of headings without
// numbers): no list, its text as written.
constexpr int noNumberCode = 255;

} // namespace

// The lookup takes two steps: the paragraph's number finds an override, and the override's listId
// finds the list. With duplicates the first entry wins. The pointer leads into m_lists, so it must
// not be kept while lists are still being added.
const ListDef* Parser::listDefinition() const
{
    const ParaState& p = m_stack.back().para;
    if (p.listOverride <= 0)
        return nullptr;
    const auto override = std::find_if(m_listOverrides.begin(), m_listOverrides.end(),
                                       [&](const ListOverride& o) { return o.number == p.listOverride; });
    if (override == m_listOverrides.end())
        return nullptr;
    const auto list = std::find_if(m_lists.begin(), m_lists.end(),
                                   [&](const ListDef& d) { return d.id == override->listId; });
    return list == m_lists.end() ? nullptr : &*list;
}

const ListLevelDef* Parser::listLevel() const
{
    const ListDef* list = listDefinition();
    // Clamped before the cast to size_t, since a negative level would turn into a huge index. A
    // list that defines fewer levels than the paragraph asks for gives null.
    const int level = std::clamp(m_stack.back().para.listLevel, 0, maxListLevel);
    if (!list || size_t(level) >= list->levels.size())
        return nullptr;
    return &list->levels[level];
}

// Gives the label in the "%1" to "%9" form, or an empty string where the default label says the
// same: at levelIndex 1 "%2." comes back empty, while "%1.%2." is kept.
QString levelLabel(const ListLevelDef& level, int levelIndex)
{
    // A length character, then the text with each level's number as the
    // character of that level's index.
    const QString& text = level.text;
    if (text.isEmpty())
        return {};
    // The stated length may exceed the text that was read, so it is cut to the characters that
    // follow it. A text of U+0004, U+0000, ".", U+0001, "." has length 4 and gives "%1.%2.".
    const qsizetype length = std::min<qsizetype>(text.at(0).unicode(), text.size() - 1);
    QString label;
    for (const QChar c : QStringView(text).mid(1, length)) {
        if (c.unicode() <= maxListLevel)
            label += QLatin1Char('%') + QString::number(c.unicode() + 1);
        else
            label += c;
    }
    // The level's own number and a full stop is what a list shows anyway.
    if (label == QLatin1Char('%') + QString::number(levelIndex + 1) + QLatin1Char('.'))
        return {};
    return label;
}

// Works only on the runs between listTextBegin and listTextEnd, and does nothing when the
// paragraph has no level or that range is empty.
void Parser::tidyListText()
{
    const ListLevelDef* level = listLevel();
    const std::optional<std::size_t> begin = m_para.listTextBegin;
    const std::size_t end = std::min(m_para.listTextEnd.value_or(m_para.runs.size()), m_para.runs.size());
    if (!level || !begin || *begin >= end)
        return;
    // Some writers put a space before the marker, a tab after it whatever
    // the level says, and symbol-font bullets: the paragraph gets the
    // marker as the list draws it.
    bool leading = true;
    // The marker may be split over several runs, so spaces are stripped from run after run until
    // one has text left. A picture is passed over and does not end the search.
    for (std::size_t i = *begin; i < end; ++i) {
        Run& run = m_para.runs[i];
        if (run.picture)
            continue;
        run.text = withStandardBullets(run.text);
        if (leading) {
            qsizetype spaces = 0;
            while (spaces < run.text.size() && run.text.at(spaces) == QLatin1Char(' '))
                ++spaces;
            run.text.remove(0, spaces);
            leading = run.text.isEmpty();
        }
    }
    // Runs backwards to the last run with text, the only one that can hold the character after the
    // marker. Follow 1 turns its tab into a space, follow 2 removes it, and other values leave it.
    for (std::size_t i = end; i-- > *begin;) {
        Run& run = m_para.runs[i];
        if (run.picture || run.text.isEmpty())
            continue;
        if (run.text.endsWith(QLatin1Char('\t')) && level->follow == 1)
            run.text.back() = QLatin1Char(' ');
        else if (run.text.endsWith(QLatin1Char('\t')) && level->follow == 2)
            run.text.chop(1);
        break;
    }
}

// Returns true when the word belonged to a list table and is dealt with, known or not; false
// leaves it to the caller.
bool Parser::listWord(const QByteArray& word, int value)
{
    const Destination destination = state().destination;
    if (destination == Destination::listTable) {
        if (word == "list") {
            m_lists.emplace_back();
        } else if (word == "listid" && !m_lists.empty()) {
            m_lists.back().id = value;
        } else if (word == "listlevel" && !m_lists.empty()) {
            m_lists.back().levels.emplace_back();
        } else if (!m_lists.empty() && !m_lists.back().levels.empty()) {
            // Level words carry no index: they apply to the level opened last in the list opened
            // last, so the order of the words in the file decides where a value goes.
            ListLevelDef& level = m_lists.back().levels.back();
            if (word == "levelnfc" || word == "levelnfcn") {
                level.numbering = numberingFor(value);
                level.numbered = value != noNumberCode;
            } else if (word == "levelstartat")
                level.start = value;
            else if (word == "levelfollow")
                level.follow = value;
            else if (word == "f")
                level.font = value;
            else if (word == "leveltext")
                state().destination = Destination::listLevelText;
            else if (word == "levelnumbers")
                state().destination = Destination::skip;
        }
        if (word == "listname")
            state().destination = Destination::skip;
        return true;
    }
    if (destination == Destination::listOverrideTable) {
        if (word == "listoverride")
            m_listOverrides.emplace_back();
        else if (word == "listid" && !m_listOverrides.empty())
            m_listOverrides.back().listId = value;
        else if (word == "ls" && !m_listOverrides.empty())
            m_listOverrides.back().number = value;
        else if (word == "lfolevel")
            state().destination = Destination::skip; // per-level overrides: the list's own levels hold
        return true;
    }
    // Inside a level's text words are swallowed without effect; its characters arrive through
    // emitText.
    return destination == Destination::listLevelText;
}

} // namespace tarno::rtfreader
