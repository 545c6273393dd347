/*
 * Gathers the font names a document's text runs carry, and writes font descriptions as the markup
 * of a font table. One collector walks the body, the headers and footers, and the notes in turn,
 * so a name is listed once however many of them use it. The descriptions themselves come from the
 * caller, either to be rendered as XML or to be handed to DocxWriter with the document.
 */
#include "TarnoEngine/DocxFontTable.h"

#include "TarnoEngine/DocxBodyWriter.h"
#include "TarnoEngine/DocxWriter.h"
#include "TarnoEngine/KeptPackage.h"
#include "TarnoEngine/XmlText.h"

#include <set>
#include <string_view>

namespace tarno::docx {

namespace {

// Two containers work together here: the vector keeps the order of first appearance, the set tells
// whether a name was met before. Names are unique only within one collector, so a single one must
// serve the whole document.
class FaceCollector
{
public:
    void blocks(const std::vector<DocumentBlock>& blocks)
    {
        for (const DocumentBlock& block : blocks) {
            if (const auto* paragraph = std::get_if<Paragraph>(&block))
                this->paragraph(*paragraph);
            else
                table(std::get<DocTable>(block));
        }
    }

    // A header or footer the document does not state adds no names.
    void blocks(const std::optional<std::vector<DocumentBlock>>& blocks)
    {
        if (blocks)
            this->blocks(*blocks);
    }

    void paragraphs(const std::vector<Paragraph>& paragraphs)
    {
        for (const Paragraph& paragraph : paragraphs)
            this->paragraph(paragraph);
    }

    // Empties the list but not the set of seen names, so the collector is spent afterwards: a name
    // met earlier would not be listed again.
    std::vector<std::string> take() { return std::move(m_names); }

private:
    void paragraph(const Paragraph& paragraph)
    {
        for (const Run& run : paragraph.runs) {
            if (const auto* text = std::get_if<TextRun>(&run))
                name(text->style.fontName);
        }
    }

    // Goes row by row and cell by cell, taking a cell's own paragraphs before its nested tables,
    // and calls itself for tables at any depth. The order of the names follows from this.
    void table(const DocTable& table)
    {
        for (const TableRow& row : table.rows) {
            for (const TableCell& cell : row.cells) {
                paragraphs(cell.paragraphs);
                for (const NestedTable& nested : cell.nestedTables)
                    this->table(nested.table);
            }
        }
    }

    // A run without a font name, or with an empty one, is skipped. Names compare exactly, so
    // "Arial" and "arial" are both listed.
    void name(const std::optional<std::string>& face)
    {
        if (face && !face->empty() && m_seen.insert(*face).second)
            m_names.push_back(*face);
    }

    std::vector<std::string> m_names;
    std::set<std::string> m_seen;
};

// A character set number as the format writes it: two hexadecimal digits.
std::string hexByte(int value)
{
    constexpr std::string_view digits = "0123456789ABCDEF";
    // The mask keeps the low eight bits, so both indexes below stay within the 16 digits even for
    // a negative or large value: 204 gives "CC", -1 gives "FF".
    const auto byte = static_cast<unsigned>(value) & 0xFFu;
    return {digits[byte >> 4], digits[byte & 0xFu]};
}

// An unstated kind leaves the switch and is written as "auto".
std::string_view kindName(FontFaceDescription::Kind kind)
{
    using Kind = FontFaceDescription::Kind;
    switch (kind) {
    case Kind::roman:
        return "roman";
    case Kind::swiss:
        return "swiss";
    case Kind::modern:
        return "modern";
    case Kind::script:
        return "script";
    case Kind::decorative:
        return "decorative";
    case Kind::unstated:
        break;
    }
    return "auto";
}

} // namespace

std::vector<std::string> namedFaces(const RichDocument& document)
{
    FaceCollector collector;
    collector.blocks(document.blocks);
    for (const auto* zone :
         {&document.headerBlocks, &document.footerBlocks, &document.firstPageHeaderBlocks,
          &document.firstPageFooterBlocks, &document.evenHeaderBlocks, &document.evenFooterBlocks})
        collector.blocks(*zone);
    // The first section's headers and footers are held by the document itself and were taken
    // above; these are the ones of the sections after it.
    for (const DocumentSection& section : document.laterSections) {
        for (const auto* zone :
             {&section.headerBlocks, &section.footerBlocks, &section.firstPageHeaderBlocks,
              &section.firstPageFooterBlocks, &section.evenHeaderBlocks, &section.evenFooterBlocks})
            collector.blocks(*zone);
    }
    for (const auto* notes : {&document.footnotes, &document.endnotes}) {
        for (const auto& [id, paragraphs] : *notes)
            collector.paragraphs(paragraphs);
    }
    return collector.take();
}

bool keepsFontTable(const RichDocument& document)
{
    if (!document.keptPackage)
        return false;
    // Only the end of the type is compared, because the transitional and strict forms of the
    // format put different URIs before it.
    for (const KeptRelationship& relationship : document.keptPackage->documentRelationships) {
        if (relationship.type.ends_with("/fontTable"))
            return true;
    }
    return false;
}

std::string fontTableXML(const std::vector<FontFaceDescription>& faces)
{
    std::string out = "<w:fonts xmlns:w=\"";
    out += DocxBodyWriter::wordNamespace;
    out += "\">";
    for (const FontFaceDescription& face : faces) {
        out += "<w:font w:name=\"";
        // A face name is free text: a quote or an ampersand in it would break the attribute if
        // written as it stands.
        XmlText::appendEscaped(out, face.name);
        out += "\">";
        // In the order the format gives these elements.
        if (face.panose.size() == 20)
            out += "<w:panose1 w:val=\"" + face.panose + "\"/>";
        // A character set of 0 is a stated value and is written as "00"; only an absent one leaves
        // the element out.
        if (face.charset)
            out += "<w:charset w:val=\"" + hexByte(*face.charset) + "\"/>";
        // Family is written for every face, with "auto" standing for unknown, whereas an unstated
        // pitch leaves its element out.
        out += "<w:family w:val=\"";
        out += kindName(face.kind);
        out += "\"/>";
        if (face.pitch != FontFaceDescription::Pitch::unstated)
            out += face.pitch == FontFaceDescription::Pitch::fixed ? "<w:pitch w:val=\"fixed\"/>"
                                                                   : "<w:pitch w:val=\"variable\"/>";
        out += "</w:font>";
    }
    out += "</w:fonts>";
    return out;
}

// The list is taken by value and moved on, so a caller that is done with its own can move it in
// and avoid a copy.
Bytes writeWithFaces(const RichDocument& document, std::vector<FontFaceDescription> faces,
                     DocxListDefinitions lists)
{
    return DocxWriter(document, std::move(faces), lists).writeToData();
}

} // namespace tarno::docx
