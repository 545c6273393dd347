// Footnotes and endnotes: the ids they are written under, in the order of
// their model ids, and the footnotes and endnotes parts.

#include "TarnoEngine/DocxBodyWriter.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/DocxStyleIds.h"
#include "TarnoEngine/XmlText.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace tarno {

using namespace docxbodywriter;

namespace {

// Note ids 0 and 1 belong to the separator notes.
constexpr int firstFootnoteId = 2;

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
    series.firstId = firstFootnoteId;
    int nextId = firstFootnoteId;
    for (auto& slot : series.slots) {
        slot.writtenId = nextId++;
        series.writtenIds[slot.modelId] = slot.writtenId;
    }
    return series;
}

int DocxBodyWriter::NoteSeries::cite(const std::string& modelId, const std::string& customMark)
{
    const auto found = writtenIds.find(modelId);
    if (found == writtenIds.end()) {
        return 0;
    }
    FootnoteSlot& slot = slots[std::size_t(found->second - firstId)];
    if (cited.insert(modelId).second) {
        slot.customMark = customMark;
        return found->second;
    }
    FootnoteSlot copy = slot;
    copy.writtenId = firstId + int(slots.size());
    copy.customMark = customMark;
    slots.push_back(std::move(copy));
    return slots.back().writtenId;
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
    // The file's own note styles where it has them, under their ids: a
    // style the styles part does not define leaves the notes in the
    // default paragraph style, spaced as body text.
    const KeptPackage* package = m_document.keptPackage.get();
    const std::string textStyle = endnotes ? docx::styleIdFor(package, "EndnoteText", "endnote text")
                                           : docx::styleIdFor(package, "FootnoteText", "footnote text");
    const std::string referenceStyle =
        endnotes ? docx::styleIdFor(package, "EndnoteReference", "endnote reference")
                 : docx::styleIdFor(package, "FootnoteReference", "footnote reference");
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
    std::string paragraphStart = "<w:p><w:pPr>";
    appendValElement(paragraphStart, "w:pStyle", textStyle);
    paragraphStart += "</w:pPr>";
    // The note's number, and the space that sets the text apart from it.
    // Readers show a mark wherever it stands, so only the first paragraph
    // has one: the number stands once, before the note. A note with a mark
    // of its own has that mark as text there, which readers show as it is.
    const auto numberMarkOf = [&](const FootnoteSlot& slot) {
        std::string mark = "<w:r><w:rPr>";
        appendValElement(mark, "w:rStyle", referenceStyle);
        mark += "</w:rPr>";
        if (slot.customMark.empty()) {
            mark += "<w:";
            mark += note;
            mark += "Ref/>";
        } else {
            mark += "<w:t xml:space=\"preserve\">";
            XmlText::appendEscaped(mark, slot.customMark);
            mark += "</w:t>";
        }
        mark += "</w:r><w:r><w:t xml:space=\"preserve\"> </w:t></w:r>";
        return mark;
    };
    for (const auto& slot : (endnotes ? m_endnotes : m_footnotes).slots) {
        const std::string numberMark = numberMarkOf(slot);
        out += "<w:";
        out += note;
        out += " w:id=\"";
        appendNumber(out, slot.writtenId);
        out += "\">";
        bool first = true;
        for (const auto& paragraph : *slot.paragraphs) {
            out += paragraphStart;
            if (first)
                out += numberMark;
            first = false;
            for (const auto& run : paragraph.runs)
                appendRun(out, run);
            endParagraphFields(out);
            out += "</w:p>";
        }
        // A note needs a paragraph to show its number in.
        if (slot.paragraphs->empty()) {
            out += paragraphStart;
            out += numberMark;
            out += "</w:p>";
        }
        out += "</w:";
        out += note;
        out += ">";
    }
    out += endnotes ? "</w:endnotes>" : "</w:footnotes>";
    return out;
}

} // namespace tarno
