/*
 * Opens real editor windows and checks that panels, page, actions and mouse handling follow the
 * editor state, the preferences and the document. Each test builds its own WindowHost, shows its
 * view, acts through the state, the editor actions or sent events, and reads back geometry,
 * visibility or text. Start values are taken at the first show, so preferences and page sizes that
 * should shape them are set before it. Much of the layout follows on a later turn of the event
 * loop, which is why turns() stands between a change and the checks that depend on it.
 */
#include "Commands/CommandTarget.h"
#include "Commands/CommentCommands.h"
#include "Commands/RichTextCommands.h"
#include "Editor/PageGeometry.h"
#include "Editor/PageNotes.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/TextSelectionState.h"
#include "UIComponents/SymbolImage.h"
#include "UIComponents/SymbolLabel.h"
#include "Window/FormatBar.h"
#include "Window/NoticeStrip.h"
#include "Window/StatusBar.h"
#include "Window/TarnoEditorActions.h"
#include "Window/TypingDetector.h"
#include "WindowTestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlockFormat>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <limits>

namespace tarno {
namespace {

using test::WindowHost;
using Slot = TarnoEditorView::Slot;
namespace K = PreferenceKeys;

// Both halves count: isRevealed() is the slot's own answer, while Qt's isVisible() is also false
// as long as an ancestor is hidden. A slot therefore never passes here before its window has been
// shown.
bool shown(const ChromeSlot& slot)
{
    return slot.isRevealed() && slot.isVisible();
}

// The first page whole in the view, with nothing to scroll across.
void expectWholePageInView(PagedDocumentView& pages)
{
    // Mapping to the viewport takes in zoom and scrolling, so the edges below are in the same
    // pixels as the viewport's width. Height is left out: a page taller than the view still
    // passes.
    const QRect sheet = pages.mapFromScene(pages.pageRect(0)).boundingRect();
    EXPECT_GE(sheet.left(), 0);
    EXPECT_LE(sheet.right(), pages.viewport()->width());
    EXPECT_EQ(pages.horizontalScrollBar()->maximum(), pages.horizontalScrollBar()->minimum());
}

TEST(EditorViewLayout, InspectorFollowsThePreferenceAndNarrowWindows)
{
    {
        // The preference is read as the window opens, so it is handed to the host's constructor.
        // The inner scope destroys this window before the default one is made.
        WindowHost host({{K::showInspectorOnLaunch, false}});
        host.show();
        EXPECT_FALSE(host.state().showInspector());
        EXPECT_FALSE(shown(host.slot(Slot::inspector)));
    }
    WindowHost host;
    TarnoEditorView& view = host.show();
    EXPECT_TRUE(shown(host.slot(Slot::inspector)));
    // 800 is the narrowest width that keeps the inspector and 799 the first that hides it. The
    // pair pins the limit to the pixel.
    view.resize(800, 800);
    WindowHost::turns();
    EXPECT_TRUE(shown(host.slot(Slot::inspector)));
    view.resize(799, 800);
    WindowHost::turns();
    EXPECT_FALSE(host.state().showInspector());
    EXPECT_FALSE(shown(host.slot(Slot::inspector)));
    // Narrowing turned the state itself off, so widening again does not bring the panel back. It
    // takes the toggle to do that.
    view.resize(1100, 800);
    WindowHost::turns();
    EXPECT_FALSE(shown(host.slot(Slot::inspector)));
    view.editorActions().toggleInspector();
    WindowHost::turns();
    EXPECT_TRUE(shown(host.slot(Slot::inspector)));
    EXPECT_EQ(host.slot(Slot::inspector).width(), 280);
}

TEST(EditorViewLayout, AtTheDefaultWidthTheInspectorStaysBesideEitherSidebarOrBoth)
{
    // Only a window narrower than 800 hides the inspector: beside the
    // sidebars the page gets what is left and scrolls across.
    struct Case
    {
        const char* name;
        bool outline;
        bool comments;
    };
    for (const Case& c :
         {Case{"outline", true, false}, Case{"comments", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        WindowHost host;
        TarnoEditorView& view = host.show(1100, 800);
        ASSERT_TRUE(shown(host.slot(Slot::inspector)));
        // The outline is set through the state and the comments through their action, so the two
        // ways of opening a sidebar are both covered. The comments action is a toggle and runs
        // only in the cases that want the sidebar, which starts hidden.
        host.state().setShowOutlineSidebar(c.outline);
        if (c.comments)
            view.editorActions().toggleCommentsSidebar();
        WindowHost::turns();
        EXPECT_TRUE(shown(host.slot(Slot::inspector)));
        EXPECT_EQ(shown(host.slot(Slot::outline)), c.outline);
        EXPECT_EQ(shown(host.slot(Slot::comments)), c.comments);
        // The page area gets exactly what the panels leave of 1100: 820 beside the inspector, then
        // 600 with the outline, 560 with the comments, or 340 with both.
        EXPECT_EQ(view.pageArea().width(), 1100 - 280 - (c.outline ? 220 : 0) - (c.comments ? 260 : 0));

        // Its toggle turns it off and on again, the sidebars staying.
        view.editorActions().toggleInspector();
        WindowHost::turns();
        EXPECT_FALSE(shown(host.slot(Slot::inspector)));
        view.editorActions().toggleInspector();
        WindowHost::turns();
        EXPECT_TRUE(shown(host.slot(Slot::inspector)));
        // Read from the state, not the slots: the inspector's toggle must leave the sidebars' own
        // switches as they were.
        EXPECT_EQ(host.state().showOutlineSidebar(), c.outline);
        EXPECT_EQ(host.state().showCommentsSidebar(), c.comments);
    }
}

TEST(EditorViewLayout, EverySymbolOfTheSidebarsIsDrawn)
{
    // Empty, each sidebar shows its own symbol, never the neutral square
    // that stands in for a symbol without a drawing.
    WindowHost host;
    TarnoEditorView& view = host.show(1400, 800);
    host.state().setShowOutlineSidebar(true);
    view.editorActions().toggleCommentsSidebar();
    WindowHost::turns();
    int symbols = 0;
    for (Slot slot : {Slot::outline, Slot::comments}) {
        for (const SymbolLabel* label : view.slotContent(slot)->findChildren<SymbolLabel*>()) {
            EXPECT_TRUE(SymbolImage::isKnown(label->symbol())) << label->symbol().toStdString();
            ++symbols;
        }
    }
    // Without this the test would pass on sidebars that hold no symbol labels at all, as the loop
    // above would then check nothing.
    EXPECT_GT(symbols, 0);
}

TEST(EditorViewLayout, AFadedPanelPushedDownByAStripLeavesNoCopyBehind)
{
    // The panels fade while the user types; a strip then appears above
    // them (the default-application question) and moves them down.
    WindowHost host;
    TarnoEditorView& view = host.show(1400, 800);
    PageTextItem* page = view.pageView()->textItem();
    QTextCursor words(page->document());
    words.insertText(QStringLiteral("Some words to remark on."));
    // Selects characters 0 to 4, the word "Some", so that the comment has text to attach to and
    // the comments panel has an entry to draw.
    words.setPosition(0);
    words.setPosition(4, QTextCursor::KeepAnchor);
    page->setTextCursor(words);
    RichTextCommands::addComment(QStringLiteral("A note"), CommandTarget(page));
    view.editorActions().toggleCommentsSidebar();
    host.state().setIsTyping(true);
    WindowHost::turns();
    // The fade must already have begun, or the strip would push down panels at full opacity and
    // the case would not be tested.
    ASSERT_LT(host.slot(Slot::inspector).currentOpacity(), 1.0);
    auto* strip = new NoticeStrip(QStringLiteral("Set Tarno as your default document editor?"));
    view.addNotice(strip);
    WindowHost::turns();
    // Gives the windowing system time to put the moved panels on the screen before it is read.
    QTest::qWait(50);
    // What the screen shows is what the window paints afresh.
    const QImage onScreen =
        view.screen()->grabWindow(view.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    // Both images are brought to one pixel format, since QImages of different formats compare
    // unequal even when they look the same.
    const QImage painted = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (Slot slot : {Slot::comments, Slot::inspector}) {
        // The panel's geometry is in logical pixels and is used to crop images, so the crop fits
        // the panel at a device pixel ratio of one.
        const QRect panel = host.slot(slot).geometry();
        EXPECT_EQ(onScreen.copy(panel), painted.copy(panel)) << int(slot);
    }
}

TEST(EditorViewLayout, OutlineAtTheLeftEdgeThenThePageThenThePanels)
{
    WindowHost host;
    TarnoEditorView& view = host.show(1500, 800);
    host.state().setShowOutlineSidebar(true);
    view.editorActions().toggleCommentsSidebar();
    WindowHost::turns();
    const int page = view.pageArea().geometry().left();
    const QRect outline = host.slot(Slot::outline).geometry();
    const QRect comments = host.slot(Slot::comments).geometry();
    const QRect inspector = host.slot(Slot::inspector).geometry();
    EXPECT_EQ(outline.left(), 0);
    EXPECT_EQ(outline.width(), 220);
    // QRect::right() is the last pixel inside, left + width - 1. The outline covers 0 to 219, so
    // the page has to start at 220 for the two to touch without a gap or an overlap.
    EXPECT_EQ(page, outline.right() + 1);
    EXPECT_EQ(comments.left(), view.pageArea().geometry().right() + 1);
    EXPECT_EQ(comments.width(), 260);
    EXPECT_EQ(inspector.left(), comments.right() + 1);
    EXPECT_EQ(inspector.right(), view.width() - 1);
    // The rows: format bar over the main row over the status bar.
    EXPECT_GE(host.slot(Slot::formatBar).height(), 44);
    EXPECT_LT(host.slot(Slot::formatBar).geometry().bottom(), view.pageArea().geometry().top());
}

TEST(EditorViewLayout, SlotsTakeTheirContentInOneCall)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    EXPECT_NE(view.pageView(), nullptr);
    for (Slot slot : {Slot::formatBar, Slot::findBar, Slot::importBanner, Slot::outline, Slot::comments,
                      Slot::inspector, Slot::statusBar}) {
        auto* label = new QLabel(QStringLiteral("content"));
        view.setSlotContent(slot, label);
        EXPECT_EQ(view.slotContent(slot), label);
        // Being a descendant also settles ownership: Qt deletes children with their parent, so the
        // labels made with new here need no delete.
        EXPECT_TRUE(view.isAncestorOf(label));
    }
    auto* replacement = new QLabel(QStringLiteral("host"));
    view.setDocumentContent(replacement);
    // The page view goes with the content it was, so callers must expect a null pageView() once
    // other document content is set.
    EXPECT_EQ(view.pageView(), nullptr);
    EXPECT_EQ(view.documentContent(), replacement);
}

TEST(EditorViewAppear, StartValuesComeFromThePreferencesAndTheDocument)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each row gives preferences and a page size, then the state they must lead to. A header
    // height of zero or less falls back to 50. Zoom is stored as a percentage: 125 becomes 1.25,
    // 1000 is held to the upper limit of 2.0, and NaN gives 1.0. A square page counts as portrait.
    const struct
    {
        const char* name;
        std::map<QString, QVariant> prefs;
        QSizeF page;
        double headerHeight;
        int columnCount;
        bool landscape;
        double zoom;
    } rows[] = {
        {"defaults", {}, {612, 792}, 50, 1, false, 1.0},
        {"header 0", {{K::defaultHeaderHeight, 0}}, {612, 792}, 50, 1, false, 1.0},
        {"header -5", {{K::defaultHeaderHeight, -5}}, {612, 792}, 50, 1, false, 1.0},
        {"header 36", {{K::defaultHeaderHeight, 36}}, {612, 792}, 36, 1, false, 1.0},
        {"column guides", {{K::showColumnGuidesDefault, true}}, {612, 792}, 50, 2, false, 1.0},
        {"landscape", {}, {842, 595}, 50, 1, true, 1.0},
        {"square", {}, {600, 600}, 50, 1, false, 1.0},
        {"zoom 125", {{K::defaultZoom, 125}}, {612, 792}, 50, 1, false, 1.25},
        {"zoom 1000", {{K::defaultZoom, 1000}}, {612, 792}, 50, 1, false, 2.0},
        {"zoom NaN", {{K::defaultZoom, nan}}, {612, 792}, 50, 1, false, 1.0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        WindowHost host(row.prefs);
        host.document->pageWidth = row.page.width();
        host.document->pageHeight = row.page.height();
        TarnoEditorView& view = host.show();
        const EditorState& state = host.state();
        EXPECT_EQ(state.headerHeightPt(), row.headerHeight);
        // No row changes the footer, so it stays at 50 even where the header's preference is 36.
        EXPECT_EQ(state.footerHeightPt(), 50);
        EXPECT_EQ(state.columnCount(), row.columnCount);
        EXPECT_EQ(state.isLandscape(), row.landscape);
        EXPECT_EQ(state.zoom(), row.zoom);
        EXPECT_DOUBLE_EQ(view.pageView()->zoom(), row.zoom);
    }
}

TEST(EditorViewLayout, PageFollowsTheStateAndTheDocumentsPageSize)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    host.state().setZoom(1.5);
    // The page follows on the next turn, once for all changes of this one.
    WindowHost::turns();
    EXPECT_DOUBLE_EQ(view.pageView()->zoom(), 1.5);
    host.document->pageWidth = 842;
    host.document->pageHeight = 595;
    // The page size is written straight into the document's fields, so the view is told by this
    // call. The new size is there at once, with no turn in between.
    view.refreshPage();
    EXPECT_EQ(view.pageView()->pageRect(0).size(), QSizeF(842, 595));
}

TEST(EditorViewLayout, DefaultWindowShowsTheWholePageBesideTheInspector)
{
    // A point is a logical pixel: an A4 or a Letter page at the default zoom
    // fits the default window beside the inspector, with nothing to scroll
    // across.
    for (const QSizeF page : {QSizeF(595, 842), QSizeF(612, 792)}) {
        SCOPED_TRACE(page.width());
        WindowHost host;
        host.document->pageWidth = page.width();
        host.document->pageHeight = page.height();
        TarnoEditorView& view = host.show();
        ASSERT_TRUE(shown(host.slot(Slot::inspector)));
        // The width check below takes one point as one pixel, which holds only at this zoom.
        ASSERT_DOUBLE_EQ(view.pageView()->zoom(), 1.0);
        PagedDocumentView& pages = *view.pageView();
        // A bounding QRect counts the pixels at both ends, hence the one extra: a page 595 points
        // wide measures 596, one of 612 measures 613.
        EXPECT_EQ(pages.mapFromScene(pages.pageRect(0)).boundingRect().width(), qRound(page.width()) + 1);
        expectWholePageInView(pages);
    }
}

TEST(EditorViewLayout, BesideTheInspectorACommentsNoteShowsWholeWithThePage)
{
    WindowHost host;
    host.document->pageWidth = 612;
    host.document->pageHeight = 792;
    TarnoEditorView& view = host.show();
    ASSERT_TRUE(host.slot(TarnoEditorView::Slot::inspector).isVisible());
    PagedDocumentView& pages = *view.pageView();
    PageTextItem* page = pages.textItem();
    page->setFocus();
    QTextCursor typing = page->textCursor();
    typing.insertText(QStringLiteral("A remark on this sentence."));
    WindowHost::turns();

    QTextCursor words(page->document());
    // Positions 2 to 8 of "A remark on this sentence." are the word "remark".
    words.setPosition(2);
    words.setPosition(8, QTextCursor::KeepAnchor);
    page->setTextCursor(words);
    RichTextCommands::addComment(QStringLiteral("Which remark?"), CommandTarget(page));
    WindowHost::turns();

    // Unscrolled, the note and the whole page are in view.
    const auto& notes = pages.commentNotes()->notes();
    ASSERT_EQ(notes.size(), 1u);
    // The note's rectangle is in the coordinates of its own item. It goes through the scene to the
    // viewport so that it can be compared with the sheet's.
    const QRect note = pages.mapFromScene(pages.commentNotes()->mapRectToScene(notes[0].rect)).boundingRect();
    EXPECT_GE(note.left(), 0);
    EXPECT_LE(note.right(), pages.viewport()->width());
    const QRect sheet = pages.mapFromScene(pages.pageRect(0)).boundingRect();
    EXPECT_GE(sheet.left(), 0);
    EXPECT_LT(sheet.right(), note.left());
}

// Mouse events as the window system hands them to a widget, at a place on
// the screen.
void sendMouse(QWidget* target, QEvent::Type type, QPoint global, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    // The place on the screen is the fixed reference. The local positions are worked out afresh
    // for each event, because a dragged window carries the target along with it.
    QMouseEvent event(type, target->mapFromGlobal(QPointF(global)),
                      target->window()->mapFromGlobal(QPointF(global)), QPointF(global), button, held,
                      Qt::NoModifier);
    // sendEvent() delivers before it returns and does not take the event over, so an event on the
    // stack will do. A posted event would have to be on the heap.
    QApplication::sendEvent(target, &event);
}

TEST(EditorViewLayout, TheBackgroundDragsTheWindowOnlyAfterAFewPixelsWithTheButtonHeld)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    QLabel* status = &view.statusBar().pageLabel();
    const QPoint start = view.pos();
    const QPoint at = status->mapToGlobal(status->rect().center());
    const auto step = [&](QEvent::Type type, QPoint offset, Qt::MouseButton button, Qt::MouseButtons held) {
        sendMouse(status, type, at + offset, button, held);
        WindowHost::turns(1);
    };

    // A click, then the pointer moves with no button down.
    step(QEvent::MouseButtonPress, {}, Qt::LeftButton, Qt::LeftButton);
    step(QEvent::MouseButtonRelease, {}, Qt::LeftButton, Qt::NoButton);
    step(QEvent::MouseMove, {40, 30}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.pos(), start);

    // A press that wobbles less than a drag's distance is still a click.
    step(QEvent::MouseButtonPress, {}, Qt::LeftButton, Qt::LeftButton);
    // One pixel each way is below Qt's default drag distance of ten.
    step(QEvent::MouseMove, {1, 1}, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(view.pos(), start);

    // Past that distance the window follows, until the button comes up.
    step(QEvent::MouseMove, {30, 20}, Qt::NoButton, Qt::LeftButton);
    // The window moves by the whole offset from the press, including the pixels spent before the
    // drag began.
    EXPECT_EQ(view.pos(), start + QPoint(30, 20));
    step(QEvent::MouseButtonRelease, {30, 20}, Qt::LeftButton, Qt::NoButton);
    step(QEvent::MouseMove, {90, 60}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(view.pos(), start + QPoint(30, 20));
}

TEST(EditorViewAppear, RunsOnceSoShowingAgainKeepsTheWindowsChanges)
{
    WindowHost host({{K::defaultZoom, 150}});
    TarnoEditorView& view = host.show();
    view.editorActions().zoomIn();
    view.editorActions().toggleInspector();
    // 150 percent opens at 1.5 and one step adds 0.1. If the start values were applied again on
    // the second show, zoom would return to 1.5 and the inspector would reappear.
    EXPECT_EQ(host.state().zoom(), 1.6);
    view.showMinimized();
    WindowHost::turns();
    view.showNormal();
    WindowHost::turns();
    EXPECT_EQ(host.state().zoom(), 1.6);
    EXPECT_FALSE(host.state().showInspector());
}

TEST(EditorViewAppear, ImportedDocumentShowsItsBanner)
{
    WindowHost host;
    host.document->importedFrom = QStringLiteral("HTML");
    host.show();
    EXPECT_TRUE(host.state().showImportBanner());
    EXPECT_TRUE(shown(host.slot(Slot::importBanner)));
    host.state().setShowImportBanner(false);
    EXPECT_FALSE(shown(host.slot(Slot::importBanner)));

    WindowHost plain;
    plain.show();
    // The state's switch alone is not enough: a document that was not imported has no banner to
    // show.
    plain.state().setShowImportBanner(true);
    EXPECT_FALSE(shown(plain.slot(Slot::importBanner)));
}

TEST(EditorViewActions, AreNoOpsUntilTheFirstShowThenActOnTheirWindow)
{
    WindowHost host;
    // The view is built by hand because host.show() would show it at once, and the actions have to
    // be tried before that.
    host.view = std::make_unique<TarnoEditorView>(host.document, *host.prefs);
    host.view->editorActions().zoomIn();
    host.view->editorActions().toggleFind();
    EXPECT_EQ(host.state().zoom(), 1.0);
    EXPECT_FALSE(host.state().showFindBar());

    host.view->show();
    WindowHost::turns();
    TarnoEditorActions& actions = host.view->editorActions();
    EXPECT_EQ(TarnoEditorActions::forWindow(host.view.get()), &actions);
    // A step from 1.95 would reach 2.05 and is held to 2.0. Below, one from 0.55 would reach 0.45
    // and is held to 0.5.
    host.state().setZoom(1.95);
    actions.zoomIn();
    EXPECT_EQ(host.state().zoom(), 2.0);
    host.state().setZoom(0.55);
    actions.zoomOut();
    EXPECT_EQ(host.state().zoom(), 0.5);
    actions.zoomActual();
    EXPECT_EQ(host.state().zoom(), 1.0);
    actions.toggleFind();
    EXPECT_TRUE(shown(host.slot(Slot::findBar)));
    actions.toggleFind();
    EXPECT_FALSE(shown(host.slot(Slot::findBar)));
}

TEST(EditorViewActions, FindStepsFirstShowTheBar)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    int next = 0;
    int previous = 0;
    view.setFindSteps([&] { ++next; }, [&] { ++previous; });
    // With the bar hidden this call only reveals it and neither step runs. The calls after it find
    // the bar open and step once each.
    view.editorActions().findNextAction();
    EXPECT_TRUE(host.state().showFindBar());
    EXPECT_EQ(next, 0);
    view.editorActions().findNextAction();
    view.editorActions().findPreviousAction();
    EXPECT_EQ(next, 1);
    EXPECT_EQ(previous, 1);
}

TEST(EditorViewActions, CommentActionsNeedASelectionAndRefreshTheSidebar)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    int opened = 0;
    int refreshed = 0;
    view.setCommentPopoverOpener([&] { ++opened; });
    view.setCommentsRefresh([&] { ++refreshed; });
    view.editorActions().addComment();
    EXPECT_EQ(opened, 0);
    // The flag is set directly, with no text selected, as the action is expected to go by this
    // state.
    view.selectionState().setHasSelection(true);
    view.editorActions().addComment();
    EXPECT_EQ(opened, 1);

    view.editorActions().toggleCommentsSidebar();
    EXPECT_TRUE(shown(host.slot(Slot::comments)));
    view.editorActions().toggleCommentsSidebar();
    EXPECT_FALSE(shown(host.slot(Slot::comments)));
    // Opening and closing together make one refresh, so refreshing on both toggles would fail
    // here.
    EXPECT_EQ(refreshed, 1);
}

TEST(EditorViewActions, FormattingActionsChangeTheWindowsPage)
{
    WindowHost host;
    TarnoEditorView& view = host.showInFront();
    PageTextItem* page = view.pageView()->textItem();
    QTextCursor cursor = page->textCursor();
    cursor.insertText(QStringLiteral("words on a page"));
    cursor.select(QTextCursor::Document);
    page->setTextCursor(cursor);
    WindowHost::turns();

    view.editorActions().toggleBold();
    view.editorActions().alignCenter();
    QTextCursor probe(page->document());
    // QTextCursor::charFormat() describes the character before the cursor, so position 1 reads the
    // first letter.
    probe.setPosition(1);
    EXPECT_GE(probe.charFormat().fontWeight(), QFont::Bold);
    // The mask drops the vertical flags, leaving just the horizontal alignment to compare.
    EXPECT_EQ(probe.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
}

TEST(EditorViewLifecycle, ClosingStopsWatchingKeys)
{
    WindowHost host;
    TarnoEditorView& view = host.show();
    EXPECT_EQ(view.typingDetector().window(), host.window());
    // The view is still read after this, so closing it must not delete it.
    view.close();
    WindowHost::turns();
    EXPECT_EQ(view.typingDetector().window(), nullptr);
}

} // namespace
} // namespace tarno
