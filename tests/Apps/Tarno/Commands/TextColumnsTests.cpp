/*
 * Applies text columns to a selection and reads the outcome from the document's tables. Two
 * columns are a borderless table that takes in the selected paragraphs, and one column turns the
 * tables touched by the selection back into plain paragraphs. tableIn finds the table to inspect,
 * or shows by a null result that none is left after an undo or a return to one column.
 */
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Document/Text/TextAttributes.h"

#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// Looks only at frames directly under the root, so a table nested in another is not found.
QTextTable* tableIn(QTextDocument* text)
{
    for (QTextFrame* frame : text->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            return table;
        }
    }
    return nullptr;
}

TEST(TextColumns, TwoColumnsTakeTheSelectedParagraphsWithTheirFormatting)
{
    EditorWindow window(textOf(QStringLiteral("before\nfirst\nsecond\nafter")));
    QTextDocument* text = window.text();
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setLeftMargin(20);
    QTextCursor(text->findBlockByNumber(1)).setBlockFormat(centred);
    QTextCursor(text->findBlockByNumber(2)).createList(QTextListFormat::ListDisc);
    const int from = text->findBlockByNumber(1).position();
    // "second" has six characters, so the selection runs to the end of that paragraph.
    const int to = text->findBlockByNumber(2).position() + 6;
    window.host.setCursor(to, from);

    C::applyTextColumns(2);
    QTextTable* table = tableIn(text);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns(), 2);
    EXPECT_EQ(table->format().border(), 0);
    const QTextTableCell left = table->cellAt(0, 0);
    const QTextBlock first = text->findBlock(left.firstPosition());
    EXPECT_EQ(first.text(), QStringLiteral("first"));
    EXPECT_EQ(first.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(first.blockFormat().leftMargin(), 20);
    EXPECT_EQ(first.next().text(), QStringLiteral("second"));
    EXPECT_NE(first.next().textList(), nullptr);
    // All the selected text goes into the left cell; the right one starts with a single space.
    EXPECT_EQ(text->findBlock(table->cellAt(0, 1).firstPosition()).text(), QStringLiteral(" "));
    // Only the text's structure holds the empty paragraph before the table.
    const QTextBlock place = text->findBlock(table->firstPosition() - 1);
    EXPECT_TRUE(place.text().isEmpty());
    EXPECT_TRUE(boolValue(place.blockFormat(), TextKeys::frameSeparator));
    EXPECT_EQ(place.previous().text(), QStringLiteral("before"));
    EXPECT_EQ(window.host.item()->textCursor().position(), table->lastPosition() + 1);
    EXPECT_EQ(text->toPlainText().count(QStringLiteral("first")), 1);

    text->undo();
    EXPECT_EQ(tableIn(text), nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("before\nfirst\nsecond\nafter"));
}

TEST(TextColumns, OneColumnDissolvesTheTablesTheSelectionTouches)
{
    EditorWindow window(textOf(QStringLiteral("xy")));
    window.host.setCursor(1);
    C::insertTable(2, 2);
    QTextDocument* text = window.text();
    QTextTable* table = tableIn(text);
    ASSERT_NE(table, nullptr);
    QTextCursor(table->cellAt(1, 1).lastCursorPosition()).insertText(QStringLiteral("end"));
    window.host.setCursor(table->cellAt(1, 0).firstPosition() + 1, table->cellAt(0, 1).firstPosition());

    C::applyTextColumns(1);
    EXPECT_EQ(tableIn(text), nullptr);
    // The table split "xy" at position 1. Each cell becomes a paragraph in row order, the empty
    // one included, and "end" comes out as well.
    EXPECT_EQ(text->toPlainText(), QStringLiteral("x\nHeader\nHeader\n\nend\ny"));

    window.host.setCursor(1);
    const QString before = text->toHtml();
    C::applyTextColumns(1);
    // Comparing HTML catches changed formatting too, which plain text would miss.
    EXPECT_EQ(text->toHtml(), before);
}

} // namespace
} // namespace tarno::test
