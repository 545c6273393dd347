/*
 * Applies a character format to a selection that runs from a plain paragraph into a merged table
 * cell, and verifies that the cell's own look and span survive. Qt keeps a cell's format in the
 * character format of the block that opens the cell, so replacing that format outright would
 * damage the table. The same expectations run on the document and on its clone.
 */
#include "Document/Text/BlockCharFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <memory>

namespace tarno {
namespace {

// Looks only at the root frame's direct children, so a nested table is not found; returns null
// when there is none.
QTextTable* firstTable(const QTextDocument& text)
{
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

// A fresh format given to the first paragraph of a merged, filled, padded,
// bordered cell and to a paragraph outside the table: the cell keeps all it
// had, the paragraph mark takes the rest, and a copy keeps the table.
TEST(BlockCharFormat, ACellsFirstParagraphKeepsTheCell)
{
    QTextDocument text;
    QTextCursor cursor(&text);
    cursor.insertText(QStringLiteral("before"));
    QTextTable* table = cursor.insertTable(2, 3);
    // Joins the left two columns over both rows; only column 2 keeps cells of its own.
    table->mergeCells(0, 0, 2, 2);
    QTextTableCell cell = table->cellAt(0, 0);
    QTextTableCellFormat look = cell.format().toTableCellFormat();
    look.setBackground(QColor(Qt::green));
    look.setTopPadding(7);
    look.setLeftBorder(2);
    look.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    cell.setFormat(look);
    cell.firstCursorPosition().insertText(QStringLiteral("cell"));

    QTextCharFormat fresh;
    fresh.setFontPointSize(20);
    fresh.setBackground(QColor(Qt::red));
    QTextCursor both(&text);
    both.setPosition(0);
    // Ends two characters into "cell": the selection covers the paragraph only in part, yet its
    // mark is to take the format.
    both.setPosition(cell.firstPosition() + 2, QTextCursor::KeepAnchor);
    setBlockCharFormat(both, fresh);

    EXPECT_EQ(text.begin().charFormat().background().color(), QColor(Qt::red));
    const std::unique_ptr<QTextDocument> copy(text.clone());
    for (const QTextDocument* shown : {&text, copy.get()}) {
        const QTextTable* kept = firstTable(*shown);
        ASSERT_TRUE(kept);
        // (1, 1) lies under the merge, so a table still intact answers with the cell that starts
        // at row 0.
        const QTextTableCell merged = kept->cellAt(1, 1);
        EXPECT_EQ(merged.row(), 0);
        EXPECT_EQ(merged.rowSpan(), 2);
        EXPECT_EQ(merged.columnSpan(), 2);
        const QTextTableCellFormat format = merged.format().toTableCellFormat();
        // Both formats set a background: the cell's green has to win over the fresh red, while the
        // font size, which the cell never set, comes through.
        EXPECT_EQ(format.background().color(), QColor(Qt::green));
        EXPECT_EQ(format.topPadding(), 7);
        EXPECT_EQ(format.leftBorder(), 2);
        EXPECT_EQ(format.verticalAlignment(), QTextCharFormat::AlignMiddle);
        EXPECT_EQ(shown->findBlock(merged.firstPosition()).charFormat().fontPointSize(), 20);
        EXPECT_EQ(kept->cellAt(0, 2).column(), 2);
    }
}

} // namespace
} // namespace tarno
