// The main part and its sections: word/document.xml, the section
// properties that close each section (header and footer references, page
// size and margins, page numbering), and the header and footer parts.

#include "TarnoEngine/DocxBodyWriter.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/DocxKeptProperties.h"
#include "TarnoEngine/DocxSectionValues.h"

#include <algorithm>
#include <iterator>

#include <string>
#include <variant>

namespace tarno {

using namespace docxbodywriter;

namespace {

// The zones of a section, with the names DOCX gives their kinds.
struct ZoneKind
{
    bool isHeader;
    std::string_view type;
    std::string_view name; // in relationship ids
    const std::vector<DocumentBlock> RichDocument::*first;
    const std::optional<std::vector<DocumentBlock>> DocumentSection::*later;
};

constexpr ZoneKind zoneKinds[] = {
    {true, "default", "Header", &RichDocument::headerBlocks, &DocumentSection::headerBlocks},
    {false, "default", "Footer", &RichDocument::footerBlocks, &DocumentSection::footerBlocks},
    {true, "first", "HeaderFirst", &RichDocument::firstPageHeaderBlocks,
     &DocumentSection::firstPageHeaderBlocks},
    {false, "first", "FooterFirst", &RichDocument::firstPageFooterBlocks,
     &DocumentSection::firstPageFooterBlocks},
    {true, "even", "HeaderEven", &RichDocument::evenHeaderBlocks, &DocumentSection::evenHeaderBlocks},
    {false, "even", "FooterEven", &RichDocument::evenFooterBlocks, &DocumentSection::evenFooterBlocks},
};

void appendColumns(std::string& out, const TextColumns& columns)
{
    if (columns.isSingle())
        return;
    out += "<w:cols";
    appendAttribute(out, "w:num", std::max(1, columns.count));
    appendAttribute(out, "w:space", DocxBodyWriter::toUnits(columns.spacing, 20));
    if (columns.separator)
        appendAttribute(out, "w:sep", 1);
    if (columns.columns.empty()) {
        out += "/>";
        return;
    }
    appendAttribute(out, "w:equalWidth", 0);
    out += '>';
    for (const TextColumns::Column& column : columns.columns) {
        out += "<w:col";
        appendAttribute(out, "w:w", DocxBodyWriter::toUnits(column.width, 20));
        if (column.spaceAfter > 0)
            appendAttribute(out, "w:space", DocxBodyWriter::toUnits(column.spaceAfter, 20));
        out += "/>";
    }
    out += "</w:cols>";
}

} // namespace

namespace {

// Near what the body's markup takes: a long document's text is then not
// copied over and over as it grows, each time into fresh memory. A run's
// tags and properties take about the same whatever text it holds.
std::size_t expectedMarkupBytes(const std::vector<DocumentBlock>& blocks)
{
    constexpr std::size_t perParagraph = 160;
    constexpr std::size_t perRun = 160;
    constexpr std::size_t perCell = 120;
    std::size_t bytes = 1024;
    const auto add = [&](const Paragraph& paragraph) {
        bytes += perParagraph + paragraph.runs.size() * perRun;
        for (const Run& run : paragraph.runs) {
            if (const auto* text = std::get_if<TextRun>(&run))
                bytes += text->text.size();
        }
    };
    for (const DocumentBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            add(*paragraph);
            continue;
        }
        for (const TableRow& row : std::get<DocTable>(block).rows) {
            for (const TableCell& cell : row.cells) {
                bytes += perCell;
                for (const Paragraph& paragraph : cell.paragraphs)
                    add(paragraph);
            }
        }
    }
    return bytes;
}

} // namespace

std::string DocxBodyWriter::generateDocumentXML()
{
    std::string out;
    out.reserve(expectedMarkupBytes(m_document.blocks));
    appendRootStart(out, "w:document");
    if (isValidColor(m_document.pageColor)) {
        out += "<w:background";
        appendAttribute(out, "w:color", *m_document.pageColor);
        out += "/>";
    }
    out += "<w:body>";
    endListContext();
    int paragraphIndex = 0;
    m_writingBody = true;
    countFieldParagraphs(m_document.blocks);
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
    m_fieldParagraphsLeft.clear();
    // A section break needs the last section's properties after it, which
    // close the section that follows the break.
    if (!m_zoneParts.empty() || m_document.differentFirstPage || m_document.pageSetup ||
        m_document.pageNumbering != PageNumbering{} || m_sectionsWritten > 0 ||
        !m_document.columns.isSingle() || !m_document.sectionFootnoteNumbering.empty() ||
        !m_document.lineGrid.empty()) {
        appendSectionProperties(out);
    }
    out += "</w:body></w:document>";
    return out;
}

void DocxBodyWriter::appendSectionProperties(std::string& out)
{
    const std::size_t index = m_sectionsWritten++;
    // A break past the model's sections starts one like the section before
    // it, numbered on.
    const std::vector<DocumentSection>& later = m_document.laterSections;
    const DocumentSection* section = nullptr;
    std::optional<DocumentSection> continued;
    if (index > 0 && index <= later.size()) {
        section = &later[index - 1];
    } else if (index > 0) {
        continued = continuedSection(later.empty() ? firstSectionOf(m_document) : later.back());
        section = &*continued;
    }
    if (index == 0)
        m_sectionPage = m_document.pageSetup;
    else if (section->page)
        m_sectionPage = section->page;
    const std::optional<PageSetup>& page = m_sectionPage;

    out += "<w:sectPr>";
    const std::size_t childrenStart = out.size();
    // The parts come in section order.
    const auto first =
        std::partition_point(m_zoneParts.begin(), m_zoneParts.end(),
                             [&](const HeaderFooterPart& part) { return part.section < index; });
    for (auto it = first; it != m_zoneParts.end() && it->section == index; ++it) {
        const HeaderFooterPart& part = *it;
        out += part.isHeader ? "<w:headerReference" : "<w:footerReference";
        appendAttribute(out, "w:type", part.type);
        appendAttribute(out, "r:id", part.relationshipId);
        out += "/>";
    }
    docxsection::appendNoteNumbering(out, section ? section->footnoteNumbering
                                                  : m_document.sectionFootnoteNumbering);
    if (section && section->start != SectionStart::nextPage)
        appendValElement(out, "w:type", docxsection::startName(section->start));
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
    const PageNumbering::Format format =
        section ? section->pageNumberFormat : m_document.pageNumbering.format;
    // A style shown as decimal here goes back under its own name.
    const std::string& otherFormat =
        section ? section->pageNumberFormatName : m_document.pageNumbering.formatName;
    const bool namesOther = format == PageNumbering::Format::decimal && !otherFormat.empty();
    // The first section numbers from 1 unless it says otherwise; a later
    // one counts on unless it starts anew.
    std::optional<int> start = section ? section->pageNumberStart : std::nullopt;
    if (!section && m_document.pageNumbering.start != 1)
        start = m_document.pageNumbering.start;
    if (format != PageNumbering::Format::decimal || namesOther || start) {
        out += "<w:pgNumType";
        if (namesOther)
            appendAttribute(out, "w:fmt", otherFormat);
        else if (format != PageNumbering::Format::decimal)
            appendAttribute(out, "w:fmt", docxsection::pageNumberFormatName(format));
        if (start)
            appendAttribute(out, "w:start", *start);
        out += "/>";
    }
    appendColumns(out, section ? section->columns : m_document.columns);
    if (section ? section->differentFirstPage : m_document.differentFirstPage) {
        out += "<w:titlePg/>";
    }
    docxsection::appendLineGrid(out, section ? section->lineGrid : m_document.lineGrid);
    docx::insertKeptProperties(out, childrenStart, docx::PropertyElement::section,
                               section ? section->keptProperties : m_document.sectionKeptProperties);
    out += "</w:sectPr>";
}

std::vector<DocxBodyWriter::HeaderFooterPart> DocxBodyWriter::headerFooterParts(const RichDocument& document)
{
    std::vector<HeaderFooterPart> parts;
    // The first section's parts keep the names they always had.
    for (std::size_t k = 0; k < std::size(zoneKinds); ++k) {
        const ZoneKind& kind = zoneKinds[k];
        const std::vector<DocumentBlock>& blocks = document.*kind.first;
        if (blocks.empty())
            continue;
        const std::string number = std::to_string(k / 2 + 1);
        parts.push_back({kind.isHeader, kind.type, "rId" + std::string(kind.name),
                         std::string(kind.isHeader ? "header" : "footer") + number + ".xml", &blocks, 0});
    }
    int headers = 3;
    int footers = 3;
    // Whether each kind of zone shows anything in the section before.
    bool shown[std::size(zoneKinds)];
    for (std::size_t k = 0; k < std::size(zoneKinds); ++k)
        shown[k] = !(document.*zoneKinds[k].first).empty();
    for (std::size_t s = 0; s < document.laterSections.size(); ++s) {
        for (std::size_t k = 0; k < std::size(zoneKinds); ++k) {
            const ZoneKind& kind = zoneKinds[k];
            const auto& blocks = document.laterSections[s].*kind.later;
            if (!blocks)
                continue;
            const bool hides = blocks->empty();
            if (hides && !shown[k])
                continue;
            shown[k] = !hides;
            const int number = kind.isHeader ? ++headers : ++footers;
            parts.push_back(
                {kind.isHeader, kind.type, "rId" + std::string(kind.name) + "S" + std::to_string(s + 1),
                 std::string(kind.isHeader ? "header" : "footer") + std::to_string(number) + ".xml", &*blocks,
                 s + 1});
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
    // does (a table may not be its last element). After a table it is one
    // a point high, so that the band is no taller than its table was.
    if (part.blocks->empty()) {
        out += "<w:p></w:p>";
    } else if (!std::holds_alternative<Paragraph>(part.blocks->back())) {
        out += R"(<w:p><w:pPr><w:spacing w:before="0" w:after="0" w:line="20" w:lineRule="exact"/>)"
               R"(<w:rPr><w:sz w:val="2"/><w:szCs w:val="2"/></w:rPr></w:pPr></w:p>)";
    }
    endListContext();
    out += "</";
    out += root;
    out += '>';
    return out;
}

} // namespace tarno
