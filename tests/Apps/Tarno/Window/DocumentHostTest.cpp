#include "Window/DocumentHost.h"
#include "Commands/ListHelper.h"
#include "Document/Text/CanonicalText.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Window/DocumentCounts.h"
#include "WindowTestSupport.h"

#include <QSignalSpy>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <functional>

namespace tarno {
namespace {

using test::WindowHost;

// The document's plain text is built only when read; whatever the edit, it
// must then read exactly what a fresh walk of the editor's text gives, undo
// and redo included, and the window's counts (list labels no words) must
// follow it once the edits pause.
TEST(DocumentHostText, ReadsTheEditedTextAfterEveryKindOfEdit)
{
    WindowHost host;
    // Until the first edit the text is the one the file opened with, even
    // where the editor's text reads otherwise.
    host.document->setText(QStringLiteral("as opened"));
    TarnoEditorView& view = host.show();
    PageTextItem* item = view.pageView()->textItem();
    QTextDocument* storage = item->document();
    EXPECT_EQ(host.document->text(), QStringLiteral("as opened"));

    QSignalSpy changes(&view.host(), &DocumentHost::textChanged);
    const auto caretAt = [&](int position, int anchor = -1) {
        QTextCursor cursor(storage);
        cursor.setPosition(anchor < 0 ? position : anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        item->setTextCursor(cursor);
    };
    const auto end = [&] { return storage->characterCount() - 1; };
    struct Edit
    {
        const char* name;
        std::function<void()> run;
    };
    const std::vector<Edit> edits{
        {"typing", [&] { QTest::keyClicks(view.pageView(), QStringLiteral("one two")); }},
        {"a numbered item and Return",
         [&] {
             QTextCursor cursor(storage);
             cursor.movePosition(QTextCursor::End);
             QTextBlockFormat item;
             ListHelper::setListProperties(item, QStringLiteral("{decimal}"), 0);
             cursor.insertBlock(item);
             cursor.insertText(QStringLiteral("1.\tfirst"));
             caretAt(end());
             QTest::keyClick(view.pageView(), Qt::Key_Return);
             QTest::keyClicks(view.pageView(), QStringLiteral("second"));
         }},
        {"line break and no-break space",
         [&] {
             caretAt(3);
             QTest::keyClick(view.pageView(), Qt::Key_Return, Qt::ShiftModifier);
             QTextCursor(storage).insertText(QString(QChar::Nbsp));
         }},
        {"a table", [&] { QTextCursor(storage).insertTable(2, 2); }},
        {"deleting across paragraphs",
         [&] {
             caretAt(end() - 3, 2);
             QTest::keyClick(view.pageView(), Qt::Key_Backspace);
         }},
        {"undo", [&] { storage->undo(); }},
        {"undo again", [&] { storage->undo(); }},
        {"redo", [&] { storage->redo(); }},
    };
    int changesBefore = 0;
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        edit.run();
        const QString fresh = CanonicalText(*storage).text();
        EXPECT_EQ(host.document->text(), fresh);
        EXPECT_GT(changes.count(), changesBefore);
        changesBefore = int(changes.count());
        // The count waits for the pause in the changes, off the key's own turn.
        WindowHost::turns();
        EXPECT_TRUE(view.countsTimer().isActive());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view.countsTimer().isActive(); }));
        EXPECT_EQ(host.state().wordCount(), DocumentCounts::of(*storage).words);
    }
}

} // namespace
} // namespace tarno
