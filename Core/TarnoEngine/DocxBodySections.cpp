/*
 * Gathers what a w:sectPr says about page, columns, page numbers, footnote numbering and header or
 * footer parts, and adds it to the result as one section. Child elements arrive one at a time and
 * fill m_section; endSection() settles the columns, moves m_section into the result and starts an
 * empty one. Kept properties are also stored in m_section, so they must be in place before
 * endSection() runs, or they would land in the next section. The break character that separates
 * sections in the text is added by appendSectionBreak().
 */
#include "TarnoEngine/DocxBodyHandler.h"

#include "TarnoEngine/DocxSectionValues.h"
#include "TarnoEngine/DocxValues.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace tarno::docxbody {

// Sections. Each w:sectPr describes the section it closes: the sections
// before the last close in the mark of their last paragraph, the last one
// at the end of the body.

namespace {

// Columns beyond this are not a page layout anyone reads.
constexpr int maxTextColumns = 45;

} // namespace

void BodyHandler::sectionProperty(Element element, const XmlAttributes& attributes)
{
    // Twentieths of a point to points: "12240" gives 612. A missing or unreadable number gives
    // nothing, so callers can leave the field as it was.
    const auto twips = [&](std::string_view name, std::string_view prefixed) -> std::optional<double> {
        const auto text = attributes.value(name, prefixed);
        const auto value = text ? docx::parseDecimal(*text) : std::nullopt;
        return value ? std::optional<double>(*value / 20) : std::nullopt;
    };
    const auto integer = [&](std::string_view name, std::string_view prefixed) -> std::optional<long long> {
        const auto text = attributes.value(name, prefixed);
        return text ? docx::parseInteger(*text) : std::nullopt;
    };
    DocumentSection& section = m_section.settings;
    switch (element) {
    case Element::type:
        section.start = docxsection::startNamed(attributes.value("val", "w:val").value_or("nextPage"));
        break;
    case Element::pgSz: {
        // w:pgSz and w:pgMar share one PageSetup: whichever comes first creates it, and the other
        // must not replace it, or the values already read would be lost.
        PageSetup& page = section.page ? *section.page : section.page.emplace();
        if (const auto width = twips("w", "w:w"))
            page.width = *width;
        if (const auto height = twips("h", "w:h"))
            page.height = *height;
        // The sizes say what the page is; most writers give them as the
        // page stands, some give the portrait sizes and only the
        // orientation. A page wider than tall stays so whatever w:orient
        // says or leaves out.
        const bool landscape = attributes.value("orient", "w:orient") == "landscape";
        // Landscape with 612 by 792 becomes 792 by 612; 792 by 612 is left alone.
        if (landscape && page.width < page.height)
            std::swap(page.width, page.height);
        break;
    }
    case Element::pgMar: {
        PageSetup& page = section.page ? *section.page : section.page.emplace();
        for (const auto& [name, prefixed, field] :
             {std::tuple{"top", "w:top", &PageSetup::marginTop},
              std::tuple{"bottom", "w:bottom", &PageSetup::marginBottom},
              std::tuple{"left", "w:left", &PageSetup::marginLeft},
              std::tuple{"right", "w:right", &PageSetup::marginRight},
              std::tuple{"header", "w:header", &PageSetup::headerDistance},
              std::tuple{"footer", "w:footer", &PageSetup::footerDistance}}) {
            if (const auto value = twips(name, prefixed))
                page.*field = *value;
        }
        break;
    }
    case Element::pgNumType: {
        const std::string_view format = attributes.value("fmt", "w:fmt").value_or("decimal");
        section.pageNumberFormat = docxsection::pageNumberFormatNamed(format);
        // The name is kept only when the enum value would not give the same name back, so a format
        // the enum cannot express is still remembered.
        section.pageNumberFormatName.clear();
        if (docxsection::pageNumberFormatName(section.pageNumberFormat) != format &&
            docxsection::isFormatName(format))
            section.pageNumberFormatName = std::string(format);
        // Clamped while still a long long, so a huge number cannot overflow the int; a negative
        // start becomes 0.
        if (const auto start = integer("start", "w:start"))
            section.pageNumberStart =
                static_cast<int>(std::clamp<long long>(*start, 0, docx::maxPageNumberStart));
        break;
    }
    case Element::titlePg:
        section.differentFirstPage = docx::isOn(attributes.value("val", "w:val"));
        break;
    case Element::docGrid:
        section.lineGrid = docxsection::lineGridOf(attributes);
        break;
    case Element::cols: {
        TextColumns& columns = section.columns;
        if (const auto count = integer("num", "w:num"))
            columns.count = static_cast<int>(std::clamp<long long>(*count, 1, maxTextColumns));
        if (const auto space = twips("space", "w:space"))
            columns.spacing = std::max(0.0, *space);
        columns.separator = docx::isOn(attributes.value("sep", "w:sep").value_or("0"));
        // Only noted here: the w:col children are yet to come, so endSection() decides between
        // them and the count.
        m_equalColumns = docx::isOn(attributes.value("equalWidth", "w:equalWidth"));
        break;
    }
    case Element::col:
        // The limit also bounds the count endSection() takes from this list.
        if (isOpen(Element::cols) && section.columns.columns.size() < std::size_t(maxTextColumns)) {
            section.columns.columns.push_back({std::max(0.0, twips("w", "w:w").value_or(0)),
                                               std::max(0.0, twips("space", "w:space").value_or(0))});
        }
        break;
    case Element::numFmt:
    case Element::numRestart:
    case Element::numStart:
        // These elements can also stand under other parents, such as w:endnotePr, which must not
        // change the footnote numbering.
        if (isOpen(Element::footnotePr))
            docxsection::readNoteNumbering(section.footnoteNumbering, element == Element::numFmt,
                                           element == Element::numRestart, attributes);
        break;
    case Element::headerReference:
    case Element::footerReference:
        if (auto id = attributes.value("id", "r:id")) {
            m_section.references.push_back(
                {element == Element::headerReference,
                 std::string(attributes.value("type", "w:type").value_or("default")), std::string(*id)});
        }
        break;
    default:
        break;
    }
}

void BodyHandler::endSection()
{
    // Columns of their own widths say how many there are.
    TextColumns& columns = m_section.settings.columns;
    // With equal widths any listed columns are dropped and w:num stands; otherwise three w:col
    // elements make the count 3 even if w:num says 2.
    if (m_equalColumns)
        columns.columns.clear();
    else if (!columns.columns.empty())
        columns.count = int(columns.columns.size());
    // Back to equal widths, or a next section without w:cols would inherit this one's setting.
    m_equalColumns = true;
    m_result.sections.push_back(std::move(m_section));
    m_section = {};
    // A paragraph inside a table is not marked as ending the section.
    if (auto* open = frame(); open && m_tables.empty())
        open->entry.endsSection = true;
}

void BodyHandler::appendSectionBreak(Paragraph& paragraph)
{
    // Joining the last text run gives the break that run's formatting; an empty paragraph, or one
    // ending in another kind of run, gets a new run with default formatting.
    if (!paragraph.runs.empty()) {
        if (auto* text = std::get_if<TextRun>(&paragraph.runs.back())) {
            text->text += sectionBreakCharacter;
            return;
        }
    }
    paragraph.runs.emplace_back(TextRun{std::string(1, sectionBreakCharacter), {}});
}

} // namespace tarno::docxbody
