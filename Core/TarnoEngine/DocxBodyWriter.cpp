// The body writer's setup (list instances, note numbers, where comments are
// marked), its unit conversion, and the markup helpers its files share.
// What it writes lives in one file per kind of content, so that each grows
// on its own: DocxBodyWriterSections.cpp (the main part, its sections,
// headers and footers), DocxBodyWriterNotes.cpp, DocxBodyWriterParagraphs.cpp,
// DocxBodyWriterRuns.cpp and DocxBodyWriterTables.cpp.

#include "TarnoEngine/DocxBodyWriter.h"
#include "TarnoEngine/DocxStyleIds.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/DocxStylesParser.h"
#include "TarnoEngine/KeptPackage.h"
#include "TarnoEngine/XmlText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <string>

namespace tarno {

namespace docxbodywriter {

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

bool isValidColor(const std::optional<std::string>& color)
{
    return color && XmlText::isHexColor(*color);
}

void appendShading(std::string& out, std::string_view fill)
{
    out += "<w:shd w:val=\"clear\" w:color=\"auto\"";
    appendAttribute(out, "w:fill", fill);
    out += "/>";
}

} // namespace docxbodywriter

DocxBodyWriter::DocxBodyWriter(const RichDocument& document)
    : m_document(document), m_zoneParts(headerFooterParts(document))
{
    const KeptPackage* package = document.keptPackage.get();
    if (package) {
        m_fileStyles = package->hasStyles;
        m_tableIndentToEdge = package->compatibilityMode >= docxTableEdgeIndentMode;
    }
    m_listParagraphStyleId = docx::styleIdFor(package, "ListParagraph", "List Paragraph");
    m_paragraphStyles = docx::fileParagraphStyles(package);
    for (const auto type : {ParagraphStyle::ListType::bullet, ParagraphStyle::ListType::numbered,
                            ParagraphStyle::ListType::lowerAlpha, ParagraphStyle::ListType::upperAlpha,
                            ParagraphStyle::ListType::lowerRoman, ParagraphStyle::ListType::upperRoman}) {
        m_listInstances.push_back(DocxListInstance{.type = type});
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

} // namespace tarno
