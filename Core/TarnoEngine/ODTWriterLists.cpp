#include "TarnoEngine/ODTContentWriter.h"

#include "TarnoEngine/ListBullets.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

// Lists: consecutive list paragraphs nested in text:list elements by level,
// their list styles, and the identities that let an interrupted list go on
// counting.

namespace tarno::odtwriter {
namespace {

constexpr double listIndentStep = 36.0;

// A label as OpenDocument states one: the text before and after the
// numbers, how many levels' numbers it shows (joined by full stops), or
// none. A label whose numbers are not the levels just above its own,
// joined by full stops, is written as the nearest such label.
struct OdtLabel
{
    std::string prefix;
    std::string suffix;
    int displayLevels = 1;
    bool showsNumber = true;
};

OdtLabel odtLabel(const std::string& label, int level)
{
    OdtLabel result;
    const std::vector<int> shown = listLabelLevels(label);
    const std::size_t first = label.find('%');
    if (shown.empty()) {
        result.prefix = label;
        result.showsNumber = false;
        return result;
    }
    std::size_t last = label.rfind('%');
    result.prefix = label.substr(0, first);
    result.suffix = label.substr(last + 2);
    // The levels run up to this one without a gap.
    int count = 0;
    for (std::size_t i = shown.size(); i-- > 0;) {
        if (shown[i] != level - count)
            break;
        ++count;
    }
    result.displayLevels = std::max(count, 1);
    return result;
}

} // namespace

// The xml:id of a text:list of a list the model names, and the
// continuation of that list's previous text:list where another block
// interrupted it.
std::string ContentWriter::listIdentity(int listId, bool& continues)
{
    continues = false;
    if (listId == 0)
        return {};
    const std::string id = "list" + std::to_string(++m_listElementCount);
    std::string attributes = " xml:id=\"" + id + "\"";
    const auto [found, added] = m_lastListElement.try_emplace(listId, id);
    if (!added) {
        attributes += " text:continue-list=\"" + found->second + "\"";
        found->second = id;
        continues = true;
    }
    return attributes;
}

std::string ContentWriter::listStyle(const ListLevelStyles& levels)
{
    std::string key;
    for (const ListLevelStyle& level : levels) {
        key += static_cast<char>('0' + static_cast<int>(level.kind));
        if (level.label)
            key += *level.label;
        key += '\0';
        if (level.font)
            key += *level.font;
        key += '\0';
        if (level.start)
            key += std::to_string(*level.start);
        key += '\0';
        if (level.indent)
            key += points(*level.indent) + ' ' + points(level.firstLineIndent.value_or(0));
        key += '\0';
    }
    StyleSet& set = *m_styleTarget;
    const auto found = set.lists.find(key);
    if (found != set.lists.end())
        return found->second;
    const std::string name = set.prefix + "L" + std::to_string(set.lists.size() + 1);
    set.xml += "<text:list-style style:name=\"" + name + "\">";
    for (int level = 1; level <= listLevels; ++level) {
        const ListLevelStyle& style = levels[static_cast<std::size_t>(level - 1)];
        const ListType kind = style.kind;
        const std::string indent = points(listIndentStep * level);
        const std::string element =
            kind == ListType::bullet ? "text:list-level-style-bullet" : "text:list-level-style-number";
        set.xml += "<" + element + " text:level=\"" + std::to_string(level) + "\"";
        if (kind == ListType::bullet) {
            attribute(set.xml, "text:bullet-char", style.label.value_or(std::string(levelBullet(level - 1))));
        } else {
            std::string_view format = "1";
            if (kind == ListType::lowerAlpha)
                format = "a";
            else if (kind == ListType::upperAlpha)
                format = "A";
            else if (kind == ListType::lowerRoman)
                format = "i";
            else if (kind == ListType::upperRoman)
                format = "I";
            else if (kind == ListType::fullWidthNumbered)
                format = "1, 2, 3, ...";
            const OdtLabel label = odtLabel(style.label.value_or(defaultListLabel(level - 1)), level - 1);
            if (!label.prefix.empty())
                attribute(set.xml, "style:num-prefix", label.prefix);
            if (!label.suffix.empty())
                attribute(set.xml, "style:num-suffix", label.suffix);
            set.xml += " style:num-format=\"" + std::string(label.showsNumber ? format : "") + "\"";
            if (style.start)
                set.xml += " text:start-value=\"" + std::to_string(*style.start) + "\"";
            if (label.displayLevels > 1)
                set.xml += " text:display-levels=\"" + std::to_string(label.displayLevels) + "\"";
        }
        // The level's own place where its items state one, else a half inch
        // a level with the label a quarter inch in front of the text.
        std::string margin = indent;
        std::string firstLine = "-18pt";
        std::optional<std::string> tabStop = indent;
        if (style.indent) {
            margin = points(*style.indent);
            firstLine = points(style.firstLineIndent.value_or(0));
            tabStop = margin;
            // A label at or past the text's indent goes on to the next stop.
            if (style.firstLineIndent.value_or(0) >= 0)
                tabStop.reset();
        }
        set.xml +=
            "><style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
            "<style:list-level-label-alignment text:label-followed-by=\"listtab\"";
        if (tabStop)
            set.xml += " text:list-tab-stop-position=\"" + *tabStop + "\"";
        set.xml += " fo:text-indent=\"" + firstLine + "\" fo:margin-left=\"" + margin +
                   "\"/></style:list-level-properties>";
        if (style.font) {
            set.xml += "<style:text-properties";
            attribute(set.xml, "fo:font-family", *style.font);
            set.xml += "/>";
        }
        set.xml += "</" + element + ">";
    }
    set.xml += "</text:list-style>";
    set.lists.emplace(key, name);
    return name;
}

// Opens or moves the nesting to `level` and opens an item there.
// `upcoming` holds the list paragraphs from this one on; the first
// item of a group reads them to fix the kind and label of every level.
void ContentWriter::ListGroup::item(ContentWriter& writer, std::string& out, const ParagraphStyle& style,
                                    int level, const std::vector<const Paragraph*>& upcoming)
{
    const int target = level + 1;
    const bool header = style.listLabel && style.listLabel->empty();
    // A level that opens with this item counts from its start.
    const std::string start = style.listStart && isNumbered(*style.listType) && !header
                                  ? " text:start-value=\"" + std::to_string(*style.listStart) + "\""
                                  : std::string();
    // Only the item at the target level shows this paragraph; those
    // above it, opened to reach it, are plain items.
    const auto openItem = [&](bool innermost) {
        const bool isHeader = header && innermost;
        m_headers.push_back(isHeader);
        out += isHeader    ? "<text:list-header>"
               : innermost ? "<text:list-item" + start + ">"
                           : "<text:list-item>";
    };
    if (m_headers.empty()) {
        // Fix the kinds of the whole group up front, so the style is
        // written once on the outermost list.
        ListLevelStyles levels{};
        m_kinds = {};
        std::array<bool, listLevels> labelled{};
        std::array<std::optional<ListLevelStyle>, listLevels> noLevelsShown{};
        for (const Paragraph* paragraph : upcoming) {
            const ParagraphStyle& style = paragraph->style;
            // The group ends where another list begins.
            if (style.listId != upcoming.front()->style.listId)
                break;
            const auto l = static_cast<std::size_t>(std::clamp(style.listLevel, 0, listLevels - 1));
            auto& slot = m_kinds[l];
            if (!slot)
                slot = *style.listType;
            else if (*slot != *style.listType)
                break;
            if (!labelled[l] && !(style.listLabel && style.listLabel->empty())) {
                labelled[l] = true;
                levels[l].label = style.listLabel;
                levels[l].font = style.listLabelFont;
                if (style.indent != 0 || style.firstLineIndent != 0) {
                    levels[l].indent = style.indent;
                    levels[l].firstLineIndent = style.firstLineIndent;
                }
            }
        }
        auto& shown = style.listId != 0 ? writer.m_shownListLevels[style.listId] : noLevelsShown;
        ListType inherited = *upcoming.front()->style.listType;
        for (std::size_t l = 0; l < listLevels; ++l) {
            if (m_kinds[l]) {
                inherited = *m_kinds[l];
                if (!labelled[l] && shown[l] && shown[l]->kind == *m_kinds[l])
                    levels[l] = *shown[l];
            } else if (shown[l]) {
                inherited = shown[l]->kind;
                levels[l] = *shown[l];
            }
            levels[l].kind = inherited;
            if (m_kinds[l])
                shown[l] = levels[l];
        }
        // A level above the items that none of them counts starts where
        // their labels show it.
        for (const auto& [above, first] : style.listLevelStarts) {
            const auto l = static_cast<std::size_t>(std::clamp(above, 0, listLevels - 1));
            if (!m_kinds[l] && isNumbered(levels[l].kind))
                levels[l].start = first;
        }
        m_listId = style.listId;
        bool continues = false;
        m_styleName = writer.listStyle(levels);
        out += "<text:list text:style-name=\"" + m_styleName + "\"" +
               writer.listIdentity(style.listId, continues) + ">";
        // A list that goes on after an interruption keeps counting.
        if (continues && target == 1) {
            m_headers.push_back(header);
            out += header ? "<text:list-header>" : "<text:list-item>";
        } else {
            openItem(target == 1);
        }
    } else {
        while (static_cast<int>(m_headers.size()) > target)
            closeLevel(out);
        if (static_cast<int>(m_headers.size()) == target) {
            // An unlabelled paragraph goes on in the item before it.
            if (header)
                return;
            out += m_headers.back() ? "</text:list-header>" : "</text:list-item>";
            m_headers.pop_back();
            openItem(false);
        }
    }
    while (static_cast<int>(m_headers.size()) < target) {
        out += "<text:list>";
        openItem(static_cast<int>(m_headers.size()) + 1 == target);
    }
}

void ContentWriter::ListGroup::close(std::string& out)
{
    while (!m_headers.empty())
        closeLevel(out);
    m_kinds = {};
    m_listId = 0;
    m_styleName.clear();
}

void ContentWriter::ListGroup::closeLevel(std::string& out)
{
    out += m_headers.back() ? "</text:list-header></text:list>" : "</text:list-item></text:list>";
    m_headers.pop_back();
}

} // namespace tarno::odtwriter
