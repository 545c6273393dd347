#include "TarnoEngine/DocxBodyHandler.h"

#include "TarnoEngine/DocxValues.h"

#include <algorithm>
#include <tuple>
#include <utility>

namespace tarno::docxbody {

// Sections. A section's w:type says how it starts, so the break after
// a section's last paragraph is known only at the next w:sectPr.

void BodyHandler::sectionProperty(Element element, const XmlAttributes& attributes)
{
    const auto twips = [&](std::string_view name, std::string_view prefixed) -> std::optional<double> {
        const auto text = attributes.value(name, prefixed);
        const auto value = text ? docx::parseDecimal(*text) : std::nullopt;
        return value ? std::optional<double>(*value / 20) : std::nullopt;
    };
    PageSetup& page = m_section.page;
    switch (element) {
    case Element::type:
        m_section.continuous = attributes.value("val", "w:val") == "continuous";
        break;
    case Element::pgSz: {
        m_section.statesPage = true;
        if (const auto width = twips("w", "w:w"))
            page.width = *width;
        if (const auto height = twips("h", "w:h"))
            page.height = *height;
        // Most writers swap the sizes themselves; some give the portrait
        // sizes and only the orientation.
        const bool landscape = attributes.value("orient", "w:orient") == "landscape";
        if (landscape != (page.width > page.height) && page.width != page.height)
            std::swap(page.width, page.height);
        break;
    }
    case Element::pgMar:
        m_section.statesPage = true;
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
    case Element::pgNumType: {
        using Format = PageNumbering::Format;
        const auto format = attributes.value("fmt", "w:fmt").value_or("decimal");
        for (const auto& [name, value] :
             {std::pair{"upperRoman", Format::upperRoman}, std::pair{"lowerRoman", Format::lowerRoman},
              std::pair{"upperLetter", Format::upperLetter}, std::pair{"lowerLetter", Format::lowerLetter}}) {
            if (format == name)
                m_section.numbering.format = value;
        }
        if (const auto start = attributes.value("start", "w:start")) {
            if (const auto number = docx::parseInteger(*start))
                m_section.numbering.start =
                    static_cast<int>(std::clamp<long long>(*number, 0, docx::maxPageNumberStart));
        }
        break;
    }
    default:
        break;
    }
}

void BodyHandler::endSection()
{
    if (m_section.statesPage)
        m_result.pageSetup = m_section.page;
    if (!m_sectionRead)
        m_result.pageNumbering = m_section.numbering;
    m_sectionRead = true;
    // The previous section's last paragraph ends its page with a section
    // break unless this section continues on it.
    if (m_sectionEndBlock) {
        if (!m_section.continuous) {
            if (auto* paragraph = std::get_if<Paragraph>(&m_result.blocks[*m_sectionEndBlock]))
                appendSectionBreak(*paragraph);
        }
        m_sectionEndBlock.reset();
    }
    if (auto* open = frame(); open && m_tables.empty())
        open->entry.endsSection = true;
}

void BodyHandler::appendSectionBreak(Paragraph& paragraph)
{
    if (!paragraph.runs.empty()) {
        if (auto* text = std::get_if<TextRun>(&paragraph.runs.back())) {
            text->text += sectionBreakCharacter;
            return;
        }
    }
    paragraph.runs.emplace_back(TextRun{std::string(1, sectionBreakCharacter), {}});
}

} // namespace tarno::docxbody
