// A numbered list that counts from other than 1 (a file's list at 5, or at
// 0) keeps its start through typing in the window: the items added to it
// count on from it on screen, and every format's save opens with the same
// numbers.

#include "../Document/ListDocx.h"
#include "Commands/ListCommands.h"
#include "Document/DocumentFileIO.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Platform/ContentType.h"
#include "WindowTestSupport.h"

#include <QTextBlock>
#include <QTextCursor>

#include <gtest/gtest.h>

#include <string>

namespace tarno {
namespace {

using test::WindowHost;

// "Intro", two items of a decimal list counting from `start`, "End".
Bytes listFrom(int start)
{
    const std::string level = R"(<w:lvl w:ilvl="0"><w:start w:val=")" + std::to_string(start) +
                              R"("/><w:numFmt w:val="decimal"/><w:lvlText w:val="%1."/>)"
                              R"(<w:pPr><w:ind w:left="720" w:hanging="360"/></w:pPr></w:lvl>)";
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + level +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    return listdocx::package(listdocx::item("Intro") + listdocx::item("Scope", 1) +
                                 listdocx::item("Price", 1) + listdocx::item("End"),
                             numbering);
}

QStringList paragraphs(const QTextDocument& text)
{
    QStringList shown;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        shown << block.text().simplified();
    return shown;
}

void placeCaretAtEndOf(PageTextItem& page, int paragraph)
{
    const QTextBlock block = page.document()->findBlockByNumber(paragraph);
    QTextCursor caret(page.document());
    caret.setPosition(block.position() + block.length() - 1);
    page.setTextCursor(caret);
}

TEST(ListStartEditing, AListsStartHoldsOnScreenAndThroughEverySaveAfterTyping)
{
    struct Case
    {
        int start;
        QStringList shown;
    };
    const Case cases[] = {
        {5, {"Intro", "5. Scope", "6. Pricex", "7. More", "8. End"}},
        {0, {"Intro", "0. Scope", "1. Pricex", "2. More", "3. End"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        WindowHost host;
        host.document = std::make_shared<TarnoDocument>(
            ReadConfiguration{ContentType::docx(), listFrom(c.start), QStringLiteral("list.docx")});
        TarnoEditorView& view = host.show();
        view.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        PageTextItem& page = *view.pageView()->textItem();

        // Typing in an item, Return for a new one, and the paragraph after
        // the list made an item of it with the list command.
        placeCaretAtEndOf(page, 2);
        test::typeIn(host.window(), QStringLiteral("x"));
        QTest::keyClick(host.window(), Qt::Key_Return);
        test::typeIn(host.window(), QStringLiteral("More"));
        placeCaretAtEndOf(page, 4);
        RichTextCommands::setListStyle(QStringLiteral("{decimal}"));
        WindowHost::turns();
        EXPECT_EQ(paragraphs(*page.document()), c.shown);
        ASSERT_GT(host.document->changeCount, 0);

        for (const ContentType* type : {&ContentType::docx(), &ContentType::odt(), &ContentType::rtf()}) {
            SCOPED_TRACE(type->identifier().toStdString());
            const TarnoDocument reopened(
                ReadConfiguration{*type, host.document->fileWrapper(*type), QStringLiteral("saved")});
            EXPECT_EQ(paragraphs(*reopened.attributedText), c.shown);
        }
    }
}

} // namespace
} // namespace tarno
