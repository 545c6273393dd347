#include "TarnoEngine/ODTWriter.h"

#include "FormatKit/OOXMLArchiveWriter.h"
#include "TarnoEngine/ImageFormat.h"
#include "TarnoEngine/TableBorders.h"
#include "TarnoEngine/XmlText.h"
#include "TarnoEngine/ZoneFieldTokens.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tarno {
namespace {

using ListType = ParagraphStyle::ListType;

constexpr std::string_view mimetype = "application/vnd.oasis.opendocument.text";
// OpenDocument lists and outlines have ten levels.
constexpr int listLevels = 10;
constexpr int maxOutlineLevel = 10;
// The fixed style sheet defines heading styles 1 to 9, as many as the
// DOCX outline levels the model carries.
constexpr int headingStyles = 9;
// Grid columns written per table; a wider (hostile) row is cut there.
constexpr int maxGridColumns = 1024;
// Lengths beyond this are damage; clamping keeps the numbers printable.
constexpr double maxLength = 1e7;
constexpr double listIndentStep = 36.0;

const std::string_view namespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\""
    " xmlns:dc=\"http://purl.org/dc/elements/1.1/\"";

// A locale-independent decimal with at most `decimals` places and no
// trailing zeros ("12.5", "0").
std::string number(double value, int decimals = 3)
{
    if (!std::isfinite(value))
        value = 0;
    value = std::clamp(value, -maxLength, maxLength);
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                            std::chars_format::fixed, decimals);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.')
            text.pop_back();
    }
    if (text.empty() || text == "-0")
        text = "0";
    return text;
}

std::string points(double value)
{
    return number(value) + "pt";
}

void attribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    XmlText::appendEscaped(out, value);
    out += '"';
}

std::optional<std::string> hexColor(const std::optional<std::string>& color)
{
    if (color && XmlText::isHexColor(*color)) {
        std::string upper = *color;
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return "#" + upper;
    }
    return std::nullopt;
}

std::string border(const std::string& hex, std::optional<int> eighths, int fallback)
{
    const int size = eighths && *eighths > 0 ? *eighths : fallback;
    return points(size / 8.0) + " solid " + hex;
}

// True for bytes that are spaces, controls, or the lead of U+2028/U+2029:
// a space next to one of them cannot be written as a literal space.
bool breaksSpace(std::string_view text, std::size_t i)
{
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte <= 0x20)
        return true;
    return byte == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
           (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
            static_cast<unsigned char>(text[i + 2]) == 0xA9);
}

// Text as OpenDocument character data. Readers collapse runs of spaces and
// drop them at paragraph ends, so a space is written literally only between
// two ordinary characters of the same run and otherwise as text:s; tabs and
// line ends become their elements; page-break characters are handled by the
// caller and dropped here like every character XML does not allow.
void appendText(std::string& out, std::string_view text)
{
    std::size_t segment = 0;
    const auto flushSegment = [&](std::size_t end) {
        if (end > segment)
            XmlText::appendEscaped(out, text.substr(segment, end - segment));
    };
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ') {
            flushSegment(i);
            std::size_t j = i;
            while (j < text.size() && text[j] == ' ')
                ++j;
            std::size_t count = j - i;
            if (i > 0 && !breaksSpace(text, i - 1) && j < text.size() && !breaksSpace(text, j)) {
                out += ' ';
                --count;
            }
            if (count == 1)
                out += "<text:s/>";
            else if (count > 1)
                out += "<text:s text:c=\"" + std::to_string(count) + "\"/>";
            i = segment = j;
        } else if (c == '\t') {
            flushSegment(i);
            out += "<text:tab/>";
            segment = ++i;
        } else if (c == '\n' || c == '\r') {
            flushSegment(i);
            out += "<text:line-break/>";
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            segment = ++i;
        } else if (breaksSpace(text, i) && static_cast<unsigned char>(c) == 0xE2) {
            flushSegment(i);
            out += "<text:line-break/>";
            segment = i += 3;
        } else {
            ++i;
        }
    }
    flushSegment(text.size());
}

bool isFormatted(const CharacterStyle& style)
{
    return style.isBold || style.isItalic || style.isUnderline || style.isStrikethrough ||
           style.isSuperscript || style.isSubscript || (style.fontName && !style.fontName->empty()) ||
           style.fontSize || hexColor(style.color) || hexColor(style.highlightColor);
}

struct Picture
{
    std::string path;
    std::string_view mediaType;
    std::shared_ptr<const Bytes> bytes;
};

class ContentWriter
{
public:
    explicit ContentWriter(const RichDocument& document) : m_document(document)
    {
        for (const DocumentComment& comment : document.comments)
            m_commentMarks.try_emplace(comment.id, CommentMarks{&comment});
        if (!m_commentMarks.empty()) {
            for (const auto& [id, count] : bodyCommentRunCounts(document)) {
                if (const auto marks = m_commentMarks.find(id); marks != m_commentMarks.end())
                    marks->second.runsLeft = count;
            }
        }
        const auto paragraphCount =
            std::count_if(document.blocks.begin(), document.blocks.end(),
                          [](const auto& b) { return std::holds_alternative<Paragraph>(b); });
        if (paragraphCount == 0)
            return;
        // An index past either end still puts the comment on a paragraph
        // rather than dropping it.
        const int last = static_cast<int>(paragraphCount) - 1;
        for (const DocumentComment& comment : document.comments) {
            const auto marks = m_commentMarks.find(comment.id);
            if (marks->second.comment == &comment && marks->second.runsLeft > 0)
                continue; // its runs say where it lies
            m_commentsByParagraph[std::clamp(comment.paragraphIndex, 0, last)].push_back(&comment);
        }
    }

    // A run of the body inside comments: each comment's annotation stands
    // before its first run and its end after its last; an empty run alone
    // is the comment's place, an annotation without an end.
    void writeCommentedRun(std::string& out, const TextRun& run, bool inNote)
    {
        std::vector<const CommentMarks*> closing;
        for (const std::string& id : run.style.commentIds) {
            const auto found = m_commentMarks.find(id);
            if (found == m_commentMarks.end() || found->second.runsLeft <= 0)
                continue;
            CommentMarks& marks = found->second;
            const bool opens = marks.name.empty();
            if (opens)
                marks.name = "comment" + std::to_string(++m_commentCount);
            if (--marks.runsLeft == 0 && !(opens && run.text.empty()))
                closing.push_back(&marks);
            if (opens)
                writeComment(out, *marks.comment, marks.name);
        }
        if (!run.text.empty()) {
            TextRun text = run;
            text.style.commentIds.clear();
            writeRun(out, text, inNote);
        }
        for (const CommentMarks* marks : closing)
            out += "<office:annotation-end office:name=\"" + marks->name + "\"/>";
    }

    // The header and footer zones the master page holds, each as the
    // element it is written in ("style:header", "style:footer-left", ...).
    struct WrittenZone
    {
        std::string_view element;
        std::string xml;
    };

    // Writes the body and then the zones: content() and styles() read what
    // both left (fonts, pictures).
    void write()
    {
        writeBody();
        m_styleTarget = &m_zoneStyles;
        m_writingZones = true;
        // The order the master page's schema asks for. An even zone applies
        // only while the document has even pages of their own; a first-page
        // zone only while the first page is different.
        const struct
        {
            std::string_view element;
            const std::vector<DocumentBlock>* blocks;
            bool applies;
        } zones[] = {
            {"style:header", &m_document.headerBlocks, true},
            {"style:header-left", &m_document.evenHeaderBlocks, m_document.oddEvenHeaders},
            {"style:header-first", &m_document.firstPageHeaderBlocks, m_document.differentFirstPage},
            {"style:footer", &m_document.footerBlocks, true},
            {"style:footer-left", &m_document.evenFooterBlocks, m_document.oddEvenHeaders},
            {"style:footer-first", &m_document.firstPageFooterBlocks, m_document.differentFirstPage},
        };
        // A family (headers, footers) with any content is written whole, so
        // that an empty even or first-page zone stays empty rather than
        // showing the default one, as a page without its own zone does.
        const auto familyHasContent = [&](std::size_t from) {
            return std::any_of(zones + from, zones + from + 3,
                               [](const auto& zone) { return zone.applies && !zone.blocks->empty(); });
        };
        const bool family[] = {familyHasContent(0), familyHasContent(3)};
        for (std::size_t z = 0; z < std::size(zones); ++z) {
            const auto& zone = zones[z];
            if (!zone.applies || !family[z / 3])
                continue;
            std::vector<const DocumentBlock*> blocks;
            for (const DocumentBlock& block : *zone.blocks)
                blocks.push_back(&block);
            std::string xml;
            writeBlocks(xml, blocks, false, true);
            m_zones.push_back({zone.element, std::move(xml)});
        }
        m_writingZones = false;
        m_styleTarget = &m_bodyStyles;
    }

    const std::vector<WrittenZone>& zones() const { return m_zones; }
    const std::string& zoneStyles() const { return m_zoneStyles.xml; }

    void appendFontFaces(std::string& out) const
    {
        out += "<office:font-face-decls>";
        for (const std::string& font : m_fonts) {
            out += "<style:font-face";
            attribute(out, "style:name", font);
            attribute(out, "svg:font-family", "'" + font + "'");
            out += "/>";
        }
        out += "</office:font-face-decls>";
    }

    std::string content()
    {
        std::string out;
        out.reserve(m_body.size() + m_bodyStyles.xml.size() + 1024);
        out += "<office:document-content";
        out += namespaces;
        out += " office:version=\"1.2\">";
        appendFontFaces(out);
        out += "<office:automatic-styles>";
        out += m_bodyStyles.xml;
        out += "</office:automatic-styles>";
        out += "<office:body><office:text>";
        out += m_body;
        out += "</office:text></office:body></office:document-content>";
        return out;
    }

    const std::vector<Picture>& pictures() const { return m_pictures; }

private:
    // One automatic style per distinct set of properties.
    std::string styleName(std::string_view prefix, std::string_view family, const std::string& body)
    {
        std::string key;
        key.reserve(family.size() + body.size() + 1);
        key += family;
        key += '|';
        key += body;
        StyleSet& set = *m_styleTarget;
        const auto found = set.names.find(key);
        if (found != set.names.end())
            return found->second;
        std::string name =
            set.prefix + std::string(prefix) + std::to_string(++set.counts[std::string(prefix)]);
        set.xml += "<style:style style:name=\"" + name + "\" style:family=\"" + std::string(family) + "\"";
        set.xml += body;
        set.xml += "</style:style>";
        set.names.emplace(std::move(key), name);
        return name;
    }

    // The number of the first page, for the style of the body's first block:
    // a page number starts only where a master page does.
    std::optional<int> takeFirstPageNumber()
    {
        if (!m_firstPageNumberPending)
            return std::nullopt;
        m_firstPageNumberPending = false;
        return m_document.pageNumbering.start;
    }

    // How the page ends before a paragraph: a page break, or a section
    // break, which starts the page anew from the master page.
    enum class BreakBefore
    {
        none,
        page,
        section
    };

    std::string paragraphStyle(const ParagraphStyle& style, BreakBefore breakBefore, int headingStyle,
                               bool inList)
    {
        std::string body;
        if (headingStyle > 0)
            body += " style:parent-style-name=\"Heading_20_" + std::to_string(headingStyle) + "\"";
        const std::optional<int> firstPageNumber = takeFirstPageNumber();
        if (breakBefore == BreakBefore::section || firstPageNumber)
            body += " style:master-page-name=\"Standard\"";
        body += "><style:paragraph-properties";
        if (firstPageNumber)
            attribute(body, "style:page-number", std::to_string(*firstPageNumber));
        attribute(body, "fo:margin-top", points(style.spacingBefore));
        attribute(body, "fo:margin-bottom", points(style.spacingAfter));
        // A list item without indents of its own takes them from its list
        // level; zero here would pull its marker into the margin.
        if (!inList || style.indent != 0 || style.firstLineIndent != 0) {
            attribute(body, "fo:margin-left", points(style.indent));
            attribute(body, "fo:text-indent", points(style.firstLineIndent));
        }
        attribute(body, "fo:margin-right", points(style.indentRight));
        if (std::isfinite(style.lineSpacing) && style.lineSpacing > 0) {
            switch (style.lineRule) {
            case ParagraphStyle::LineRule::multiple:
                attribute(body, "fo:line-height", number(style.lineSpacing * 100, 2) + "%");
                break;
            case ParagraphStyle::LineRule::exact:
                attribute(body, "fo:line-height", points(style.lineSpacing));
                break;
            case ParagraphStyle::LineRule::atLeast:
                attribute(body, "style:line-height-at-least", points(style.lineSpacing));
                break;
            }
        }
        switch (style.alignment) {
        case ParagraphStyle::TextAlignment::left:
            attribute(body, "fo:text-align", "start");
            break;
        case ParagraphStyle::TextAlignment::center:
            attribute(body, "fo:text-align", "center");
            break;
        case ParagraphStyle::TextAlignment::right:
            attribute(body, "fo:text-align", "end");
            break;
        case ParagraphStyle::TextAlignment::justified:
            attribute(body, "fo:text-align", "justify");
            break;
        }
        if (breakBefore == BreakBefore::page)
            attribute(body, "fo:break-before", "page");
        if (const auto background = hexColor(style.backgroundColor))
            attribute(body, "fo:background-color", *background);
        bool hasBorder = false;
        if (const auto top = hexColor(style.topBorderColor)) {
            attribute(body, "fo:border-top", border(*top, style.topBorderSize, 4));
            hasBorder = true;
        }
        if (const auto left = hexColor(style.leftBorderColor)) {
            attribute(body, "fo:border-left", border(*left, style.leftBorderSize, 16));
            hasBorder = true;
        }
        if (const auto bottom = hexColor(style.bottomBorderColor)) {
            attribute(body, "fo:border-bottom", border(*bottom, style.bottomBorderSize, 4));
            hasBorder = true;
        }
        if (const auto right = hexColor(style.rightBorderColor)) {
            attribute(body, "fo:border-right", border(*right, style.rightBorderSize, 4));
            hasBorder = true;
        }
        if (hasBorder)
            attribute(body, "fo:padding", "1pt");
        if (style.tabStops.empty()) {
            body += "/>";
        } else {
            body += "><style:tab-stops>";
            for (const TabStop& stop : style.tabStops)
                appendTabStop(body, stop, style.indent);
            body += "</style:tab-stops></style:paragraph-properties>";
        }
        return styleName("P", "paragraph", body);
    }

    // The format measures stops from the paragraph's left indent.
    static void appendTabStop(std::string& body, const TabStop& stop, double indent)
    {
        body += "<style:tab-stop";
        attribute(body, "style:position", points(stop.position - indent));
        switch (stop.alignment) {
        case TabStop::Alignment::center:
            attribute(body, "style:type", "center");
            break;
        case TabStop::Alignment::right:
            attribute(body, "style:type", "right");
            break;
        case TabStop::Alignment::decimal:
            attribute(body, "style:type", "char");
            attribute(body, "style:char", ".");
            break;
        case TabStop::Alignment::left:
            break;
        }
        switch (stop.leader) {
        case TabStop::Leader::dot:
            attribute(body, "style:leader-style", "dotted");
            attribute(body, "style:leader-text", ".");
            break;
        case TabStop::Leader::hyphen:
            attribute(body, "style:leader-style", "solid");
            attribute(body, "style:leader-text", "-");
            break;
        case TabStop::Leader::underscore:
            attribute(body, "style:leader-style", "solid");
            attribute(body, "style:leader-text", "_");
            break;
        case TabStop::Leader::middleDot:
            attribute(body, "style:leader-style", "dotted");
            attribute(body, "style:leader-text", "\xC2\xB7");
            break;
        case TabStop::Leader::none:
            break;
        }
        body += "/>";
    }

    std::string textStyle(const CharacterStyle& style)
    {
        std::string body = "><style:text-properties";
        if (style.fontName && !style.fontName->empty()) {
            attribute(body, "style:font-name", *style.fontName);
            if (std::find(m_fonts.begin(), m_fonts.end(), *style.fontName) == m_fonts.end())
                m_fonts.push_back(*style.fontName);
        }
        if (style.fontSize && std::isfinite(*style.fontSize) && *style.fontSize > 0)
            attribute(body, "fo:font-size", points(*style.fontSize));
        if (style.isBold)
            attribute(body, "fo:font-weight", "bold");
        if (style.isItalic)
            attribute(body, "fo:font-style", "italic");
        if (style.isUnderline) {
            attribute(body, "style:text-underline-style", "solid");
            attribute(body, "style:text-underline-width", "auto");
            attribute(body, "style:text-underline-color", "font-color");
        }
        if (style.isStrikethrough)
            attribute(body, "style:text-line-through-style", "solid");
        if (const auto color = hexColor(style.color))
            attribute(body, "fo:color", *color);
        if (const auto highlight = hexColor(style.highlightColor))
            attribute(body, "fo:background-color", *highlight);
        if (style.isSuperscript)
            attribute(body, "style:text-position", "super 58%");
        else if (style.isSubscript)
            attribute(body, "style:text-position", "sub 58%");
        body += "/>";
        return styleName("T", "text", body);
    }

    // The xml:id of a text:list of a list the model names, and the
    // continuation of that list's previous text:list where another block
    // interrupted it.
    std::string listIdentity(int listId, bool& continues)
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

    // One level of a list style: its kind and, for a numbered level, its
    // label.
    struct ListLevelStyle
    {
        ListType kind = ListType::bullet;
        std::optional<std::string> label;

        bool operator==(const ListLevelStyle&) const = default;
    };
    using ListLevelStyles = std::array<ListLevelStyle, listLevels>;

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

    static OdtLabel odtLabel(const std::string& label, int level)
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

    std::string listStyle(const ListLevelStyles& levels)
    {
        std::string key;
        for (const ListLevelStyle& level : levels) {
            key += static_cast<char>('0' + static_cast<int>(level.kind));
            if (level.label)
                key += *level.label;
            key += '\0';
        }
        StyleSet& set = *m_styleTarget;
        const auto found = set.lists.find(key);
        if (found != set.lists.end())
            return found->second;
        const std::string name = set.prefix + "L" + std::to_string(set.lists.size() + 1);
        static constexpr std::string_view bullets[] = {"\u2022", "\u25E6", "\u25AA"};
        set.xml += "<text:list-style style:name=\"" + name + "\">";
        for (int level = 1; level <= listLevels; ++level) {
            const ListLevelStyle& style = levels[static_cast<std::size_t>(level - 1)];
            const ListType kind = style.kind;
            const std::string indent = points(listIndentStep * level);
            const std::string element =
                kind == ListType::bullet ? "text:list-level-style-bullet" : "text:list-level-style-number";
            set.xml += "<" + element + " text:level=\"" + std::to_string(level) + "\"";
            if (kind == ListType::bullet) {
                set.xml += " text:bullet-char=\"" + std::string(bullets[(level - 1) % 3]) + "\"";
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
                const OdtLabel label = odtLabel(style.label.value_or(defaultListLabel(level - 1)), level - 1);
                if (!label.prefix.empty())
                    attribute(set.xml, "style:num-prefix", label.prefix);
                if (!label.suffix.empty())
                    attribute(set.xml, "style:num-suffix", label.suffix);
                set.xml += " style:num-format=\"" + std::string(label.showsNumber ? format : "") + "\"";
                if (label.displayLevels > 1)
                    set.xml += " text:display-levels=\"" + std::to_string(label.displayLevels) + "\"";
            }
            set.xml +=
                "><style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
                "<style:list-level-label-alignment text:label-followed-by=\"listtab\" "
                "text:list-tab-stop-position=\"" +
                indent + "\" fo:text-indent=\"-18pt\" fo:margin-left=\"" + indent +
                "\"/></style:list-level-properties></" + element + ">";
        }
        set.xml += "</text:list-style>";
        set.lists.emplace(key, name);
        return name;
    }

    // Consecutive list paragraphs share one text:list, nested by level. A
    // group ends at a non-list block, or where a level would change kind.
    // An item shown without a label goes on in the item before it at its
    // level, or opens its level as the list's header.
    class ListGroup
    {
    public:
        bool isOpen() const { return !m_headers.empty(); }

        bool accepts(const ParagraphStyle& style, int level) const
        {
            const auto& known = m_kinds[static_cast<std::size_t>(level)];
            return (!known || *known == *style.listType) && style.listId == m_listId;
        }

        // Opens or moves the nesting to `level` and opens an item there.
        // `upcoming` holds the list paragraphs from this one on; the first
        // item of a group reads them to fix the kind and label of every level.
        void item(ContentWriter& writer, std::string& out, const ParagraphStyle& style, int level,
                  const std::vector<const Paragraph*>& upcoming)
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
                for (const Paragraph* paragraph : upcoming) {
                    const ParagraphStyle& style = paragraph->style;
                    const auto l = static_cast<std::size_t>(std::clamp(style.listLevel, 0, listLevels - 1));
                    auto& slot = m_kinds[l];
                    if (!slot)
                        slot = *style.listType;
                    else if (*slot != *style.listType)
                        break;
                    if (!labelled[l] && !(style.listLabel && style.listLabel->empty())) {
                        labelled[l] = true;
                        levels[l].label = style.listLabel;
                    }
                }
                ListType inherited = *upcoming.front()->style.listType;
                for (std::size_t l = 0; l < listLevels; ++l) {
                    if (m_kinds[l])
                        inherited = *m_kinds[l];
                    levels[l].kind = inherited;
                }
                m_listId = style.listId;
                bool continues = false;
                out += "<text:list text:style-name=\"" + writer.listStyle(levels) + "\"" +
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

        void close(std::string& out)
        {
            while (!m_headers.empty())
                closeLevel(out);
            m_kinds = {};
            m_listId = 0;
        }

    private:
        void closeLevel(std::string& out)
        {
            out += m_headers.back() ? "</text:list-header></text:list>" : "</text:list-item></text:list>";
            m_headers.pop_back();
        }

        // Per open level, outermost first: whether its open element is a
        // header rather than an item.
        std::vector<bool> m_headers;
        int m_listId = 0;
        std::array<std::optional<ListType>, listLevels> m_kinds{};
    };

    struct PageBreaks
    {
        int before = 0;    // U+000C or U+001D ahead of any content
        int after = 0;     // U+000C or U+001D after content
        bool empty = true; // nothing but page breaks
        // The last break of each kind ends a section.
        bool beforeEndsSection = false;
        bool afterEndsSection = false;
    };

    static PageBreaks pageBreaks(const Paragraph& paragraph)
    {
        PageBreaks breaks;
        for (const Run& run : paragraph.runs) {
            const auto* text = std::get_if<TextRun>(&run);
            if (!text) {
                breaks.empty = false;
                continue;
            }
            for (const char c : text->text) {
                if (c == '\f' || c == sectionBreakCharacter) {
                    ++(breaks.empty ? breaks.before : breaks.after);
                    (breaks.empty ? breaks.beforeEndsSection : breaks.afterEndsSection) =
                        c == sectionBreakCharacter;
                } else {
                    breaks.empty = false;
                }
            }
        }
        return breaks;
    }

    // A break is a property of the paragraph after it, so every break but
    // the last of a run of them needs an empty paragraph of its own: two
    // breaks in a row are a blank page.
    void writeBlankPages(std::string& out, int& pendingBreaks)
    {
        for (; pendingBreaks > 1; --pendingBreaks)
            out += "<text:p text:style-name=\"" +
                   paragraphStyle(ParagraphStyle(), BreakBefore::page, 0, false) + "\"/>";
    }

    // A sequence of paragraphs (a cell's, a note's) or the body's blocks.
    void writeBlocks(std::string& out, const std::vector<const DocumentBlock*>& blocks, bool isBody,
                     bool inNote)
    {
        ListGroup list;
        int pendingBreaks = 0;
        bool pendingSection = false;            // the last pending break ends a section
        std::vector<const Paragraph*> upcoming; // the list paragraphs ahead, for the group's kinds
        for (std::size_t b = 0; b < blocks.size(); ++b) {
            m_firstPageNumberPending = isBody && b == 0 && m_document.pageNumbering.start != 1;
            if (const auto* table = std::get_if<DocTable>(blocks[b])) {
                list.close(out);
                writeBlankPages(out, pendingBreaks);
                writeTable(out, *table, pendingBreaks > 0);
                pendingBreaks = 0;
                continue;
            }
            const Paragraph& paragraph = std::get<Paragraph>(*blocks[b]);
            std::vector<const DocumentComment*> comments;
            if (isBody) {
                const auto found = m_continuations.contains(blocks[b])
                                       ? m_commentsByParagraph.end()
                                       : m_commentsByParagraph.find(m_bodyParagraphIndex++);
                if (found != m_commentsByParagraph.end())
                    comments = found->second;
                comments.insert(comments.begin(), m_carriedComments.begin(), m_carriedComments.end());
                m_carriedComments.clear();
            }
            if (paragraph.style.isPageBreakBefore) {
                ++pendingBreaks;
                pendingSection = false;
            }
            int breaksAfter = 0;
            bool sectionAfter = false;
            if (isBody) {
                const PageBreaks breaks = pageBreaks(paragraph);
                if (breaks.before > 0)
                    pendingSection = breaks.beforeEndsSection;
                // The page breaks of a paragraph that holds nothing else
                // move to the paragraph after it.
                if (breaks.empty && breaks.before > 0) {
                    pendingBreaks += breaks.before;
                    m_carriedComments = std::move(comments);
                    continue;
                }
                pendingBreaks += breaks.before;
                breaksAfter = breaks.after;
                sectionAfter = breaks.afterEndsSection;
            }
            if (pendingBreaks > 1) {
                list.close(out); // a blank page is no list item
                writeBlankPages(out, pendingBreaks);
            }
            const BreakBefore breakBefore = pendingBreaks == 0 ? BreakBefore::none
                                            : pendingSection   ? BreakBefore::section
                                                               : BreakBefore::page;
            pendingBreaks = breaksAfter;
            pendingSection = sectionAfter;
            if (paragraph.style.listType) {
                const int level = std::clamp(paragraph.style.listLevel, 0, listLevels - 1);
                if (list.isOpen() && !list.accepts(paragraph.style, level))
                    list.close(out);
                if (!list.isOpen()) {
                    upcoming.clear();
                    for (std::size_t k = b; k < blocks.size(); ++k) {
                        const auto* next = std::get_if<Paragraph>(blocks[k]);
                        if (!next || !next->style.listType || next->style.listId != paragraph.style.listId)
                            break;
                        upcoming.push_back(next);
                    }
                }
                list.item(*this, out, paragraph.style, level, upcoming);
            } else {
                list.close(out);
            }
            writeParagraph(out, paragraph, breakBefore, inNote, comments);
        }
        list.close(out);
        writeBlankPages(out, pendingBreaks);
        if (pendingBreaks > 0 || !m_carriedComments.empty()) {
            const BreakBefore breakBefore = pendingBreaks == 0 ? BreakBefore::none
                                            : pendingSection   ? BreakBefore::section
                                                               : BreakBefore::page;
            out += "<text:p text:style-name=\"" + paragraphStyle(ParagraphStyle(), breakBefore, 0, false) +
                   "\">";
            writeComments(out, m_carriedComments);
            out += "</text:p>";
            m_carriedComments.clear();
        }
    }

    void writeCellContent(std::string& out, const TableCell& cell)
    {
        if (cell.nestedTables.empty()) {
            writeParagraphs(out, cell.paragraphs, false);
            return;
        }
        std::vector<DocumentBlock> wrapped;
        for (const CellContent& item : cellContent(cell)) {
            if (const auto* paragraph = std::get_if<const Paragraph*>(&item))
                wrapped.emplace_back(**paragraph);
            else
                wrapped.emplace_back(*std::get<const DocTable*>(item));
        }
        std::vector<const DocumentBlock*> blocks;
        blocks.reserve(wrapped.size());
        for (const DocumentBlock& block : wrapped)
            blocks.push_back(&block);
        writeBlocks(out, blocks, false, false);
    }

    void writeParagraphs(std::string& out, const std::vector<Paragraph>& paragraphs, bool inNote)
    {
        if (paragraphs.empty()) {
            out += "<text:p/>";
            return;
        }
        std::vector<DocumentBlock> wrapped(paragraphs.begin(), paragraphs.end());
        std::vector<const DocumentBlock*> blocks;
        blocks.reserve(wrapped.size());
        for (const DocumentBlock& block : wrapped)
            blocks.push_back(&block);
        writeBlocks(out, blocks, false, inNote);
    }

    void writeBody()
    {
        // A section break inside a paragraph cuts it there: the break starts
        // the next paragraph's page, so the text after it needs a paragraph
        // of its own. The pieces after the first continue the model's
        // paragraph and take no further comments.
        const std::vector<DocumentBlock>& body = m_document.blocks;
        std::vector<std::vector<Paragraph>> cut(body.size());
        std::size_t pieceCount = 0;
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (const auto* paragraph = std::get_if<Paragraph>(&body[i])) {
                cut[i] = splitAfterSectionBreaks(*paragraph);
                pieceCount += cut[i].size();
            }
        }
        std::vector<DocumentBlock> pieceBlocks;
        pieceBlocks.reserve(pieceCount); // the pointers below must stay valid
        std::vector<const DocumentBlock*> blocks;
        blocks.reserve(body.size() + pieceCount);
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (cut[i].empty()) {
                blocks.push_back(&body[i]);
                continue;
            }
            for (std::size_t k = 0; k < cut[i].size(); ++k) {
                pieceBlocks.emplace_back(std::move(cut[i][k]));
                blocks.push_back(&pieceBlocks.back());
                if (k > 0)
                    m_continuations.insert(blocks.back());
            }
        }
        m_writingBody = true;
        writeBlocks(m_body, blocks, true, false);
        m_writingBody = false;
    }

    void writeParagraph(std::string& out, const Paragraph& paragraph, BreakBefore breakBefore, bool inNote,
                        const std::vector<const DocumentComment*>& comments = {})
    {
        const std::optional<int> level = paragraph.style.headingLevel;
        const bool isHeading = level && *level >= 1;
        const int headingStyle = isHeading ? std::min(*level, headingStyles) : 0;
        const std::string style =
            paragraphStyle(paragraph.style, breakBefore, headingStyle, paragraph.style.listType.has_value());
        if (isHeading) {
            out += "<text:h text:style-name=\"" + style + "\" text:outline-level=\"" +
                   std::to_string(std::min(*level, maxOutlineLevel)) + "\">";
        } else {
            out += "<text:p text:style-name=\"" + style + "\">";
        }
        const auto firstComment = m_commentCount;
        writeComments(out, comments);
        // Comments on the whole paragraph; those its runs open close by them.
        const auto endComment = m_commentCount;
        for (const Run& run : paragraph.runs)
            writeRun(out, run, inNote);
        for (auto n = firstComment; n < endComment; ++n)
            out += "<office:annotation-end office:name=\"comment" + std::to_string(n + 1) + "\"/>";
        out += isHeading ? "</text:h>" : "</text:p>";
    }

    // Header and footer text: its field tokens as fields other programs
    // compute, each showing a result until they do.
    static void appendZoneText(std::string& out, std::string_view text)
    {
        for (const ZoneTextPiece& piece : splitZoneFields(text)) {
            if (!piece.field) {
                appendText(out, piece.text);
                continue;
            }
            switch (*piece.field) {
            case ZoneField::page:
                out += "<text:page-number text:select-page=\"current\">1</text:page-number>";
                break;
            case ZoneField::pageCount:
                out += "<text:page-count>1</text:page-count>";
                break;
            case ZoneField::date:
                out += "<text:date/>";
                break;
            case ZoneField::time:
                out += "<text:time/>";
                break;
            }
        }
    }

    void writeRun(std::string& out, const Run& run, bool inNote)
    {
        if (const auto* text = std::get_if<TextRun>(&run)) {
            if (m_writingBody && !inNote && !m_writingZones && !text->style.commentIds.empty()) {
                writeCommentedRun(out, *text, inNote);
                return;
            }
            const bool hasLink = text->style.hyperlinkURL && !text->style.hyperlinkURL->empty();
            if (hasLink) {
                out += "<text:a xlink:type=\"simple\"";
                attribute(out, "xlink:href", *text->style.hyperlinkURL);
                out += ">";
            }
            const bool formatted = isFormatted(text->style);
            if (formatted)
                out += "<text:span text:style-name=\"" + textStyle(text->style) + "\">";
            if (m_writingZones)
                appendZoneText(out, text->text);
            else
                appendText(out, text->text);
            if (formatted)
                out += "</text:span>";
            if (hasLink)
                out += "</text:a>";
        } else if (const auto* image = std::get_if<ImageRun>(&run)) {
            writeImage(out, *image);
        } else if (const auto* note = std::get_if<FootnoteReference>(&run)) {
            // Notes cannot nest; a reference inside a note body (or one
            // naming its own note) is left out rather than recursed into.
            if (!inNote)
                writeNote(out, *note);
        } else if (std::holds_alternative<LineBreak>(run)) {
            out += "<text:line-break/>";
        } else if (std::holds_alternative<Tab>(run)) {
            out += "<text:tab/>";
        }
    }

    // Each comment spans its whole paragraph: it opens before the first run
    // and the paragraph closes its range.
    void writeComments(std::string& out, const std::vector<const DocumentComment*>& comments)
    {
        for (const DocumentComment* comment : comments)
            writeComment(out, *comment, "comment" + std::to_string(++m_commentCount));
    }

    static void writeComment(std::string& out, const DocumentComment& comment, const std::string& name)
    {
        out += "<office:annotation office:name=\"" + name + "\">";
        if (!comment.author.empty()) {
            out += "<dc:creator>";
            XmlText::appendEscaped(out, comment.author);
            out += "</dc:creator>";
        }
        if (!comment.date.empty()) {
            out += "<dc:date>";
            XmlText::appendEscaped(out, comment.date);
            out += "</dc:date>";
        }
        if (!comment.initials.empty()) {
            // Declared here, so that files without initials keep their root.
            out += "<meta:creator-initials xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\">";
            XmlText::appendEscaped(out, comment.initials);
            out += "</meta:creator-initials>";
        }
        std::string_view text = comment.text;
        do {
            const auto end = text.find('\n');
            out += "<text:p>";
            appendText(out, text.substr(0, end));
            out += "</text:p>";
            text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        } while (!text.empty());
        out += "</office:annotation>";
    }

    void writeNote(std::string& out, const FootnoteReference& reference)
    {
        int& count = reference.isEndnote ? m_endnoteCount : m_noteCount;
        const std::string number = std::to_string(++count);
        out += reference.isEndnote ? "<text:note text:id=\"edn" + number + "\" text:note-class=\"endnote\">"
                                   : "<text:note text:id=\"ftn" + number + "\" text:note-class=\"footnote\">";
        out += "<text:note-citation>" + number + "</text:note-citation><text:note-body>";
        const auto& notes = reference.isEndnote ? m_document.endnotes : m_document.footnotes;
        const auto found = notes.find(reference.id);
        if (found != notes.end())
            writeParagraphs(out, found->second, true);
        else
            out += "<text:p/>";
        out += "</text:note-body></text:note>";
    }

    void writeImage(std::string& out, const ImageRun& image)
    {
        const std::shared_ptr<const Bytes> bytes = image.resolveImageData();
        if (!bytes || bytes->empty())
            return;
        std::string path;
        if (const auto found = m_picturePaths.find(bytes.get()); found != m_picturePaths.end()) {
            path = found->second;
        } else {
            const ImageFormat format = ImageFormat::detect(*bytes);
            path = "Pictures/image" + std::to_string(m_pictures.size() + 1) + "." +
                   std::string(format.extension);
            m_pictures.push_back(Picture{path, format.mediaType, bytes});
            m_picturePaths.emplace(bytes.get(), path);
        }
        out += "<draw:frame draw:name=\"Image" + std::to_string(++m_frameCount) +
               "\" text:anchor-type=\"as-char\" draw:z-index=\"0\"";
        if (std::isfinite(image.width) && image.width > 0)
            attribute(out, "svg:width", points(image.width));
        if (std::isfinite(image.height) && image.height > 0)
            attribute(out, "svg:height", points(image.height));
        out += "><draw:image xlink:href=\"" + path +
               "\" xlink:type=\"simple\" xlink:show=\"embed\" xlink:actuate=\"onLoad\"/>";
        if (image.altText && !image.altText->empty()) {
            out += "<svg:desc>";
            XmlText::appendEscaped(out, *image.altText);
            out += "</svg:desc>";
        }
        out += "</draw:frame>";
    }

    static std::string borderValue(const std::optional<BorderLine>& line)
    {
        if (!line || !line->visible())
            return "none";
        const char* style = "solid";
        if (line->style == BorderLine::Style::dotted)
            style = "dotted";
        else if (line->style == BorderLine::Style::dashed)
            style = "dashed";
        else if (line->style == BorderLine::Style::doubled)
            style = "double";
        // A double line's width is its two lines and the gap between.
        const double width = line->style == BorderLine::Style::doubled ? line->width * 3 : line->width;
        return points(width) + ' ' + style + ' ' + hexColor(line->color).value_or("#000000");
    }

    // A cell's lines: its own over the table's when the table states its
    // edges or the cell its own, else the table's plain grid or none.
    std::string cellStyle(const TableCell& cell, const DocTable& table, const CellPlace& place)
    {
        std::string body = "><style:table-cell-properties";
        if (const std::optional<CellMargins> room = cellRoom(table, cell)) {
            if (room->top == room->left && room->top == room->bottom && room->top == room->right) {
                attribute(body, "fo:padding", points(*room->top));
            } else {
                attribute(body, "fo:padding-top", points(*room->top));
                attribute(body, "fo:padding-left", points(*room->left));
                attribute(body, "fo:padding-bottom", points(*room->bottom));
                attribute(body, "fo:padding-right", points(*room->right));
            }
        } else {
            attribute(body, "fo:padding", "2pt");
        }
        const CellEdgeLines lines = cellLines(table, cell, place);
        if (table.borders || lines != CellEdgeLines{}) {
            const std::optional<BorderLine> grid =
                table.hasBorders && !table.borders ? std::optional<BorderLine>(BorderLine{}) : std::nullopt;
            attribute(body, "fo:border-top", borderValue(lines.top ? lines.top : grid));
            attribute(body, "fo:border-left", borderValue(lines.left ? lines.left : grid));
            attribute(body, "fo:border-bottom", borderValue(lines.bottom ? lines.bottom : grid));
            attribute(body, "fo:border-right", borderValue(lines.right ? lines.right : grid));
        } else {
            attribute(body, "fo:border", table.hasBorders ? "0.5pt solid #000000" : "none");
        }
        if (const auto background = hexColor(cell.backgroundColor))
            attribute(body, "fo:background-color", *background);
        body += "/>";
        return styleName("Cell", "table-cell", body);
    }

    double textWidth() const
    {
        const PageSetup page = m_document.pageSetup.value_or(PageSetup());
        return std::max(0.0, page.width - page.marginLeft - page.marginRight);
    }

    void writeTable(std::string& out, const DocTable& table, bool pageBreakBefore)
    {
        const std::string name = "Table" + std::to_string(++m_tableCount);

        // Grid position of each cell, and the widths of the grid columns.
        std::vector<std::vector<int>> starts(table.rows.size());
        int columns = 0;
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            int column = 0;
            for (const TableCell& cell : table.rows[r].cells) {
                starts[r].push_back(column);
                column = std::min(column + std::clamp(cell.columnSpan, 1, maxGridColumns), maxGridColumns);
            }
            columns = std::max(columns, column);
        }
        std::vector<std::optional<double>> widths(static_cast<std::size_t>(columns));
        const auto usable = [](const std::optional<double>& width) {
            return width && std::isfinite(*width) && *width > 0;
        };
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
                const TableCell& cell = table.rows[r].cells[c];
                const auto start = static_cast<std::size_t>(starts[r][c]);
                if (usable(cell.width) && std::clamp(cell.columnSpan, 1, maxGridColumns) == 1 &&
                    start < widths.size() && !widths[start])
                    widths[start] = cell.width;
            }
        for (std::size_t r = 0; r < table.rows.size(); ++r)
            for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
                const TableCell& cell = table.rows[r].cells[c];
                const int span = std::clamp(cell.columnSpan, 1, maxGridColumns);
                const int start = starts[r][c];
                const int end = std::min(start + span, columns);
                if (span == 1 || !usable(cell.width))
                    continue;
                const bool allUnknown = std::none_of(widths.begin() + start, widths.begin() + end,
                                                     [](const auto& width) { return width.has_value(); });
                if (allUnknown)
                    for (int k = start; k < end; ++k)
                        widths[static_cast<std::size_t>(k)] = *cell.width / (end - start);
            }
        // The grid the table was read with fills the columns no cell gives.
        if (table.gridColumns.size() == widths.size()) {
            for (std::size_t c = 0; c < widths.size(); ++c)
                if (!widths[c] && usable(table.gridColumns[c]))
                    widths[c] = table.gridColumns[c];
        }
        const bool allWidths =
            columns > 0 &&
            std::all_of(widths.begin(), widths.end(), [](const auto& width) { return width.has_value(); });

        const std::optional<int> firstPageNumber = takeFirstPageNumber();
        std::string tableBody = firstPageNumber ? " style:master-page-name=\"Standard\">" : ">";
        tableBody += "<style:table-properties";
        if (firstPageNumber)
            attribute(tableBody, "style:page-number", std::to_string(*firstPageNumber));
        std::optional<double> tableWidth = usable(table.width) ? table.width : std::nullopt;
        if (!tableWidth && allWidths) {
            double total = 0;
            for (const auto& width : widths)
                total += *width;
            tableWidth = total;
        }
        const bool percent =
            table.widthPercent && std::isfinite(*table.widthPercent) && *table.widthPercent > 0;
        if (tableWidth || percent) {
            // A width in percent needs a width in length beside it: the text
            // width's share where nothing else gives one.
            attribute(tableBody, "style:width",
                      points(tableWidth.value_or(textWidth() * *table.widthPercent / 100)));
            if (percent)
                attribute(tableBody, "style:rel-width", number(*table.widthPercent) + "%");
            attribute(tableBody, "table:align", "left");
            if (std::isfinite(table.indent) && table.indent != 0)
                attribute(tableBody, "fo:margin-left", points(table.indent));
        } else {
            attribute(tableBody, "table:align", "margins");
        }
        if (pageBreakBefore)
            attribute(tableBody, "fo:break-before", "page");
        tableBody += "/>";
        out += "<table:table table:name=\"" + name + "\" table:style-name=\"" +
               styleName("Tbl", "table", tableBody) + "\">";
        for (const auto& width : widths) {
            out += "<table:table-column";
            if (width) {
                const std::string columnBody =
                    "><style:table-column-properties style:column-width=\"" + points(*width) + "\"/>";
                out += " table:style-name=\"" + styleName("Col", "table-column", columnBody) + "\"";
            }
            out += "/>";
        }

        // A cell continues a vertical merge only under a cell that starts or
        // continues one in the same grid column; a stray "continues" is an
        // ordinary cell.
        std::vector<std::vector<bool>> continuing(table.rows.size());
        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
                bool value = false;
                if (r > 0 && table.rows[r].cells[c].verticalMerge == TableCell::VerticalMerge::continues) {
                    for (std::size_t a = 0; a < table.rows[r - 1].cells.size(); ++a)
                        if (starts[r - 1][a] == starts[r][c] && table.rows[r - 1].cells[a].verticalMerge)
                            value = true;
                }
                continuing[r].push_back(value);
            }
        }
        const auto continuesAt = [&](std::size_t r, int column) {
            for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c)
                if (starts[r][c] == column)
                    return static_cast<bool>(continuing[r][c]);
            return false;
        };

        for (std::size_t r = 0; r < table.rows.size(); ++r) {
            out += "<table:table-row>";
            for (std::size_t c = 0; c < table.rows[r].cells.size(); ++c) {
                const TableCell& cell = table.rows[r].cells[c];
                const int span =
                    std::min(std::clamp(cell.columnSpan, 1, maxGridColumns), columns - starts[r][c]);
                if (continuing[r][c]) {
                    out += "<table:covered-table-cell>";
                    if (!cell.paragraphs.empty() || !cell.nestedTables.empty())
                        writeCellContent(out, cell);
                    out += "</table:covered-table-cell>";
                } else {
                    std::size_t rows = 1;
                    if (cell.verticalMerge == TableCell::VerticalMerge::restart) {
                        while (r + rows < table.rows.size() && continuesAt(r + rows, starts[r][c]))
                            ++rows;
                    }
                    const CellPlace place{int(r), starts[r][c],           int(rows),
                                          span,   int(table.rows.size()), columns};
                    out += "<table:table-cell table:style-name=\"" + cellStyle(cell, table, place) +
                           "\" office:value-type=\"string\"";
                    if (span > 1)
                        out += " table:number-columns-spanned=\"" + std::to_string(span) + "\"";
                    if (rows > 1)
                        out += " table:number-rows-spanned=\"" + std::to_string(rows) + "\"";
                    out += ">";
                    writeCellContent(out, cell);
                    out += "</table:table-cell>";
                }
                for (int k = 1; k < span; ++k)
                    out += "<table:covered-table-cell/>";
            }
            out += "</table:table-row>";
        }
        out += "</table:table>";
    }

    // Automatic styles of one part: the body's go to "content.xml", the
    // zones' to "styles.xml", where the body's are out of reach. The zones'
    // names carry a prefix so that no reader that pools both parts' styles
    // mixes them up.
    struct StyleSet
    {
        std::string prefix;
        std::string xml;
        std::unordered_map<std::string, std::string> names;
        std::map<std::string, int> counts;
        std::map<std::string, std::string> lists;
    };

    const RichDocument& m_document;
    std::string m_body;
    StyleSet m_bodyStyles;
    StyleSet m_zoneStyles{"M"};
    StyleSet* m_styleTarget = &m_bodyStyles;
    std::vector<WrittenZone> m_zones;
    std::vector<std::string> m_fonts;
    std::map<int, std::string> m_lastListElement; // by model list id
    int m_listElementCount = 0;
    std::vector<Picture> m_pictures;
    std::map<const Bytes*, std::string> m_picturePaths;
    std::map<int, std::vector<const DocumentComment*>> m_commentsByParagraph;
    std::vector<const DocumentComment*> m_carriedComments;
    struct CommentMarks
    {
        const DocumentComment* comment = nullptr;
        int runsLeft = 0;
        std::string name; // the annotation's, once written
    };
    std::unordered_map<std::string, CommentMarks> m_commentMarks; // by model id
    bool m_writingBody = false;
    int m_bodyParagraphIndex = 0;
    bool m_writingZones = false;
    bool m_firstPageNumberPending = false;
    std::set<const DocumentBlock*> m_continuations; // body pieces that go on with a cut paragraph
    int m_commentCount = 0;
    int m_noteCount = 0;
    int m_endnoteCount = 0;
    int m_frameCount = 0;
    int m_tableCount = 0;
};

std::string manifest(const std::vector<Picture>& pictures)
{
    std::string out =
        "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" "
        "manifest:version=\"1.2\">"
        "<manifest:file-entry manifest:media-type=\"application/vnd.oasis.opendocument.text\" "
        "manifest:full-path=\"/\"/>"
        "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"content.xml\"/>"
        "<manifest:file-entry manifest:media-type=\"text/xml\" manifest:full-path=\"styles.xml\"/>";
    for (const Picture& picture : pictures)
        out += "<manifest:file-entry manifest:media-type=\"" + std::string(picture.mediaType) +
               "\" manifest:full-path=\"" + picture.path + "\"/>";
    out += "</manifest:manifest>";
    return out;
}

// The num-format of a page layout: how the page fields show the numbers.
std::string_view numberFormat(PageNumbering::Format format)
{
    switch (format) {
    case PageNumbering::Format::upperRoman:
        return "I";
    case PageNumbering::Format::lowerRoman:
        return "i";
    case PageNumbering::Format::upperLetter:
        return "A";
    case PageNumbering::Format::lowerLetter:
        return "a";
    case PageNumbering::Format::decimal:
        break;
    }
    return "1";
}

std::string styles(const std::optional<PageSetup>& page, PageNumbering::Format numbering,
                   const ContentWriter& content)
{
    std::string out = "<office:document-styles" + std::string(namespaces) + " office:version=\"1.2\">";
    content.appendFontFaces(out);
    out += "<office:styles>"
           "<style:style style:name=\"Standard\" style:family=\"paragraph\">"
           "<style:paragraph-properties fo:margin-top=\"0pt\" fo:margin-bottom=\"8pt\"/>"
           "<style:text-properties style:font-name=\"Calibri\" fo:font-size=\"11pt\"/></style:style>";
    static constexpr std::string_view sizes[] = {"28.0", "22.0", "18.0", "16.0", "14.0",
                                                 "12.0", "12.0", "12.0", "12.0"};
    for (int level = 1; level <= headingStyles; ++level) {
        out += "<style:style style:name=\"Heading_20_" + std::to_string(level) +
               "\" style:family=\"paragraph\" style:parent-style-name=\"Standard\">"
               "<style:paragraph-properties fo:margin-top=\"12pt\" fo:margin-bottom=\"4pt\"/>"
               "<style:text-properties fo:font-size=\"" +
               std::string(sizes[level - 1]) + "pt\" fo:font-weight=\"bold\"/></style:style>";
    }
    out += "</office:styles>";
    const std::vector<ContentWriter::WrittenZone>& zones = content.zones();
    const bool hasLayout = page || numbering != PageNumbering::Format::decimal;
    if (!hasLayout && zones.empty()) {
        out += "</office:document-styles>";
        return out;
    }
    out += "<office:automatic-styles>";
    if (hasLayout) {
        const auto writes = [&](std::string_view kind) {
            return std::any_of(zones.begin(), zones.end(), [&](const ContentWriter::WrittenZone& zone) {
                return std::string_view(zone.element).starts_with(kind);
            });
        };
        // The format puts a header at the page's top margin and the text
        // below it: the margin is the header's distance, and the header's
        // least height reaches down to where the text starts (a taller
        // header pushes the text down, as it does here). The footer alike.
        const bool header = page && writes("style:header");
        const bool footer = page && writes("style:footer");
        out += "<style:page-layout style:name=\"pm1\"><style:page-layout-properties";
        if (numbering != PageNumbering::Format::decimal)
            out += " style:num-format=\"" + std::string(numberFormat(numbering)) + "\"";
        if (page) {
            const double headerDistance = std::clamp(page->headerDistance, 0.0, page->marginTop);
            const double footerDistance = std::clamp(page->footerDistance, 0.0, page->marginBottom);
            const double headerSpacing =
                std::clamp(page->headerSpacing, 0.0, page->marginTop - headerDistance);
            const double footerSpacing =
                std::clamp(page->footerSpacing, 0.0, page->marginBottom - footerDistance);
            out += " fo:page-width=\"" + points(page->width) + "\" fo:page-height=\"" + points(page->height) +
                   "\"";
            out += std::string(" style:print-orientation=\"") +
                   (page->width > page->height ? "landscape" : "portrait") + "\"";
            out += " fo:margin-top=\"" + points(header ? headerDistance : page->marginTop) +
                   "\" fo:margin-bottom=\"" + points(footer ? footerDistance : page->marginBottom) +
                   "\" fo:margin-left=\"" + points(page->marginLeft) + "\" fo:margin-right=\"" +
                   points(page->marginRight) + "\"/>";
            out += "<style:header-style><style:header-footer-properties fo:min-height=\"" +
                   points(header ? page->marginTop - headerDistance - headerSpacing : 0) +
                   "\" fo:margin-bottom=\"" + points(header ? headerSpacing : 0) +
                   "\"/></style:header-style><style:footer-style><style:header-footer-properties "
                   "fo:min-height=\"" +
                   points(footer ? page->marginBottom - footerDistance - footerSpacing : 0) +
                   "\" fo:margin-top=\"" + points(footer ? footerSpacing : 0) +
                   "\"/></style:footer-style></style:page-layout>";
        } else {
            out += "/>";
            // A header or footer takes its height from its content.
            out += "<style:header-style><style:header-footer-properties fo:min-height=\"0pt\"/>"
                   "</style:header-style><style:footer-style><style:header-footer-properties "
                   "fo:min-height=\"0pt\"/></style:footer-style></style:page-layout>";
        }
    }
    out += content.zoneStyles();
    out += "</office:automatic-styles><office:master-styles><style:master-page style:name=\"Standard\"";
    if (hasLayout)
        out += " style:page-layout-name=\"pm1\"";
    out += ">";
    for (const ContentWriter::WrittenZone& zone : zones) {
        out += "<" + std::string(zone.element) + ">" + zone.xml + "</" + std::string(zone.element) + ">";
    }
    out += "</style:master-page></office:master-styles></office:document-styles>";
    return out;
}

} // namespace

Bytes ODTWriter::writeToData(const RichDocument& document)
{
    ContentWriter content(document);
    content.write();
    const std::string contentXml = content.content();

    OOXMLArchiveWriter writer;
    writer.addPart("mimetype", Bytes(mimetype.begin(), mimetype.end()));
    writer.addXMLPart("META-INF/manifest.xml", manifest(content.pictures()));
    writer.addXMLPart("content.xml", contentXml);
    writer.addXMLPart("styles.xml", styles(document.pageSetup, document.pageNumbering.format, content));
    for (const Picture& picture : content.pictures())
        writer.addPart(picture.path, *picture.bytes);
    return writer.writeToData();
}

} // namespace tarno
