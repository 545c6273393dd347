/*
 * Calls the commands that insert field tokens such as {page} and checks where the token lands.
 * With a footer editor open and focused, the token goes into the footer and the host hears of it
 * as a zone change; with the page text focused, it goes into the body. When another window with a
 * button or a line edit is active, no text changes and nothing is counted. Focus decides the
 * outcome, so each test sets it before it calls a command.
 */
#include "CommandTestSupport.h"
#include "Commands/FieldTokenCommands.h"
#include "Editor/ZoneItem.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

TEST(FieldTokenCommands, EachTypesItsTokenIntoTheFocusedZoneOnly)
{
    const std::pair<std::function<void()>, QString> commands[] = {
        {C::insertPageNumber, QStringLiteral("{page}")},   {C::insertPageCount, QStringLiteral("{pages}")},
        {C::insertPageXofY, QStringLiteral("{pageXofY}")}, {C::insertDate, QStringLiteral("{date}")},
        {C::insertTime, QStringLiteral("{time}")},
    };
    EditorWindow window(textOf(QStringLiteral("body")));
    RichTextEditor editor = window.host.value();
    editor.showFooter = true;
    // The new footer setting has to reach the view before the editor is opened on the first page,
    // index 0.
    editor.updateView(window.host.view.get());
    ASSERT_TRUE(window.host.view->activateFooterEditing(0));
    ZoneItem* footer = window.host.view->activeZoneItem();
    ASSERT_TRUE(footer);
    window.host.view->setFocus();

    // Grows with each command, because the caret stays behind the inserted token: after two
    // commands the footer reads "{page}{pages}".
    QString expected;
    for (const auto& [command, token] : commands) {
        SCOPED_TRACE(token.toStdString());
        const qint64 count = window.host.changeCount;
        command();
        expected += token;
        EXPECT_EQ(footer->document()->toPlainText(), expected);
        EXPECT_EQ(window.host.changeCount, count + 1);
        ASSERT_FALSE(window.host.zoneChanges.isEmpty());
        EXPECT_EQ(window.host.zoneChanges.last().zone, HeaderFooterZone::footer);
        // The zone change reports the full text of the footer, not just the token added last.
        EXPECT_EQ(window.host.zoneChanges.last().text, expected);
    }
    EXPECT_EQ(window.text()->toPlainText(), QStringLiteral("body"));

    // Over a selection it replaces it, and Undo takes it away again.
    QTextCursor all(footer->document());
    all.select(QTextCursor::Document);
    footer->setTextCursor(all);
    C::insertPageNumber();
    EXPECT_EQ(footer->document()->toPlainText(), QStringLiteral("{page}"));
    // Replacing the selection is one undo step: a single undo removes the new token and brings all
    // five old ones back.
    footer->document()->undo();
    EXPECT_EQ(footer->document()->toPlainText(), expected);
}

TEST(FieldTokenCommands, InTheBodyTheTokenIsPlainTextAndOutsideThePagesNothingHappens)
{
    EditorWindow window(textOf(QStringLiteral("body")));
    // Position 4 is the end of "body", so the token is appended.
    window.host.setCursor(4);
    window.host.view->setFocus();
    C::insertPageNumber();
    EXPECT_EQ(window.text()->toPlainText(), QStringLiteral("body{page}"));

    // A button as the focus of the key window takes nothing.
    QWidget other;
    auto* layout = new QVBoxLayout(&other);
    auto* button = new QPushButton(QStringLiteral("OK"));
    auto* field = new QLineEdit;
    layout->addWidget(button);
    layout->addWidget(field);
    other.show();
    other.activateWindow();
    // The wait matters: until the other window is really active, the command could still find the
    // editor window as its target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    button->setFocus();
    // Taken after the body edit, and used for both the button and the text field, so neither may
    // add to it.
    const qint64 count = window.host.changeCount;
    C::insertPageCount();
    EXPECT_EQ(window.text()->toPlainText(), QStringLiteral("body{page}"));
    EXPECT_EQ(window.host.changeCount, count);
    // Nor does a text field: no page shows its text.
    field->setText(QStringLiteral("as typed"));
    field->setFocus();
    C::insertTime();
    EXPECT_EQ(field->text(), QStringLiteral("as typed"));
    EXPECT_EQ(window.host.changeCount, count);
}

} // namespace
} // namespace tarno::test
