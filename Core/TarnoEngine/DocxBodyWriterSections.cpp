// The main part and its sections: word/document.xml, the section
// properties that close each section (header and footer references, page
// size and margins, page numbering), and the header and footer parts.

#include "TarnoEngine/DocxBodyWriter.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"

#include <string>
#include <variant>

namespace tarno {

using namespace docxbodywriter;

namespace {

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

std::string DocxBodyWriter::generateDocumentXML()
{
    std::string out;
    out.reserve(1024 + m_document.blocks.size() * 256);
    appendRootStart(out, "w:document");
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

} // namespace tarno
