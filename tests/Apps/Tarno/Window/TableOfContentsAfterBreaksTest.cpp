// The table of contents of a real window lists a heading typed right after
// a section break, as it lists it once the file is saved and opened again.

#include "Commands/ParagraphStyleCommands.h"
#include "Document/Text/TextAttributes.h"
#include "Window/FormatBar.h"
#include "WindowTestSupport.h"

#include <QAction>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tarno {
namespace {

using test::WindowHost;

// The titles the table lists, without their leaders and page numbers.
QStringList listedTitles(const QTextDocument& text)
{
    QStringList titles;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        QTextCursor first(block);
        first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        if (block.text().isEmpty() || block.text() == u"Table of Contents" ||
            !boolValue(first.charFormat(), TextKeys::tocBlock))
            continue;
        titles << block.text().section(QStringLiteral(" ."), 0, 0);
    }
    return titles;
}

TEST(TableOfContentsAfterBreaks, AHeadingTypedAfterASectionBreakIsListed)
{
    WindowHost host;
    TarnoEditorView& view = host.showInFront();
    PageTextItem* page = view.pageView()->textItem();
    auto* bar = qobject_cast<FormatBar*>(view.slotContent(TarnoEditorView::Slot::formatBar));
    ASSERT_NE(bar, nullptr);
    const auto trigger = [bar](const char* entry) {
        QAction* action = bar->entry(QLatin1String(entry));
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
        WindowHost::turns();
    };

    test::typeIn(host.window(), QStringLiteral("Intro"));
    trigger("sectionBreak");
    RichTextCommands::applyParagraphStyle(QStringLiteral("Heading 1"));
    WindowHost::turns();
    test::typeIn(host.window(), QStringLiteral("Chapter"));
    QTextCursor start = page->textCursor();
    start.setPosition(0);
    page->setTextCursor(start);
    WindowHost::turns();

    trigger("tableOfContents");
    EXPECT_TRUE(listedTitles(*page->document()).contains(QStringLiteral("Chapter")))
        << listedTitles(*page->document()).join(u'|').toStdString();
    trigger("updateTableOfContents");
    EXPECT_EQ(listedTitles(*page->document()).count(QStringLiteral("Chapter")), 1)
        << listedTitles(*page->document()).join(u'|').toStdString();
}

} // namespace
} // namespace tarno
