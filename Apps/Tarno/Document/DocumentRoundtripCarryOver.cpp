#include "Document/DocumentRoundtripConverter.h"

#include "Document/Text/ParagraphStyleCatalog.h"
#include "TarnoEngine/TableBorders.h"

#include <algorithm>

namespace tarno::roundtrip {

// What the text cannot hold comes back from the opened model: paragraphs
// and tables are aligned with the opened ones by their text.

namespace {

// How far ahead the content alignment looks for a previous paragraph with
// the same text; beyond it a paragraph counts as new. Keeps the alignment
// linear in the document's length.
constexpr std::size_t alignmentLookahead = 64;

QString paragraphText(const Paragraph& paragraph)
{
    QString text;
    for (const Run& run : paragraph.runs) {
        if (const auto* textRun = std::get_if<TextRun>(&run))
            text += QString::fromStdString(textRun->text);
        else if (std::holds_alternative<ImageRun>(run))
            text += QChar::ObjectReplacementCharacter;
    }
    // A page break that the renderer wrote for "page break before".
    if (text.startsWith(QChar(0x000C)))
        text.remove(0, 1);
    return text.trimmed();
}

QString tableText(const DocTable& table)
{
    QString text;
    for (const TableRow& row : table.rows) {
        for (const TableCell& cell : row.cells) {
            for (const CellContent& item : cellContent(cell)) {
                if (const auto* paragraph = std::get_if<const Paragraph*>(&item))
                    text += paragraphText(**paragraph) + QLatin1Char('\n');
                else
                    text += QChar(0x1D) + tableText(*std::get<const DocTable*>(item)) + QChar(0x1D);
            }
            text += QChar(0x1F);
        }
        text += QChar(0x1E);
    }
    return text;
}

// Where the old and the new paragraph stand, and what the text says of
// the new one's heading level.
struct ParagraphPlace
{
    bool wasFirst = false; // the opened file's first block
    bool isFirst = false;  // the text's first block
    HeadingSource heading = HeadingSource::unread;
};

// Only what the text cannot show comes back: what the user took away in
// the window stays away.
void carryParagraph(const Paragraph& from, Paragraph& to, const ParagraphPlace& place)
{
    const ParagraphStyle& old = from.style;
    ParagraphStyle& style = to.style;
    // Shading and borders are not carried: the text holds them, so one
    // the user removed must stay removed. A heading level shows as the
    // style the runs name, where the editor has a style for it; one
    // without (a sixth level) or a paragraph without text to name it gets
    // the file's.
    if (old.headingLevel && *old.headingLevel >= 1) {
        const bool shown = !styleNameForHeadingLevel(*old.headingLevel).isEmpty();
        if (place.heading == HeadingSource::unread || (place.heading != HeadingSource::named && !shown))
            style.headingLevel = old.headingLevel;
    }
    // A paragraph that starts a page shows it as the U+000C it begins
    // with, which saving turns back into the property; a break the user
    // deleted is gone. Only the first paragraph of the text shows none,
    // as there is no page before it to end.
    if (old.isPageBreakBefore && place.wasFirst && place.isFirst)
        style.isPageBreakBefore = true;
}

// Whether the row's cell starting at `column` continues a merge from above.
bool continuesAt(const TableRow& row, int column)
{
    int c = 0;
    for (const TableCell& cell : row.cells) {
        if (c == column)
            return cell.verticalMerge == TableCell::VerticalMerge::continues;
        c += std::max(1, cell.columnSpan);
    }
    return false;
}

void carryTable(const DocTable& from, DocTable& to)
{
    for (std::size_t r = 0; r < std::min(from.rows.size(), to.rows.size()); ++r) {
        const auto& oldCells = from.rows[r].cells;
        auto& cells = to.rows[r].cells;
        for (std::size_t c = 0; c < std::min(oldCells.size(), cells.size()); ++c) {
            if (oldCells[c].width)
                cells[c].width = oldCells[c].width;
            // The text shows a cell's shading, so one the user cleared
            // stays cleared; it cannot show that of a cell covered by the
            // one above, nor black, which reading the text takes for none.
            const bool covered = cells[c].verticalMerge == TableCell::VerticalMerge::continues;
            if (oldCells[c].backgroundColor && !cells[c].backgroundColor &&
                (covered || *oldCells[c].backgroundColor == "000000"))
                cells[c].backgroundColor = oldCells[c].backgroundColor;
            if (oldCells[c].verticalMerge)
                cells[c].verticalMerge = oldCells[c].verticalMerge;
        }
    }
    // A table drawn by the lines its file gives it shows no border of
    // its own; otherwise the text's border is the table's.
    if (from.borders)
        to.hasBorders = from.hasBorders;
    // The edges the file gave the table come back as its own, and a
    // cell states only the lines that differ from them.
    if (from.borders && to.borders) {
        to.borders = from.borders;
        const int rows = int(to.rows.size());
        int columns = 0;
        for (const TableRow& row : to.rows) {
            int count = 0;
            for (const TableCell& cell : row.cells)
                count += std::max(1, cell.columnSpan);
            columns = std::max(columns, count);
        }
        for (int r = 0; r < rows; ++r) {
            int c = 0;
            for (TableCell& cell : to.rows[std::size_t(r)].cells) {
                const int span = std::max(1, cell.columnSpan);
                int rowSpan = 1;
                if (cell.verticalMerge == TableCell::VerticalMerge::restart) {
                    while (r + rowSpan < rows && continuesAt(to.rows[std::size_t(r + rowSpan)], c))
                        ++rowSpan;
                }
                const CellEdgeLines table = tableLinesAt(to, {r, c, rowSpan, span, rows, columns});
                const auto strip = [](std::optional<BorderLine>& own,
                                      const std::optional<BorderLine>& inherited) {
                    const bool noneEither =
                        (!own || !own->visible()) && (!inherited || !inherited->visible());
                    if (own == inherited || noneEither)
                        own.reset();
                };
                strip(cell.borders.top, table.top);
                strip(cell.borders.left, table.left);
                strip(cell.borders.bottom, table.bottom);
                strip(cell.borders.right, table.right);
                c += span;
            }
        }
    }
}

} // namespace

void Converter::carryOver()
{
    std::vector<const Paragraph*> oldParagraphs;
    std::vector<const DocTable*> oldTables;
    const DocumentBlock* const oldFirst = m_previous->blocks.empty() ? nullptr : &m_previous->blocks.front();
    for (const DocumentBlock& block : m_previous->blocks) {
        if (const auto* paragraph = std::get_if<Paragraph>(&block))
            oldParagraphs.push_back(paragraph);
        else
            oldTables.push_back(&std::get<DocTable>(block));
    }
    std::vector<QString> oldTexts;
    oldTexts.reserve(oldParagraphs.size());
    for (const Paragraph* paragraph : oldParagraphs)
        oldTexts.push_back(paragraphText(*paragraph));
    std::vector<QString> oldTableTexts;
    for (const DocTable* table : oldTables)
        oldTableTexts.push_back(tableText(*table));

    std::size_t nextParagraph = 0;
    std::size_t nextTable = 0;
    for (std::size_t b = 0; b < m_blocks.size(); ++b) {
        DocumentBlock& block = m_blocks[b];
        if (auto* paragraph = std::get_if<Paragraph>(&block)) {
            const QString text = paragraphText(*paragraph);
            const std::size_t limit = std::min(oldParagraphs.size(), nextParagraph + alignmentLookahead);
            for (std::size_t k = nextParagraph; k < limit; ++k) {
                if (oldTexts[k] == text) {
                    const HeadingSource heading =
                        b < m_headingSources.size() ? m_headingSources[b] : HeadingSource::unread;
                    // The file said what the paragraph is: a body
                    // paragraph of large bold text stays body text.
                    const auto& oldLevel = oldParagraphs[k]->style.headingLevel;
                    if (heading == HeadingSource::looks && !(oldLevel && *oldLevel >= 1))
                        paragraph->style.headingLevel.reset();
                    const ParagraphPlace place{
                        oldFirst && std::get_if<Paragraph>(oldFirst) == oldParagraphs[k], b == 0, heading};
                    carryParagraph(*oldParagraphs[k], *paragraph, place);
                    nextParagraph = k + 1;
                    break;
                }
            }
        } else {
            auto& table = std::get<DocTable>(block);
            const QString text = tableText(table);
            const std::size_t limit = std::min(oldTables.size(), nextTable + alignmentLookahead);
            for (std::size_t k = nextTable; k < limit; ++k) {
                if (oldTableTexts[k] == text) {
                    carryTable(*oldTables[k], table);
                    nextTable = k + 1;
                    break;
                }
            }
        }
    }
}

} // namespace tarno::roundtrip
