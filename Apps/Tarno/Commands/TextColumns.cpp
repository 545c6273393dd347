/*
 * Sets selected paragraphs side by side in a borderless one-row table, and turns such tables back
 * into plain paragraphs. Both ways first copy the paragraphs into plain values, because the
 * originals are deleted in the same edit, and then write them out at a cursor. applyTextColumns
 * opens the command scope and chooses the way by the count. Going in, the table is inserted behind
 * the selection before the selection is removed; going out, each table is removed before its
 * paragraphs are written in its place.
 */
#include "Commands/TextColumns.h"

#include "Commands/CommandFonts.h"
#include "Commands/CommandScope.h"
#include "Commands/CommandText.h"
#include "Commands/TableCommands.h"
#include "Document/Text/BlockCharFormat.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/TextAttributes.h"

#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <iterator>
#include <vector>

namespace tarno::RichTextCommands {

namespace {

// A value copy with no tie to the document's text, so it outlives the deletion of the paragraph it
// came from.
struct CopiedParagraph
{
    // In Qt the block format also names the list a paragraph belongs to, so writing it back joins
    // the copy to that list.
    QTextBlockFormat format;
    QTextCharFormat charFormat;
    // In text order; an empty paragraph has none.
    std::vector<std::pair<QString, QTextCharFormat>> runs;
};

// The paragraphs of [from, to), each with its formats and the runs inside
// the range; paragraphs of nested tables come flattened.
std::vector<CopiedParagraph> copyParagraphs(QTextDocument* document, int from, int to)
{
    std::vector<CopiedParagraph> paragraphs;
    // The bound includes `to`, so that an empty cell, where from equals to, still yields its one
    // empty paragraph.
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        // A paragraph that only begins where the range ends has nothing inside it. With "Hello" at
        // 0 and the next paragraph at 6, the range 0 to 6 gives one paragraph.
        if (block.position() == to && block.position() > from) {
            break;
        }
        CopiedParagraph paragraph{block.blockFormat(), block.charFormat(), {}};
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Cuts the run to the range: for 5 to 12 and a run covering 3 to 9, start is 5, end is
            // 9, and mid(2, 4) is taken. A run outside the range ends up with start not below end.
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start < end) {
                paragraph.runs.emplace_back(fragment.text().mid(start - fragment.position(), end - start),
                                            fragment.charFormat());
            }
        }
        paragraphs.push_back(std::move(paragraph));
    }
    return paragraphs;
}

// Writes the paragraphs at the cursor: the first into the cursor's
// paragraph (taking its paragraph format), each other one into a new one.
void writeParagraphs(QTextCursor& cursor, const std::vector<CopiedParagraph>& paragraphs)
{
    for (std::size_t k = 0; k < paragraphs.size(); ++k) {
        const CopiedParagraph& paragraph = paragraphs[k];
        if (k == 0) {
            cursor.setBlockFormat(paragraph.format);
        } else {
            cursor.insertBlock(paragraph.format, paragraph.charFormat);
        }
        // Each run brings its own format, so nothing is taken over from the text around the
        // cursor.
        for (const auto& [text, format] : paragraph.runs) {
            cursor.insertText(text, format);
        }
    }
}

// Climbs from the innermost frame to the root and lets each table found replace the one before, so
// the last one kept is the outermost. Null when the position is in no table.
QTextTable* outermostTable(QTextDocument* document, int position)
{
    QTextCursor cursor(document);
    cursor.setPosition(position);
    QTextTable* result = nullptr;
    for (QTextFrame* frame = cursor.currentFrame(); frame; frame = frame->parentFrame()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            result = table;
        }
    }
    return result;
}

// Replaces the table by its cells' paragraphs, row by row.
void dissolve(QTextDocument* document, QTextCursor& edit, QTextTable* table)
{
    std::vector<CopiedParagraph> paragraphs;
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // A merged cell is returned for each grid place it covers, but row() and column() name
            // its top left one. A cell over columns 0 and 1 is copied at 0 and skipped at 1.
            if (cell.isValid() && cell.row() == r && cell.column() == c) {
                std::vector<CopiedParagraph> copied =
                    copyParagraphs(document, cell.firstPosition(), cell.lastPosition());
                std::move(copied.begin(), copied.end(), std::back_inserter(paragraphs));
            }
        }
    }
    // One position before the first cell is the end of the paragraph in front of the table; from
    // there to one past the last position the selection takes in the table's own boundaries too.
    const int start = table->firstPosition() - 1;
    const QTextBlock before = document->findBlock(start);
    const QTextBlock after = document->findBlock(table->lastPosition() + 1);
    // Removing the table joins the paragraphs on either side of it, so the formats of both are
    // saved before that.
    const QTextBlockFormat beforeFormat = before.blockFormat();
    const QTextCharFormat beforeCharFormat = before.charFormat();
    const QTextBlockFormat afterFormat = after.blockFormat();
    const QTextCharFormat afterCharFormat = after.charFormat();
    // An empty paragraph that only held the table's place takes the first
    // cell paragraph; else the cells' paragraphs go between the two.
    const bool intoBefore = before.length() <= 1;

    edit.setPosition(start);
    edit.setPosition(table->lastPosition() + 1, QTextCursor::KeepAnchor);
    edit.removeSelectedText();
    if (!intoBefore) {
        edit.insertBlock(paragraphs.empty() ? QTextBlockFormat() : paragraphs.front().format,
                         paragraphs.empty() ? QTextCharFormat() : paragraphs.front().charFormat);
    }
    writeParagraphs(edit, paragraphs);
    // Splits off the text that followed the table and gives it back its saved formats.
    edit.insertBlock(afterFormat, afterCharFormat);
    if (!intoBefore) {
        // The text up to `start` was not touched, so the position still lies in the paragraph
        // before, which gets its own formats back whatever the join left on it.
        QTextCursor first(document);
        first.setPosition(start);
        first.setBlockFormat(beforeFormat);
        setBlockCharFormat(first, beforeCharFormat);
    }
}

void removeColumns(CommandScope& scope)
{
    QTextDocument* document = scope.document();
    std::vector<QTextTable*> tables;
    touchedBlocks(scope.selection()).forEach([&](const QTextBlock& block) {
        QTextTable* table = outermostTable(document, block.position());
        // Many paragraphs can lie in one table. Listed twice, it would be dissolved again after
        // its removal, through a dead pointer.
        if (table && std::find(tables.begin(), tables.end(), table) == tables.end()) {
            tables.push_back(table);
        }
    });
    if (tables.empty()) {
        scope.cancel();
        return;
    }
    QTextCursor& edit = scope.edit();
    // The last first, so the earlier ones stay where they are.
    for (auto it = tables.rbegin(); it != tables.rend(); ++it) {
        dissolve(document, edit, *it);
    }
}

QTextCharFormat columnTextFormat()
{
    QTextCharFormat format;
    setFont(format, systemFont(12));
    return format;
}

} // namespace

void applyTextColumns(int count, const CommandTarget& target)
{
    CommandScope scope(target);
    if (!scope) {
        return;
    }
    const QTextCursor& selection = scope.selection();
    if (count < 2) {
        if (!selection.hasSelection()) {
            scope.cancel();
            return;
        }
        removeColumns(scope);
        return;
    }
    QTextDocument* document = scope.document();
    const int from = selection.selectionStart();
    const int to = selection.selectionEnd();
    // Copied before any edit. Without a selection the list is empty and the first column gets a
    // space like the others.
    const std::vector<CopiedParagraph> moved =
        from < to ? copyParagraphs(document, from, to) : std::vector<CopiedParagraph>{};

    QTextTableFormat format;
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setCellSpacing(0);
    format.setCellPadding(6);
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setColumnWidthConstraints(
        QList<QTextLength>(count, QTextLength(QTextLength::PercentageLength, 100.0 / count)));

    // The table goes in after the selection first: the paragraphs it copies
    // still exist while their lists take in the copies.
    QTextCursor& edit = scope.edit();
    // Inserting at the end of the selection leaves `from` and `to` valid for the removal below.
    edit.setPosition(to);
    // Read before the table splits the paragraph; continueParagraphAfter gets them for the text
    // behind the table.
    const QTextBlockFormat paragraph = edit.blockFormat();
    const QTextCharFormat characters = edit.charFormat();
    QTextTable* table = edit.insertTable(1, count, format);
    QTextTableCellFormat cellFormat;
    cellFormat.setPadding(6);
    for (int c = 0; c < count; ++c) {
        QTextTableCell cell = table->cellAt(0, c);
        QTextCursor cursor = cell.firstCursorPosition();
        if (c == 0 && !moved.empty()) {
            writeParagraphs(cursor, moved);
        } else {
            cursor.insertText(QStringLiteral(" "), columnTextFormat());
        }
        cell.setFormat(cellFormat);
    }
    if (from < to) {
        edit.setPosition(from);
        edit.setPosition(to, QTextCursor::KeepAnchor);
        edit.removeSelectedText();
    }
    QTextCursor before(document);
    // The removal has shifted the table, so its position is asked for again. If whole paragraphs
    // were moved, an empty one can remain in front; it is marked as a separator, while one that
    // still has text keeps its format.
    before.setPosition(table->firstPosition() - 1);
    if (before.block().length() <= 1 && before.atBlockStart()) {
        QTextBlockFormat separator;
        setValue(separator, TextKeys::frameSeparator, true);
        before.setBlockFormat(separator);
    }
    continueParagraphAfter(document, *table, paragraph, characters);
    QTextCursor caret = target.textCursor();
    caret.setPosition(table->lastPosition() + 1);
    target.setTextCursor(caret);
}

} // namespace tarno::RichTextCommands
