// The page text's keys and typed shortcuts, pressed as a user presses them.

#include "CommandTestSupport.h"
#include "Commands/CommandFonts.h"
#include "Commands/ListHelper.h"
#include "Commands/RichTextCommands.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/ZoneItem.h"

#include <QTextBlock>
#include <QTextTable>

#include <gtest/gtest.h>

#include <memory>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

QString paragraphsOf(const QString& lines)
{
    return QString(lines).replace(u'\n', QChar::ParagraphSeparator);
}

// An editor window with the page keys and input rules installed, as the
// document window installs them, on a clock the test moves.
struct KeyWindow
{
    EditorWindow window;
    QDateTime now = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);

    explicit KeyWindow(const QString& lines) : window(textOf(paragraphsOf(lines)))
    {
        C::installPageRules(window.host.view.get());
        C::setInputRuleClock([this] { return now; });
    }
    ~KeyWindow() { C::setInputRuleClock({}); }

    QTextDocument* text() const { return window.text(); }
    QWidget* view() const { return window.host.view.get(); }
    QStringList paragraphs() const
    {
        QStringList lines;
        for (QTextBlock block = text()->begin(); block.isValid(); block = block.next()) {
            lines << block.text();
        }
        return lines;
    }
    QTextBlock block(int k) const { return text()->findBlockByNumber(k); }
    int caret() const { return window.host.item()->textCursor().position(); }
    void caretAt(int paragraph, int offset) { window.host.setCursor(block(paragraph).position() + offset); }
    void caretAtEnd(int paragraph) { caretAt(paragraph, block(paragraph).length() - 1); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view(), key, modifiers);
    }
    void type(const QString& typed) { QTest::keyClicks(view(), typed); }
    QString styleName(int paragraph) const
    {
        return stringValue(firstCharacterFormat(block(paragraph)), TextKeys::paragraphStyleName)
            .value_or(QStringLiteral("Body"));
    }
};

// A numbered list "1. one", "2. two", "3. three".
struct NumberedWindow : KeyWindow
{
    NumberedWindow() : KeyWindow(QStringLiteral("one\ntwo\nthree"))
    {
        window.host.setCursor(block(2).position() + 1, 0);
        C::setListStyle(QStringLiteral("{decimal}"));
    }
};

TEST(PageKeys, ReturnContinuesAndEndsLists)
{
    NumberedWindow w;
    w.caretAtEnd(1);
    w.press(Qt::Key_Return);
    EXPECT_EQ(w.paragraphs(), QStringList({"1.\tone", "2.\ttwo", "3.\t", "4.\tthree"}));
    EXPECT_EQ(ListHelper::listFormat(w.block(2)), "{decimal}");
    EXPECT_EQ(w.block(2).blockFormat().leftMargin(), 36);
    w.type(QStringLiteral("new"));
    EXPECT_EQ(w.block(2).text(), "3.\tnew");
    // The continuation with its renumbering is one undo step.
    w.text()->undo();
    w.text()->undo();
    EXPECT_EQ(w.paragraphs(), QStringList({"1.\tone", "2.\ttwo", "3.\tthree"}));

    // Mid-item, the rest of the text moves into the new item.
    w.caretAt(0, 4);
    w.press(Qt::Key_Return);
    EXPECT_EQ(w.paragraphs(), QStringList({"1.\to", "2.\tne", "3.\ttwo", "4.\tthree"}));
    EXPECT_EQ(w.caret(), w.block(1).position() + 3);

    // Return on an item holding only its marker ends the list there.
    w.caretAtEnd(3);
    w.press(Qt::Key_Return);
    w.press(Qt::Key_Return);
    EXPECT_EQ(w.paragraphs(), QStringList({"1.\to", "2.\tne", "3.\ttwo", "4.\tthree", ""}));
    EXPECT_FALSE(ListHelper::listFormat(w.block(4)));
}

TEST(PageKeys, ReturnInAnOpenedListContinuesItsOwnMarkers)
{
    using T = ParagraphStyle::ListType;
    const auto item = [](const char* text, T type, int level) {
        Paragraph paragraph;
        paragraph.runs.emplace_back(TextRun{.text = text});
        paragraph.style.listType = type;
        paragraph.style.listLevel = level;
        return paragraph;
    };
    // A bullet of the file's own, the letter "o" (in Courier New).
    Paragraph letter = item("round", T::bullet, 0);
    letter.style.listLabel = "o";
    const std::vector<Paragraph> opened = {item("one", T::numbered, 0), item("two", T::numbered, 0),
                                           item("sub", T::lowerAlpha, 1), item("dot", T::bullet, 0), letter};
    struct Case
    {
        int paragraph;
        const char* added;
    };
    for (const Case& c : {Case{1, "3.\tx"}, Case{2, "b.\tx"}, Case{3, "\u2022\tx"}, Case{4, "o\tx"}}) {
        SCOPED_TRACE(c.added);
        std::shared_ptr<QTextDocument> text =
            TarnoDocument::attributedString(RichDocument::fromParagraphs(opened));
        EditorWindow window(text);
        C::installPageRules(window.host.view.get());
        const QTextBlock block = window.text()->findBlockByNumber(c.paragraph);
        window.host.setCursor(block.position() + block.length() - 1);
        QTest::keyClick(window.host.view.get(), Qt::Key_Return);
        QTest::keyClicks(window.host.view.get(), QStringLiteral("x"));
        EXPECT_EQ(window.text()->findBlockByNumber(c.paragraph + 1).text(), QString::fromUtf8(c.added));
    }
}

TEST(PageKeys, ReturnOnAnEmptyIndentedBulletEndsTheList)
{
    KeyWindow w(QStringLiteral("x"));
    w.caretAt(0, 1);
    C::setListStyle(QStringLiteral("{disc}"));
    C::increaseIndent();
    w.caretAtEnd(0);
    w.press(Qt::Key_Return);
    EXPECT_EQ(w.paragraphs(), QStringList({"\u25E6\tx", "\u25E6\t"}));
    w.press(Qt::Key_Return);
    EXPECT_EQ(w.paragraphs(), QStringList({"\u25E6\tx", ""}));
}

TEST(PageKeys, ShiftReturnInsertsALineBreak)
{
    NumberedWindow w;
    w.caretAt(0, 4);
    w.press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(w.paragraphs(), QStringList({QStringLiteral("1.\to\u2028ne"), "2.\ttwo", "3.\tthree"}));
}

TEST(PageKeys, TabAndShiftTabInLists)
{
    NumberedWindow w;
    w.caretAtEnd(1);
    w.press(Qt::Key_Tab);
    EXPECT_EQ(w.paragraphs(), QStringList({"1.\tone", "a.\ttwo", "2.\tthree"}));
    w.press(Qt::Key_Tab);
    EXPECT_EQ(w.block(1).text(), "i.\ttwo");
    // At 108 and 72 Shift+Tab outdents; at 36 it takes the item out.
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.block(1).blockFormat().leftMargin(), 36);
    EXPECT_EQ(w.block(1).text(), "2.\ttwo");
    // Taken out, it interrupts the list, which counts on past it.
    w.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.paragraphs(), QStringList({"1.\tone", "two", "2.\tthree"}));
    EXPECT_FALSE(ListHelper::listFormat(w.block(1)));
}

TEST(PageKeys, BackspaceInTheMarkerTakesTheItemOut)
{
    NumberedWindow w;
    w.caretAt(1, 3);
    w.press(Qt::Key_Backspace);
    EXPECT_EQ(w.block(1).text(), "two");
    EXPECT_EQ(w.caret(), w.block(1).position());
    // Further in, Backspace deletes one character; the item after the one
    // taken out counts on from the item before it.
    w.caretAt(2, 5);
    w.press(Qt::Key_Backspace);
    EXPECT_EQ(w.block(2).text(), "2.\ttree");
}

TEST(PageKeys, TabInTableCellsMovesOnAndAddsARowAfterTheLast)
{
    KeyWindow w(QStringLiteral("x"));
    w.caretAt(0, 1);
    C::insertTable(2, 2);
    QTextTable* table = nullptr;
    for (QTextFrame* frame : w.text()->rootFrame()->childFrames()) {
        table = qobject_cast<QTextTable*>(frame);
    }
    ASSERT_TRUE(table);
    w.window.host.setCursor(table->cellAt(0, 1).firstPosition());
    w.press(Qt::Key_Tab);
    QTextCursor selection = w.window.host.item()->textCursor();
    EXPECT_EQ(selection.selectionStart(), table->cellAt(1, 0).firstPosition());
    EXPECT_EQ(selection.selectionEnd(), table->cellAt(1, 0).lastPosition());

    w.window.host.setCursor(table->cellAt(1, 1).firstPosition());
    w.press(Qt::Key_Tab);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(w.caret(), table->cellAt(2, 0).firstPosition());
}

TEST(PageKeys, BackspaceAndDeleteTakeOnlyTheBreak)
{
    KeyWindow w(QStringLiteral("ab"));
    w.caretAt(0, 1);
    C::insertPageBreak();
    C::insertSectionBreak();
    ASSERT_EQ(w.block(0).text(), QStringLiteral("a\u000C\u001Db"));
    w.caretAt(0, 2);
    w.press(Qt::Key_Backspace);
    EXPECT_EQ(w.block(0).text(), QStringLiteral("a\u001Db"));
    EXPECT_EQ(w.caret(), 1);
    w.press(Qt::Key_Delete);
    EXPECT_EQ(w.block(0).text(), QStringLiteral("ab"));
}

TEST(PageKeys, ReturnAfterACalloutGivesAPlainParagraph)
{
    KeyWindow w(QStringLiteral("Note"));
    w.caretAt(0, 1);
    C::applyParagraphStyle(QStringLiteral("Callout: Info"));
    w.caretAtEnd(0);
    w.press(Qt::Key_Return);
    w.type(QStringLiteral("after"));
    ASSERT_EQ(w.paragraphs(), QStringList({"Note", "after"}));
    EXPECT_TRUE(paragraphString(w.block(0), TextKeys::tarnoParagraphBg));
    EXPECT_EQ(w.styleName(0), "Callout: Info");
    EXPECT_FALSE(paragraphString(w.block(1), TextKeys::tarnoParagraphBg));
    EXPECT_FALSE(paragraphString(w.block(1), TextKeys::tarnoLeftBorder));
    EXPECT_EQ(w.styleName(1), "Body");
    EXPECT_EQ(w.block(1).blockFormat().leftMargin(), 0);
}

TEST(InputRules, BlockRulesInBodyParagraphs)
{
    struct Case
    {
        const char* typed;
        const char* styleName;
        const char* text;
    };
    const Case cases[] = {
        {"# x", "Heading 1", "x"},    {"#### x", "Heading 4", "x"}, {"> x", "Quote", "x"},
        {"- x", "Body", "\u2022\tx"}, {"* x", "Body", "\u2022\tx"}, {"3. x", "Body", "1.\tx"},
        {"#x", "Body", "#x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        KeyWindow w(QStringLiteral("before\n"));
        w.caretAt(1, 0);
        w.type(QString::fromUtf8(c.typed));
        EXPECT_EQ(w.block(1).text(), QString::fromUtf8(c.text));
        EXPECT_EQ(w.styleName(1), c.styleName);
    }
}

TEST(InputRules, ThreeHyphensMakeARule)
{
    KeyWindow w(QStringLiteral("before\n\nafter"));
    w.caretAt(1, 0);
    w.type(QStringLiteral("---"));
    ASSERT_EQ(w.paragraphs().size(), 4);
    EXPECT_TRUE(isHorizontalRule(w.text()->findBlockByNumber(1).begin().fragment().charFormat()));
    EXPECT_EQ(w.block(2).text(), "");
    EXPECT_EQ(w.caret(), w.block(2).position());
    // One Undo gives back the typed hyphens.
    w.text()->undo();
    EXPECT_EQ(w.paragraphs(), QStringList({"before", "---", "after"}));
}

TEST(InputRules, InlineRulesStyleTheWordAndNotTheBlank)
{
    KeyWindow w(QStringLiteral(""));
    w.type(QStringLiteral("a **bold** and `x` "));
    EXPECT_EQ(w.block(0).text(), "a bold and x ");
    EXPECT_TRUE(isBold(formatAt(w.text(), 3).font()));
    EXPECT_FALSE(isBold(formatAt(w.text(), 6).font()));
    const QTextCharFormat code = formatAt(w.text(), 11);
    EXPECT_EQ(code.fontFamilies().toStringList().value(0), "Courier");
    EXPECT_EQ(code.background().color(), QColor::fromRgbF(0.92f, 0.92f, 0.92f));
    EXPECT_FALSE(formatAt(w.text(), 12).hasProperty(QTextFormat::BackgroundBrush));

    // A match never runs across a line break inside the paragraph.
    KeyWindow broken(QStringLiteral(""));
    broken.type(QStringLiteral("*a"));
    broken.press(Qt::Key_Return, Qt::ShiftModifier);
    broken.type(QStringLiteral("b* "));
    EXPECT_EQ(broken.block(0).text(), QStringLiteral("*a\u2028b* "));
}

TEST(InputRules, BoldAndItalicKeepTheFaceAndSizeOfTheTextAround)
{
    // Text that names no face of its own (as opened files give it) is drawn
    // in the text's default font; the converted words stay in it.
    KeyWindow w(QStringLiteral(""));
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(14);
    w.text()->setDefaultFont(body);
    QTextCursor plain(w.text());
    plain.setBlockCharFormat(QTextCharFormat());
    plain.insertText(QStringLiteral("Plain"), QTextCharFormat());
    w.caretAtEnd(0);
    w.type(QStringLiteral(" **two** and *three* "));
    ASSERT_EQ(w.block(0).text(), "Plain two and three ");
    const auto drawn = [&](int offset) {
        return formatAt(w.text(), offset).font().resolve(w.text()->defaultFont());
    };
    for (const int offset : {6, 14}) {
        EXPECT_EQ(QFontInfo(drawn(offset)).family(), QFontInfo(body).family()) << offset;
        EXPECT_EQ(drawn(offset).pointSizeF(), 14) << offset;
    }
    EXPECT_TRUE(isBold(drawn(6)));
    EXPECT_FALSE(drawn(6).italic());
    EXPECT_TRUE(drawn(14).italic());
    EXPECT_FALSE(isBold(drawn(14)));
}

TEST(InputRules, NothingInListsOrInsideAnExistingHeadingLine)
{
    NumberedWindow w;
    w.caretAtEnd(0);
    w.type(QStringLiteral(" **x** "));
    EXPECT_EQ(w.block(0).text(), "1.\tone **x** ");

    // An opened "# x" Body paragraph is never restyled by an edit in it.
    KeyWindow opened(QStringLiteral("# title"));
    opened.caretAtEnd(0);
    opened.type(QStringLiteral("s "));
    EXPECT_EQ(opened.block(0).text(), "# titles ");
    EXPECT_EQ(opened.styleName(0), "Body");
}

TEST(InputRules, NothingInHeaderAndFooterZones)
{
    KeyWindow w(QStringLiteral("body"));
    RichTextEditor editor = w.window.host.value();
    editor.showHeader = true;
    editor.updateView(w.window.host.view.get());
    ASSERT_TRUE(w.window.host.view->activateHeaderEditing(0));
    ZoneItem* zone = w.window.host.view->activeZoneItem();
    ASSERT_TRUE(zone && zone->hasFocus());

    const QString typed[] = {"# title", "- item", "3. item", "> quote", "**bold** and `code` ", "---"};
    for (const QString& line : typed) {
        if (&line != &typed[0])
            w.press(Qt::Key_Return);
        w.type(line);
    }
    QStringList lines;
    for (QTextBlock block = zone->document()->begin(); block.isValid(); block = block.next()) {
        lines << block.text();
        EXPECT_FALSE(stringValue(firstCharacterFormat(block), TextKeys::paragraphStyleName))
            << block.text().toStdString();
        EXPECT_FALSE(isBold(firstCharacterFormat(block).font())) << block.text().toStdString();
    }
    EXPECT_EQ(lines, QStringList(std::begin(typed), std::end(typed)));
    EXPECT_EQ(w.paragraphs(), QStringList{"body"});
}

TEST(InputRules, BackspaceRevertsAConversionWithinThreeSeconds)
{
    KeyWindow w(QStringLiteral("before\n"));
    w.caretAt(1, 0);
    w.type(QStringLiteral("## "));
    ASSERT_EQ(w.styleName(1), "Heading 2");
    w.now = w.now.addMSecs(2900);
    w.press(Qt::Key_Backspace);
    EXPECT_EQ(w.block(1).text(), "## ");
    EXPECT_EQ(w.styleName(1), "Body");
    EXPECT_EQ(w.caret(), w.block(1).position() + 3);

    // After three seconds Backspace is ordinary: it joins the paragraphs.
    KeyWindow late(QStringLiteral("before\n"));
    late.caretAt(1, 0);
    late.type(QStringLiteral("## "));
    late.now = late.now.addMSecs(3000);
    late.press(Qt::Key_Backspace);
    EXPECT_EQ(late.paragraphs(), QStringList({"before"}));

    // In the first paragraph of an empty text the conversion leaves no
    // text at all, and Backspace still gives back what was typed.
    KeyWindow empty(QStringLiteral(""));
    empty.type(QStringLiteral("# "));
    ASSERT_EQ(empty.styleName(0), "Heading 1");
    ASSERT_TRUE(empty.text()->isEmpty());
    empty.press(Qt::Key_Backspace);
    EXPECT_EQ(empty.paragraphs(), QStringList{"# "});
    EXPECT_EQ(empty.styleName(0), "Body");
    EXPECT_EQ(empty.caret(), 2);

    // A list conversion reverts from right after its marker.
    KeyWindow list(QStringLiteral(""));
    list.type(QStringLiteral("- "));
    ASSERT_EQ(list.block(0).text(), "\u2022\t");
    list.press(Qt::Key_Backspace);
    EXPECT_EQ(list.block(0).text(), "- ");
    EXPECT_FALSE(ListHelper::listFormat(list.block(0)));
}

// Typed at the start of a merged cell, a heading rule and its revert keep
// the cell's span and fill, in the text and in a copy of it.
TEST(InputRules, BackspaceRevertInAMergedCellKeepsTheCell)
{
    KeyWindow w(QStringLiteral("before\nafter"));
    w.caretAt(0, 6);
    C::insertTable(2, 3);
    QTextTable* table = nullptr;
    for (QTextFrame* frame : w.text()->rootFrame()->childFrames())
        table = table ? table : qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(table);
    table->mergeCells(0, 0, 1, 2);
    w.window.host.setCursor(table->cellAt(0, 0).firstPosition());
    C::setTableCellBackgroundColor(QColor(Qt::green));
    const QTextBlock cellStart = w.text()->findBlock(table->cellAt(0, 0).firstPosition());
    w.window.host.setCursor(cellStart.position());
    w.type(QStringLiteral("## "));
    ASSERT_EQ(w.styleName(cellStart.blockNumber()), "Heading 2");
    w.now = w.now.addMSecs(1000);
    w.press(Qt::Key_Backspace);
    ASSERT_EQ(w.styleName(cellStart.blockNumber()), "Body");

    const std::unique_ptr<QTextDocument> copy(w.text()->clone());
    for (QTextDocument* text : {w.text(), copy.get()}) {
        QTextTable* shown = nullptr;
        for (QTextFrame* frame : text->rootFrame()->childFrames())
            shown = shown ? shown : qobject_cast<QTextTable*>(frame);
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->cellAt(0, 0).columnSpan(), 2);
        EXPECT_EQ(shown->cellAt(0, 2).column(), 2);
        EXPECT_EQ(shown->cellAt(0, 0).format().background().color(), QColor(Qt::green));
    }
}

TEST(InputRules, BackspaceAfterARuleNeverTouchesTheNextParagraph)
{
    KeyWindow w(QStringLiteral("\nnext"));
    w.caretAt(0, 0);
    w.type(QStringLiteral("---"));
    w.type(QStringLiteral("abc"));
    // Right after the rule, but the paragraph there is no longer empty.
    w.caretAt(1, 0);
    w.press(Qt::Key_Backspace);
    EXPECT_TRUE(isHorizontalRule(w.text()->begin().begin().fragment().charFormat()));
    EXPECT_EQ(w.block(w.paragraphs().size() - 1).text(), "next");
    EXPECT_FALSE(w.paragraphs().contains(QStringLiteral("---")));
}

TEST(InputRules, UndoAfterAConversionGivesBackTheTypedText)
{
    for (const char* typed : {"# ", "> ", "- ", "1. ", "**b** "}) {
        SCOPED_TRACE(typed);
        KeyWindow w(QStringLiteral(""));
        w.type(QString::fromLatin1(typed));
        w.text()->undo();
        EXPECT_EQ(w.block(0).text(), QString::fromLatin1(typed));
        EXPECT_EQ(w.styleName(0), "Body");
        EXPECT_FALSE(ListHelper::listFormat(w.block(0)));
    }
}

// "# " typed on a new page, right after the page break that starts it,
// makes a heading of what follows the break, and only of that.
TEST(InputRules, AHeadingTypedRightAfterAPageBreakStylesTheNewPagesParagraph)
{
    KeyWindow w(QStringLiteral("body"));
    w.caretAtEnd(0);
    C::insertPageBreak(CommandTarget(w.window.host.item()));
    w.type(QStringLiteral("# Two"));
    ASSERT_EQ(w.paragraphs(), (QStringList{QStringLiteral("body") + QChar(0x0C), QStringLiteral("Two")}));
    EXPECT_EQ(w.styleName(1), "Heading 1");
    EXPECT_EQ(w.styleName(0), "Body");
}

} // namespace
} // namespace tarno::test

namespace tarno::test {
namespace {

// Return in an empty paragraph makes another, in the look of the one it
// leaves; "# " typed after it makes a heading of its own paragraph only.
TEST(InputRules, AHeadingTypedAfterAnEmptyParagraphKeepsIt)
{
    struct Case
    {
        const char* name;
        const char* before; // typed first, "\n" a Return
        QStringList paragraphs;
        QStringList styles;
    };
    const Case cases[] = {
        {"after a paragraph", "top\n\n", {"top", "", "One"}, {"Body", "Body", "Heading 1"}},
        {"at the start", "\n", {"", "One"}, {"Body", "Heading 1"}},
        {"two empty ones", "\n\n", {"", "", "One"}, {"Body", "Body", "Heading 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyWindow w(QStringLiteral(""));
        // A paragraph in the spacing a new document's text has.
        QTextBlockFormat spaced;
        spaced.setBottomMargin(8);
        spaced.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        QTextCursor(w.text()).setBlockFormat(spaced);
        for (const QChar typed : QString::fromLatin1(c.before)) {
            if (typed == u'\n')
                w.press(Qt::Key_Return);
            else
                w.type(QString(typed));
        }
        w.type(QStringLiteral("# One"));
        EXPECT_EQ(w.paragraphs(), c.paragraphs);
        QStringList styles;
        for (int k = 0; k < w.paragraphs().size(); ++k)
            styles << w.styleName(k);
        EXPECT_EQ(styles, c.styles);
        for (int k = 0; k + 1 < w.paragraphs().size(); ++k) {
            EXPECT_EQ(w.block(k).blockFormat().bottomMargin(), 8) << k;
            EXPECT_EQ(w.block(k).blockFormat().lineHeight(), 150) << k;
        }
    }
}

// A table whose columns run right to left: Tab goes on in reading order,
// to the cell at the left, and Left and Right at a cell's edge go to the
// cell on their side, whichever way the cell's text runs.
TEST(PageKeys, TabAndArrowsGoAcrossARightToLeftTableAsItIsSeen)
{
    const auto cell = [](const char* text) {
        TableCell made;
        made.paragraphs.push_back(Paragraph{{TextRun{.text = text}}});
        return made;
    };
    DocTable table;
    table.isRightToLeft = true;
    table.rows.push_back(TableRow{{cell("Alpha"), cell("Beta"), cell("Gamma")}});
    std::shared_ptr<QTextDocument> text = TarnoDocument::attributedString(RichDocument({table}));
    EditorWindow window(text);
    C::installPageRules(window.host.view.get());
    QTextTable* qtable = nullptr;
    for (QTextFrame* frame : window.text()->rootFrame()->childFrames())
        qtable = qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(qtable);
    const auto caretX = [&] {
        return window.host.layout()->caretRect(window.host.item()->textCursor().position()).x();
    };
    // The caret's column; -1 outside the table.
    const auto cellOfCaret = [&] {
        const QTextTableCell cell = qtable->cellAt(window.host.item()->textCursor().position());
        return cell.isValid() ? cell.column() : -1;
    };

    window.host.setCursor(qtable->cellAt(0, 0).firstPosition());
    const qreal first = caretX();
    QTest::keyClick(window.host.view.get(), Qt::Key_Tab);
    EXPECT_EQ(cellOfCaret(), 1);
    EXPECT_LT(caretX(), first);

    // "Alpha" runs left to right: Left at its start goes to "Beta", at the
    // left; Right at the end of "Beta" comes back to "Alpha".
    window.host.setCursor(qtable->cellAt(0, 0).firstPosition());
    QTest::keyClick(window.host.view.get(), Qt::Key_Left);
    EXPECT_EQ(cellOfCaret(), 1);
    window.host.setCursor(qtable->cellAt(0, 1).lastPosition());
    QTest::keyClick(window.host.view.get(), Qt::Key_Right);
    EXPECT_EQ(cellOfCaret(), 0);
    EXPECT_EQ(window.host.item()->textCursor().position(), qtable->cellAt(0, 0).lastPosition());
    // Within a cell the arrows move as ever, and Shift selects across.
    QTest::keyClick(window.host.view.get(), Qt::Key_Left);
    EXPECT_EQ(window.host.item()->textCursor().position(), qtable->cellAt(0, 0).lastPosition() - 1);
    window.host.setCursor(qtable->cellAt(0, 1).firstPosition());
    QTest::keyClick(window.host.view.get(), Qt::Key_Left, Qt::ShiftModifier);
    const QTextCursor selection = window.host.item()->textCursor();
    EXPECT_EQ(selection.anchor(), qtable->cellAt(0, 1).firstPosition());
    EXPECT_EQ(selection.position(), qtable->cellAt(0, 2).firstPosition());
}

} // namespace
} // namespace tarno::test
