/*
 * Strips custom marks from the start of note texts. The blocks are searched for references, down
 * through nested tables, and each reference with a mark of its own leads by its id to a note in
 * the document's endnotes or footnotes. The mark is matched in full before the first character is
 * cut, so a failed match leaves the note untouched.
 */
#include "TarnoEngine/CustomNoteMarks.h"

#include <algorithm>

namespace tarno {

namespace {

void removeFromNotesOf(const DocTable& table, RichDocument& document);

void removeFromNotesOf(const Paragraph& paragraph, RichDocument& document)
{
    for (const Run& run : paragraph.runs) {
        const auto* reference = std::get_if<FootnoteReference>(&run);
        if (!reference || reference->customMark.empty())
            continue;
        auto& notes = reference->isEndnote ? document.endnotes : document.footnotes;
        // A reference whose id has no note is passed over.
        if (const auto note = notes.find(reference->id); note != notes.end())
            removeLeadingMark(note->second, reference->customMark);
    }
}

void removeFromNotesOf(const DocTable& table, RichDocument& document)
{
    for (const TableRow& row : table.rows) {
        for (const TableCell& cell : row.cells) {
            for (const Paragraph& paragraph : cell.paragraphs)
                removeFromNotesOf(paragraph, document);
            for (const NestedTable& nested : cell.nestedTables)
                removeFromNotesOf(nested.table, document);
        }
    }
}

} // namespace

void removeLeadingMark(std::vector<Paragraph>& note, std::string_view mark)
{
    if (note.empty() || mark.empty())
        return;
    std::vector<Run>& runs = note.front().runs;
    // The mark may be spread over the first text runs; it ends `inLast`
    // characters into run `last`.
    std::string_view left = mark;
    std::size_t last = 0;
    std::size_t inLast = 0;
    // Only reads. For the mark "ab" over the runs "a" and "b c", the first pass leaves "b" to
    // match and the second stops with last 1 and inLast 1. An empty text run matches nothing and
    // is stepped over; a run of another kind ends the search.
    for (;; ++last) {
        const auto* text = last < runs.size() ? std::get_if<TextRun>(&runs[last]) : nullptr;
        if (!text)
            return;
        inLast = std::min(text->text.size(), left.size());
        if (std::string_view(text->text).substr(0, inLast) != left.substr(0, inLast))
            return;
        left.remove_prefix(inLast);
        if (left.empty())
            break;
    }
    // The runs the mark (and the space after it) took all the text of go;
    // an empty run that held a comment's place or a bookmark before stays.
    std::vector<std::size_t> emptied;
    const auto take = [&](std::size_t index, std::size_t characters) {
        std::string& text = std::get<TextRun>(runs[index]).text;
        const bool hadText = !text.empty();
        text.erase(0, characters);
        if (hadText && text.empty())
            emptied.push_back(index);
    };
    // The runs before `last` hold nothing but mark, so they lose all their text.
    for (std::size_t index = 0; index < last; ++index)
        take(index, std::string::npos);
    take(last, inLast);
    // The one tab or space after it.
    std::size_t next = last;
    // Steps over the runs just emptied too, so the front() below has a character to read.
    while (next < runs.size() && std::holds_alternative<TextRun>(runs[next]) &&
           std::get<TextRun>(runs[next]).text.empty())
        ++next;
    if (next < runs.size()) {
        if (std::holds_alternative<Tab>(runs[next])) {
            emptied.push_back(next);
        } else if (auto* text = std::get_if<TextRun>(&runs[next]);
                   text && (text->text.front() == ' ' || text->text.front() == '\t')) {
            // Takes one character only: of two spaces after the mark, the second stays.
            take(next, 1);
        }
    }
    // The indices were gathered in rising order; erasing from the back keeps the smaller ones
    // valid.
    for (auto index = emptied.rbegin(); index != emptied.rend(); ++index)
        runs.erase(runs.begin() + std::ptrdiff_t(*index));
}

void removeCustomMarksFromNotes(std::span<const DocumentBlock> blocks, RichDocument& document)
{
    for (const DocumentBlock& block : blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            removeFromNotesOf(*paragraph, document);
        else
            removeFromNotesOf(std::get<DocTable>(block), document);
    }
}

} // namespace tarno
