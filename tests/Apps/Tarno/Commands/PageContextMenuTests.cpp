// The page's right-click menu with the window's commands installed: which
// menu a place gives, what it holds, where the caret goes, and that its
// items reach the commands for this text.

#include "../PictureBytes.h"
#include "CommandTestSupport.h"
#include "Commands/ImageCommands.h"
#include "Commands/PageMenuCommands.h"
#include "Commands/TableCommands.h"
#include "Document/Text/Attachments.h"
#include "Editor/SpellChecker.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// Item titles in order, "-" for a separator.
QStringList titles(const QMenu& menu)
{
    // A submenu shows up here by its own title only; its items need a second call on the submenu.
    QStringList result;
    for (const QAction* action : menu.actions()) {
        result << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return result;
}

// Finds the first action with exactly this text at the top level of the menu, or nullptr, which
// the tests also use to show that an item is absent. Calls on a temporary menu use the action
// within the same statement, while the unique_ptr still holds the menu.
QAction* item(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

// Collects the checked titles instead of testing one, so comparing with a one-entry list also
// proves that no other mode is checked.
QStringList checked(const QMenu& menu)
{
    QStringList result;
    for (const QAction* action : menu.actions()) {
        if (action->isChecked()) {
            result << action->text();
        }
    }
    return result;
}

// The picture and table tests expect these after their own items, the text test inserts two paste
// items into a copy, and below the text they are the whole menu.
const QStringList standardItems = {
    QStringLiteral("Undo"),   QStringLiteral("Redo"), QStringLiteral("-"),
    QStringLiteral("Cut"),    QStringLiteral("Copy"), QStringLiteral("Paste"),
    QStringLiteral("Delete"), QStringLiteral("-"),    QStringLiteral("Select All")};

// An editor window whose view has the page menu commands installed before a test asks for a menu.
// Menus are requested straight from the page item, so a test can read and trigger the actions
// without popping anything up.
struct MenuWindow
{
    EditorWindow window;
    explicit MenuWindow(std::shared_ptr<QTextDocument> text) : window(std::move(text))
    {
        C::installPageMenuCommands(window.host.view.get());
    }
    // The menu of a right-click on the character at a position: a quarter
    // into it, which puts the caret before it whatever font the text is
    // drawn with.
    std::unique_ptr<QMenu> menuAt(int position) const
    {
        const QRectF at = window.host.layout()->caretRect(position);
        const QRectF next = window.host.layout()->caretRect(position + 1);
        // With carets at x = 100 and x = 112 this gives 3, which is nearer the left caret. When
        // the next caret stands on another line, the horizontal distance means nothing, so one
        // unit to the right is used instead.
        const qreal into =
            qFuzzyCompare(next.top(), at.top()) ? (next.center().x() - at.center().x()) / 4 : 1;
        return window.host.item()->contextMenu(at.center() + QPointF(into, 0));
    }
    std::unique_ptr<QMenu> menuAt(QPointF point) const { return window.host.item()->contextMenu(point); }
    QTextCursor cursor() const { return window.host.item()->textCursor(); }
};

// The PNG is drawn at the same size that the format declares, so the object starts out at its
// original size.
QTextCharFormat picture(QSizeF size)
{
    const QByteArray png = test::pngData(size.toSize(), Qt::gray);
    return insertedImageFormat(ImageRun::withData(Bytes(png.begin(), png.end()), size.width(), size.height()),
                               size);
}

TEST(PageContextMenu, AParagraphWithAPictureOrRuleGivesThePictureMenuWithItsWrapModeChecked)
{
    const QString object(QChar::ObjectReplacementCharacter);
    // The picture and the rule are both the same placeholder character, told apart by format. The
    // offsets are "Text" 0 to 3, a break, "by " 5 to 7, the picture at 8, a break, and the rule at
    // 10, hence image + 2.
    MenuWindow menus(textOfRuns({{QStringLiteral("Text\nby "), fontFormat("Liberation Serif", 12)},
                                 {object, picture({200, 100})},
                                 {QStringLiteral("\n"), fontFormat("Liberation Serif", 12)},
                                 {object, horizontalRuleFormat()},
                                 {QStringLiteral("\nafter"), fontFormat("Liberation Serif", 12)}}));
    QTextDocument* text = menus.window.text();
    const int image = int(text->toRawText().indexOf(object));
    const int rule = image + 2;

    // The first click lands on the "y" of "by", not on the picture: a word in the picture's
    // paragraph must give the picture menu too. The second lands on the rule itself.
    for (const int clicked : {image - 2, rule}) {
        SCOPED_TRACE(clicked);
        // Starting from 0 on each pass makes the caret's move to the clicked character visible
        // below.
        menus.window.host.setCursor(0);
        const std::unique_ptr<QMenu> menu = menus.menuAt(clicked);
        EXPECT_EQ(menu->title(), QStringLiteral("Image"));
        EXPECT_EQ(titles(*menu), QStringList({QStringLiteral("Align Left"), QStringLiteral("Align Center"),
                                              QStringLiteral("Align Right"), QStringLiteral("-"),
                                              QStringLiteral("Text Wrapping"), QStringLiteral("-"),
                                              QStringLiteral("Make Larger"), QStringLiteral("Make Smaller"),
                                              QStringLiteral("Original Size"), QStringLiteral("-")}) +
                                     standardItems);
        EXPECT_EQ(menus.cursor().position(), clicked);
        EXPECT_FALSE(menus.cursor().hasSelection());
        QMenu* wrapping = item(*menu, QStringLiteral("Text Wrapping"))->menu();
        ASSERT_TRUE(wrapping);
        EXPECT_EQ(titles(*wrapping),
                  QStringList({QStringLiteral("Inline with Text"), QStringLiteral("Break from Text"),
                               QStringLiteral("Wrap Around"), QStringLiteral("Behind Text")}));
        EXPECT_EQ(checked(*wrapping), QStringList{QStringLiteral("Inline with Text")});

        // The mode is read at the caret, which the right-click has already moved into this
        // paragraph. A new menu is then requested to see the check mark move. The rule's pass
        // again begins with "Inline with Text", so the picture's new mode must not reach the rule.
        item(*wrapping, QStringLiteral("Wrap Around"))->trigger();
        EXPECT_EQ(C::imageWrapModeAtCursor(CommandTarget(menus.window.host.item())), C::ImageWrapMode::tight);
        const std::unique_ptr<QMenu> again = menus.menuAt(clicked);
        EXPECT_EQ(checked(*item(*again, QStringLiteral("Text Wrapping"))->menu()),
                  QStringList{QStringLiteral("Wrap Around")});
    }

    // Indexes count separators, as in the title list above: 6 is "Make Larger" and 2 is "Align
    // Right". One step up multiplies both sides by 1.25, taking 200 by 100 to 250 by 125.
    menus.menuAt(image)->actions().at(6)->trigger(); // Make Larger
    EXPECT_EQ(objectSize(formatAt(text, image)), QSizeF(250, 125));
    menus.menuAt(image)->actions().at(2)->trigger(); // Align Right
    EXPECT_EQ(text->findBlock(image).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(PageContextMenu, InATableTheRowItemCountsTheSelectedRowsAndKeepsTheSelection)
{
    MenuWindow menus(textOf(QStringLiteral("xy")));
    menus.window.host.setCursor(1);
    C::insertTable(4, 2);
    QTextDocument* text = menus.window.text();
    // The caret stood between "x" and "y", so the table splits the text there, and position 3 is
    // expected to fall inside one of its cells.
    QTextTable* table = QTextCursor(text->findBlock(3)).currentTable();
    ASSERT_TRUE(table);
    // Asks the table on each call, so the positions stay right after edits to the document.
    const auto cellStart = [&](int row, int column) { return table->cellAt(row, column).firstPosition(); };

    // The selection runs from the first cell to the start of the last cell in row 2. It touches
    // rows 0, 1 and 2, which gives "Delete 3 Rows", and the click in row 1 falls inside it.
    menus.window.host.setCursor(cellStart(2, 1), cellStart(0, 0));
    const std::unique_ptr<QMenu> menu = menus.menuAt(cellStart(1, 0));
    EXPECT_EQ(menu->title(), QStringLiteral("Table"));
    EXPECT_EQ(titles(*menu), QStringList({QStringLiteral("Cell Background"), QStringLiteral("-"),
                                          QStringLiteral("Add Row Below"), QStringLiteral("Add Column Right"),
                                          QStringLiteral("-"), QStringLiteral("Delete 3 Rows"),
                                          QStringLiteral("Delete Column"), QStringLiteral("-"),
                                          QStringLiteral("Toggle Cell Borders"), QStringLiteral("-")}) +
                                 standardItems);
    // Both ends must be unchanged: if the click collapsed the selection, the row command would
    // have only one row to act on.
    EXPECT_EQ(menus.cursor().selectionStart(), cellStart(0, 0));
    EXPECT_EQ(menus.cursor().selectionEnd(), cellStart(2, 1));
    QMenu* background = item(*menu, QStringLiteral("Cell Background"))->menu();
    ASSERT_TRUE(background);
    EXPECT_EQ(titles(*background),
              QStringList({QStringLiteral("Light Blue"), QStringLiteral("Light Green"),
                           QStringLiteral("Light Yellow"), QStringLiteral("Light Orange"),
                           QStringLiteral("Light Pink"), QStringLiteral("Light Purple"),
                           QStringLiteral("Light Gray"), QStringLiteral("White"), QStringLiteral("-"),
                           QStringLiteral("Remove Background")}));
    EXPECT_FALSE(background->actions().first()->icon().isNull());

    // A selection across the cells of one row.
    menus.window.host.setCursor(cellStart(1, 1), cellStart(1, 0));
    EXPECT_TRUE(item(*menus.menuAt(cellStart(1, 0)), QStringLiteral("Delete Row")));

    // Outside the selection the caret moves to the click.
    menus.window.host.setCursor(cellStart(2, 1), cellStart(0, 0));
    // Row 3 lies below the selected rows, so the selection is dropped and the item names a single
    // row again.
    const std::unique_ptr<QMenu> outside = menus.menuAt(cellStart(3, 1));
    EXPECT_EQ(menus.cursor().position(), cellStart(3, 1));
    EXPECT_FALSE(menus.cursor().hasSelection());
    ASSERT_TRUE(item(*outside, QStringLiteral("Delete Row")));

    menus.window.host.setCursor(cellStart(2, 1), cellStart(0, 0));
    // The count in the title must match what the command does: 4 rows less 3 leaves 1. The table
    // itself survives, so the pointer taken earlier can still be asked for its rows.
    item(*menus.menuAt(cellStart(1, 1)), QStringLiteral("Delete 3 Rows"))->trigger();
    EXPECT_EQ(table->rows(), 1);
}

TEST(PageContextMenu, InTextTheTwoPasteItemsFollowPasteAndPastTheEndTheStandardMenuStandsAlone)
{
    MenuWindow menus(textOf(QStringLiteral("Plain words")));
    menus.window.host.setCursor(2);
    QStringList expected = standardItems;
    const qsizetype paste = expected.indexOf(QStringLiteral("Paste"));
    // Both go in at the same index, so the second insertion pushes the first one down. The final
    // order is Paste, Paste with Original Formatting, Paste and Match Style.
    expected.insert(paste + 1, QStringLiteral("Paste and Match Style"));
    expected.insert(paste + 1, QStringLiteral("Paste with Original Formatting"));
    const std::unique_ptr<QMenu> menu = menus.menuAt(4);
    EXPECT_EQ(titles(*menu), expected);
    // Unlike a click in a picture's paragraph or outside a table selection, a click in plain text
    // leaves the caret where it was, at 2 and not at 4.
    EXPECT_EQ(menus.cursor().position(), 2);

    // A point 10 above the bottom of the first page's content area, far below the single line of
    // text, so no character lies under it.
    const QRectF page = menus.window.host.layout()->contentRect(0);
    EXPECT_EQ(titles(*menus.menuAt(QPointF(page.center().x(), page.bottom() - 10))), standardItems);

    // The standard items do what their keys do.
    menus.window.host.setCursor(5, 0);
    // The selection covers "Plain", positions 0 to 5, and the click at 2 lies within it, so Delete
    // removes the five letters and leaves the space.
    item(*menus.menuAt(2), QStringLiteral("Delete"))->trigger();
    EXPECT_EQ(menus.window.text()->toRawText(), QStringLiteral(" words"));
    item(*menus.menuAt(2), QStringLiteral("Undo"))->trigger();
    EXPECT_EQ(menus.window.text()->toRawText(), QStringLiteral("Plain words"));
    item(*menus.menuAt(2), QStringLiteral("Select All"))->trigger();
    EXPECT_EQ(menus.cursor().selectedText(), QStringLiteral("Plain words"));

    // The extra paste items reach the text's own paste.
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<b>Bold</b>"));
    data->setText(QStringLiteral("Bold"));
    QApplication::clipboard()->setMimeData(data);
    menus.window.host.setCursor(0);
    // The click at 2 does not move the caret from 0, so the word goes in front of the text. Its
    // weight must stay below DemiBold although the clipboard's HTML is bold.
    item(*menus.menuAt(2), QStringLiteral("Paste and Match Style"))->trigger();
    EXPECT_EQ(menus.window.text()->toRawText(), QStringLiteral("BoldPlain words"));
    EXPECT_LT(formatAt(menus.window.text(), 1).fontWeight(), QFont::DemiBold);
}

TEST(PageContextMenu, PasteItemsAreEnabledByWhatTheClipboardHolds)
{
    MenuWindow menus(textOf(QStringLiteral("Plain words")));
    const QStringList pastes = {QStringLiteral("Paste"), QStringLiteral("Paste with Original Formatting"),
                                QStringLiteral("Paste and Match Style")};
    QApplication::clipboard()->clear();
    // A fresh menu is built for each title after the clipboard changes, so each check reads the
    // state at the time the menu was requested.
    for (const QString& title : pastes)
        EXPECT_FALSE(item(*menus.menuAt(2), title)->isEnabled()) << title.toStdString();
    QApplication::clipboard()->setText(QStringLiteral("more"));
    for (const QString& title : pastes)
        EXPECT_TRUE(item(*menus.menuAt(2), title)->isEnabled()) << title.toStdString();
}

TEST(PageContextMenu, OnAMisspelledWordTheGuessesComeFirstThenIgnoreAndLearn)
{
    // The guesses depend on an installed dictionary; without one there is nothing to compare, so
    // the test is skipped and not failed.
    if (!SpellChecker::shared().hasDictionary())
        GTEST_SKIP() << "no Hunspell dictionary";
    MenuWindow menus(textOf(QStringLiteral("I recieve mail from Zorblaxian")));
    const std::unique_ptr<QMenu> menu = menus.menuAt(4);
    const QStringList shown = titles(*menu);
    const QStringList guesses = SpellChecker::shared().suggestions(QStringLiteral("recieve"));
    ASSERT_FALSE(guesses.isEmpty());
    EXPECT_EQ(guesses.first(), QStringLiteral("receive"));
    EXPECT_EQ(shown.mid(0, guesses.size()), guesses.mid(0, 8));
    const qsizetype ignore = shown.indexOf(QStringLiteral("Ignore Spelling"));
    // An index above 1 leaves room for at least one guess and the separator that the next line
    // looks for.
    ASSERT_GT(ignore, 1);
    EXPECT_EQ(shown[ignore - 1], QStringLiteral("-"));
    EXPECT_EQ(shown.mid(ignore + 1, 2), QStringList({QStringLiteral("Learn Spelling"), QStringLiteral("-")}));
    EXPECT_EQ(shown.at(ignore + 3), QStringLiteral("Undo"));

    // A guess takes the word's place; one Undo brings the word back.
    item(*menu, QStringLiteral("receive"))->trigger();
    EXPECT_EQ(menus.window.text()->toRawText(), QStringLiteral("I receive mail from Zorblaxian"));
    // The word starts at 2 and "receive" has seven letters, so the caret ends right behind the
    // replacement at 9.
    EXPECT_EQ(menus.cursor().position(), 9);
    // A single undo call has to restore the whole word, so removing the old word and inserting the
    // new one must form one undo step.
    menus.window.text()->undo();
    EXPECT_EQ(menus.window.text()->toRawText(), QStringLiteral("I recieve mail from Zorblaxian"));

    // A right word has no spelling items; an ignored word has none after.
    EXPECT_EQ(titles(*menus.menuAt(11)), titles(*menus.menuAt(0)));
    const qsizetype name = menus.window.text()->toRawText().indexOf(QStringLiteral("Zorblaxian"));
    // Two characters past the start keeps the click inside the name. The menu is requested again
    // afterwards because the item's absence shows only in a menu built after the word was ignored.
    item(*menus.menuAt(int(name) + 2), QStringLiteral("Ignore Spelling"))->trigger();
    EXPECT_FALSE(item(*menus.menuAt(int(name) + 2), QStringLiteral("Ignore Spelling")));
}

} // namespace
} // namespace tarno::test
