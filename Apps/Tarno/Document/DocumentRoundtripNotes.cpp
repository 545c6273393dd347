#include "Document/DocumentRoundtripConverter.h"

#include <algorithm>

namespace tarno::roundtrip {

// Footnotes and endnotes: the texts their markers keep, as the model's
// paragraphs.

namespace {

// The ids of the notes of one kind in the order their first references
// come (table cells included): the order the renderer numbers them in.
std::vector<std::string> noteIdsInOrder(const RichDocument& document, bool endnotes)
{
    std::vector<std::string> ids;
    const auto visit = [&](const Paragraph& paragraph) {
        for (const Run& run : paragraph.runs) {
            const auto* reference = std::get_if<FootnoteReference>(&run);
            if (reference && reference->isEndnote == endnotes &&
                std::find(ids.begin(), ids.end(), reference->id) == ids.end())
                ids.push_back(reference->id);
        }
    };
    for (const DocumentBlock& block : document.blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
            visit(*paragraph);
            continue;
        }
        for (const TableRow& row : std::get<DocTable>(block).rows)
            for (const TableCell& cell : row.cells)
                for (const Paragraph& paragraph : cell.paragraphs)
                    visit(paragraph);
    }
    return ids;
}

// A note's text as its marker keeps it.
std::string plainNoteText(const std::vector<Paragraph>& note)
{
    std::string text;
    for (std::size_t i = 0; i < note.size(); ++i) {
        if (i > 0)
            text += '\n';
        std::string paragraph;
        for (const Run& run : note[i].runs) {
            if (const auto* textRun = std::get_if<TextRun>(&run))
                paragraph += textRun->text;
        }
        if (!paragraph.empty() && paragraph.front() == ' ')
            paragraph.erase(0, 1);
        text += paragraph;
    }
    return text;
}

} // namespace

// The notes' texts as paragraphs. A note whose text still reads as the
// opened note of its number keeps that note's paragraphs, and so the
// formatting its text cannot carry (links, underline, breaks); an edited
// one keeps their paragraph look, its spacing above all.
std::map<std::string, std::vector<Paragraph>> Converter::noteParagraphs(const Footnotes& texts,
                                                                        bool endnotes) const
{
    std::vector<std::string> openedIds;
    const std::map<std::string, std::vector<Paragraph>>* opened = nullptr;
    if (m_previous) {
        openedIds = noteIdsInOrder(*m_previous, endnotes);
        opened = endnotes ? &m_previous->endnotes : &m_previous->footnotes;
    }
    std::map<std::string, std::vector<Paragraph>> notes;
    for (const auto& [id, text] : texts) {
        const std::size_t number = std::stoul(id);
        ParagraphStyle look;
        if (opened && number >= 1 && number <= openedIds.size()) {
            const auto note = opened->find(openedIds[number - 1]);
            if (note != opened->end() && plainNoteText(note->second) == text) {
                notes.emplace(id, note->second);
                continue;
            }
            if (note != opened->end() && !note->second.empty())
                look = note->second.front().style;
        }
        std::vector<Paragraph> paragraphs;
        for (const QString& piece : QString::fromStdString(text).split(QLatin1Char('\n'))) {
            Paragraph paragraph;
            paragraph.style = look;
            paragraph.runs.emplace_back(TextRun{stdString(piece), {}});
            paragraphs.push_back(std::move(paragraph));
        }
        notes.emplace(id, std::move(paragraphs));
    }
    return notes;
}

} // namespace tarno::roundtrip
