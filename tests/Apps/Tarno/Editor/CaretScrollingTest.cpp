/*
 * Sends real key events to an editor in a view and reads the scroll bar to see where the caret
 * ends up, then checks which text focus mode dims. A key press may start a glide in the
 * CaretScroller; the tests jump that animation to its end and measure the caret's place as a
 * fraction of the visible height. The dimming tests go from bare sentence ranges to the layout's
 * extra selections and the painted pixels. Event turns follow each caret move that a later check
 * depends on, since the editor reacts to it through the event loop.
 */
#include "EditorHostSupport.h"

#include "Editor/CaretScroller.h"
#include "Editor/FocusDimming.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollBar>

using namespace tarno;
using namespace tarno::test;

namespace {

std::shared_ptr<QTextDocument> prose(int paragraphs)
{
    auto document = std::shared_ptr<QTextDocument>(makeDocument().release());
    appendProse(*document, paragraphs);
    document->clearUndoRedoStacks();
    return document;
}

struct ScrollingHost : EditorHost
{
    explicit ScrollingHost(int paragraphs) : EditorHost(prose(paragraphs))
    {
        make();
        view->setFocus();
        QApplication::setActiveWindow(view.get());
        item()->setFocus();
    }
    qreal scale() const { return view->transform().m11(); }
    qreal visibleTop() const { return view->mapToScene(QPoint(0, 0)).y(); }
    // Viewport pixels divided by the zoom give scene units, the measure caretPlace needs: 800
    // pixels at scale 2 show 400 units. The horizontal factor serves for the height, so the zoom
    // must be uniform.
    qreal visibleHeight() const { return view->viewport()->height() / scale(); }
    // Where the caret line's lower edge stands, as a fraction of the view.
    qreal caretPlace() const
    {
        return (layout()->caretRect(item()->textCursor().position()).bottom() - visibleTop()) /
               visibleHeight();
    }
    // Puts the caret at the end of the line that stands at `fraction` of the
    // visible height.
    void caretAtFraction(qreal fraction)
    {
        const QPointF point(400, visibleTop() + fraction * visibleHeight());
        // The fuzzy hit takes the nearest position when no character lies under the point, so
        // short lines and gaps between lines work too.
        setCursor(layout()->hitTest(point, Qt::FuzzyHit));
        QTest::keyClick(view.get(), Qt::Key_End);
        turns(2);
    }
    CaretScroller* scroller() const { return view->findChild<CaretScroller*>(); }
    // Setting the time to the full duration applies the end value at once, without waiting for the
    // clock. With no glide running, only the event turns happen.
    void finishGlide() const
    {
        if (QVariantAnimation* glide = scroller()->glide()) {
            glide->setCurrentTime(glide->duration());
        }
        turns(2);
    }
};

} // namespace

TEST(CaretScrolling, ReturnLowInTheViewGlidesTheCaretToTheTypewriterLine)
{
    ScrollingHost host(60);
    host.view->verticalScrollBar()->setValue(200);
    host.caretAtFraction(0.85);
    const int before = host.view->verticalScrollBar()->value();
    QTest::keyClick(host.view.get(), Qt::Key_Return);
    QVariantAnimation* glide = host.scroller()->glide();
    ASSERT_NE(glide, nullptr);
    EXPECT_EQ(glide->duration(), 200);
    EXPECT_EQ(glide->easingCurve().type(), QEasingCurve::InOutQuad);
    // The editing control's own scroll does not jump ahead of the glide.
    host.turns(2);
    EXPECT_EQ(host.view->verticalScrollBar()->value(), before);
    host.finishGlide();
    // The tolerance is two scene units, expressed as a fraction of the view like caretPlace
    // itself.
    EXPECT_NEAR(host.caretPlace(), 0.38, 2 / host.visibleHeight());
}

TEST(CaretScrolling, TypingInsideTheBandDoesNotScroll)
{
    ScrollingHost host(60);
    host.view->verticalScrollBar()->setValue(300);
    host.caretAtFraction(0.5);
    const int before = host.view->verticalScrollBar()->value();
    QTest::keyClicks(host.view.get(), QStringLiteral("typing"));
    host.turns(2);
    // Both checks are needed: a missing glide alone would not rule out a direct jump of the scroll
    // bar.
    EXPECT_EQ(host.scroller()->glide(), nullptr);
    EXPECT_EQ(host.view->verticalScrollBar()->value(), before);
}

TEST(CaretScrolling, TargetIsClampedAtBothEndsOfTheText)
{
    struct Case
    {
        const char* name;
        bool atStart;
    };
    for (const Case c : {Case{"start", true}, Case{"end", false}}) {
        SCOPED_TRACE(c.name);
        ScrollingHost host(12);
        QScrollBar* bar = host.view->verticalScrollBar();
        // Without room to scroll, minimum and maximum would be equal and the final check would
        // pass whatever happened.
        ASSERT_GT(bar->maximum(), 0);
        // Scrolled away from the caret's end of the text.
        bar->setValue(c.atStart ? bar->maximum() : bar->minimum());
        QTextCursor cursor(host.storage());
        cursor.movePosition(c.atStart ? QTextCursor::Start : QTextCursor::End);
        host.item()->setTextCursor(cursor);
        host.turns(2);
        // Set a second time because moving the caret may itself have scrolled the view; typing
        // must start from the far end.
        bar->setValue(c.atStart ? bar->maximum() : bar->minimum());
        QTest::keyClicks(host.view.get(), QStringLiteral("x"));
        host.finishGlide();
        EXPECT_EQ(bar->value(), c.atStart ? bar->minimum() : bar->maximum());
    }
}

TEST(CaretScrolling, DownPastTheBottomScrolls)
{
    ScrollingHost host(60);
    host.view->verticalScrollBar()->setValue(0);
    host.caretAtFraction(0.97);
    for (int k = 0; k < 4; ++k) {
        QTest::keyClick(host.view.get(), Qt::Key_Down);
    }
    host.turns(2);
    EXPECT_GT(host.view->verticalScrollBar()->value(), 0);
    EXPECT_LE(host.caretPlace(), 1.0);
}

TEST(FocusDimming, SentenceAtTheCaretOrItsParagraph)
{
    struct Case
    {
        const char* text;
        int index;
        TextRange expected;
    };
    const QString three = QStringLiteral("One is here. Two is here. Three ends it.");
    // A sentence's range includes the space after it: "One is here. " is 13 long, so index 15
    // falls in the second sentence, {13, 13}. The last sentence has no such space.
    for (const Case c :
         {Case{"One is here. Two is here. Three ends it.", 15, {13, 13}},
          Case{"One is here. Two is here. Three ends it.", 0, {0, 13}}, Case{"Only one sentence", 4, {0, 17}},
          Case{"The caret is. A third one.", 3, {0, 14}}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FocusDimming::sentenceRange(QString::fromUtf8(c.text), c.index), c.expected);
    }
    auto document = makeDocument();
    QTextCursor(document.get()).insertText(QStringLiteral("First para.\nOne sentence only"));
    // One sentence: its whole paragraph; a caret at the very end counts as on
    // the last character.
    const int length = document->characterCount() - 1;
    // "First para." and its paragraph end fill 0 to 11, so the second paragraph starts at 12.
    // characterCount also counts the final paragraph end, which the range leaves out: 30 - 1 - 12
    // = 17.
    EXPECT_EQ(FocusDimming::undimmedRange(*document, length), (TextRange{12, length - 12}));
    EXPECT_EQ(FocusDimming::undimmedRange(*document, 3), (TextRange{0, 12}));
}

TEST(FocusDimming, OnlyTheCaretSentenceStaysUndimmedAndNothingReachesTheText)
{
    // The third sentence runs on to a second line.
    EditorHost host(textOf(QStringLiteral("One is here. Two is here. Three") +
                           QStringLiteral(" goes on").repeated(20) + QStringLiteral(" ends it.")));
    RichTextEditor editor = host.value();
    editor.focusMode = true;
    host.make(editor);
    host.setCursor(16);
    host.turns(2);
    const auto dimmed = host.layout()->extraSelections(PagedLayout::ExtraSelectionSet::focusDimming);
    // The dimmed selections are what the caret's sentence, 13 to 26, leaves over: one before it
    // and one after it.
    ASSERT_EQ(dimmed.size(), 2);
    EXPECT_EQ(dimmed[0].cursor.selectionStart(), 0);
    EXPECT_EQ(dimmed[0].cursor.selectionEnd(), 13);
    EXPECT_EQ(dimmed[1].cursor.selectionStart(), 26);
    EXPECT_EQ(dimmed[1].cursor.selectionEnd(), host.storage()->characterCount() - 1);
    const QColor dim = dimmed[0].format.foreground().color();
    EXPECT_NEAR(dim.alphaF(), 0.35, 0.01);
    EXPECT_EQ(host.coordinator()->lastFocusHighlightRange, (TextRange{13, 13}));

    // Drawn so: dark ink only in the second sentence, on both sides of it
    // the dim colour.
    QImage image(612, 120, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        QAbstractTextDocumentLayout::PaintContext context;
        // Black at 0.35 opacity over white gives a lightness of about 166, well above the limit of
        // 90 that darkInk counts as dark.
        context.palette.setColor(QPalette::Text, Qt::black);
        context.clip = QRectF(0, 0, 612, 120);
        host.layout()->draw(&painter, context);
    }
    // Counts within the line of `from`, so both positions must be on that line. If `to` were on
    // the next one, its left edge could lie before the start and the count would be 0 for the
    // wrong reason.
    auto darkInk = [&](int from, int to) {
        const QRectF a = host.layout()->caretRect(from);
        const QRectF b = host.layout()->caretRect(to);
        int dark = 0;
        for (int y = int(a.top()); y < int(a.bottom()); ++y) {
            for (int x = int(a.left()); x < int(b.left()); ++x) {
                dark += image.pixelColor(x, y).lightness() < 90 ? 1 : 0;
            }
        }
        return dark;
    };
    EXPECT_EQ(darkInk(0, 12), 0);
    EXPECT_GT(darkInk(13, 25), 20);
    EXPECT_EQ(darkInk(26, 40), 0);

    // The text carries none of it: no colour, no undo step.
    for (QTextBlock::iterator it = host.storage()->begin().begin(); !it.atEnd(); ++it) {
        EXPECT_FALSE(it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
    }
    EXPECT_FALSE(host.storage()->isUndoAvailable());

    editor.focusMode = false;
    editor.updateView(host.view.get());
    EXPECT_TRUE(host.layout()->extraSelections(PagedLayout::ExtraSelectionSet::focusDimming).isEmpty());
    EXPECT_EQ(host.coordinator()->lastFocusHighlightRange.location, -1);
}

TEST(FocusDimming, DimmingAndFindIndicatorAreKeptApart)
{
    EditorHost host(textOf(QStringLiteral("One is here. Two is here. Three ends it.")));
    RichTextEditor editor = host.value();
    editor.focusMode = true;
    host.make(editor);
    host.setCursor(2);
    host.turns(2);
    host.view->showFindIndicator(20, 4);
    EXPECT_EQ(host.layout()->extraSelections(PagedLayout::ExtraSelectionSet::find).size(), 1);
    // One selection here, not two: the caret is in the first sentence, so there is nothing before
    // it to dim.
    EXPECT_EQ(host.layout()->extraSelections(PagedLayout::ExtraSelectionSet::focusDimming).size(), 1);
    host.view->clearFindIndicator();
    EXPECT_TRUE(host.layout()->extraSelections(PagedLayout::ExtraSelectionSet::find).isEmpty());
    EXPECT_EQ(host.layout()->extraSelections(PagedLayout::ExtraSelectionSet::focusDimming).size(), 1);
}
