// The caret beside the breaks that end a section or a page: the place right
// after a break that closes its paragraph is drawn at the line's end but
// types onto the next page, so no key or click leaves the caret there.

#include "EditorHostSupport.h"

#include "Document/Text/SectionBreaks.h"

#include <gtest/gtest.h>

#include <QGraphicsView>

using namespace tarno;
using namespace tarno::test;

namespace {

const QChar sectionBreak(0x1D);
const QChar pageBreak(0x0C);

// "alpha beta", a break, then the next section's "gamma" in a paragraph of
// its own: the first section's last line holds the break.
struct BreakHost : EditorHost
{
    explicit BreakHost(const QString& paragraphs)
        : EditorHost(textOf(QString(paragraphs).replace(u'\n', QChar::ParagraphSeparator)))
    {
        make();
        QApplication::setActiveWindow(view.get());
        view->setFocus();
        item()->setFocus();
    }
    int caret() const { return item()->textCursor().position(); }
    int anchor() const { return item()->textCursor().anchor(); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(view.get(), key, modifiers);
    }
    QPoint onScreen(const QPointF& point) const { return view->mapFromScene(item()->mapToScene(point)); }
    // Right of the end of the line that holds `position`.
    QPoint pastLineEnd(int position) const
    {
        const QRectF line = layout()->caretRect(position);
        return onScreen(QPointF(line.right() + 120, line.center().y()));
    }
    QPoint on(int position) const
    {
        const QRectF line = layout()->caretRect(position);
        return onScreen(QPointF(line.left() + 2, line.center().y()));
    }
    void tripleClick(QPoint at)
    {
        QWidget* surface = view->viewport();
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
        QTest::mouseDClick(surface, Qt::LeftButton, {}, at);
        QTest::mouseClick(surface, Qt::LeftButton, {}, at);
    }
    int sectionAt(int position) const
    {
        const std::optional<SectionBreak> before = sectionBreakBefore(*storage(), position);
        return before ? 1 : 0;
    }
};

TEST(CaretAtBreaks, EndThenTypingStaysInTheSection)
{
    for (const QChar mark : {sectionBreak, pageBreak}) {
        SCOPED_TRACE(int(mark.unicode()));
        BreakHost host(QStringLiteral("alpha beta") + mark + QStringLiteral("\ngamma"));
        host.setCursor(2);
        host.press(Qt::Key_End);
        EXPECT_EQ(host.caret(), 10);
        EXPECT_EQ(host.sectionAt(host.caret()), 0);
        QTest::keyClicks(host.view.get(), QStringLiteral(" end"));
        EXPECT_EQ(host.storage()->firstBlock().text(), QStringLiteral("alpha beta end") + mark);
        EXPECT_EQ(host.layout()->pageOfPosition(host.caret()), 0);
        EXPECT_EQ(host.layout()->pageCount(), 2);
    }
}

TEST(CaretAtBreaks, MovesStopBeforeTheBreakOrGoOnToTheNextPage)
{
    BreakHost host(QStringLiteral("alpha beta") + sectionBreak + QStringLiteral("\ngamma\nmid") +
                   sectionBreak + QStringLiteral("tail"));
    const int gamma = 12;
    const int mid = host.storage()->findBlockByNumber(2).position();

    // Shift+End selects the line's words, not the break.
    host.setCursor(0);
    host.press(Qt::Key_End, Qt::ShiftModifier);
    EXPECT_EQ(host.anchor(), 0);
    EXPECT_EQ(host.caret(), 10);
    // Right at the line's end goes on to the next section's first word;
    // Left from there comes back before the break.
    host.setCursor(10);
    host.press(Qt::Key_Right);
    EXPECT_EQ(host.caret(), gamma);
    EXPECT_EQ(host.sectionAt(host.caret()), 1);
    host.press(Qt::Key_Left);
    EXPECT_EQ(host.caret(), 10);
    // Shift+Right takes the break and the paragraph end in at once.
    host.press(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(host.anchor(), 10);
    EXPECT_EQ(host.caret(), gamma);
    // A break inside a paragraph: End stays on its page, Right goes on to
    // the text that starts the next one.
    host.setCursor(mid + 1);
    host.press(Qt::Key_End);
    EXPECT_EQ(host.caret(), mid + 3);
    host.press(Qt::Key_Right);
    EXPECT_EQ(host.caret(), mid + 4);
    // Up from the next page's first line ends before the break too.
    host.setCursor(gamma + 5);
    host.press(Qt::Key_Up);
    EXPECT_LE(host.caret(), 10);
}

TEST(CaretAtBreaks, AClickPastTheLineEndAndATripleClickStayBeforeTheBreak)
{
    BreakHost host(QStringLiteral("alpha beta") + sectionBreak + QStringLiteral("\ngamma"));
    QTest::mouseClick(host.view->viewport(), Qt::LeftButton, {}, host.pastLineEnd(0));
    EXPECT_EQ(host.caret(), 10);

    host.tripleClick(host.on(3));
    EXPECT_EQ(host.anchor(), 0);
    EXPECT_EQ(host.caret(), 10);
    EditorHost::turns(3);
    EXPECT_EQ(host.state.caretPage(), 1);
    EXPECT_EQ(host.state.selectedRange().length, 10);

    // Elsewhere a triple click still takes the whole paragraph with its end.
    host.tripleClick(host.on(14));
    EXPECT_EQ(host.anchor(), 12);
    EXPECT_EQ(host.caret(), 17);
}

} // namespace
