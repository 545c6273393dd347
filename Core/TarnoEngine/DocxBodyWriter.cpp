#include "TarnoEngine/DocxBodyWriter.h"

#include "TarnoEngine/EngineAttributeKeys.h"
#include "TarnoEngine/ImageFormat.h"
#include "TarnoEngine/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>

namespace tarno {

namespace {

// WordprocessingML knows nine list levels (w:ilvl 0 to 8).
constexpr int maxListLevel = 8;
// Word tables have at most 63 columns; a larger span in the model would only
// blow the grid up.
constexpr int maxColumnSpan = 63;
// Width of a grid column whose cells give none: 120 points in twentieths.
constexpr long long defaultGridColumnTwips = 2400;
// The model's default spacing (0 before, 8 after, 1.15 lines) in the written
// units: such paragraphs take the spacing of the style Normal.
constexpr long long defaultBeforeTwips = 0;
constexpr long long defaultAfterTwips = 160;
constexpr long long defaultLineTwoHundredForties = 276;
// Note ids 0 and 1 belong to the separator notes.
constexpr int firstFootnoteId = 2;

constexpr std::string_view hyperlinkColor = "0563C1";

void appendNumber(std::string& out, long long value)
{
    char buffer[24];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), value);
    out.append(buffer, result.ptr);
}

void appendAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    out += value;
    out += '"';
}

void appendAttribute(std::string& out, std::string_view name, long long value)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendNumber(out, value);
    out += '"';
}

void appendEscapedAttribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    XmlText::appendEscaped(out, value);
    out += '"';
}

void appendValElement(std::string& out, std::string_view name, std::string_view value)
{
    out += '<';
    out += name;
    appendAttribute(out, "w:val", value);
    out += "/>";
}

void appendValElement(std::string& out, std::string_view name, long long value)
{
    out += '<';
    out += name;
    appendAttribute(out, "w:val", value);
    out += "/>";
}

void appendRootStart(std::string& out, std::string_view root)
{
    out += '<';
    out += root;
    appendAttribute(out, "xmlns:w", DocxBodyWriter::wordNamespace);
    appendAttribute(out, "xmlns:r", DocxBodyWriter::relationshipsNamespace);
    appendAttribute(out, "xmlns:wp", DocxBodyWriter::drawingNamespace);
    appendAttribute(out, "xmlns:a", DocxBodyWriter::drawingMainNamespace);
    appendAttribute(out, "xmlns:pic", DocxBodyWriter::pictureNamespace);
    out += '>';
}

// The footnote id read as a decimal integer (optional sign, digits); any
// other text counts as 0, which orders it first.
long long footnoteSortKey(std::string_view id)
{
    std::string_view digits = id;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty()) {
        return 0;
    }
    long long value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc{} || result.ptr != digits.data() + digits.size()) {
        return 0;
    }
    return negative ? -value : value;
}

int listTypeIndex(ParagraphStyle::ListType type)
{
    return static_cast<int>(type);
}

bool isValidColor(const std::optional<std::string>& color)
{
    return color && XmlText::isHexColor(*color);
}

// One edge of w:tblBorders or w:tcBorders; an absent line is written as
// none, so that nothing beneath shows through.
void appendBorderLine(std::string& out, std::string_view edge, const std::optional<BorderLine>& line)
{
    out += '<';
    out += edge;
    if (!line || !line->visible()) {
        out += " w:val=\"nil\"/>";
        return;
    }
    const char* style = "single";
    if (line->style == BorderLine::Style::dotted)
        style = "dotted";
    else if (line->style == BorderLine::Style::dashed)
        style = "dashed";
    else if (line->style == BorderLine::Style::doubled)
        style = "double";
    appendAttribute(out, "w:val", style);
    appendAttribute(out, "w:sz", std::clamp<long long>(std::llround(line->width * 8), 2, 96));
    out += " w:space=\"0\"";
    appendAttribute(out, "w:color", isValidColor(line->color) ? *line->color : std::string("auto"));
    out += "/>";
}

// w:tblCellMar or w:tcMar with the sides stated, in twentieths of a point;
// nothing when none is.
void appendCellMargins(std::string& out, std::string_view element, const CellMargins& margins)
{
    if (margins.empty())
        return;
    out += '<';
    out += element;
    out += '>';
    for (const auto& [side, width] :
         {std::pair{"w:top", margins.top}, std::pair{"w:left", margins.left},
          std::pair{"w:bottom", margins.bottom}, std::pair{"w:right", margins.right}}) {
        if (!width)
            continue;
        out += '<';
        out += side;
        appendAttribute(out, "w:w", std::llround(std::clamp(*width, 0.0, 1584.0) * 20));
        out += " w:type=\"dxa\"/>";
    }
    out += "</";
    out += element;
    out += '>';
}

std::string_view tabAlignmentValue(TabStop::Alignment alignment)
{
    switch (alignment) {
    case TabStop::Alignment::center:
        return "center";
    case TabStop::Alignment::right:
        return "right";
    case TabStop::Alignment::decimal:
        return "decimal";
    case TabStop::Alignment::left:
        break;
    }
    return "left";
}

std::string_view tabLeaderValue(TabStop::Leader leader)
{
    switch (leader) {
    case TabStop::Leader::dot:
        return "dot";
    case TabStop::Leader::hyphen:
        return "hyphen";
    case TabStop::Leader::underscore:
        return "underscore";
    case TabStop::Leader::middleDot:
        return "middleDot";
    case TabStop::Leader::none:
        break;
    }
    return "none";
}

std::string_view pageNumberFormatValue(PageNumbering::Format format)
{
    switch (format) {
    case PageNumbering::Format::upperRoman:
        return "upperRoman";
    case PageNumbering::Format::lowerRoman:
        return "lowerRoman";
    case PageNumbering::Format::upperLetter:
        return "upperLetter";
    case PageNumbering::Format::lowerLetter:
        return "lowerLetter";
    case PageNumbering::Format::decimal:
        break;
    }
    return "decimal";
}

} // namespace

DocxBodyWriter::NoteSeries
DocxBodyWriter::numberedNotes(const std::map<std::string, std::vector<Paragraph>>& notes)
{
    NoteSeries series;
    series.slots.reserve(notes.size());
    for (const auto& [id, paragraphs] : notes) {
        series.slots.push_back({id, 0, &paragraphs});
    }
    std::stable_sort(series.slots.begin(), series.slots.end(), [](const auto& a, const auto& b) {
        return footnoteSortKey(a.modelId) < footnoteSortKey(b.modelId);
    });
    int nextId = firstFootnoteId;
    for (auto& slot : series.slots) {
        slot.writtenId = nextId++;
        series.writtenIds[slot.modelId] = slot.writtenId;
    }
    return series;
}

DocxBodyWriter::DocxBodyWriter(const RichDocument& document) : m_document(document)
{
    for (const auto type : {ParagraphStyle::ListType::bullet, ParagraphStyle::ListType::numbered,
                            ParagraphStyle::ListType::lowerAlpha, ParagraphStyle::ListType::upperAlpha,
                            ParagraphStyle::ListType::lowerRoman, ParagraphStyle::ListType::upperRoman}) {
        m_listInstances.push_back({type, false, {}});
    }

    m_footnotes = numberedNotes(document.footnotes);
    m_endnotes = numberedNotes(document.endnotes);

    for (std::size_t i = 0; i < document.comments.size(); ++i)
        m_commentMarks.try_emplace(document.comments[i].id, CommentMarks{static_cast<int>(i)});
    if (!m_commentMarks.empty()) {
        for (const auto& [id, count] : bodyCommentRunCounts(document)) {
            if (const auto marks = m_commentMarks.find(id); marks != m_commentMarks.end())
                marks->second.runsLeft = count;
        }
    }

    const auto paragraphCount =
        std::count_if(document.blocks.begin(), document.blocks.end(),
                      [](const auto& b) { return std::holds_alternative<Paragraph>(b); });
    if (paragraphCount > 0) {
        // An index past either end still lands the comment on a paragraph
        // rather than dropping its anchor.
        const int last = static_cast<int>(paragraphCount) - 1;
        for (std::size_t i = 0; i < document.comments.size(); ++i) {
            const auto marks = m_commentMarks.find(document.comments[i].id);
            if (marks->second.writtenId == static_cast<int>(i) && marks->second.runsLeft > 0)
                continue; // its runs say where it lies
            const int index = std::clamp(document.comments[i].paragraphIndex, 0, last);
            m_commentsByParagraph[index].push_back(static_cast<int>(i));
        }
    }
}

void DocxBodyWriter::appendCommentedRun(std::string& out, const TextRun& run)
{
    std::vector<CommentMarks*> closing;
    for (const std::string& id : run.style.commentIds) {
        const auto found = m_commentMarks.find(id);
        if (found == m_commentMarks.end() || found->second.runsLeft <= 0)
            continue;
        CommentMarks& marks = found->second;
        const bool opens = !marks.opened;
        marks.opened = true;
        if (--marks.runsLeft == 0)
            closing.push_back(&marks);
        // An empty run alone is the comment's place: a reference without a
        // range.
        if (opens && (marks.runsLeft > 0 || !run.text.empty())) {
            out += "<w:commentRangeStart";
            appendAttribute(out, "w:id", marks.writtenId);
            out += "/>";
        } else if (opens) {
            marks.point = true;
        }
    }
    if (!run.text.empty())
        appendTextRun(out, run);
    for (const CommentMarks* marks : closing) {
        if (!marks->point) {
            out += "<w:commentRangeEnd";
            appendAttribute(out, "w:id", marks->writtenId);
            out += "/>";
        }
        out += "<w:r><w:commentReference";
        appendAttribute(out, "w:id", marks->writtenId);
        out += "/></w:r>";
    }
}

long long DocxBodyWriter::toUnits(double value, double factor)
{
    constexpr double limit = std::numeric_limits<std::int32_t>::max();
    const double scaled = value * factor;
    if (!std::isfinite(scaled)) {
        return 0;
    }
    // The small nudge keeps values such as 14.35 points, whose product lands
    // a hair below the whole number it stands for, from losing a unit.
    const double nudged = scaled + (scaled >= 0 ? 1e-7 : -1e-7);
    return static_cast<long long>(std::trunc(std::clamp(nudged, -limit, limit)));
}

std::string DocxBodyWriter::generateDocumentXML()
{
    std::string out;
    out.reserve(1024 + m_document.blocks.size() * 256);
    appendRootStart(out, "w:document");
    out += "<w:body>";
    endListContext();
    int paragraphIndex = 0;
    m_writingBody = true;
    for (const auto& block : m_document.blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            const auto comments = m_commentsByParagraph.find(paragraphIndex);
            const std::vector<int>* commentIds =
                comments == m_commentsByParagraph.end() ? nullptr : &comments->second;
            // A section ends in the properties of its last paragraph.
            const std::vector<Paragraph> pieces = splitAfterSectionBreaks(*paragraph);
            if (pieces.empty()) {
                appendParagraph(out, *paragraph, commentIds, endsWithSectionBreak(*paragraph));
            }
            for (std::size_t i = 0; i < pieces.size(); ++i) {
                appendParagraph(out, pieces[i], i == 0 ? commentIds : nullptr,
                                endsWithSectionBreak(pieces[i]));
            }
            ++paragraphIndex;
        } else {
            appendTable(out, std::get<DocTable>(block));
        }
    }
    m_writingBody = false;
    // A section break needs the last section's properties after it, which
    // close the section that follows the break.
    if (!headerFooterParts(m_document).empty() || m_document.differentFirstPage || m_document.pageSetup ||
        m_document.pageNumbering != PageNumbering{} || m_wroteSectionBreak) {
        appendSectionProperties(out);
    }
    out += "</w:body></w:document>";
    return out;
}

void DocxBodyWriter::appendSectionProperties(std::string& out)
{
    const auto parts = headerFooterParts(m_document);
    const std::optional<PageSetup>& page = m_document.pageSetup;
    out += "<w:sectPr>";
    for (const auto& part : parts) {
        out += part.isHeader ? "<w:headerReference" : "<w:footerReference";
        appendAttribute(out, "w:type", part.type);
        appendAttribute(out, "r:id", part.relationshipId);
        out += "/>";
    }
    if (page) {
        out += "<w:pgSz";
        appendAttribute(out, "w:w", toUnits(page->width, 20));
        appendAttribute(out, "w:h", toUnits(page->height, 20));
        if (page->width > page->height) {
            appendAttribute(out, "w:orient", "landscape");
        }
        out += "/><w:pgMar";
        appendAttribute(out, "w:top", toUnits(page->marginTop, 20));
        appendAttribute(out, "w:right", toUnits(page->marginRight, 20));
        appendAttribute(out, "w:bottom", toUnits(page->marginBottom, 20));
        appendAttribute(out, "w:left", toUnits(page->marginLeft, 20));
        appendAttribute(out, "w:header", toUnits(page->headerDistance, 20));
        appendAttribute(out, "w:footer", toUnits(page->footerDistance, 20));
        appendAttribute(out, "w:gutter", 0);
        out += "/>";
    }
    const PageNumbering& numbering = m_document.pageNumbering;
    // Every section numbers in the document's style; only the first starts
    // again, the later ones go on counting.
    const bool restarts = numbering.start != 1 && !m_wroteSectionBreak;
    if (numbering.format != PageNumbering::Format::decimal || restarts) {
        out += "<w:pgNumType";
        appendAttribute(out, "w:fmt", pageNumberFormatValue(numbering.format));
        if (restarts)
            appendAttribute(out, "w:start", numbering.start);
        out += "/>";
    }
    if (m_document.differentFirstPage) {
        out += "<w:titlePg/>";
    }
    out += "</w:sectPr>";
}

std::vector<DocxBodyWriter::HeaderFooterPart> DocxBodyWriter::headerFooterParts(const RichDocument& document)
{
    const HeaderFooterPart all[] = {
        {true, "default", "rIdHeader", "header1.xml", &document.headerBlocks},
        {false, "default", "rIdFooter", "footer1.xml", &document.footerBlocks},
        {true, "first", "rIdHeaderFirst", "header2.xml", &document.firstPageHeaderBlocks},
        {false, "first", "rIdFooterFirst", "footer2.xml", &document.firstPageFooterBlocks},
        {true, "even", "rIdHeaderEven", "header3.xml", &document.evenHeaderBlocks},
        {false, "even", "rIdFooterEven", "footer3.xml", &document.evenFooterBlocks},
    };
    std::vector<HeaderFooterPart> parts;
    for (const auto& part : all) {
        if (!part.blocks->empty()) {
            parts.push_back(part);
        }
    }
    return parts;
}

std::string DocxBodyWriter::generateHeaderFooterXML(const HeaderFooterPart& part)
{
    const std::string_view root = part.isHeader ? "w:hdr" : "w:ftr";
    std::string out;
    appendRootStart(out, root);
    endListContext();
    m_writingZone = true;
    for (const auto& block : *part.blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            appendParagraph(out, *paragraph);
        else
            appendTable(out, std::get<DocTable>(block));
    }
    m_writingZone = false;
    // A header or footer part must end with a paragraph, as every story
    // does (a table may not be its last element).
    if (part.blocks->empty() || !std::holds_alternative<Paragraph>(part.blocks->back())) {
        out += "<w:p></w:p>";
    }
    endListContext();
    out += "</";
    out += root;
    out += '>';
    return out;
}

std::string DocxBodyWriter::generateFootnotesXML()
{
    return generateNotesXML(false);
}

std::string DocxBodyWriter::generateEndnotesXML()
{
    return generateNotesXML(true);
}

std::string DocxBodyWriter::generateNotesXML(bool endnotes)
{
    const std::string_view note = endnotes ? "endnote" : "footnote";
    const std::string_view style = endnotes ? "Endnote" : "Footnote";
    std::string out;
    appendRootStart(out, endnotes ? "w:endnotes" : "w:footnotes");
    const auto separator = [&](std::string_view type, int id) {
        out += "<w:";
        out += note;
        out += " w:type=\"";
        out += type;
        out += "\" w:id=\"";
        appendNumber(out, id);
        out += "\"><w:p><w:r><w:";
        out += type;
        out += "/></w:r></w:p></w:";
        out += note;
        out += ">";
    };
    separator("separator", 0);
    separator("continuationSeparator", 1);
    std::string paragraphStart = "<w:p><w:pPr><w:pStyle w:val=\"";
    paragraphStart += style;
    paragraphStart += "Text\"/></w:pPr><w:r><w:rPr><w:rStyle w:val=\"";
    paragraphStart += style;
    paragraphStart += "Reference\"/></w:rPr><w:";
    paragraphStart += note;
    paragraphStart += "Ref/></w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
    for (const auto& slot : (endnotes ? m_endnotes : m_footnotes).slots) {
        out += "<w:";
        out += note;
        out += " w:id=\"";
        appendNumber(out, slot.writtenId);
        out += "\">";
        for (const auto& paragraph : *slot.paragraphs) {
            out += paragraphStart;
            for (const auto& run : paragraph.runs)
                appendRun(out, run);
            out += "</w:p>";
        }
        // A note needs a paragraph to show its number in.
        if (slot.paragraphs->empty()) {
            out += paragraphStart;
            out += "</w:p>";
        }
        out += "</w:";
        out += note;
        out += ">";
    }
    out += endnotes ? "</w:endnotes>" : "</w:footnotes>";
    return out;
}

bool isUnlabelledItem(const ParagraphStyle& style)
{
    return style.listType && style.listLabel && style.listLabel->empty();
}

void DocxBodyWriter::endListContext()
{
    m_currentListIds.clear();
}

int DocxBodyWriter::newListInstance(ParagraphStyle::ListType type)
{
    bool& used = m_typeUsed[listTypeIndex(type)];
    if (!used) {
        used = true;
        return listTypeIndex(type) + 1;
    }
    m_listInstances.push_back({type, true, {}});
    return static_cast<int>(m_listInstances.size());
}

int DocxBodyWriter::numberingIdFor(const ParagraphStyle& style)
{
    const ParagraphStyle::ListType type = *style.listType;
    const int level = std::clamp(style.listLevel, 0, maxListLevel);
    int id = 0;
    if (style.listId != 0) {
        if (const auto found = m_namedListIds.find(style.listId); found != m_namedListIds.end())
            id = found->second;
        else
            id = m_namedListIds[style.listId] = newListInstance(type);
    } else if (const auto found = m_currentListIds.find(type); found != m_currentListIds.end()) {
        id = found->second;
    } else {
        id = m_currentListIds[type] = newListInstance(type);
    }
    DocxListInstance& instance = m_listInstances[static_cast<std::size_t>(id - 1)];
    // The first item of a level says how the level numbers and where it
    // counts from.
    instance.levelTypes.try_emplace(level, type);
    if (style.listStart && isNumbered(type))
        instance.levelStarts.try_emplace(level, *style.listStart);
    if (style.listLabel && isNumbered(type))
        instance.levelLabels.try_emplace(level, *style.listLabel);
    return id;
}

void DocxBodyWriter::appendParagraph(std::string& out, const Paragraph& paragraph,
                                     const std::vector<int>* commentIds, bool endsSection)
{
    const auto& style = paragraph.style;
    if (!style.listType) {
        endListContext();
    }
    out += "<w:p>";
    appendParagraphProperties(out, style, endsSection);
    if (commentIds) {
        for (const int id : *commentIds) {
            out += "<w:commentRangeStart";
            appendAttribute(out, "w:id", id);
            out += "/>";
        }
    }
    m_skipLeadingPageBreaks = style.isPageBreakBefore;
    for (const auto& run : paragraph.runs) {
        appendRun(out, run);
    }
    m_skipLeadingPageBreaks = false;
    if (commentIds) {
        for (const int id : *commentIds) {
            out += "<w:commentRangeEnd";
            appendAttribute(out, "w:id", id);
            out += "/><w:r><w:commentReference";
            appendAttribute(out, "w:id", id);
            out += "/></w:r>";
        }
    }
    out += "</w:p>";
}

// Children in the order the format's schema gives them, which strict
// consumers insist on.
void DocxBodyWriter::appendParagraphProperties(std::string& out, const ParagraphStyle& style,
                                               bool endsSection)
{
    out += "<w:pPr>";

    // One paragraph style only: a heading that is also a list item stays a
    // heading and keeps its numbering below.
    const bool isHeading =
        style.headingLevel && *style.headingLevel >= 1 && *style.headingLevel <= headingStyleCount;
    if (isHeading) {
        out += "<w:pStyle w:val=\"Heading";
        appendNumber(out, *style.headingLevel);
        out += "\"/>";
    } else if (style.listType) {
        appendValElement(out, "w:pStyle", "ListParagraph");
    }

    if (style.isPageBreakBefore) {
        out += "<w:pageBreakBefore/>";
    }

    if (style.listType && !isUnlabelledItem(style)) {
        out += "<w:numPr>";
        appendValElement(out, "w:ilvl", std::clamp(style.listLevel, 0, maxListLevel));
        appendValElement(out, "w:numId", numberingIdFor(style));
        out += "</w:numPr>";
    }

    struct Border
    {
        std::string_view element;
        const std::optional<std::string>& color;
        const std::optional<int>& size;
        int defaultSize;
        std::string_view space;
    };
    const Border borders[] = {
        {"w:top", style.topBorderColor, style.topBorderSize, defaultTopBorderSize, "1"},
        {"w:left", style.leftBorderColor, style.leftBorderSize, defaultLeftBorderSize, "8"},
        {"w:bottom", style.bottomBorderColor, style.bottomBorderSize, defaultBottomBorderSize, "1"},
        {"w:right", style.rightBorderColor, style.rightBorderSize, defaultRightBorderSize, "4"},
    };
    const bool hasBorder = std::any_of(std::begin(borders), std::end(borders),
                                       [](const Border& b) { return isValidColor(b.color); });
    if (hasBorder) {
        out += "<w:pBdr>";
        for (const auto& border : borders) {
            if (!isValidColor(border.color)) {
                continue;
            }
            out += '<';
            out += border.element;
            appendAttribute(out, "w:val", "single");
            appendAttribute(out, "w:sz", border.size.value_or(border.defaultSize));
            appendAttribute(out, "w:space", border.space);
            appendAttribute(out, "w:color", *border.color);
            out += "/>";
        }
        out += "</w:pBdr>";
    }

    if (isValidColor(style.backgroundColor)) {
        out += "<w:shd w:val=\"clear\" w:color=\"auto\"";
        appendAttribute(out, "w:fill", *style.backgroundColor);
        out += "/>";
    }

    if (!style.tabStops.empty()) {
        out += "<w:tabs>";
        for (const TabStop& stop : style.tabStops) {
            out += "<w:tab";
            appendAttribute(out, "w:val", tabAlignmentValue(stop.alignment));
            if (stop.leader != TabStop::Leader::none)
                appendAttribute(out, "w:leader", tabLeaderValue(stop.leader));
            appendAttribute(out, "w:pos", toUnits(stop.position, 20));
            out += "/>";
        }
        out += "</w:tabs>";
    }

    const long long before = toUnits(style.spacingBefore, 20);
    const long long after = toUnits(style.spacingAfter, 20);
    const bool multiple = style.lineRule == ParagraphStyle::LineRule::multiple;
    const long long line = toUnits(style.lineSpacing, multiple ? 240 : 20);
    // A heading or list style brings spacing of its own, which the model's
    // values must override even when they are the defaults.
    const bool hasStyle = isHeading || style.listType;
    if (hasStyle || before != defaultBeforeTwips || after != defaultAfterTwips || !multiple ||
        line != defaultLineTwoHundredForties) {
        out += "<w:spacing";
        if (before != 0 || hasStyle) {
            appendAttribute(out, "w:before", before);
        }
        appendAttribute(out, "w:after", after);
        appendAttribute(out, "w:line", line);
        appendAttribute(out, "w:lineRule",
                        multiple                                            ? "auto"
                        : style.lineRule == ParagraphStyle::LineRule::exact ? "exact"
                                                                            : "atLeast");
        out += "/>";
    }

    const long long left = toUnits(style.indent, 20);
    const long long right = toUnits(style.indentRight, 20);
    const long long firstLine = toUnits(style.firstLineIndent, 20);
    // A left border without an indent of its own would have readers move the
    // text clear of the bar; the model's indent is written to hold it.
    const bool hasLeftBorder = isValidColor(style.leftBorderColor);
    if (left != 0 || right != 0 || firstLine != 0 || hasLeftBorder) {
        out += "<w:ind";
        if (left != 0 || hasLeftBorder) {
            appendAttribute(out, "w:left", left);
        }
        if (right != 0) {
            appendAttribute(out, "w:right", right);
        }
        if (firstLine > 0) {
            appendAttribute(out, "w:firstLine", firstLine);
        } else if (firstLine < 0) {
            appendAttribute(out, "w:hanging", -firstLine);
        }
        out += "/>";
    }

    switch (style.alignment) {
    case ParagraphStyle::TextAlignment::left:
        break;
    case ParagraphStyle::TextAlignment::center:
        appendValElement(out, "w:jc", "center");
        break;
    case ParagraphStyle::TextAlignment::right:
        appendValElement(out, "w:jc", "right");
        break;
    case ParagraphStyle::TextAlignment::justified:
        appendValElement(out, "w:jc", "both");
        break;
    }
    if (endsSection) {
        appendSectionProperties(out);
        m_wroteSectionBreak = true;
    }

    out += "</w:pPr>";
}

void DocxBodyWriter::appendRun(std::string& out, const Run& run)
{
    std::visit(
        [&](const auto& value) {
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, TextRun>) {
                if (m_writingBody && !value.style.commentIds.empty()) {
                    appendCommentedRun(out, value);
                } else {
                    appendTextRun(out, value);
                }
            } else if constexpr (std::is_same_v<T, ImageRun>) {
                appendImageRun(out, value);
            } else if constexpr (std::is_same_v<T, FootnoteReference>) {
                // A reference to a note the document does not hold would
                // point at a separator or at nothing; it is left out.
                const auto& ids = (value.isEndnote ? m_endnotes : m_footnotes).writtenIds;
                const auto found = ids.find(value.id);
                if (found == ids.end()) {
                    return;
                }
                m_skipLeadingPageBreaks = false;
                out += "<w:r><w:rPr><w:vertAlign w:val=\"superscript\"/></w:rPr>";
                out += value.isEndnote ? "<w:endnoteReference" : "<w:footnoteReference";
                appendAttribute(out, "w:id", found->second);
                out += "/></w:r>";
            } else if constexpr (std::is_same_v<T, LineBreak>) {
                m_skipLeadingPageBreaks = false;
                out += "<w:r><w:br/></w:r>";
            } else {
                m_skipLeadingPageBreaks = false;
                out += "<w:r><w:tab/></w:r>";
            }
        },
        run);
}

void DocxBodyWriter::appendTextRun(std::string& out, const TextRun& run)
{
    const std::string_view text = run.text;
    if (text.find('\f') == std::string_view::npos) {
        if (!text.empty()) {
            m_skipLeadingPageBreaks = false;
        }
        appendSingleTextRun(out, text, run.style);
        return;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\f', start);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty()) {
            m_skipLeadingPageBreaks = false;
            appendSingleTextRun(out, piece, run.style);
        }
        if (end == std::string_view::npos) {
            break;
        }
        if (!m_skipLeadingPageBreaks) {
            out += "<w:r><w:br w:type=\"page\"/></w:r>";
        }
        start = end + 1;
    }
}

void DocxBodyWriter::appendSingleTextRun(std::string& out, std::string_view text, const CharacterStyle& style)
{
    if (m_writingZone && text.find('{') != std::string_view::npos) {
        const std::vector<ZoneTextPiece> pieces = splitZoneFields(text);
        if (pieces.size() > 1 || pieces.front().field) {
            m_writingZone = false;
            for (const ZoneTextPiece& piece : pieces) {
                if (piece.field) {
                    appendField(out, *piece.field, style);
                } else {
                    appendSingleTextRun(out, piece.text, style);
                }
            }
            m_writingZone = true;
            return;
        }
    }
    const bool isHyperlink = style.hyperlinkURL.has_value();
    if (isHyperlink) {
        const int number = m_nextRelId++;
        std::string id = "rLink" + std::to_string(number);
        out += "<w:hyperlink";
        appendAttribute(out, "r:id", id);
        out += '>';
        m_hyperlinkEntries.push_back({std::move(id), *style.hyperlinkURL});
    }
    out += "<w:r>";
    appendRunProperties(out, style, isHyperlink);
    // A line separator inside the text is a break of the line and a tab
    // character a tab, in the run so that they keep the run's formatting
    // (readers take a tab inside w:t for a space).
    constexpr std::string_view lineSeparator = "\xE2\x80\xA8";
    std::size_t start = 0;
    while (true) {
        const std::size_t lineEnd = text.find(lineSeparator, start);
        const std::size_t tabEnd = text.find('\t', start);
        const std::size_t end = std::min(lineEnd, tabEnd);
        const std::string_view piece = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!piece.empty() || end == std::string_view::npos) {
            out += "<w:t xml:space=\"preserve\">";
            XmlText::appendEscaped(out, piece);
            out += "</w:t>";
        }
        if (end == std::string_view::npos) {
            break;
        }
        if (end == tabEnd) {
            out += "<w:tab/>";
            start = end + 1;
        } else {
            out += "<w:br/>";
            start = end + lineSeparator.size();
        }
    }
    out += "</w:r>";
    if (isHyperlink) {
        out += "</w:hyperlink>";
    }
}

// Children in schema order (fonts, bold, italic, strike, colour, size,
// highlight, underline, shading, vertical alignment).
void DocxBodyWriter::appendRunProperties(std::string& out, const CharacterStyle& style, bool isHyperlink)
{
    out += "<w:rPr>";
    if (style.fontName) {
        out += "<w:rFonts";
        appendEscapedAttribute(out, "w:ascii", *style.fontName);
        appendEscapedAttribute(out, "w:hAnsi", *style.fontName);
        out += "/>";
    }
    if (style.isBold) {
        out += "<w:b/><w:bCs/>";
    }
    if (style.isItalic) {
        out += "<w:i/><w:iCs/>";
    }
    if (style.isStrikethrough) {
        out += "<w:strike/>";
    }
    if (isValidColor(style.color)) {
        appendValElement(out, "w:color", *style.color);
    } else if (isHyperlink) {
        appendValElement(out, "w:color", hyperlinkColor);
    }
    if (style.fontSize) {
        const long long halfPoints = toUnits(*style.fontSize, 2);
        appendValElement(out, "w:sz", halfPoints);
        appendValElement(out, "w:szCs", halfPoints);
    }
    const bool validHighlight = isValidColor(style.highlightColor);
    const auto highlight = validHighlight ? highlightName(*style.highlightColor) : std::nullopt;
    if (highlight) {
        appendValElement(out, "w:highlight", *highlight);
    }
    if (style.isUnderline || isHyperlink) {
        appendValElement(out, "w:u", "single");
    }
    // A background without a highlight name (the grey of inline code) is
    // shading of its exact colour.
    if (validHighlight && !highlight) {
        out += "<w:shd w:val=\"clear\" w:color=\"auto\"";
        appendAttribute(out, "w:fill", *style.highlightColor);
        out += "/>";
    }
    // The format allows one vertical alignment; superscript wins when a
    // style asks for both.
    if (style.isSuperscript) {
        appendValElement(out, "w:vertAlign", "superscript");
    } else if (style.isSubscript) {
        appendValElement(out, "w:vertAlign", "subscript");
    }
    out += "</w:rPr>";
}

// A field other programs compute, with a result shown until they do.
void DocxBodyWriter::appendField(std::string& out, ZoneField field, const CharacterStyle& style)
{
    std::string_view instruction;
    std::string_view result;
    switch (field) {
    case ZoneField::page:
        instruction = " PAGE ";
        result = "1";
        break;
    case ZoneField::pageCount:
        instruction = " NUMPAGES ";
        result = "1";
        break;
    case ZoneField::date:
        instruction = " DATE ";
        break;
    case ZoneField::time:
        instruction = " TIME ";
        break;
    }
    out += "<w:fldSimple";
    appendAttribute(out, "w:instr", instruction);
    out += "><w:r>";
    appendRunProperties(out, style, false);
    if (!result.empty()) {
        out += "<w:t>";
        out += result;
        out += "</w:t>";
    }
    out += "</w:r></w:fldSimple>";
}

std::optional<std::string_view> DocxBodyWriter::highlightName(std::string_view color)
{
    struct Entry
    {
        std::string_view color;
        std::string_view name;
    };
    static constexpr Entry table[] = {
        {"FFFF00", "yellow"},   {"FFD700", "yellow"},     {"00FF00", "green"},     {"92D050", "green"},
        {"00FFFF", "cyan"},     {"00B0F0", "cyan"},       {"FF00FF", "magenta"},   {"FF0090", "magenta"},
        {"0000FF", "blue"},     {"4472C4", "blue"},       {"FF0000", "red"},       {"FF4040", "red"},
        {"000080", "darkBlue"}, {"008080", "darkCyan"},   {"008000", "darkGreen"}, {"800080", "darkMagenta"},
        {"800000", "darkRed"},  {"808000", "darkYellow"}, {"C0C0C0", "lightGray"}, {"D9D9D9", "lightGray"},
        {"808080", "darkGray"}, {"000000", "black"},
    };
    std::string upper(color);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    for (const auto& entry : table) {
        if (entry.color == upper) {
            return entry.name;
        }
    }
    return std::nullopt;
}

void DocxBodyWriter::appendImageRun(std::string& out, const ImageRun& run)
{
    const auto data = run.resolveImageData();
    if (!data || data->empty()) {
        return;
    }
    m_skipLeadingPageBreaks = false;
    const int number = m_nextRelId++;
    const auto format = ImageFormat::detect(*data);
    m_imageEntries.push_back({number, format.extension, format.mediaType, data});

    const long long cx = std::max(0LL, toUnits(run.width, 12700));
    const long long cy = std::max(0LL, toUnits(run.height, 12700));
    const std::string name = "Picture " + std::to_string(number);

    out += "<w:r><w:drawing><wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent";
    appendAttribute(out, "cx", cx);
    appendAttribute(out, "cy", cy);
    out += "/><wp:docPr";
    appendAttribute(out, "id", number);
    appendAttribute(out, "name", name);
    appendEscapedAttribute(out, "descr", run.altText ? std::string_view(*run.altText) : "Image");
    out += "/><a:graphic><a:graphicData";
    appendAttribute(out, "uri", pictureNamespace);
    out += "><pic:pic";
    appendAttribute(out, "xmlns:pic", pictureNamespace);
    out += "><pic:nvPicPr><pic:cNvPr";
    appendAttribute(out, "id", number);
    appendAttribute(out, "name", name);
    out += "/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rImg";
    appendNumber(out, number);
    out += "\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm><a:off x=\"0\" "
           "y=\"0\"/><a:ext";
    appendAttribute(out, "cx", cx);
    appendAttribute(out, "cy", cy);
    out += "/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData>"
           "</a:graphic></wp:inline></w:drawing></w:r>";
}

void DocxBodyWriter::appendTable(std::string& out, const DocTable& table)
{
    endListContext();
    out += "<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/><w:tblW";
    if (table.width) {
        appendAttribute(out, "w:w", toUnits(*table.width, 20));
        appendAttribute(out, "w:type", "dxa");
    } else if (table.widthPercent) {
        appendAttribute(out, "w:w", toUnits(*table.widthPercent, 50));
        appendAttribute(out, "w:type", "pct");
    } else {
        out += " w:w=\"0\" w:type=\"auto\"";
    }
    out += "/>";
    if (table.indent != 0) {
        out += "<w:tblInd";
        appendAttribute(out, "w:w", toUnits(table.indent, 20));
        appendAttribute(out, "w:type", "dxa");
        out += "/>";
    }
    out += "<w:tblBorders>";
    if (table.borders) {
        // Every edge, so that the style named above adds none of its own.
        const BorderEdges& edges = *table.borders;
        appendBorderLine(out, "w:top", edges.top);
        appendBorderLine(out, "w:left", edges.left);
        appendBorderLine(out, "w:bottom", edges.bottom);
        appendBorderLine(out, "w:right", edges.right);
        appendBorderLine(out, "w:insideH", edges.insideH);
        appendBorderLine(out, "w:insideV", edges.insideV);
    } else {
        for (const std::string_view edge :
             {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
            out += '<';
            out += edge;
            if (table.hasBorders) {
                out += " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
            } else {
                out += " w:val=\"nil\"/>";
            }
        }
    }
    out += "</w:tblBorders>";
    if (table.cellMargins)
        appendCellMargins(out, "w:tblCellMar", *table.cellMargins);
    out += "</w:tblPr><w:tblGrid>";

    const auto spanOf = [](const TableCell& cell) { return std::clamp(cell.columnSpan, 1, maxColumnSpan); };

    // The grid is as wide as the widest row counted with its spans. A
    // column's width comes from the first cell that covers it alone, else
    // from a share of a spanning cell's width.
    std::size_t columnCount = 0;
    for (const auto& row : table.rows) {
        std::size_t columns = 0;
        for (const auto& cell : row.cells) {
            columns += static_cast<std::size_t>(spanOf(cell));
        }
        columnCount = std::max(columnCount, columns);
    }
    std::vector<std::optional<long long>> columnWidths(columnCount);
    for (const bool spanning : {false, true}) {
        for (const auto& row : table.rows) {
            std::size_t column = 0;
            for (const auto& cell : row.cells) {
                const int span = spanOf(cell);
                if (cell.width && (span > 1) == spanning) {
                    const long long share = toUnits(*cell.width, 20) / span;
                    for (int k = 0; k < span; ++k) {
                        auto& width = columnWidths[column + static_cast<std::size_t>(k)];
                        if (!width) {
                            width = share;
                        }
                    }
                }
                column += static_cast<std::size_t>(span);
            }
        }
    }
    if (table.gridColumns.size() == columnCount) {
        for (std::size_t k = 0; k < columnCount; ++k) {
            if (!columnWidths[k]) {
                columnWidths[k] = toUnits(table.gridColumns[k], 20);
            }
        }
    }
    for (const auto& width : columnWidths) {
        out += "<w:gridCol";
        appendAttribute(out, "w:w", width.value_or(defaultGridColumnTwips));
        out += "/>";
    }
    out += "</w:tblGrid>";

    for (const auto& row : table.rows) {
        out += "<w:tr>";
        for (const auto& cell : row.cells) {
            out += "<w:tc><w:tcPr>";
            if (cell.width) {
                out += "<w:tcW";
                appendAttribute(out, "w:w", toUnits(*cell.width, 20));
                appendAttribute(out, "w:type", "dxa");
                out += "/>";
            } else if (cell.widthPercent) {
                out += "<w:tcW";
                appendAttribute(out, "w:w", toUnits(*cell.widthPercent, 50));
                appendAttribute(out, "w:type", "pct");
                out += "/>";
            }
            if (spanOf(cell) >= 2) {
                appendValElement(out, "w:gridSpan", spanOf(cell));
            }
            if (cell.verticalMerge == TableCell::VerticalMerge::restart) {
                appendValElement(out, "w:vMerge", "restart");
            } else if (cell.verticalMerge == TableCell::VerticalMerge::continues) {
                out += "<w:vMerge/>";
            }
            if (const BorderEdges& edges = cell.borders;
                edges.top || edges.left || edges.bottom || edges.right) {
                out += "<w:tcBorders>";
                if (edges.top)
                    appendBorderLine(out, "w:top", edges.top);
                if (edges.left)
                    appendBorderLine(out, "w:left", edges.left);
                if (edges.bottom)
                    appendBorderLine(out, "w:bottom", edges.bottom);
                if (edges.right)
                    appendBorderLine(out, "w:right", edges.right);
                out += "</w:tcBorders>";
            }
            if (isValidColor(cell.backgroundColor)) {
                out += "<w:shd w:val=\"clear\" w:color=\"auto\"";
                appendAttribute(out, "w:fill", *cell.backgroundColor);
                out += "/>";
            }
            appendCellMargins(out, "w:tcMar", cell.margins);
            out += "</w:tcPr>";
            endListContext();
            // A cell, like every story, ends with a paragraph.
            bool endsWithParagraph = false;
            for (const CellContent& item : cellContent(cell)) {
                endsWithParagraph = std::holds_alternative<const Paragraph*>(item);
                if (endsWithParagraph) {
                    appendParagraph(out, *std::get<const Paragraph*>(item));
                } else {
                    endListContext();
                    appendTable(out, *std::get<const DocTable*>(item));
                    endListContext();
                }
            }
            endListContext();
            if (!endsWithParagraph) {
                out += "<w:p></w:p>";
            }
            out += "</w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
}

} // namespace tarno
