/*
 * Checks which text a command acts on and how its work is counted. The target is found at the
 * moment of the call from the window order and the focus: the front editor window, a header or
 * footer editor that has the focus, or, without editor windows, an editable text widget in the key
 * window. The tests therefore arrange windows and focus first and take the change count last, just
 * before the command. The final test runs a table of commands through one window to compare
 * changes and undo steps.
 */
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"

#include <QGraphicsScene>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

bool typesBold(const CommandTarget& target)
{
    return target.typingFormat().fontWeight() >= QFont::DemiBold;
}

// The back window is both made and edited last, so it would win by either measure. Bringing the
// front one forward again leaves the window order as the only reason to choose it.
TEST(CommandTarget, FrontWindowWinsOverTheOneEditedLater)
{
    EditorWindow front(textOf(QStringLiteral("front text")));
    front.host.setCursor(2);
    EditorWindow back(textOf(QStringLiteral("back text")));
    back.host.setCursor(3); // edited later
    front.activate();
    const qint64 frontCount = front.host.changeCount;
    const qint64 backCount = back.host.changeCount;

    EXPECT_EQ(C::activeTextView(), CommandTarget(front.host.item()));
    C::toggleBold();

    EXPECT_TRUE(typesBold(CommandTarget(front.host.item())));
    EXPECT_FALSE(typesBold(CommandTarget(back.host.item())));
    EXPECT_EQ(front.host.changeCount, frontCount + 1);
    EXPECT_EQ(back.host.changeCount, backCount);
}

TEST(CommandTarget, FocusedZoneEditorIsTheTarget)
{
    EditorWindow window(textOf(QStringLiteral("body")));
    // Made without a parent; the scene takes ownership once the item is added.
    auto* zone = new QGraphicsTextItem();
    QTextCursor(zone->document())
        .insertText(QStringLiteral("header"), fontFormat(QStringLiteral("Helvetica"), 10));
    window.host.view->scene()->addItem(zone);
    zone->setTextInteractionFlags(Qt::TextEditorInteraction);
    // Registered as a header editor, so that its edits reach the host as zone changes under that
    // name.
    window.host.coordinator()->addZoneEditor(zone, HeaderFooterZone::header);
    // Two focuses are needed: the scene's focus item names the editor, and the view must hold the
    // widget focus for it to count.
    window.host.view->scene()->setFocusItem(zone);
    window.host.view->setFocus();
    // The page text changes its selection after the zone got the focus.
    window.host.setCursor(2);
    QTextCursor all(zone->document());
    all.select(QTextCursor::Document);
    zone->setTextCursor(all);
    const qint64 count = window.host.changeCount;

    EXPECT_EQ(C::activeTextView(), CommandTarget(zone));
    C::toggleBold();

    EXPECT_GE(formatAt(zone->document(), 0).fontWeight(), QFont::DemiBold);
    EXPECT_LT(formatAt(window.text(), 0).fontWeight(), QFont::DemiBold);
    // An edit in a zone raises the same count as one in the page text.
    EXPECT_EQ(window.host.changeCount, count + 1);
    ASSERT_FALSE(window.host.zoneChanges.isEmpty());
    EXPECT_EQ(window.host.zoneChanges.last().zone, HeaderFooterZone::header);
}

TEST(CommandTarget, WithoutEditorWindowsTheKeyWindowsTextOrNothing)
{
    ensureApp();
    WindowOrder::shared();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* readOnly = new QTextEdit(&window);
    readOnly->setReadOnly(true);
    layout->addWidget(readOnly);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // A read-only text is no target, even as the only text in the active window.
    EXPECT_TRUE(C::activeTextView().isNull());
    C::toggleBold(); // nothing to act on: nothing happens

    auto* edit = new QTextEdit(&window);
    layout->addWidget(edit);
    edit->show();
    // The editable text is found although the read-only one comes before it in the layout.
    EXPECT_EQ(C::activeTextView(), CommandTarget(edit));
    edit->setPlainText(QStringLiteral("plain"));
    edit->selectAll();
    C::toggleUnderline();
    EXPECT_EQ(formatAt(edit->document(), 1).underlineStyle(), QTextCharFormat::SingleUnderline);
    EXPECT_EQ(C::findTextView(&window), edit);
    EXPECT_EQ(C::findPagedDocView(&window), nullptr);
}

// Every command is one change of the document and, when it changed the
// text, one undo step; at a caret it makes no undo step.
TEST(CommandTarget, EveryCommandCountsOnceAndUndoesInOneStep)
{
    // The name goes into the failure trace, since all cases run through the same checks.
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Case> cases = {
        {"bold", [] { C::toggleBold(); }},
        {"italic", [] { C::toggleItalic(); }},
        {"underline", [] { C::toggleUnderline(); }},
        {"strikethrough", [] { C::toggleStrikethrough(); }},
        {"superscript", [] { C::toggleSuperscript(); }},
        {"subscript", [] { C::toggleSubscript(); }},
        {"family", [] { C::setFontFamily(QStringLiteral("DejaVu Sans")); }},
        {"size", [] { C::setFontSize(20); }},
        {"colour", [] { C::setTextColor(Qt::red); }},
        {"highlight", [] { C::setHighlightColor(QColor(Qt::yellow)); }},
    };
    EditorWindow window(textOf(QStringLiteral("one two three\nfour five")));
    QTextDocument* text = window.text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty stack at the start is what makes the check after undo() meaningful: if one undo
        // empties it again, the command made exactly one step.
        text->clearUndoRedoStacks();
        const QString before = text->toHtml();

        window.host.setCursor(9, 4); // "two "
        qint64 count = window.host.changeCount;
        c.run();
        EXPECT_EQ(window.host.changeCount, count + 1);
        // Without this a command that did nothing would also pass the comparison after undo.
        EXPECT_NE(text->toHtml(), before);
        text->undo();
        EXPECT_EQ(text->toHtml(), before);
        EXPECT_FALSE(text->isUndoAvailable());

        window.host.setCursor(6);
        count = window.host.changeCount;
        text->clearUndoRedoStacks();
        c.run();
        // A new insertion format counts as a change even though no text changed and there is
        // nothing to undo.
        EXPECT_EQ(window.host.changeCount, count + 1);
        EXPECT_FALSE(text->isUndoAvailable());
    }
}

} // namespace
} // namespace tarno::test
