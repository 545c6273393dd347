/*
 * Drives a shown paged view through its public calls, key presses and mouse clicks, and checks
 * scene geometry, caret, scroll bars, accessible text and pixels. Each test builds its own
 * fixture, in which the view edits the very document the test also changes through a QTextCursor,
 * so an edit from either side must reach the layout and the page count. Scene units are page
 * points: page 0 has its corner at the origin, pages are 612 by 792, and a gap of 24 surrounds
 * them. Zoom lives only in the view's transform, so expected positions are worked out in points
 * and mapped to pixels where needed. Events are processed after a show, resize or scroll bar
 * change wherever the next check depends on it.
 */
#include "EditorTestSupport.h"

#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>

using namespace tarno;
using namespace tarno::test;

namespace {

// The document is declared before the view, so it is built first and destroyed last; the view
// holds a plain pointer to it. The vertical scroll bar is switched off so that it takes nothing
// from the viewport width, which the centring sums depend on.
struct ViewFixture
{
    std::unique_ptr<QTextDocument> document = makeDocument();
    std::unique_ptr<PagedDocumentView> view;

    explicit ViewFixture(int viewportWidth = 1000)
    {
        view = std::make_unique<PagedDocumentView>(document.get());
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->resize(viewportWidth, 700);
        view->show();
        QCoreApplication::processEvents();
    }
    // The horizontal factor of the transform, in pixels per point. Dividing a pixel width by it
    // gives points: 1200 pixels at 0.25 show 4800 points.
    qreal scale() const { return view->transform().m11(); }
};

} // namespace

// The scene starts at -24 and not 0 because the gap above page 0 lies at negative coordinates; the
// 48 is that gap plus the one below.
TEST(PagedDocumentView, NewViewShowsOnePageWithGapsAround)
{
    ViewFixture f;
    EXPECT_EQ(f.view->pageCount(), 1);
    EXPECT_DOUBLE_EQ(f.view->sceneRect().top(), -24);
    EXPECT_DOUBLE_EQ(f.view->sceneRect().height(), 792 + 48);
    EXPECT_EQ(f.view->pageRect(0), QRectF(0, 0, 612, 792));
}

// Taking the viewport to be as wide as asked: 1200 at zoom 1 leaves (1200 - 612) / 2 = 294 on each
// side, while 500 would give -56 and so falls back to 24. With the gutter, 1200 still has room,
// since 294 + 612 + 200 = 1106. At 900 the centred left of 144 would need 956, so the pages move
// left to 88 or less; at 700 even 24 + 812 is too wide, and left must be 24.
TEST(PagedDocumentView, PagesAreCentredButNeverCloserThanTheGap)
{
    struct Case
    {
        int viewportWidth;
        qreal zoom;
        bool gutter;
        // Too narrow to centre the pages with their comment notes beside
        // them: the pages move left as far as the notes need, up to the gap.
        bool movedForNotes = false;
    };
    for (const Case c :
         {Case{1200, 1.0, false}, Case{500, 1.0, false}, Case{1200, 0.25, false}, Case{1200, 4.0, false},
          Case{1200, 1.0, true}, Case{900, 1.0, true, true}, Case{700, 1.0, true, true}}) {
        SCOPED_TRACE(testing::Message()
                     << c.viewportWidth << " at " << c.zoom << (c.gutter ? " gutter" : ""));
        ViewFixture f(c.viewportWidth);
        f.view->setZoom(c.zoom);
        f.view->setShowsCommentGutter(c.gutter);
        // The real viewport is measured here instead of reusing the asked width, as a frame or
        // scroll bar could make it narrower.
        const qreal visible = f.view->viewport()->width() / f.scale();
        const qreal centred = std::max<qreal>(24, (visible - 612) / 2);
        const qreal left = f.view->pagesLeft();
        if (c.movedForNotes) {
            EXPECT_LT(left, centred);
            EXPECT_TRUE(left == 24 || left + 612 + 200 <= visible) << left;
        } else {
            EXPECT_DOUBLE_EQ(left, centred);
        }
        EXPECT_GE(left, 24);
        // Page 0 begins at x = 0, so the empty space to its left shows up as a negative scene
        // edge.
        EXPECT_DOUBLE_EQ(f.view->sceneRect().left(), -left);
        // A gutter is always within the scene, so its notes can be scrolled to.
        const qreal gutter = c.gutter ? 200 : 0;
        // The widest of three needs wins: filling the viewport, holding the page with both gaps
        // and the gutter, and reaching from the chosen left edge past the page to the gutter or
        // the right gap. At 500 without a gutter the second and third agree: 612 + 48 = 660 and 24
        // + 612 + 24 = 660.
        EXPECT_DOUBLE_EQ(
            f.view->sceneRect().width(),
            std::max<qreal>({visible, 612 + 48 + gutter, left + 612 + (c.gutter ? gutter : 24)}));
        EXPECT_GE(f.view->sceneRect().right(), 612 + gutter);
    }
}

TEST(PagedDocumentView, PagesStayPutAsTheVerticalScrollBarComesAndGoes)
{
    // Typing hides the scroll bars and stopping shows them again.
    ViewFixture f(1100);
    // Each form feed starts a page, so three of them give four, far taller than the 700 pixel
    // window. Without that the as-needed policy would have no bar to show.
    QTextCursor(f.document.get()).insertText(QString(QChar(0x0C)).repeated(3));
    f.view->verticalScrollBar()->setStyleSheet("QScrollBar:vertical { width: 8px; }");
    // Measured in viewport pixels, not scene units: the scene may shift its left edge when the
    // width changes, but what the user sees must not move.
    const auto pageX = [&] { return f.view->mapFromScene(f.view->pageRect(0).topLeft()).x(); };
    const int hidden = pageX();
    f.view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f.view->verticalScrollBar()->isVisible());
    // Makes sure the bar really takes width from the viewport. If it took none, the page would
    // stay put trivially and the next check would prove nothing.
    ASSERT_LT(f.view->viewport()->width(), 1100);
    EXPECT_EQ(pageX(), hidden);
    EXPECT_FALSE(f.view->horizontalScrollBar()->isVisible());
    f.view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QCoreApplication::processEvents();
    EXPECT_EQ(pageX(), hidden);
}

TEST(PagedDocumentView, NarrowingTheWindowKeepsThePagesLeftEdgeInView)
{
    ViewFixture f(1400);
    f.view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QCoreApplication::processEvents();
    // The last widths matter most: 700 barely holds the 660 points of page and gaps, and 500
    // can't, so a horizontal range appears. The view must then rest at the start of that range, or
    // the left edge of the page would be cut off.
    for (int width : {1000, 700, 500}) {
        SCOPED_TRACE(width);
        f.view->resize(width, 700);
        QCoreApplication::processEvents();
        const QPoint pageLeft = f.view->mapFromScene(f.view->pageRect(0).topLeft());
        EXPECT_GE(pageLeft.x(), 0);
        EXPECT_EQ(f.view->horizontalScrollBar()->value(), f.view->horizontalScrollBar()->minimum());
    }
}

TEST(PagedDocumentView, ZoomScalesTheViewAndStaysInRange)
{
    ViewFixture f;
    QSignalSpy spy(f.view.get(), &PagedDocumentView::zoomChanged);
    // Pairs of asked and expected zoom; the range is 0.25 to 4. Each expected value differs from
    // the one before it (2, 0.25, 4, 0.25, 1), so every step is a real change and the five signals
    // counted at the end are all due.
    const std::vector<std::pair<qreal, qreal>> cases = {
        {2.0, 2.0}, {0.1, 0.25}, {9.0, 4.0}, {0.0, 0.25}, {1.0, 1.0}};
    for (auto [asked, expected] : cases) {
        f.view->setZoom(asked);
        EXPECT_DOUBLE_EQ(f.view->zoom(), expected);
        // A point of the page is a logical pixel of the screen.
        EXPECT_DOUBLE_EQ(f.scale(), expected);
    }
    // NaN fails every comparison, so plain clamping can't be relied on to handle it. It must leave
    // the zoom at 1 and send no sixth signal.
    f.view->setZoom(qQNaN());
    EXPECT_DOUBLE_EQ(f.view->zoom(), 1.0);
    EXPECT_EQ(spy.count(), 5);
}

TEST(PagedDocumentView, TypingEditsTheSharedDocumentAndPagesFollow)
{
    ViewFixture f;
    QSignalSpy pages(f.view.get(), &PagedDocumentView::pageCountChanged);
    f.view->setFocus();
    QTest::keyClicks(f.view.get(), QStringLiteral("Hello"));
    EXPECT_EQ(f.document->toRawText().left(5), QStringLiteral("Hello"));
    QTextCursor cursor(f.document.get());
    cursor.movePosition(QTextCursor::End);
    // Goes in through a separate cursor, not the view, to show that the view follows changes made
    // elsewhere. One insertion adds one page and so one signal, although the text has letters
    // after the form feed.
    cursor.insertText(QString(QChar(0x0C)) + QStringLiteral("next"));
    EXPECT_EQ(f.view->pageCount(), 2);
    EXPECT_EQ(pages.count(), 1);
    // A page and the gap below it take 792 + 24 = 816. Two of them less the last gap, plus the
    // outer 48, make 1656.
    EXPECT_DOUBLE_EQ(f.view->sceneRect().height(), 2 * 816 - 24 + 48);
    // A single undo must take the form feed out again, and the view has to drop the second page
    // with it.
    f.document->undo();
    EXPECT_EQ(f.view->pageCount(), 1);
}

TEST(PagedDocumentView, ClickPlacesTheCaretAtAnyZoom)
{
    for (qreal zoom : {0.25, 1.0, 4.0}) {
        SCOPED_TRACE(zoom);
        ViewFixture f;
        appendProse(*f.document, 30);
        f.view->setZoom(zoom);
        const PagedLayout* layout = f.view->pagedLayout();
        ASSERT_GT(layout->pageCount(), 2);
        // Two characters into the third page: far enough down that page offsets and gaps count,
        // and off the page's first position, so a click that lands one too early still stays on
        // the page.
        const int target = layout->pageStartPosition(2) + 2;
        const QRectF caret = layout->caretRect(target);
        // The target must be inside the viewport before the click, since a mouse event outside it
        // would not reach the text. Layout coordinates serve as scene coordinates here.
        f.view->centerOn(caret.center());
        const QPoint at = f.view->mapFromScene(caret.center());
        QTest::mouseClick(f.view->viewport(), Qt::LeftButton, {}, at);
        const int position = f.view->textItem()->textCursor().position();
        // One character of slack, because mapping to whole pixels loses precision: at zoom 0.25 a
        // pixel covers four points, which may be a good part of a letter.
        EXPECT_NEAR(position, target, 1);
    }
}

// Pages count from 0. The caret goes from page 0 to 1, then Shift carries it to 2 while the anchor
// stays on 1, and a plain PageUp brings it back to 1.
TEST(PagedDocumentView, PageDownMovesTheCaretOnePageAndShiftSelects)
{
    ViewFixture f;
    appendProse(*f.document, 30);
    const PagedLayout* layout = f.view->pagedLayout();
    f.view->setFocus();
    f.view->textItem()->setTextCursor(QTextCursor(f.document.get()));
    QTest::keyClick(f.view.get(), Qt::Key_PageDown);
    EXPECT_EQ(layout->pageOfPosition(f.view->textItem()->textCursor().position()), 1);
    QTest::keyClick(f.view.get(), Qt::Key_PageDown, Qt::ShiftModifier);
    const QTextCursor cursor = f.view->textItem()->textCursor();
    EXPECT_EQ(layout->pageOfPosition(cursor.position()), 2);
    EXPECT_EQ(layout->pageOfPosition(cursor.anchor()), 1);
    QTest::keyClick(f.view.get(), Qt::Key_PageUp);
    EXPECT_EQ(layout->pageOfPosition(f.view->textItem()->textCursor().position()), 1);
}

TEST(PagedDocumentView, RefusedGeometryLeavesThePagesAlone)
{
    ViewFixture f;
    PageGeometry bad;
    // The side margins add up to 800, more than the 612 of the page width, so no room is left for
    // text. Such a geometry has to be refused whole, with the old one kept.
    bad.marginLeft = 400;
    bad.marginRight = 400;
    EXPECT_FALSE(f.view->setPageGeometry(bad));
    EXPECT_EQ(f.view->pageGeometry(), PageGeometry{});
    PageGeometry a4{595.28, 841.89, 72, 72, 72, 72};
    EXPECT_TRUE(f.view->setPageGeometry(a4));
    EXPECT_DOUBLE_EQ(f.view->sceneRect().height(), 841.89 + 48);
    // Both the scene and the text item must take the new height; if only one did, the page and its
    // text would no longer match.
    EXPECT_DOUBLE_EQ(f.view->textItem()->boundingRect().height(), 841.89);
}

TEST(PagedDocumentView, CaretScrollingCanBeTurnedOff)
{
    ViewFixture f;
    appendProse(*f.document, 30);
    f.view->setFocus();
    QApplication::setActiveWindow(f.view.get());
    // Key presses are sent to the view, but it is the text item that owns the caret, so the item
    // is given the focus inside an active window first.
    f.view->textItem()->setFocus();
    QTextCursor start(f.document.get());
    f.view->textItem()->setTextCursor(start);
    f.view->verticalScrollBar()->setValue(0);
    f.view->textItem()->setAutoScrollAllowed(false);
    QTest::keyClick(f.view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(f.view->verticalScrollBar()->value(), 0);
    f.view->textItem()->setAutoScrollAllowed(true);
    // The caret already stands at the end from the blocked key press. Going Home first makes the
    // second End a real move, which is what triggers scrolling.
    QTest::keyClick(f.view.get(), Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(f.view.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_GT(f.view->verticalScrollBar()->value(), 0);
}

TEST(PagedDocumentView, AccessibleTextNamesThePageOfTheCaret)
{
    ViewFixture f;
    QTextCursor(f.document.get()).insertText("first words" + QString(QChar(0x0C)) + "second page");
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(f.view.get());
    ASSERT_NE(accessible, nullptr);
    QAccessibleTextInterface* text = accessible->textInterface();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::EditableText);
    // QTextDocument counts the final paragraph separator as a character. Assistive tools must not
    // see it, hence one less.
    EXPECT_EQ(text->characterCount(), f.document->characterCount() - 1);
    EXPECT_EQ(text->text(0, 5), QStringLiteral("first"));
    int start = 0;
    int end = 0;
    // Any offset inside the word returns the whole of it, with the end exclusive: offset 2 gives 0
    // to 5.
    EXPECT_EQ(text->textAtOffset(2, QAccessible::WordBoundary, &start, &end), QStringLiteral("first"));
    EXPECT_EQ(start, 0);
    EXPECT_EQ(end, 5);
    text->setCursorPosition(0);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Page 1"));
    // Moving the caret past the form feed must change the name from page 1 to page 2, so the name
    // can't be fixed when the interface is first asked for.
    text->setCursorPosition(f.document->toRawText().indexOf("second"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Page 2"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QStringLiteral("Document page 2 text area"));
    text->setSelection(0, 0, 5);
    EXPECT_EQ(f.view->textItem()->textCursor().selectedText(), QStringLiteral("first"));
    text->setCursorPosition(1000000); // clamped, never out of range
    EXPECT_EQ(text->cursorPosition(), text->characterCount());
}

TEST(PagedDocumentView, FindIndicatorScrollsItsMatchIntoViewAndLeavesTheSelection)
{
    ViewFixture f;
    QTextCursor cursor(f.document.get());
    // Grouping the 40 insertions makes them one change for the layout, and one undo step.
    cursor.beginEditBlock();
    for (int page = 0; page < 40; ++page) {
        cursor.insertText(QStringLiteral("page %1 words").arg(page + 1) + QChar(0x0C));
    }
    cursor.endEditBlock();
    // The number in the text counts from 1 and pages from 0, so "page 30" stands on page 29. The
    // search string ends in a space to match the whole number.
    const int position = f.document->toRawText().indexOf(QStringLiteral("page 30 "));
    ASSERT_EQ(f.view->pagedLayout()->pageOfPosition(position), 29);
    // Puts the caret at the very start, far from the match, so that the position check below can
    // tell whether the indicator moved it.
    f.view->textItem()->setTextCursor(QTextCursor(f.document.get()));

    f.view->showFindIndicator(position, 7);
    const QRectF visible = f.view->mapToScene(f.view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(visible.contains(f.view->pagedLayout()->caretRect(position)));
    EXPECT_EQ(f.view->pagedLayout()->extraSelections(PagedLayout::ExtraSelectionSet::find).size(), 1);
    EXPECT_EQ(f.view->textItem()->textCursor().position(), 0);

    // A range beyond the text shows nothing.
    f.view->clearFindIndicator();
    // The last caret position is characterCount() - 1, so this range starts one past it. The
    // earlier indicator is cleared first, otherwise a leftover one could not be told from a new
    // one.
    f.view->showFindIndicator(f.document->characterCount(), 1);
    EXPECT_TRUE(f.view->pagedLayout()->extraSelections(PagedLayout::ExtraSelectionSet::find).isEmpty());
}

// Typing redraws only what it changed; the screen must still show exactly
// what a full redraw shows, whether the paragraph keeps its lines, gains or
// loses one (moving everything below), joins the one before, or is the last.
TEST(PagedDocumentView, TheScreenAfterEachEditEqualsAFullRedraw)
{
    ViewFixture f;
    QTextCursor cursor(f.document.get());
    for (int n = 0; n < 6; ++n) {
        // A new document already has one empty block, so the first paragraph goes into that one
        // instead of leaving a blank line above it.
        if (n) {
            cursor.insertBlock();
        }
        cursor.insertText(generatedParagraph(n).left(260));
    }
    QCoreApplication::processEvents();
    // What is really on the screen, after pending events have let partial repaints through. Both
    // images are converted to the same format so that comparing them compares pixels only.
    const auto screen = [&] {
        QCoreApplication::processEvents();
        return f.view->screen()->grabWindow(f.view->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    };
    // Makes the widget paint itself afresh into a pixmap, which gives the reference for the
    // partial repaints.
    const auto redrawn = [&] { return f.view->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    const auto caretAt = [&](int position) {
        QTextCursor at(f.document.get());
        at.setPosition(position);
        f.view->textItem()->setTextCursor(at);
    };
    const QTextBlock second = f.document->findBlock(0).next();
    // The cases build on each other and must keep this order: the 91 backspaces remove exactly the
    // 90 letters and the space typed just before, and Return splits the paragraph at the point
    // where the join left the caret. Positions are read when a case runs, not when the table is
    // built, so they follow the earlier edits.
    const struct
    {
        const char* what;
        std::function<void()> edit;
    } cases[] = {
        {"a word inside a line",
         [&] {
             caretAt(second.position() + 10);
             QTest::keyClicks(f.view.get(), "word ");
         }},
        {"enough to wrap a new line",
         [&] {
             caretAt(second.position() + 10);
             QTest::keyClicks(f.view.get(), QString(90, u'x') + u' ');
         }},
        {"the new line taken away",
         [&] {
             for (int k = 0; k < 91; ++k) {
                 QTest::keyClick(f.view.get(), Qt::Key_Backspace);
             }
         }},
        {"a paragraph joined to the one before",
         [&] {
             caretAt(second.position());
             QTest::keyClick(f.view.get(), Qt::Key_Backspace);
         }},
        {"a new paragraph", [&] { QTest::keyClick(f.view.get(), Qt::Key_Return); }},
        {"typing at the end of the text",
         [&] {
             caretAt(f.document->characterCount() - 1);
             QTest::keyClicks(f.view.get(), "the end");
         }},
    };
    // Focus changes and a blinking caret would redraw the whole text: the
    // caret stays on and the focus where it is.
    const int flashTime = QApplication::cursorFlashTime();
    QApplication::setCursorFlashTime(0);
    f.view->setFocus();
    for (const auto& c : cases) {
        c.edit();
        EXPECT_TRUE(screen() == redrawn()) << c.what << ": the screen differs from a full redraw";
    }
    // The flash time belongs to the whole application, so it is put back for the tests that run
    // after this one.
    QApplication::setCursorFlashTime(flashTime);
}
