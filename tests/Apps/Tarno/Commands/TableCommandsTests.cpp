/*
 * Drives the table insertion and preset commands against a live editor window and checks the
 * QTextDocument they leave behind. A test builds an EditorWindow, sets the caret or selection,
 * calls a RichTextCommands function, then reads cells back through cellText and cellFormat. The
 * commands take no window or table argument and work from the caret, so the caret has to be placed
 * before the call. Two tests go one step further and convert the text to a RichDocument, to check
 * what would be saved rather than what is shown.
 */
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Document/DocumentRoundtrip.h"

#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// Looks only at direct children of the root frame, so a table nested in another frame or cell is
// not found. Gives null when there is none, which the undo test relies on.
QTextTable* firstTable(QTextDocument* text)
{
    for (QTextFrame* frame : text->rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            return table;
        }
    }
    return nullptr;
}

// Selects from the cell's first to its last cursor position. Qt's selectedText separates
// paragraphs with U+2029, not a newline, which matters when comparing a cell of several
// paragraphs.
QString cellText(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// The format is a copy taken at the time of the call, so it has to be fetched again after a
// command to see the change.
QTextTableCellFormat cellFormat(QTextTable* table, int row, int column)
{
    return table->cellAt(row, column).format().toTableCellFormat();
}

int caret(EditorWindow& window)
{
    return window.host.item()->textCursor().position();
}

// A caret move the editor notices (one to where the caret already is is
// none, and leaves the view without an active text).
void moveCaret(EditorWindow& window, int position)
{
    // Goes elsewhere first, to 1 when the target is 0 and to 0 otherwise, so that the second call
    // is a real move. The text needs at least one character for the detour to 1.
    window.host.setCursor(position == 0 ? 1 : 0);
    window.host.setCursor(position);
}

// The caret into a cell's first paragraph.
void caretInCell(EditorWindow& window, int row, int column, int offset = 0)
{
    // The table must exist, since the lookup is not checked for null. The offset counts characters
    // from the cell's first position.
    window.host.setCursor(firstTable(window.text())->cellAt(row, column).firstPosition() + offset);
}

TEST(TableCommands, InsertedMidLineSplitsTheLineAroundTheTableAsOneUndoStep)
{
    EditorWindow window(textOf(QStringLiteral("abcdef")));
    window.host.setCursor(3);
    const qint64 count = window.host.changeCount;
    C::insertTable(3, 3);
    QTextDocument* text = window.text();
    QTextTable* table = firstTable(text);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 3);
    // The position just before the table's first one still belongs to the preceding paragraph, and
    // the one after its last begins the next paragraph. With the caret at 3, "abcdef" gives "abc"
    // and "def" there.
    EXPECT_EQ(text->findBlock(table->firstPosition() - 1).text(), QStringLiteral("abc"));
    EXPECT_EQ(text->findBlock(table->lastPosition() + 1).text(), QStringLiteral("def"));
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(cellText(table, 0, c), QStringLiteral("Header"));
        // Only row 0 is a header with text and a grey fill; rows 1 and 2 start empty and without a
        // brush.
        EXPECT_EQ(cellFormat(table, 0, c).background().color(), QColor::fromRgbF(0.96f, 0.96f, 0.96f));
        for (int r = 1; r < 3; ++r) {
            EXPECT_EQ(cellText(table, r, c), QString());
            EXPECT_EQ(cellFormat(table, r, c).background().style(), Qt::NoBrush);
        }
        EXPECT_EQ(cellFormat(table, 2, c).leftBorder(), 0.5);
        EXPECT_EQ(cellFormat(table, 2, c).topPadding(), 8);
    }
    EXPECT_EQ(caret(window), table->lastPosition() + 1);
    // Splitting the line, building the table and filling the header have to reach the host as a
    // single change.
    EXPECT_EQ(window.host.changeCount, count + 1);

    // One undo must remove the table and also join "abc" and "def" again.
    text->undo();
    EXPECT_EQ(firstTable(text), nullptr);
    EXPECT_EQ(text->toPlainText(), QStringLiteral("abcdef"));
}

TEST(TableCommands, SelectionStaysAfterTheTable)
{
    EditorWindow window(textOf(QStringLiteral("keep this")));
    // Caret at 9 and anchor at 5 select "this". The table goes in at the start of the selection
    // and does not replace the selected words.
    window.host.setCursor(9, 5);
    C::insertTable(2, 2);
    QTextTable* table = firstTable(window.text());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(window.text()->findBlock(table->firstPosition() - 1).text(), QStringLiteral("keep "));
    EXPECT_EQ(window.text()->findBlock(table->lastPosition() + 1).text(), QStringLiteral("this"));
}

TEST(TableCommands, AtTheStartOfTheTextNothingIsSavedBeforeTheTable)
{
    EditorWindow start(textOf(QStringLiteral("after")));
    moveCaret(start, 0);
    C::insertTable(2, 2);
    const RichDocument model = DocumentRoundtrip::richDocument(*start.text());
    // A QTextDocument keeps a paragraph in front of a table even at the very start. That empty
    // paragraph must not be saved, so the model holds just the table and "after".
    ASSERT_EQ(model.blocks.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<DocTable>(model.blocks[0]));
    const auto* paragraph = std::get_if<Paragraph>(&model.blocks[1]);
    ASSERT_NE(paragraph, nullptr);
    EXPECT_EQ(paragraph->runs.size(), 1u);
}

TEST(TableCommands, PresetsRestyleTheCaretsTableOnly)
{
    EditorWindow window(textOf(QStringLiteral("x")));
    window.host.setCursor(1);
    C::insertTable(4, 2);
    QTextTable* table = firstTable(window.text());
    const QColor red(Qt::red);
    // Fills the first column red in all four rows, so the presets below have an existing fill to
    // replace or clear.
    for (int r = 0; r < 4; ++r) {
        caretInCell(window, r, 0);
        C::setTableCellBackgroundColor(red);
    }
    caretInCell(window, 1, 1);

    C::applyTableStyle(C::TableStylePreset::stripedRows);
    // The expected colours come from the preset's own configuration, so changing its palette does
    // not break the test. Both optionals must be set for this preset, as they are dereferenced
    // below.
    const C::TableStyleConfig striped = C::config(C::TableStylePreset::stripedRows);
    EXPECT_EQ(cellFormat(table, 0, 0).background().color(), *striped.headerBg);
    EXPECT_EQ(cellFormat(table, 1, 0).background().color(), *striped.stripedBg);
    // Stripes fall on rows 1 and 3. Row 2 lies between them and must lose its red instead of
    // keeping it.
    EXPECT_EQ(cellFormat(table, 2, 0).background().style(), Qt::NoBrush);
    EXPECT_EQ(cellFormat(table, 3, 0).background().color(), *striped.stripedBg);
    EXPECT_EQ(cellFormat(table, 3, 1).leftBorder(), 0.5);

    C::applyTableStyle(C::TableStylePreset::plain);
    // After the plain preset the header row still shows the striped preset's header colour, while
    // body rows 1 to 3 end up without a fill.
    EXPECT_EQ(cellFormat(table, 0, 0).background().color(), *striped.headerBg);
    for (int r = 1; r < 4; ++r) {
        EXPECT_EQ(cellFormat(table, r, 0).background().style(), Qt::NoBrush) << r;
    }

    C::applyTableStyle(C::TableStylePreset::minimal);
    for (int r = 0; r < 4; ++r) {
        const QTextTableCellFormat format = cellFormat(table, r, 1);
        EXPECT_EQ(format.leftBorder(), 0);
        EXPECT_EQ(format.topBorder(), 0);
        // The only line this preset leaves is a 1-wide rule under the header row; the other
        // borders checked here are 0, as is the table's own border.
        EXPECT_EQ(format.bottomBorder(), r == 0 ? 1 : 0) << r;
        EXPECT_EQ(format.leftPadding(), 4);
    }
    EXPECT_EQ(table->format().border(), 0);
}

TEST(TableCommands, BoldHeaderMakesMixedFontsTheBoldFaceOfTheFirst)
{
    EditorWindow window(textOf(QStringLiteral("x")));
    window.host.setCursor(1);
    C::insertTable(2, 2);
    QTextTable* table = firstTable(window.text());
    QTextCursor cell = table->cellAt(0, 0).firstCursorPosition();
    cell.setPosition(table->cellAt(0, 0).lastPosition(), QTextCursor::KeepAnchor);
    // The first insertion replaces the selected "Header", and the second then appends, giving
    // "SeSa" in two fonts and sizes.
    cell.insertText(QStringLiteral("Se"), fontFormat(QStringLiteral("DejaVu Serif"), 14));
    cell.insertText(QStringLiteral("Sa"), fontFormat(QStringLiteral("DejaVu Sans"), 10));
    // The caret sits in row 1, so the preset has to find the header row from elsewhere in the
    // table.
    caretInCell(window, 1, 0);
    C::applyTableStyle(C::TableStylePreset::headerBold);
    // The four steps cover "SeSa". The last two characters were 10-point sans and must take the
    // family and size of the first run, 14-point serif, along with the bold weight.
    for (int k = 0; k < 4; ++k) {
        const QTextCharFormat format = formatAt(window.text(), table->cellAt(0, 0).firstPosition() + k);
        EXPECT_EQ(format.fontFamilies().toStringList(), QStringList{QStringLiteral("DejaVu Serif")}) << k;
        EXPECT_EQ(format.fontPointSize(), 14) << k;
        EXPECT_EQ(format.fontWeight(), QFont::Bold) << k;
    }
    EXPECT_EQ(cellFormat(table, 0, 1).bottomBorder(), 2);
}

TEST(TableCommands, CommandsOutsideATableChangeNothing)
{
    EditorWindow window(textOf(QStringLiteral("ab")));
    moveCaret(window, 0);
    C::insertTable(2, 2);
    ASSERT_NE(firstTable(window.text()), nullptr);
    const QString before = window.text()->toHtml();
    const qint64 count = window.host.changeCount;
    // Position 0 is the empty paragraph before the table, and characterCount() - 1 is the last
    // caret position, after it. Testing both catches a command that reaches for a neighbouring
    // table.
    for (int position : {0, window.text()->characterCount() - 1}) {
        SCOPED_TRACE(position);
        window.host.setCursor(position);
        EXPECT_FALSE(C::tableCellAtCursor());
        C::applyTableStyle(C::TableStylePreset::stripedBlue);
        C::tableAddRow();
        C::tableAddColumn();
        C::tableDeleteRow();
        C::tableDeleteColumn();
        C::setTableCellBackgroundColor(QColor(Qt::red));
    }
    // Comparing HTML catches formatting changes as well as text, and the change count catches an
    // edit that ends up with the same result.
    EXPECT_EQ(window.text()->toHtml(), before);
    EXPECT_EQ(window.host.changeCount, count);
}

TEST(TableCommands, TextTypedAfterTheTableKeepsTheLookOfTheTextBefore)
{
    // A paragraph in 14-point serif with its own spacing, the table put in
    // at its end, and words typed after the table: those words are saved
    // in the look they show, not the file format's default.
    auto text = textOf(QStringLiteral("Intro"), 14);
    QTextCursor cursor(text.get());
    QTextBlockFormat spaced;
    spaced.setBottomMargin(10);
    spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(spaced);
    text->clearUndoRedoStacks();
    EditorWindow window(text);
    moveCaret(window, 5);
    C::insertTable(2, 2);
    // Sends key events to the view, so the words take whatever format the editor has at the caret
    // after the insertion.
    QTest::keyClicks(window.host.view->viewport(), QStringLiteral("After"));

    const RichDocument model = DocumentRoundtrip::richDocument(*window.text());
    // The blocks are "Intro", the table and "After".
    ASSERT_EQ(model.blocks.size(), 3u);
    const auto* after = std::get_if<Paragraph>(&model.blocks[2]);
    ASSERT_NE(after, nullptr);
    ASSERT_EQ(after->runs.size(), 1u);
    const TextRun& run = std::get<TextRun>(after->runs[0]);
    EXPECT_EQ(run.text, "After");
    EXPECT_EQ(run.style.fontName.value_or(""), "Liberation Serif");
    EXPECT_EQ(run.style.fontSize.value_or(0), 14);
    // The block format must carry over too: the bottom margin of 10 becomes the spacing after, and
    // 150 percent line height becomes 1.5.
    EXPECT_EQ(after->style.spacingAfter, 10);
    EXPECT_DOUBLE_EQ(after->style.lineSpacing, 1.5);
}

} // namespace
} // namespace tarno::test
