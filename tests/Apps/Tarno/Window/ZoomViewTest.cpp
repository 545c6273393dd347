// Zooming keeps the text the user works on in view: the caret when it is on
// screen, else the top-left corner of what was shown, whether the zoom comes
// from the preferences, the zoom keys or leaving focus mode.

#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "Window/TarnoEditorActions.h"
#include "WindowTestSupport.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;
namespace K = PreferenceKeys;

// Paragraphs enough for several pages.
QString manyParagraphs()
{
    // Numbering the paragraphs keeps them apart. The cursor turns each separator into a block of
    // its own, so the text holds 90 blocks.
    QStringList paragraphs;
    for (int n = 0; n < 90; ++n)
        paragraphs << QStringLiteral("Paragraph %1 says a few words and then some more of them.").arg(n);
    return paragraphs.join(QChar::ParagraphSeparator);
}

// Writes straight into the document's text, not through the view, then drops the undo history so
// the filling can't be undone. The tests call it before show().
void fill(WindowHost& host)
{
    QTextCursor cursor(host.document->attributedText.get());
    cursor.insertText(manyParagraphs());
    host.document->attributedText->clearUndoRedoStacks();
}

// The part of the scene now in the viewport. It changes with each scroll and zoom, so it has to be
// asked for again after either.
QRectF shownScene(const PagedDocumentView& pages)
{
    return pages.mapToScene(pages.viewport()->rect()).boundingRect();
}

// Maps the caret from the layout through the text item into the scene and tests its centre alone,
// so a caret cut by the edge still counts while its middle shows.
bool caretShown(const PagedDocumentView& pages)
{
    const PageTextItem* item = pages.textItem();
    const QRectF caret =
        item->mapToScene(pages.pagedLayout()->caretRect(item->textCursor().position())).boundingRect();
    return shownScene(pages).contains(caret.center());
}

// Moves a copy of the cursor, which takes effect once it is set back on the item, then scrolls
// with 40 pixels of vertical room.
void placeCaret(PagedDocumentView& pages, int position)
{
    QTextCursor caret = pages.textItem()->textCursor();
    caret.setPosition(position);
    pages.textItem()->setTextCursor(caret);
    const QRectF at = pages.pagedLayout()->caretRect(position);
    pages.ensureVisible(at, 0, 40);
    WindowHost::turns();
}

TEST(ZoomView, AWindowOpenedAtTheDefaultZoomShowsTheStartOfTheText)
{
    for (const int percent : {75, 125, 150, 200}) {
        SCOPED_TRACE(percent);
        WindowHost host({{QString::fromLatin1(K::defaultZoom), percent}});
        fill(host);
        TarnoEditorView& view = host.show();
        WindowHost::turns(5);
        PagedDocumentView& pages = *view.pageView();
        // The preference is a percentage and the view's zoom a factor: 150 must give 1.5.
        ASSERT_NEAR(pages.zoom(), percent / 100.0, 0.001);
        EXPECT_EQ(pages.textItem()->textCursor().position(), 0);
        EXPECT_TRUE(caretShown(pages));
        // The first line of text is on screen, and the top of the page too.
        EXPECT_TRUE(shownScene(pages).contains(pages.pageRect(0).topLeft() + QPointF(80, 80)));
    }
}

TEST(ZoomView, ZoomKeysKeepTheCaretInView)
{
    WindowHost host;
    fill(host);
    TarnoEditorView& view = host.show();
    PagedDocumentView& pages = *view.pageView();
    // The character nearest a point 80 units in and down from the second page's corner. FuzzyHit
    // gives a position even when the point falls between lines.
    const int top =
        pages.pagedLayout()->pageCount() > 1
            ? pages.pagedLayout()->hitTest(pages.pageRect(1).topLeft() + QPointF(80, 80), Qt::FuzzyHit)
            : 0;
    placeCaret(pages, top);
    ASSERT_TRUE(caretShown(pages));
    // Checked after every step, as a caret lost at one zoom could come back at the next.
    for (int k = 0; k < 6; ++k) {
        view.editorActions().zoomIn();
        WindowHost::turns();
        EXPECT_TRUE(caretShown(pages)) << "after zoom in " << k + 1;
    }
    for (int k = 0; k < 12; ++k) {
        view.editorActions().zoomOut();
        WindowHost::turns();
        EXPECT_TRUE(caretShown(pages)) << "after zoom out " << k + 1;
    }
}

TEST(ZoomView, WithTheCaretOffScreenTheTopLeftOfWhatWasShownStays)
{
    WindowHost host;
    fill(host);
    TarnoEditorView& view = host.show();
    PagedDocumentView& pages = *view.pageView();
    ASSERT_GE(pages.pageCount(), 3);
    // The caret stays on page 1 while the view shows page 3.
    placeCaret(pages, 0);
    // mapFromScene counts from the viewport's present top, so the present scroll value is added:
    // 1500 pixels below a view scrolled to 200 gives 1700.
    pages.verticalScrollBar()->setValue(pages.mapFromScene(pages.pageRect(2).topLeft()).y() +
                                        pages.verticalScrollBar()->value());
    WindowHost::turns();
    ASSERT_FALSE(caretShown(pages));
    // Taken once, before any zoom, so drift over the three steps adds up against the same 4 unit
    // limit.
    const QPointF corner = shownScene(pages).topLeft();
    for (int k = 0; k < 3; ++k) {
        view.editorActions().zoomIn();
        WindowHost::turns();
        const QRectF shown = shownScene(pages);
        EXPECT_LT(std::abs(shown.top() - corner.y()), 4) << "after zoom in " << k + 1;
        // The corner's x is moved up to the left edge if that edge has passed it, so sideways this
        // fails only when the corner lies beyond the right edge.
        EXPECT_TRUE(
            shown.adjusted(-1, -1, 1, 1).contains(QPointF(std::max(corner.x(), shown.left()), corner.y())));
    }
}

TEST(ZoomView, LeavingFocusModeAtAZoomKeepsTheCaretInView)
{
    WindowHost host;
    fill(host);
    TarnoEditorView& view = host.show();
    PagedDocumentView& pages = *view.pageView();
    host.state().setZoom(1.5);
    WindowHost::turns();
    // The first character of the 31st paragraph, as blocks count from 0.
    const int middle = host.document->attributedText->findBlockByNumber(30).position();
    placeCaret(pages, middle);
    view.editorActions().toggleFocusMode();
    WindowHost::turns(5);
    // In focus mode the user works near the bottom of the page on screen.
    const QRectF caret = pages.pagedLayout()->caretRect(middle);
    // Puts the caret's bottom 30 pixels above the viewport's. With y at 900 and a height of 600
    // the view scrolls on by 330, and the caret's bottom lands at 570.
    pages.verticalScrollBar()->setValue(pages.verticalScrollBar()->value() +
                                        pages.mapFromScene(caret.bottomLeft()).y() -
                                        pages.viewport()->height() + 30);
    WindowHost::turns();
    // Leaving focus mode has a caret to keep only if it shows beforehand.
    ASSERT_TRUE(caretShown(pages));
    view.editorActions().toggleFocusMode();
    WindowHost::turns(5);
    ASSERT_NEAR(pages.zoom(), 1.5, 0.001);
    EXPECT_TRUE(caretShown(pages));
}

} // namespace
} // namespace tarno
