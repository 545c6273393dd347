/*
 * Tests the format bar and the forms and menus that hang from it in a real shown window, together
 * with table keys and table insertion. BarWindow sets up the page and finds the bar; a test then
 * selects text, clicks a control or triggers a named menu entry, and reads the result from the
 * document's formats and from the controls themselves. The checks go both ways: controls must
 * change the text, and the text under the caret must change the controls. WindowHost::turns()
 * stands between an action and its checks, and must stay there when steps are added.
 */
#include "Window/FormatBar.h"
#include "Commands/ImageCommands.h"
#include "Commands/RichTextCommands.h"
#include "Document/DocumentFileIO.h"
#include "Document/Text/DocumentFonts.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Editor/RichTextEditor.h"
#include "Editor/RichTextEditorCoordinator.h"
#include "Editor/TextSelectionState.h"
#include "Platform/ContentType.h"
#include "Themes/SuiteTheme.h"
#include "UIComponents/ColorWell.h"
#include "UIComponents/FontFamilyList.h"
#include "UIComponents/FontSizePicker.h"
#include "UIComponents/FontVariantPicker.h"
#include "UIComponents/HighlightColorPicker.h"
#include "UIComponents/HighlightPopover.h"
#include "UIComponents/ParagraphStylePicker.h"
#include "UIComponents/PopUpButton.h"
#include "UIComponents/SystemFontPicker.h"
#include "UIComponents/ToolbarColorButton.h"
#include "Window/CommentPopover.h"
#include "Window/FormatBarButton.h"
#include "Window/FormatBarMenuButton.h"
#include "Window/Inspector.h"
#include "Window/InspectorSection.h"
#include "Window/LinkPopover.h"
#include "Window/StatusBar.h"
#include "Window/TarnoEditorActions.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QEnterEvent>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextTable>

#include <functional>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

// A shown, active window whose page holds `text`, the caret at its start.
struct BarWindow
{
    // The text goes in through the page's own cursor, the caret returns to 0 and the undo history
    // is cleared, so the first edit of a test is the first undo step. The bar is null if the slot
    // holds some other widget, hence the assertions on it in some tests.
    explicit BarWindow(const QString& text = {}, int width = 1100)
    {
        view = &host.showInFront(width);
        QTextCursor cursor = page()->textCursor();
        cursor.insertText(text);
        cursor.setPosition(0);
        page()->setTextCursor(cursor);
        page()->document()->clearUndoRedoStacks();
        WindowHost::turns();
        bar = qobject_cast<FormatBar*>(view->slotContent(TarnoEditorView::Slot::formatBar));
    }
    PageTextItem* page() const { return view->pageView()->textItem(); }
    QTextDocument* text() const { return page()->document(); }
    // Equal positions place a bare caret; otherwise the selection runs from the first to the
    // second, with the caret at the second.
    void select(int from, int to)
    {
        QTextCursor cursor(text());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        page()->setTextCursor(cursor);
        WindowHost::turns();
    }
    // A cursor reports the format of the character before it, so the cursor goes one further:
    // formatAt(7) stands at 8 and reads the character at 7. The position must therefore be that of
    // an existing character.
    QTextCharFormat formatAt(int position) const
    {
        QTextCursor cursor(text());
        cursor.setPosition(position + 1);
        return cursor.charFormat();
    }
    // The assertion leaves only this helper when the entry is unknown; the calling test goes on
    // with its next line.
    void trigger(const QString& entry)
    {
        QAction* action = bar->entry(entry);
        ASSERT_NE(action, nullptr) << entry.toStdString();
        action->trigger();
        WindowHost::turns();
    }

    void tripleClick(int position) { test::tripleClick(*view, position); }

    // The host owns the window and is declared first. The view and the bar are plain pointers into
    // it and are valid only as long as it lives.
    WindowHost host;
    TarnoEditorView* view = nullptr;
    FormatBar* bar = nullptr;
};

// Bold is taken as a threshold, so demi-bold counts as well as the heavier weights.
bool isBold(const QTextCharFormat& format)
{
    return format.fontWeight() >= QFont::DemiBold;
}

TEST(FormatBar, ControlsFollowTheSelectionAndBoldIsOneUndoStep)
{
    BarWindow w(QStringLiteral("plain bold plain"));
    ASSERT_NE(w.bar, nullptr);
    QTextCursor bold(w.text());
    // Positions 6 to 10 hold the word "bold". Its format is set directly on the document, so the
    // button can only have learned of it from the caret.
    bold.setPosition(6);
    bold.setPosition(10, QTextCursor::KeepAnchor);
    QTextCharFormat boldFormat;
    boldFormat.setFontWeight(QFont::Bold);
    bold.mergeCharFormat(boldFormat);
    w.text()->clearUndoRedoStacks();

    w.select(8, 8);
    EXPECT_TRUE(w.bar->boldButton().isActive());
    w.select(1, 1);
    EXPECT_FALSE(w.bar->boldButton().isActive());

    // The whole selection is already bold, so the click has to remove the weight.
    w.select(6, 10);
    QTest::mouseClick(&w.bar->boldButton(), Qt::LeftButton);
    WindowHost::turns();
    EXPECT_FALSE(isBold(w.formatAt(7)));
    EXPECT_FALSE(w.bar->boldButton().isActive());

    // The history was empty before the click. One undo must bring the bold back and leave nothing
    // more to undo, which fails if the toggle was recorded in several pieces.
    QTest::mouseClick(&w.bar->undoButton(), Qt::LeftButton);
    WindowHost::turns();
    EXPECT_TRUE(isBold(w.formatAt(7)));
    EXPECT_FALSE(w.text()->isUndoAvailable()) << "the toggle was more than one step";
    QTest::mouseClick(&w.bar->redoButton(), Qt::LeftButton);
    WindowHost::turns();
    EXPECT_FALSE(isBold(w.formatAt(7)));
    // The click left the keyboard focus in the page.
    EXPECT_TRUE(w.page()->hasFocus());
}

TEST(FormatBar, VariantPopUpShowsAndAppliesTheFacesOfFamiliesDrawnThroughOthers)
{
    // As in the application: the default family is drawn through a substitute,
    // and a document without fonts of its own is in the system's alias.
    installFontSubstitutions();
    const QString systemAlias = systemFontFamily();
    // The empty name stands for a page with no text and no font set. The second round gives every
    // character the alias explicitly and puts the caret in the middle of the word, so the picker
    // reads that family.
    for (const QString& family : {QString(), systemAlias}) {
        SCOPED_TRACE(family.isEmpty() ? "new document" : family.toStdString());
        BarWindow w(family.isEmpty() ? QString() : QStringLiteral("word"));
        ASSERT_NE(w.bar, nullptr);
        if (!family.isEmpty()) {
            QTextCursor all(w.text());
            all.select(QTextCursor::Document);
            QTextCharFormat inFamily;
            inFamily.setFontFamilies(QStringList{family});
            inFamily.setFontPointSize(12);
            all.mergeCharFormat(inFamily);
            w.select(2, 2);
            ASSERT_EQ(w.bar->variantPicker().fontFamily(), family);
        }
        // The same pop-up is looked at through all the steps below, so its title has to follow the
        // text in place.
        const PopUpButton* popUp = w.bar->variantPicker().popUpButton();
        EXPECT_GT(popUp->count(), 1) << "the drawn family's faces are offered";
        // The first title is remembered instead of assumed, since the name of the plain face
        // depends on the family drawn.
        const QString shown = popUp->selectedTitle();
        EXPECT_FALSE(shown.isEmpty());

        // A picked face applies and the pop-up follows the text, both ways.
        ASSERT_GE(popUp->indexOfTitle("Bold"), 0);
        w.bar->variantPicker().pick("Bold");
        WindowHost::turns();
        EXPECT_TRUE(w.bar->boldButton().isActive());
        EXPECT_EQ(popUp->selectedTitle(), "Bold");
        // Going back to the first face checks the other direction: the weight has to be removed
        // again, not only added.
        w.bar->variantPicker().pick(shown);
        WindowHost::turns();
        EXPECT_FALSE(w.bar->boldButton().isActive());
        EXPECT_EQ(popUp->selectedTitle(), shown);
    }
}

// The last paragraph of a section ends with the hidden section break. The
// face pop-up acts on the words selected there, whether a triple click
// selected the paragraph or a selection runs on into the next one.
TEST(FormatBar, TheFacePopUpActsOnASelectionThatReachesASectionBreak)
{
    // These are 13 characters, at positions 0 to 12.
    const QString closing = QStringLiteral("closing words");
    for (const bool triple : {true, false}) {
        SCOPED_TRACE(triple ? "triple click" : "selection into the next paragraph");
        BarWindow w;
        QTextCursor cursor(w.text());
        QTextCharFormat dejaVu;
        dejaVu.setFontFamilies({QStringLiteral("DejaVu Sans")});
        dejaVu.setFontPointSize(14);
        // The break character is part of the paragraph's text at position 13. The paragraph
        // separator follows at 14, so the next paragraph starts at 15.
        cursor.insertText(closing + QChar(0x1D), dejaVu);
        cursor.insertBlock(QTextBlockFormat(), dejaVu);
        cursor.insertText(QStringLiteral("next section"), dejaVu);
        const int next = w.text()->findBlockByNumber(1).position();
        if (triple) {
            w.tripleClick(2);
            // The selection ends on the paragraph's page.
            EXPECT_EQ(w.view->statusBar().pageLabel().text(), QStringLiteral("Page 1 of 2"));
        } else {
            // The selection ends at the start of the next paragraph, so it takes in the break
            // character and the separator but no character of the next section.
            w.select(0, next);
        }

        // The family is picked before the faces, so the faces below are those of Liberation Serif,
        // and the picker must already name that family although the selection reaches past the
        // words.
        w.bar->fontPicker().pick(QStringLiteral("Liberation Serif"));
        WindowHost::turns();
        EXPECT_EQ(w.bar->variantPicker().fontFamily(), QStringLiteral("Liberation Serif"));
        struct Face
        {
            const char* name;
            bool bold;
            bool italic;
        };
        // The order matters: Italic after Bold must clear the weight, and Regular after Italic
        // must clear the slant, so a face that only added to the previous one would fail.
        for (const Face face :
             {Face{"Bold", true, false}, Face{"Italic", false, true}, Face{"Regular", false, false}}) {
            SCOPED_TRACE(face.name);
            w.bar->variantPicker().pick(QString::fromLatin1(face.name));
            WindowHost::turns();
            // The first and the last character, 0 and 12, are read. The break character at 13 is
            // left out.
            for (const int position : {0, int(closing.size()) - 1}) {
                const QFont font = w.formatAt(position).font();
                EXPECT_EQ(font.families().value(0), QStringLiteral("Liberation Serif")) << position;
                EXPECT_EQ(isBold(w.formatAt(position)), face.bold) << position;
                EXPECT_EQ(font.italic(), face.italic) << position;
            }
            EXPECT_EQ(w.bar->variantPicker().popUpButton()->selectedTitle(), QString::fromLatin1(face.name));
        }
        // The next section's words keep their face.
        const QTextCharFormat after = w.formatAt(next + 1);
        // The second section was in DejaVu Sans from the start, so a pick that ran over the
        // boundary would show up in its family or its weight.
        EXPECT_EQ(after.fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Sans"));
        EXPECT_FALSE(isBold(after));
    }
}

// The face pop-up must keep one width for every family, otherwise the controls after it would
// shift whenever the caret entered text in another font.
TEST(FormatBar, ControlsAfterTheFacePopUpStayPutWhateverTheFamily)
{
    // The installed families with the longest and the shortest longest face
    // name ("Condensed Bold Oblique" against "Bold Italic").
    QString many;
    QString few;
    qsizetype most = 0;
    // Starting at the largest value lets the first family with a named face become the shortest so
    // far.
    qsizetype least = std::numeric_limits<qsizetype>::max();
    for (const QString& family : FontFamilyList::families()) {
        // Each family is measured by its longest face name, as that is the one needing the most
        // room. A family without faces stays at 0 and is not taken as the shortest.
        qsizetype longest = 0;
        for (const QString& face : QFontDatabase::styles(family))
            longest = std::max(longest, face.size());
        if (longest > most) {
            most = longest;
            many = family;
        }
        if (longest > 0 && longest < least) {
            least = longest;
            few = family;
        }
    }
    // With no usable family, or with equal lengths everywhere, the comparison below would hold
    // without showing anything.
    if (many.isEmpty() || most == least)
        GTEST_SKIP() << "no two installed families differ in their faces";
    BarWindow w(QStringLiteral("one two"));
    const auto setFamily = [&](int from, int to, const QString& family) {
        QTextCursor cursor(w.text());
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        QTextCharFormat format;
        format.setFontFamilies(QStringList{family});
        cursor.mergeCharFormat(format);
    };
    // "one" takes the family with the long names and "two" the one with the short names. Moving
    // the caret from 1 to 5 then changes the family and nothing else.
    setFamily(0, 3, many);
    setFamily(4, 7, few);
    FormatBar& bar = *w.bar;
    // The variant picker is in the list itself, so its own width is compared as well as the
    // positions of what follows.
    const std::vector<QWidget*> after = {&bar.variantPicker(),   &bar.sizePicker(),    &bar.boldButton(),
                                         &bar.italicButton(),    &bar.underlineMenu(), &bar.colorButton(),
                                         &bar.highlightPicker(), &bar.alignmentMenu(), &bar.listMenu(),
                                         &bar.insertMenu()};
    // Left edge and width of each.
    const auto places = [&] {
        // Edges are mapped to the bar, so a control inside a nested container is measured on the
        // same scale as the others.
        std::vector<std::pair<int, int>> spans;
        for (QWidget* control : after)
            spans.emplace_back(control->mapTo(&bar, QPoint(0, 0)).x(), control->width());
        return spans;
    };
    w.select(1, 1);
    ASSERT_EQ(bar.variantPicker().fontFamily(), many);
    const std::vector<std::pair<int, int>> first = places();
    w.select(5, 5);
    ASSERT_EQ(bar.variantPicker().fontFamily(), few);
    EXPECT_EQ(places(), first);
    // Equal places alone do not show that a control can be seen, so visibility is checked on its
    // own.
    for (QWidget* control : after)
        EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
}

// The underline menu also stands for strikethrough, so its symbol must be tinted when the text is
// struck but not underlined.
TEST(FormatBar, StrikethroughAloneTintsTheUnderlineSymbol)
{
    BarWindow w(QStringLiteral("struck"));
    const FormatBarMenuButton& underline = w.bar->underlineMenu();
    EXPECT_FALSE(underline.isTinted());
    w.select(0, 6);
    w.trigger(QStringLiteral("strikethrough"));
    // The selection is collapsed to a caret inside the struck word, so the tint comes from the
    // text there and not from the command just run.
    w.select(2, 2);
    EXPECT_TRUE(w.formatAt(2).fontStrikeOut());
    EXPECT_FALSE(w.formatAt(2).fontUnderline());
    EXPECT_TRUE(underline.isTinted());
    // The bold button is inactive here and supplies the ordinary symbol colour to compare with.
    EXPECT_NE(underline.symbolColor(), w.bar->boldButton().foregroundColor());
}

TEST(FormatBar, AlignmentLabelFollowsTheParagraphAndCenterStaysCentred)
{
    BarWindow w(QStringLiteral("a paragraph"));
    EXPECT_EQ(w.bar->alignmentMenu().symbol(), QStringLiteral("text.alignleft"));
    // The entry is run twice because a command that toggled would take the paragraph back to the
    // left on the second run.
    for (int k = 0; k < 2; ++k) {
        w.trigger(QStringLiteral("alignCenter"));
        EXPECT_EQ(w.text()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    }
    EXPECT_EQ(w.bar->alignmentMenu().symbol(), QStringLiteral("text.aligncenter"));
}

TEST(FormatBar, ListMenuWritesMarkersAndTheLabelFollows)
{
    BarWindow w(QStringLiteral("item"));
    FormatBarMenuButton& label = w.bar->listMenu();
    EXPECT_FALSE(label.isTinted());
    // The marker is real text: a square and a tab before "item". Switching to Roman numerals must
    // replace it, giving "I." and a tab, not put a second marker in front of the first.
    w.trigger(QStringLiteral("square"));
    EXPECT_EQ(w.text()->toRawText(), QStringLiteral("\u25A0\titem"));
    EXPECT_TRUE(label.isTinted());
    EXPECT_EQ(label.symbol(), QStringLiteral("list.bullet"));
    w.trigger(QStringLiteral("upperRoman"));
    EXPECT_EQ(w.text()->toRawText(), QStringLiteral("I.\titem"));
    EXPECT_EQ(label.symbol(), QStringLiteral("list.number"));
    EXPECT_TRUE(label.isTinted());
    // Removing the list takes away both the marker and its tab, and the label falls back to the
    // untinted bullet symbol.
    w.trigger(QStringLiteral("noList"));
    EXPECT_EQ(w.text()->toRawText(), QStringLiteral("item"));
    EXPECT_FALSE(label.isTinted());
    EXPECT_EQ(label.symbol(), QStringLiteral("list.bullet"));
}

TEST(FormatBar, FamilyPickedWhileAHeaderZoneIsEditedChangesTheZoneAndKeepsItsFocus)
{
    BarWindow w(QStringLiteral("body"));
    // The zone is a text item of its own in the page's scene, which owns it once it is added. It
    // is registered with the coordinator before it takes the focus, so that commands can find it
    // as the edited text.
    auto* zone = new QGraphicsTextItem();
    QTextCursor(zone->document()).insertText(QStringLiteral("header"));
    w.view->pageView()->scene()->addItem(zone);
    zone->setTextInteractionFlags(Qt::TextEditorInteraction);
    RichTextEditor::coordinator(w.view->pageView())->addZoneEditor(zone, HeaderFooterZone::header);
    zone->setFocus();
    // The caret goes to the end with nothing selected, so a picked family can only show in what is
    // typed next.
    QTextCursor end(zone->document());
    end.movePosition(QTextCursor::End);
    zone->setTextCursor(end);
    WindowHost::turns();

    w.bar->fontPicker().pick(QStringLiteral("DejaVu Serif"));
    WindowHost::turns();
    EXPECT_TRUE(zone->hasFocus());
    // The keys are sent to the viewport and reach whichever item has the scene's focus. They would
    // land in the body if the pick had moved the focus there.
    QTest::keyClicks(w.view->pageView()->viewport(), QStringLiteral("xy"));
    WindowHost::turns();
    EXPECT_EQ(zone->document()->toRawText(), QStringLiteral("headerxy"));
    QTextCursor typed(zone->document());
    // "header" fills 0 to 5, so a cursor at 7 reads the typed "x" at 6.
    typed.setPosition(7);
    EXPECT_EQ(typed.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));

    // A colour picked goes to the zone as well, and typing goes on there.
    const QColor red(200, 0, 0);
    // The colour arrives as if chosen in the colour panel, and the well is then deactivated. The
    // focus and the next typed character are checked only after that.
    w.bar->colorButton().colorWell()->takeColorFromPanel(red);
    w.bar->colorButton().colorWell()->setActive(false);
    WindowHost::turns();
    EXPECT_TRUE(zone->hasFocus());
    QTest::keyClicks(w.view->pageView()->viewport(), QStringLiteral("z"));
    WindowHost::turns();
    EXPECT_EQ(zone->document()->toRawText(), QStringLiteral("headerxyz"));
    // Position 9 reads the "z" at 8, the one character typed after the colour was picked.
    typed.setPosition(9);
    EXPECT_EQ(typed.charFormat().foreground().color(), red);
    // Neither pick nor any of the typing may have touched the body.
    EXPECT_EQ(w.text()->toRawText(), QStringLiteral("body"));
}

TEST(FormatBar, TextColourPickedWithNoTextStaysForTheNextClick)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    auto* bar = qobject_cast<FormatBar*>(view.slotContent(TarnoEditorView::Slot::formatBar));
    const QColor red(200, 0, 0);
    // The page is empty, so there is no character to carry the colour. It has to be kept in the
    // editor state, and the button must show it too.
    bar->colorButton().colorWell()->takeColorFromPanel(red);
    bar->colorButton().colorWell()->setActive(false);
    WindowHost::turns();
    EXPECT_EQ(host.state().stickyTextColor(), red);
    EXPECT_EQ(bar->colorButton().color(), red);
}

TEST(FormatBar, ControlsThatDoNotFitGoIntoTheOverflowMenu)
{
    // Every control of the row, in order.
    const auto controls = [](FormatBar& bar) {
        // The overflow check below relies on this order matching the row from left to right; a new
        // control belongs at its own place in the list.
        return std::vector<QWidget*>{&bar.undoButton(),  &bar.redoButton(),      &bar.stylePicker(),
                                     &bar.fontPicker(),  &bar.variantPicker(),   &bar.sizePicker(),
                                     &bar.boldButton(),  &bar.italicButton(),    &bar.underlineMenu(),
                                     &bar.colorButton(), &bar.highlightPicker(), &bar.alignmentMenu(),
                                     &bar.listMenu(),    &bar.insertMenu()};
    };
    {
        // The inner scope closes the 1100 wide window before the narrow one is opened.
        BarWindow wide;
        EXPECT_FALSE(wide.bar->overflowButton().isVisible());
        for (QWidget* control : controls(*wide.bar))
            EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
    }

    // The narrowest window.
    BarWindow w({}, 800);
    FormatBar& bar = *w.bar;
    ASSERT_TRUE(bar.overflowButton().isVisible());
    // Both rectangles are in the bar's coordinates, so they can be compared directly with the
    // controls measured in the loop.
    const QRect row(bar.controlRow().mapTo(&bar, QPoint(0, 0)), bar.controlRow().size());
    const QRect more(bar.overflowButton().mapTo(&bar, QPoint(0, 0)), bar.overflowButton().size());
    // A leading part of the row is shown whole; the rest, in the same order,
    // is in the menu; nothing is cut off or lost.
    bool inMenu = false;
    int shown = 0;
    for (QWidget* control : controls(bar)) {
        const QRect at(control->mapTo(&bar, QPoint(0, 0)), control->size());
        // A control counts as in the row only if it is not hidden there and is also the row's
        // direct child. The parent is checked because controls that do not fit are moved into the
        // menu.
        const bool inRow =
            control->isVisibleTo(&bar.controlRow()) && control->parentWidget() == &bar.controlRow();
        if (inRow) {
            // Once one control has been found in the menu, a later one in the row means that the
            // order was broken.
            EXPECT_FALSE(inMenu) << "out of order: " << control->metaObject()->className();
            EXPECT_TRUE(row.contains(at)) << control->metaObject()->className();
            EXPECT_LT(at.right(), more.left());
            ++shown;
        } else {
            inMenu = true;
            EXPECT_TRUE(bar.overflowMenu().isAncestorOf(control)) << control->metaObject()->className();
        }
    }
    // These two make sure that the loop saw both kinds; a row that held everything or almost
    // nothing would otherwise pass.
    EXPECT_GT(shown, 3);
    EXPECT_TRUE(inMenu);
    const QPoint inspectorRight = bar.inspectorButton().mapTo(&bar, QPoint(bar.inspectorButton().width(), 0));
    // The inspector button keeps its place at the right end, one padding from the bar's edge,
    // however many controls are moved away.
    EXPECT_EQ(inspectorRight.x(), bar.width() - FormatBar::rowPadding);
    EXPECT_TRUE(bar.findButton().isVisible());

    // Opened, the menu shows the hidden controls, and they act.
    bar.overflowMenu().popup(bar.overflowButton().mapToGlobal(QPoint(0, bar.overflowButton().height())));
    // The insert menu is the last control of the row, so it is among the hidden ones whenever
    // there are any.
    WindowHost::turns();
    EXPECT_TRUE(bar.insertMenu().isVisible());
    bar.overflowMenu().close();
    // The link form hangs from the button that holds the insert menu.
    w.view->editorActions().showLinkPopover();
    WindowHost::turns();
    ASSERT_TRUE(bar.linkPopover().isVisible());
    const QPoint moreBottom = bar.overflowButton().mapToGlobal(QPoint(0, bar.overflowButton().height()));
    // The form must open at the button's bottom edge or below it, with one pixel of tolerance.
    EXPECT_GE(bar.linkPopover().geometry().top(), moreBottom.y() - 1);
    bar.linkPopover().close();

    // Wide again, every control is back in the row.
    w.view->window()->resize(1200, w.view->window()->height());
    // Growing from 800 to 1200 has to reverse the move: every control gets its place in the row
    // back and the overflow button disappears.
    WindowHost::turns();
    EXPECT_FALSE(bar.overflowButton().isVisible());
    for (QWidget* control : controls(bar))
        EXPECT_TRUE(control->isVisible()) << control->metaObject()->className();
}

TEST(FormatBar, ButtonLooks)
{
    // The button is used without a window or a bar, so hover is produced by sending it the enter
    // and leave events directly.
    FormatBarButton button(QStringLiteral("bold"), QStringLiteral("Bold"));
    // At rest the background is fully transparent and lets the bar show through.
    EXPECT_EQ(button.backgroundColor().alpha(), 0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&button, &enter);
    const QColor hovered = button.backgroundColor();
    EXPECT_EQ(hovered.alpha(), 255);
    EXPECT_NE(hovered, SuiteTheme::windowBg().resolved(&button)) << "the bar's own colour hides the hover";
    button.setActive(true);
    EXPECT_NEAR(button.backgroundColor().alphaF(), 0.1, 0.01);
    // rgb() leaves out the transparency, so this says that the active tint is the symbol's own
    // colour, drawn at about a tenth of its strength.
    EXPECT_EQ(button.foregroundColor().rgb(), button.backgroundColor().rgb());
    // The pointer leaves while the button is active, and the active tint must remain. The tint is
    // therefore checked both with the pointer over the button and without it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&button, &leave);
    EXPECT_NEAR(button.backgroundColor().alphaF(), 0.1, 0.01) << "active wins over hover";
    button.setDim(true);
    EXPECT_DOUBLE_EQ(button.drawnOpacity(), 0.35);
    // Refusing the focus is what lets a click on the button leave the caret and the keyboard in
    // the page.
    EXPECT_EQ(button.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(button.size(), QSize(30, 30));
}

TEST(FormatBarInsertMenu, EntriesAndWhatTheyDo)
{
    BarWindow w(QStringLiteral("text"));
    QMenu* menu = w.bar->insertMenu().menu();
    // Section headings are actions of the same menu, recognised by the start of their object name,
    // so that prefix has to stay on every heading.
    QStringList sections;
    for (QAction* action : menu->actions())
        if (action->objectName().startsWith(QStringLiteral("section ")))
            sections << action->text();
    EXPECT_EQ(sections, (QStringList{"Insert", "Document", "View", "Review"}));

    // Separators are left out, so the lists below compare only the titles a user can read, in menu
    // order.
    const auto titles = [&](const QString& submenu) {
        QStringList out;
        for (QAction* action : w.bar->entry(submenu)->menu()->actions())
            if (!action->isSeparator())
                out << action->text();
        return out;
    };
    EXPECT_EQ(titles(QStringLiteral("tableMenu")),
              (QStringList{"2 x 2", "3 x 3", "4 x 4", "5 x 5", "3 x 2", "2 x 4"}));
    EXPECT_EQ(titles(QStringLiteral("tableStyleMenu")),
              (QStringList{"Plain", "Grid Light", "Grid Medium", "Striped Rows", "Striped Blue",
                           "Bold Header", "Minimal"}));
    EXPECT_EQ(titles(QStringLiteral("textWrappingMenu")),
              (QStringList{"Inline with Text", "Break from Text", "Wrap Around", "Behind Text"}));
    // No two entries of one menu share a title.
    const std::function<void(QMenu*)> distinct = [&distinct](QMenu* shown) {
        // The list of seen titles is new for each menu, so the same title may appear in two
        // different submenus. The function is held in a std::function so that it can call itself
        // on them.
        QStringList seen;
        for (QAction* action : shown->actions()) {
            if (action->isSeparator() || action->objectName().startsWith(QStringLiteral("section ")))
                continue;
            EXPECT_FALSE(seen.contains(action->text())) << action->text().toStdString();
            seen << action->text();
            if (action->menu())
                distinct(action->menu());
        }
    };
    distinct(menu);
    EXPECT_EQ(w.bar->entry(QStringLiteral("insertImage"))->text(), QStringLiteral("Image"));
    EXPECT_EQ(w.bar->entry(QStringLiteral("imageLayoutMenu"))->text(), QStringLiteral("Image Layout"));
    // Shown with its ampersand, not as a mnemonic.
    EXPECT_EQ(w.bar->entry(QStringLiteral("headersFooters"))->iconText(),
              QStringLiteral("Headers & Footers"));

    // The title gives rows first and columns second, so "3 x 2" must make three rows of two.
    w.trigger(QStringLiteral("table 3 x 2"));
    QTextCursor probe(w.text());
    QTextTable* table = nullptr;
    // The cursor walks through the text one character at a time until it stands in a table.
    // Outside one, currentTable() is null and the walk goes on to the end.
    for (; !probe.atEnd() && !table; probe.movePosition(QTextCursor::NextCharacter))
        table = probe.currentTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 2);
}

TEST(FormatBarInsertMenu, ImageSizesAndOriginalSize)
{
    BarWindow w(QStringLiteral("picture"));
    // The picture is 80 by 40 pixels, and its width of 80 is what Original Size has to restore at
    // the end.
    QImage pixels(80, 40, QImage::Format_RGB32);
    pixels.fill(Qt::darkCyan);
    const QString path = w.host.path(QStringLiteral("picture.png"));
    ASSERT_TRUE(pixels.save(path));
    RichTextCommands::insertImage(path);
    WindowHost::turns();
    // The first fragment with a width property is taken as the picture. With none, the returned
    // size is invalid, which the assertion below catches.
    const auto pictureSize = [&] {
        for (QTextBlock block = w.text()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().hasProperty(QTextFormat::ImageWidth)) {
                    const QTextFormat format = it.fragment().charFormat();
                    return QSizeF(format.doubleProperty(QTextFormat::ImageWidth),
                                  format.doubleProperty(QTextFormat::ImageHeight));
                }
        return QSizeF();
    };
    const QSizeF inserted = pictureSize();
    ASSERT_TRUE(inserted.isValid());
    // The caret goes back into the picture's paragraph.
    QTextCursor back = w.page()->textCursor();
    back.movePosition(QTextCursor::PreviousBlock);
    w.page()->setTextCursor(back);
    WindowHost::turns();

    // Larger multiplies the width by 1.25 and Smaller undoes exactly that: 80 would become 100 and
    // then 80 again.
    w.trigger(QStringLiteral("makeLarger"));
    EXPECT_NEAR(pictureSize().width(), inserted.width() * 1.25, 0.5);
    w.trigger(QStringLiteral("makeSmaller"));
    EXPECT_NEAR(pictureSize().width(), inserted.width(), 0.5);
    // One more step down makes the size differ from the picture's own, so that Original Size has
    // something to change.
    w.trigger(QStringLiteral("makeSmaller"));
    w.trigger(QStringLiteral("originalSize"));
    EXPECT_NEAR(pictureSize().width(), 80, 0.5) << "Original Size is the picture's own size";
}

TEST(FormatBarInsertMenu, ViewAndInspectorEntries)
{
    BarWindow w(QStringLiteral("First"));
    EditorState& s = w.host.state();
    // The outline lists headings, so the first paragraph is made one before the outline is opened.
    RichTextCommands::applyParagraphStyle(QStringLiteral("Heading 1"));
    // The new paragraph copies the block and character formats of the first, which makes it a
    // heading without running a command or moving the page's caret.
    const auto addHeading = [&] {
        QTextCursor end(w.text());
        end.movePosition(QTextCursor::End);
        end.insertBlock(w.text()->begin().blockFormat(), w.text()->begin().charFormat());
        end.insertText(QStringLiteral("Second"));
    };

    QAction* outline = w.bar->entry(QStringLiteral("outline"));
    EXPECT_EQ(outline->text(), QStringLiteral("Show Outline"));
    w.trigger(QStringLiteral("outline"));
    EXPECT_TRUE(s.showOutlineSidebar());
    EXPECT_EQ(outline->text(), QStringLiteral("Hide Outline"));
    ASSERT_EQ(w.view->outlineEntries().size(), 1u);
    // The second heading is added while the outline is open. Hiding must leave the old list of one
    // entry alone, and only the next showing may collect both.
    addHeading();
    w.trigger(QStringLiteral("outline"));
    EXPECT_FALSE(s.showOutlineSidebar());
    EXPECT_EQ(w.view->outlineEntries().size(), 1u) << "hiding rebuilt the outline";
    w.trigger(QStringLiteral("outline"));
    EXPECT_EQ(w.view->outlineEntries().size(), 2u) << "showing did not rebuild the outline";

    // The starting state is mixed on purpose: the panel is closed, the paragraph section open and
    // the statistics closed. Word Count must open what it needs and leave the open sections open.
    s.setShowInspector(false);
    s.setShowParagraphSection(true);
    s.setShowDocStatsSection(false);
    w.trigger(QStringLiteral("wordCount"));
    EXPECT_TRUE(s.showInspector());
    EXPECT_TRUE(s.showDocStatsSection());
    EXPECT_TRUE(s.showParagraphSection());
    EXPECT_TRUE(s.showPageSetupSection());

    // The same is asked of Page Setup, and here the panel itself must be revealed in the window
    // besides the flag being set.
    s.setShowInspector(false);
    s.setShowPageSetupSection(false);
    w.trigger(QStringLiteral("pageSetup"));
    EXPECT_TRUE(s.showInspector());
    EXPECT_TRUE(s.showPageSetupSection());
    EXPECT_TRUE(w.view->chromeSlot(TarnoEditorView::Slot::inspector).isRevealed());
}

TEST(FormatBarInsertMenu, SectionEntriesScrollTheInspectorToTheirSection)
{
    // A short window with every section open: the lower sections lie below
    // the panel's bottom edge until it scrolls.
    BarWindow w(QStringLiteral("Some words to count."));
    // At 460 high the panel cannot hold all its open sections, which is what makes scrolling
    // necessary.
    w.view->resize(1100, 460);
    EditorState& s = w.view->state();
    // The setters share one signature, so they are called in turn through member pointers. The
    // statistics section is not among them because each round below sets it itself.
    for (auto set : {&EditorState::setShowSelectionSection, &EditorState::setShowParagraphSection,
                     &EditorState::setShowPageSetupSection, &EditorState::setShowHeaderFooterSection,
                     &EditorState::setShowWritingSection})
        (s.*set)(true);
    s.setShowInspector(true);
    WindowHost::turns();
    auto* inspector = w.view->findChild<Inspector*>();
    ASSERT_NE(inspector, nullptr);
    // A section counts as shown when the first 20 pixels below its top edge lie inside the
    // viewport, enough for its heading; the rest of it may still be cut off.
    const auto shownTitle = [&](Inspector::Section which) {
        const QWidget& section = inspector->section(which);
        const QPoint top = section.mapTo(inspector->viewport(), QPoint(0, 0));
        return top.y() >= 0 && top.y() + 20 <= inspector->viewport()->height();
    };
    const struct
    {
        const char* entry;
        Inspector::Section section;
    } cases[] = {{"wordCount", Inspector::Section::docStats},
                 {"headersFooters", Inspector::Section::headerFooter}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Each round closes the statistics section and scrolls back to the top, so the second case
        // does not profit from where the first one left the panel.
        s.setShowDocStatsSection(false);
        inspector->verticalScrollBar()->setValue(0);
        WindowHost::turns();
        // These two guard the test itself: the panel must be able to scroll and the section must
        // be out of sight, or the final check would pass without any scrolling.
        ASSERT_GT(inspector->verticalScrollBar()->maximum(), 0) << "the sections fit the panel";
        ASSERT_FALSE(shownTitle(c.section));
        w.trigger(QString::fromLatin1(c.entry));
        WindowHost::turns();
        EXPECT_TRUE(shownTitle(c.section));
    }
}

// The link form, opened through the window's action as the menus do.
struct LinkCase
{
    const char* name;
    const char* text;
    // Equal values mean a bare caret. The form then inserts a new link instead of linking existing
    // text, and shows other fields.
    int from, to;        // selection when the form opens
    const char* url;     // typed
    const char* display; // typed; null leaves the field alone
    const char* button;  // "apply", "cancel", "outside"
    const char* expectedText;
    int probe; // where the link is looked for afterwards
    // An empty string means that no link may be found at the probed character.
    const char* expectedHref;
};

TEST(LinkPopover, Cases)
{
    const LinkCase cases[] = {
        {"selection linked with the trimmed url", "see here", 4, 8, " example.org\n", nullptr, "apply",
         "see here", 5, "https://example.org"},
        {"mailto kept", "mail", 0, 4, "mailto:a@b.c", nullptr, "apply", "mail", 1, "mailto:a@b.c"},
        {"blank url changes nothing", "text", 0, 4, "   ", nullptr, "apply", "text", 1, ""},
        {"spaces as display text pass none", "go ", 3, 3, "example.org", "   ", "apply", "go example.org", 4,
         "https://example.org"},
        {"display text at a caret", "go ", 3, 3, "example.org", " Example ", "apply", "go Example", 4,
         "https://example.org"},
        {"cancel runs nothing", "text", 0, 4, "example.org", nullptr, "cancel", "text", 1, ""},
        {"a click outside runs nothing", "text", 0, 4, "example.org", nullptr, "outside", "text", 1, ""},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case has its own window, so text left in the form's fields cannot reach the next
        // one.
        BarWindow w(QString::fromUtf8(c.text));
        w.select(c.from, c.to);
        w.view->editorActions().showLinkPopover();
        LinkPopover& form = w.bar->linkPopover();
        ASSERT_TRUE(form.isVisible());
        // The selection decides the form's shape: with one, a note replaces the display field;
        // without one, the field is there to name the new link.
        const bool selected = c.from != c.to;
        EXPECT_EQ(form.title().text(), selected ? "Link Selected Text" : "Insert Link");
        EXPECT_EQ(form.note().isVisibleTo(&form), selected);
        EXPECT_EQ(form.displayField().isVisibleTo(&form), !selected);
        EXPECT_FALSE(form.removeButton().isVisibleTo(&form));
        // The address field starts with the scheme already filled in. setText() below replaces it,
        // so the cases also cover addresses without a scheme.
        EXPECT_EQ(form.urlField().text(), QStringLiteral("https://"));
        form.urlField().setText(QString::fromUtf8(c.url));
        if (c.display)
            form.displayField().setText(QString::fromUtf8(c.display));
        // The caret moves before applying: the range saved at opening counts.
        w.select(0, 0);
        // The three ways to leave the form share the checks that follow: it must be closed, and
        // the text and link must be as listed.
        const QString button = QString::fromUtf8(c.button);
        if (button == QLatin1String("apply"))
            form.applyButton().click();
        else if (button == QLatin1String("cancel"))
            form.cancelButton().click();
        else
            // Through the window system, as a real click outside the form.
            QTest::mouseClick(w.view->windowHandle(), Qt::LeftButton, {}, QPoint(400, 400));
        WindowHost::turns();
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(w.text()->toRawText(), QString::fromUtf8(c.expectedText));
        EXPECT_EQ(w.formatAt(c.probe).anchorHref(), QString::fromUtf8(c.expectedHref));
        // After cancelling or clicking outside, the address must still be in the field as it was
        // typed, surrounding blanks included.
        if (button != QLatin1String("apply"))
            EXPECT_EQ(form.urlField().text(), QString::fromUtf8(c.url)) << "the inputs were not kept";
    }
}

// The form by keyboard alone: Return in a field applies, Tab reaches the
// buttons and Return on one presses it, Escape closes running nothing.
TEST(LinkPopover, ReturnAppliesTabReachesTheButtonsAndEscapeCancels)
{
    // The key goes to whatever has the focus inside the form at that moment, so a list of keys
    // follows the form's own Tab order.
    const auto key = [](LinkPopover& form, Qt::Key pressed) {
        QWidget* focus = form.focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, pressed);
        WindowHost::turns();
    };
    const struct
    {
        const char* name;
        int from, to;
        // With text selected the display field is hidden, so one Tab from the address reaches
        // Cancel and two reach Apply. At a caret the first Tab stops in the display field.
        std::vector<Qt::Key> keys; // after typing the address
        const char* expectedHref;
    } cases[] = {
        {"Return in the URL field", 0, 4, {Qt::Key_Return}, "https://example.org"},
        {"Return in the display field", 5, 5, {Qt::Key_Tab, Qt::Key_Return}, "https://example.org"},
        {"Tab to Apply, then Return",
         0,
         4,
         {Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return},
         "https://example.org"},
        {"Tab to Cancel, then Return", 0, 4, {Qt::Key_Tab, Qt::Key_Return}, ""},
        {"Escape", 0, 4, {Qt::Key_Escape}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BarWindow w(QStringLiteral("text here"));
        w.select(c.from, c.to);
        w.view->editorActions().showLinkPopover();
        LinkPopover& form = w.bar->linkPopover();
        ASSERT_TRUE(form.isVisible());
        // The key lists count from the address field, so the form has to open with the focus
        // there.
        ASSERT_EQ(form.focusWidget(), &form.urlField());
        QTest::keyClicks(&form.urlField(), QStringLiteral("example.org"));
        for (const Qt::Key pressed : c.keys)
            key(form, pressed);
        EXPECT_FALSE(form.isVisible());
        // At a caret the new link begins exactly at that position, so with 5 the character at 5 is
        // read. For the selection from 0 to 4 the probe is 1, inside "text".
        const int probe = c.from == c.to ? c.from : c.from + 1;
        EXPECT_EQ(w.formatAt(probe).anchorHref(), QString::fromLatin1(c.expectedHref));
    }
}

// A new table as the window inserts it, keys pressed in the page.
struct TableWindow : BarWindow
{
    // The table goes in at the end of "before", with three rows and two columns. It is then looked
    // up among the root frame's children, taking the first that is a table; tests assert that one
    // was found.
    TableWindow() : BarWindow(QStringLiteral("before"))
    {
        QTextCursor end(text());
        end.movePosition(QTextCursor::End);
        page()->setTextCursor(end);
        RichTextCommands::insertTable(3, 2);
        WindowHost::turns();
        for (QTextFrame* frame : text()->rootFrame()->childFrames())
            table = table ? table : qobject_cast<QTextTable*>(frame);
    }
    // The span from a cell's first to its last position is exactly its content, so an empty cell
    // gives an empty string.
    QString cellText(int row, int column) const
    {
        const QTextTableCell cell = table->cellAt(row, column);
        QTextCursor cursor(text());
        cursor.setPosition(cell.firstPosition());
        cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    }
    // The caret goes before the cell's first character, so keys typed into a filled cell come in
    // front of its text.
    void caretIn(int row, int column)
    {
        QTextCursor caret(text());
        caret.setPosition(table->cellAt(row, column).firstPosition());
        page()->setTextCursor(caret);
        WindowHost::turns();
    }
    // Keys are sent to the window and not to the page item, so they take the same route as real
    // typing, including any handling on the way.
    void keys(const QString& typed) { test::typeIn(view->windowHandle(), typed); }
    void key(Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view->windowHandle(), pressed, modifiers);
        WindowHost::turns();
    }
    // The selection as the cell it covers, or (-1, -1).
    std::pair<int, int> selectedCell() const
    {
        // The start of the selection names the cell, and the end must be that cell's last
        // position. In an empty cell both positions are the same, so a bare caret there also
        // counts as covering it.
        const QTextCursor selection = page()->textCursor();
        const QTextTableCell cell = table->cellAt(selection.selectionStart());
        if (!cell.isValid() || selection.selectionEnd() != cell.lastPosition())
            return {-1, -1};
        return {cell.row(), cell.column()};
    }
    QTextTable* table = nullptr;
};

TEST(TableKeys, ShiftTabSelectsThePreviousCellAndStaysInTheFirst)
{
    TableWindow w;
    ASSERT_TRUE(w.table);
    // Cell (1, 1) is given some text so that selecting it differs from merely standing in it. From
    // (2, 0) the step back has to cross into the row above.
    w.caretIn(1, 1);
    w.keys(QStringLiteral("r6"));
    w.caretIn(2, 0);
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.selectedCell(), std::make_pair(1, 1)) << "back over the row's start";
    // The next key replaces what the step selected.
    w.keys(QStringLiteral("S"));
    EXPECT_EQ(w.cellText(1, 1), QStringLiteral("S"));
    // The caret now stands behind the typed "S". The step goes to the empty cell (1, 0), and
    // leaving must not alter the text just entered.
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.selectedCell(), std::make_pair(1, 0));
    EXPECT_EQ(w.cellText(1, 1), QStringLiteral("S"));

    // There is no cell before the first. The key must leave the caret where it is, add no row and
    // not reach the text in front of the table.
    w.caretIn(0, 0);
    const int rows = w.table->rows();
    w.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(w.page()->textCursor().position(), w.table->cellAt(0, 0).firstPosition());
    EXPECT_EQ(w.table->rows(), rows);
    EXPECT_EQ(w.text()->toPlainText().left(6), QStringLiteral("before"));
}

TEST(TableInsert, ANewCellHoldsOnlyWhatIsTypedOnTheScreenAndInTheSavedFile)
{
    TableWindow w;
    ASSERT_TRUE(w.table);
    // Only the heading row comes with words in it. The body cells must be really empty, without
    // even a space as filler.
    EXPECT_EQ(w.cellText(0, 0), QStringLiteral("Header"));
    EXPECT_EQ(w.cellText(1, 0), QString());
    w.caretIn(1, 0);
    w.keys(QStringLiteral("aa"));
    // Tab into a cell of a row the key adds.
    w.caretIn(2, 1);
    // Cell (2, 1) is the last of the three rows, so Tab adds a fourth and goes on to (3, 0), where
    // "bb" is typed.
    w.key(Qt::Key_Tab);
    w.keys(QStringLiteral("bb"));
    WindowHost::turns();
    ASSERT_EQ(w.table->rows(), 4);
    EXPECT_EQ(w.cellText(1, 0), QStringLiteral("aa"));
    EXPECT_EQ(w.cellText(3, 0), QStringLiteral("bb"));
    EXPECT_EQ(w.cellText(1, 1), QString());
    // Typed in the cell text's own size.
    EXPECT_EQ(w.formatAt(w.table->cellAt(1, 0).firstPosition()).fontPointSize(), 12);

    TarnoDocument& document = *w.host.document;
    document.changeCount += 1;
    // The document's snapshot is written as a docx file wrapper and read into a second document,
    // so the checks below see what was saved and not the text still in the editor.
    const TarnoDocument reopened(ReadConfiguration{
        ContentType::docx(), document.snapshot().fileWrapper(ContentType::docx()), QStringLiteral("t.docx")});
    QTextTable* saved = nullptr;
    for (QTextFrame* frame : reopened.attributedText->rootFrame()->childFrames())
        saved = saved ? saved : qobject_cast<QTextTable*>(frame);
    ASSERT_TRUE(saved);
    // This is the same reading as cellText, but over the reopened document, whose text must stay
    // alive while the cursor and the table pointer are in use.
    const auto savedText = [&](int row, int column) {
        const QTextTableCell cell = saved->cellAt(row, column);
        QTextCursor cursor(reopened.attributedText.get());
        cursor.setPosition(cell.firstPosition());
        cursor.setPosition(cell.lastPosition(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    EXPECT_EQ(savedText(1, 0), QStringLiteral("aa"));
    EXPECT_EQ(savedText(3, 0), QStringLiteral("bb"));
    EXPECT_EQ(savedText(1, 1), QString());
}

// A triple click in a table cell selects the cell's paragraph; the link
// goes on the cell's words only, as Bold does.
TEST(LinkPopover, ALinkOnATripleClickedCellStaysInThatCell)
{
    BarWindow w(QStringLiteral("before"));
    QTextCursor end(w.text());
    end.movePosition(QTextCursor::End);
    w.page()->setTextCursor(end);
    RichTextCommands::insertTable(1, 2);
    WindowHost::turns();
    QTextTable* table = nullptr;
    for (QTextCursor probe(w.text()); !probe.atEnd() && !table;
         probe.movePosition(QTextCursor::NextCharacter))
        table = probe.currentTable();
    ASSERT_NE(table, nullptr);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("first cell"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("second"));
    // Both positions are read only after the two cells are filled, because text inserted in the
    // first cell moves the second one along.
    const int first = table->cellAt(0, 0).firstPosition();
    const int second = table->cellAt(0, 1).firstPosition();

    w.tripleClick(first + 2);
    ASSERT_TRUE(w.page()->textCursor().hasSelection());
    // The selection must begin at the cell's first character. Its end is left unchecked here,
    // since the point is that the link stops at the cell's words wherever the selection ends.
    ASSERT_EQ(w.page()->textCursor().selectionStart(), first);
    w.view->editorActions().showLinkPopover();
    LinkPopover& form = w.bar->linkPopover();
    ASSERT_TRUE(form.isVisible());
    form.urlField().setText(QStringLiteral("example.org"));
    form.applyButton().click();
    WindowHost::turns();

    // The last position lies just behind the cell's last character, so the loop covers "first
    // cell" completely and stops before the boundary to the next cell.
    const int firstEnd = table->cellAt(0, 0).lastPosition();
    for (int k = first; k < firstEnd; ++k)
        EXPECT_EQ(w.formatAt(k).anchorHref(), QStringLiteral("https://example.org")) << k;
    // A link that ran over the boundary would appear on the characters of "second".
    for (int k = second; k < table->cellAt(0, 1).lastPosition(); ++k)
        EXPECT_TRUE(w.formatAt(k).anchorHref().isEmpty()) << k;
    // The caret stays at the end of the linked words, in their cell.
    EXPECT_EQ(w.page()->textCursor().position(), firstEnd);
}

TEST(LinkPopover, AtALinkShowsItsUrlAndRemoveLinkRemovesIt)
{
    BarWindow w(QStringLiteral("a link here"));
    QTextCursor link(w.text());
    // Positions 2 to 6 hold the word "link". The caret is then put inside it at 3 with nothing
    // selected, so the form has to find the link from the caret alone.
    link.setPosition(2);
    link.setPosition(6, QTextCursor::KeepAnchor);
    QTextCharFormat anchor;
    anchor.setAnchor(true);
    anchor.setAnchorHref(QStringLiteral("https://example.org"));
    link.mergeCharFormat(anchor);
    w.select(3, 3);
    w.view->editorActions().showLinkPopover();
    LinkPopover& form = w.bar->linkPopover();
    EXPECT_EQ(form.urlField().text(), QStringLiteral("https://example.org"));
    // The form keeps the shape it has at a caret, with an empty display field, and adds the Remove
    // button that it hides where there is no link.
    EXPECT_TRUE(form.displayField().isVisibleTo(&form));
    EXPECT_TRUE(form.displayField().text().isEmpty());
    ASSERT_TRUE(form.removeButton().isVisibleTo(&form));
    form.removeButton().click();
    WindowHost::turns();
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(w.formatAt(3).anchorHref().isEmpty());
}

TEST(CommentPopover, OpensOnlyForASelectionAndABlankCommentClosesIt)
{
    BarWindow w(QStringLiteral("comment me"));
    CommentPopover& form = w.bar->commentPopover();
    // The caret stands at the start with nothing selected, so the entry has nothing to attach a
    // comment to and must not open the form.
    w.trigger(QStringLiteral("addComment"));
    EXPECT_FALSE(form.isVisible());

    w.select(0, 7);
    w.trigger(QStringLiteral("addComment"));
    ASSERT_TRUE(form.isVisible());
    EXPECT_TRUE(form.commentField().toPlainText().isEmpty());
    EXPECT_EQ(form.commentField().width(), CommentPopover::fieldWidth);
    EXPECT_GE(form.commentField().height(), CommentPopover::fieldMinimumHeight);
    form.commentField().setPlainText(QStringLiteral(" \n "));
    // The document's revision grows with every change, formatting included. An equal number
    // afterwards shows that the blank comment left no trace at all.
    const int revision = w.text()->revision();
    form.addButton().click();
    WindowHost::turns();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(w.text()->revision(), revision);
}

TEST(CommentPopover, AddShowsTheCardAtOnceOnlyWhileThePanelIsShown)
{
    BarWindow w(QStringLiteral("one two three"));
    CommentPopover& form = w.bar->commentPopover();
    // One complete pass through the form: select, open, type, add. An assertion that fails in here
    // ends only this pass, not the test.
    const auto add = [&](int from, int to, const QString& text) {
        w.select(from, to);
        w.trigger(QStringLiteral("addComment"));
        ASSERT_TRUE(form.isVisible());
        form.commentField().setPlainText(text);
        form.addButton().click();
        WindowHost::turns();
        EXPECT_FALSE(form.isVisible());
    };
    add(0, 3, QStringLiteral("  first note\n"));
    // The keys typed next reach the page.
    EXPECT_EQ(QApplication::focusWidget(), w.view->pageView());
    EXPECT_TRUE(w.page()->hasFocus());
    // The document already holds the comment, with its surrounding blanks removed, while the
    // panel's list is still empty because the panel is not shown.
    EXPECT_TRUE(w.view->commentsList().empty()) << "the hidden panel was rebuilt";
    ASSERT_EQ(commentEntries(*w.text()).size(), 1u);
    EXPECT_EQ(commentEntries(*w.text()).front().text, QStringLiteral("first note"));

    // Opening the panel must collect the comment added while it was hidden. From then on, adding
    // another on "two" must bring the list to two without reopening it.
    w.view->editorActions().toggleCommentsSidebar();
    ASSERT_EQ(w.view->commentsList().size(), 1u);
    add(4, 7, QStringLiteral("second"));
    EXPECT_EQ(w.view->commentsList().size(), 2u);
}

} // namespace
} // namespace tarno
