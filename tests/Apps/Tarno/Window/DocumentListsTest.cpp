/*
 * Checks how a document's text becomes the outline and comment lists, and how the window's side
 * panels act on those lists. The list tests call outlineEntries() and commentEntries() on a bare
 * QTextDocument, while the panel tests go through a whole window from WindowHost. Headings and
 * comments are plain character-format properties here: the helpers below write them and the code
 * under test reads them back. The lists are snapshots, so after an edit made through a cursor the
 * tests call refreshComments(), open the panel or click refresh before they read them.
 */
#include "Window/DocumentLists.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Window/CommentsSidebar.h"
#include "Window/OutlineSidebar.h"
#include "Window/TarnoEditorActions.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

// Appends a paragraph whose characters carry `format`.
void addParagraph(QTextDocument& document, const QString& text, const QTextCharFormat& format = {})
{
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    // A new QTextDocument already holds one empty block. The first paragraph fills it, so row 0
    // starts at position 0 with no blank block before it.
    if (!document.isEmpty())
        cursor.insertBlock();
    cursor.insertText(text, format);
}

// The style name sits on the characters, not on the block format, and no font is set. A paragraph
// made with this can count as a heading by its name alone.
QTextCharFormat styled(const QString& name)
{
    QTextCharFormat format;
    setValue(format, TextKeys::paragraphStyleName, name);
    return format;
}

// Sets the weight in both cases, so a plain row is explicitly Normal rather than merely lacking a
// weight.
QTextCharFormat font(double points, bool bold)
{
    QTextCharFormat format;
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    return format;
}

// Marks [from, to) as a comment the way the renderer does.
void comment(QTextDocument& document, int from, int to, const QString& text, const QString& id = {})
{
    // Merging keeps the properties the range already has, such as a style name or bold. Without an
    // id the commentId property stays absent, which is how the tests get a comment that has to be
    // found by its place.
    QTextCursor cursor(&document);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    setValue(format, TextKeys::comment, text);
    if (!id.isEmpty())
        setValue(format, TextKeys::commentId, id);
    format.setFontUnderline(true);
    format.setUnderlineColor(commentUnderlineColor());
    format.setBackground(commentHighlightColor());
    cursor.mergeCharFormat(format);
}

// Two rules are tested together. An exactly matching style name decides the level; otherwise bold
// text of at least 14 points counts, with 20 giving level 1, 18 and 16 level 2, and 14 level 3.
TEST(OutlineList, HeadingsByStyleNameOrBoldFont)
{
    QTextDocument document;
    // A regular 12 point default keeps the font rule from firing on rows that carry only a style
    // name.
    document.setDefaultFont(QFont(QStringLiteral("Sans"), 12));
    const QString sixty(60, QLatin1Char('x'));
    const QString sixtyOne(61, QLatin1Char('y'));
    const struct
    {
        const char* name;
        QString text;
        QTextCharFormat format;
        int level; // 0: not listed
    } rows[] = {
        {"Title", QStringLiteral("Title text"), styled(QStringLiteral("Title")), 1},
        {"Heading 1", QStringLiteral("One"), styled(QStringLiteral("Heading 1")), 1},
        {"Heading 4", QStringLiteral("Four"), styled(QStringLiteral("Heading 4")), 4},
        {"only spaces", QStringLiteral("   "), styled(QStringLiteral("Heading 2")), 0},
        {"bold 20", QStringLiteral("Big"), font(20, true), 1},
        {"bold 18", QStringLiteral("Eighteen"), font(18, true), 2},
        {"bold 14", QStringLiteral("Fourteen"), font(14, true), 3},
        {"bold 13.5", QStringLiteral("Small"), font(13.5, true), 0},
        {"plain 24", QStringLiteral("Plain"), font(24, false), 0},
        {"another style with a bold font", QStringLiteral("Body bold"),
         [] {
             // "Body" names no heading, so the font decides: bold 16 falls between the 14 and 18
             // rows and gets level 2.
             QTextCharFormat f = font(16, true);
             setValue(f, TextKeys::paragraphStyleName, QStringLiteral("Body"));
             return f;
         }(),
         2},
        {"letter case differs: font rule", QStringLiteral("lower"),
         [] {
             // The name misses because of its small h, and plain 12 point text fails the font rule
             // as well, so the row is not listed.
             QTextCharFormat f = font(12, false);
             setValue(f, TextKeys::paragraphStyleName, QStringLiteral("heading 1"));
             return f;
         }(),
         0},
        {"60 characters stay whole", sixty, styled(QStringLiteral("Heading 2")), 2},
        {"61 characters are cut", sixtyOne, styled(QStringLiteral("Heading 3")), 3},
        {"leading spaces", QStringLiteral("  Spaced  "), styled(QStringLiteral("Heading 2")), 2},
    };
    // Start position of each row's block, with one position taken by each paragraph break: "Title
    // text" is 10 characters, so the first rows start at 0, 11, 15 and 20.
    std::vector<int> starts;
    for (const auto& row : rows) {
        addParagraph(document, row.text, row.format);
        starts.push_back(document.lastBlock().position());
    }
    const std::vector<OutlineEntry> entries = outlineEntries(document);
    // Index of the next expected entry. It moves on only for listed rows, so the entries must come
    // in document order.
    size_t next = 0;
    for (size_t k = 0; k < std::size(rows); ++k) {
        SCOPED_TRACE(rows[k].name);
        if (rows[k].level == 0) {
            // A row that must be absent is looked for by its start position, across the whole
            // list.
            for (const OutlineEntry& entry : entries)
                EXPECT_NE(entry.charLocation, starts[k]);
            continue;
        }
        ASSERT_LT(next, entries.size());
        const OutlineEntry& entry = entries[next++];
        EXPECT_EQ(entry.level, rows[k].level);
        EXPECT_EQ(entry.charLocation, starts[k]);
    }
    // Entries left over here would be headings that no row asked for.
    EXPECT_EQ(next, entries.size());
    // Ten rows are listed and the ASSERT_LT above ends the test when one is missing, so indexes 7
    // to 9 exist here.
    EXPECT_EQ(entries[7].title, QString(60, QLatin1Char('x')));
    // The dots count towards the limit of 60: 57 characters plus three.
    EXPECT_EQ(entries[8].title, QString(57, QLatin1Char('y')) + QStringLiteral("..."));
    // Only the title is trimmed; the loop above has already checked that charLocation stays at the
    // block start, before the two spaces.
    EXPECT_EQ(entries[9].title, QStringLiteral("Spaced"));
    // Every rebuild gives new ids.
    EXPECT_NE(outlineEntries(document)[0].id, entries[0].id);
}

TEST(CommentList, ExcerptsRunsAndIds)
{
    QTextDocument document;
    const QString sixty(60, QLatin1Char('a'));
    // The a's fill [0, 60), the space is at 60 and the b's fill [61, 122), which gives the two
    // comment ranges below.
    addParagraph(document,
                 sixty + QStringLiteral(" ") + QString(61, QLatin1Char('b')) + QStringLiteral(" plain"));
    comment(document, 0, 60, QStringLiteral("exactly sixty"), QStringLiteral("c1"));
    comment(document, 61, 122, QStringLiteral("sixty-one"), QStringLiteral("c2"));
    // An emoji whose pair straddles the 60th unit.
    addParagraph(document, QString(59, QLatin1Char('e')) + QStringLiteral("\U0001F600tail"));
    // Start of the second paragraph, which holds the third comment. Its 65 units are 59 e's, two
    // for the emoji and four for "tail".
    const int third = document.lastBlock().position();
    comment(document, third, third + 65, QStringLiteral("emoji"));

    const std::vector<CommentEntry> entries = commentEntries(document);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].excerpt, sixty);
    EXPECT_EQ(entries[0].id, QStringLiteral("c1"));
    // Unlike outline titles, an excerpt keeps 60 characters and adds the dots after them.
    EXPECT_EQ(entries[1].excerpt, QString(60, QLatin1Char('b')) + QStringLiteral("..."));
    EXPECT_EQ(entries[1].charLocation, 61);
    // Cutting at 60 units would leave half of the surrogate pair, so the whole emoji is dropped
    // and 59 characters remain.
    EXPECT_EQ(entries[2].excerpt, QString(59, QLatin1Char('e')) + QStringLiteral("..."));
    EXPECT_FALSE(entries[2].hasStoredId);
    // A comment without a stored id gets a fresh one on each call, so such an id can't be used to
    // find it again in a later list.
    EXPECT_NE(commentEntries(document)[2].id, entries[2].id);
}

TEST(CommentList, AdjacentEqualCommentsAndSplitPiecesAreOneCard)
{
    QTextDocument document;
    addParagraph(document, QStringLiteral("one two three four"));
    comment(document, 0, 7, QStringLiteral("note"), QStringLiteral("n1"));
    // Bold in the middle splits the run's formatting, not the comment.
    QTextCursor cursor(&document);
    cursor.setPosition(2);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    // Uncommented text typed into the middle parts it in two.
    cursor.setPosition(4);
    cursor.insertText(QStringLiteral("XY"), QTextCharFormat());
    const std::vector<CommentEntry> entries = commentEntries(document);
    // The comment now covers [0, 4) and [6, 9), each partly bold. The shared id n1 joins the
    // pieces into one card, placed at the start of the first.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].charLocation, 0);
}

// The window's card actions, over its own page text.
struct CommentWindow
{
    CommentWindow()
    {
        // The view and the page are borrowed from the host, so these pointers are good only while
        // this object lives.
        view = &host.show();
        page = view->pageView()->textItem();
        QTextCursor cursor = page->textCursor();
        // The tests count on these offsets: alpha [0, 5), beta [6, 10), gamma [11, 16), delta [17,
        // 22).
        cursor.insertText(QStringLiteral("alpha beta gamma delta"));
        WindowHost::turns();
    }
    QTextDocument& text() const { return *page->document(); }

    WindowHost host;
    TarnoEditorView* view = nullptr;
    PageTextItem* page = nullptr;
};

TEST(CommentCards, DeleteRemovesOnlyTheCommentsMarksAsOneUndoStep)
{
    CommentWindow window;
    QTextDocument& text = window.text();
    comment(text, 0, 10, QStringLiteral("check"), QStringLiteral("k1"));
    // The user's own yellow-green highlight over part of the comment.
    QTextCursor cursor(&text);
    cursor.setPosition(6);
    cursor.setPosition(10, QTextCursor::KeepAnchor);
    // This background replaces the comment's own on "beta", so deletion has to tell the two colors
    // apart and leave this one.
    QTextCharFormat highlight;
    highlight.setBackground(QColor(0x80, 0xFF, 0x00));
    cursor.mergeCharFormat(highlight);
    // Editing splits it: plain text typed in the middle.
    cursor.setPosition(3);
    // The comment now lies on [0, 3) and [5, 12), and the user's highlight on [8, 12).
    cursor.insertText(QStringLiteral("--"), QTextCharFormat());
    WindowHost::turns();

    window.view->editorActions().toggleCommentsSidebar();
    ASSERT_EQ(window.view->commentsList().size(), 1u);
    EXPECT_EQ(window.view->commentsSidebar().badge().text(), QStringLiteral("1"));
    // Deleting a comment has to count as a change to the document, not just to the panel.
    const qint64 before = window.host.document->changeCount;
    window.view->deleteComment(window.view->commentsList().front());
    // No refreshComments() call comes before this: deleteComment() brings the list up to date
    // itself.
    EXPECT_TRUE(window.view->commentsList().empty());
    EXPECT_TRUE(window.view->commentsSidebar().emptyState().isVisibleTo(&window.view->commentsSidebar()));
    EXPECT_GT(window.host.document->changeCount, before);
    // One position in the first piece, one in the second under the comment's own color, and one
    // under the user's highlight.
    for (int position : {1, 7, 11}) {
        SCOPED_TRACE(position);
        QTextCursor probe(&text);
        // charFormat() describes the character before the cursor, hence the + 1 to read the one at
        // `position`.
        probe.setPosition(position + 1);
        const QTextCharFormat format = probe.charFormat();
        EXPECT_FALSE(hasValue(format, TextKeys::comment));
        EXPECT_FALSE(hasValue(format, TextKeys::commentId));
        EXPECT_FALSE(format.fontUnderline());
        const bool userHighlight = position == 11;
        EXPECT_EQ(format.hasProperty(QTextFormat::BackgroundBrush), userHighlight);
        if (userHighlight)
            EXPECT_EQ(format.background().color(), QColor(0x80, 0xFF, 0x00));
    }
    // A single undo has to be enough for the rebuilt list to hold the comment again.
    text.undo();
    window.view->refreshComments();
    EXPECT_EQ(window.view->commentsList().size(), 1u);
}

// The two comments share their text and have no id, so they stay two cards and only their location
// tells them apart.
TEST(CommentCards, AnIdlessCommentIsDeletedAtItsPlace)
{
    CommentWindow window;
    comment(window.text(), 6, 10, QStringLiteral("no id"));
    comment(window.text(), 17, 22, QStringLiteral("no id"));
    window.view->refreshComments();
    ASSERT_EQ(window.view->commentsList().size(), 2u);
    window.view->deleteComment(window.view->commentsList()[1]);
    ASSERT_EQ(window.view->commentsList().size(), 1u);
    // The second card was deleted, so the comment on "beta" must be the one left.
    EXPECT_EQ(window.view->commentsList()[0].charLocation, 6);
}

TEST(CommentCards, GoToPlacesTheCaretAndStaysInsideAShrunkText)
{
    CommentWindow window;
    comment(window.text(), 17, 22, QStringLiteral("last"), QStringLiteral("z"));
    window.view->refreshComments();
    // A copy, so it still says 17 after the text has been replaced.
    const CommentEntry entry = window.view->commentsList().front();
    window.view->goToComment(entry);
    EXPECT_EQ(window.page->textCursor().position(), 17);

    QTextCursor cursor(&window.text());
    cursor.select(QTextCursor::Document);
    // Typing over the selected document leaves five characters. Location 17 is then past the end,
    // and the caret must stop at 5.
    cursor.insertText(QStringLiteral("short"));
    window.view->goToComment(entry);
    EXPECT_EQ(window.page->textCursor().position(), 5);
}

// What is typed after a card's Go to, or once the panel the user clicked in
// is closed, lands in the text at the caret, not in the list or in an
// inspector field that takes the keyboard over.
TEST(CommentCards, TypingAfterGoToOrClosingThePanelReachesTheText)
{
    CommentWindow window;
    comment(window.text(), 11, 16, QStringLiteral("which one"), QStringLiteral("g"));
    window.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.view));
    window.view->editorActions().toggleCommentsSidebar();
    WindowHost::turns();
    CommentsSidebar& panel = window.view->commentsSidebar();
    ASSERT_EQ(panel.cards().size(), 1);
    QWidget* card = panel.cards()[0];
    // The button is found by its visible label, so rewording it fails the assertion below.
    QPushButton* goTo = nullptr;
    for (QPushButton* button : card->findChildren<QPushButton*>()) {
        if (button->text() == QStringLiteral("Go to"))
            goTo = button;
    }
    ASSERT_TRUE(goTo);

    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
    // Puts the caret back at 0, so an X at position 11 can only come from Go to.
    window.page->setTextCursor(QTextCursor(&window.text()));
    QTest::mouseClick(goTo, Qt::LeftButton);
    WindowHost::turns();
    test::typeIn(window.host.window(), QStringLiteral("X"));
    EXPECT_EQ(window.text().toPlainText(), QStringLiteral("alpha beta Xgamma delta"));

    // A click in the list below the cards keeps the keyboard there.
    QScrollArea* list = panel.findChild<QScrollArea*>();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(10, list->viewport()->height() - 4));
    // Closing the panel proves nothing unless the keyboard focus is inside it first.
    ASSERT_TRUE(panel.isAncestorOf(QApplication::focusWidget()));
    QTest::mouseClick(&panel.closeButton(), Qt::LeftButton);
    WindowHost::turns();
    ASSERT_FALSE(panel.isVisible());
    // The caret was left behind the X, and closing the panel must not move it, so Y follows
    // directly.
    test::typeIn(window.host.window(), QStringLiteral("Y"));
    EXPECT_EQ(window.text().toPlainText(), QStringLiteral("alpha beta XYgamma delta"));
}

// The panel is opened while there are no comments, so the card has to come from the refresh and
// not from the opening.
TEST(CommentCards, ACommentAddedWhileThePanelIsOpenShowsItsCard)
{
    CommentWindow window;
    window.view->editorActions().toggleCommentsSidebar();
    EXPECT_EQ(window.view->commentsSidebar().badge().text(), QStringLiteral("0"));
    comment(window.text(), 0, 5, QStringLiteral("new"), QStringLiteral("n"));
    // What the comment popover's Add does once the comment is in.
    window.view->refreshComments();
    ASSERT_EQ(window.view->commentsSidebar().cards().size(), 1);
    EXPECT_EQ(window.view->commentsSidebar().cards()[0]->findChild<QLabel*>(QStringLiteral("text"))->text(),
              QStringLiteral("new"));
}

TEST(OutlinePanel, ShowingItListsHeadingsAndAClickGoesThere)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    QTextDocument& text = *view.pageView()->textItem()->document();
    QTextCursor cursor(&text);
    cursor.insertText(QStringLiteral("intro"));
    cursor.insertBlock();
    // "intro" takes five positions and the paragraph break one, so this is 6. The click must land
    // here, before the two leading spaces.
    const int heading = cursor.position();
    cursor.insertText(QStringLiteral("  Chapter"), styled(QStringLiteral("Heading 1")));
    WindowHost::turns();

    // Setting the state flag is enough to show the panel and fill its list.
    host.state().setShowOutlineSidebar(true);
    OutlineSidebar& panel = view.outlineSidebar();
    ASSERT_EQ(panel.list().count(), 1);
    EXPECT_EQ(panel.list().item(0)->text(), QStringLiteral("Chapter"));
    // Typing does not rebuild it; the refresh button does.
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("Section"), styled(QStringLiteral("Heading 2")));
    EXPECT_EQ(panel.list().count(), 1);
    panel.refreshButton().click();
    EXPECT_EQ(panel.list().count(), 2);

    // Raises the list's signal directly, so no item has to be laid out under a mouse position.
    emit panel.list().itemClicked(panel.list().item(0));
    EXPECT_EQ(view.pageView()->textItem()->textCursor().position(), heading);
    // The close button must write back to the shared state, not just hide the widget.
    panel.closeButton().click();
    EXPECT_FALSE(host.state().showOutlineSidebar());
}

} // namespace
} // namespace tarno
