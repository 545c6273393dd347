// A word typed at the start of a numbered item goes in after its number, as
// in any word processor: the number is the list's, not text to type into.
// What the page shows is what a save holds, in Tarno and in the suite.

#include "../Document/ListDocx.h"
#include "../Document/SuiteFidelity.h"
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

// "Apple", "Pear" in a decimal list, then "End".
Bytes fruitList()
{
    const std::string numbering =
        R"(<w:abstractNum w:abstractNumId="0">)" + listdocx::level(0, "decimal", "%1.") +
        R"(</w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="0"/></w:num>)";
    return listdocx::package(listdocx::item("Apple", 1) + listdocx::item("Pear", 1) + listdocx::item("End"),
                             numbering);
}

std::string shown(const QTextDocument& text)
{
    QStringList paragraphs;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next())
        paragraphs << block.text().simplified();
    return paragraphs.join(u'|').toStdString();
}

TEST(ListMarkerTyping, AWordTypedAtAnItemsStartGoesAfterItsNumber)
{
    const auto soffice = testing::findTool("soffice");
    // An opened file's list, and one made in the editor.
    for (const bool madeHere : {false, true}) {
        SCOPED_TRACE(madeHere ? "made in the editor" : "opened");
        WindowHost host;
        host.document = std::make_shared<TarnoDocument>(
            ReadConfiguration{ContentType::docx(), fruitList(), QStringLiteral("list.docx")});
        TarnoEditorView& view = host.showInFront();
        PageTextItem& page = *view.pageView()->textItem();
        if (madeHere) {
            QTextCursor items(page.document());
            items.setPosition(page.document()->findBlockByNumber(1).position() + 1, QTextCursor::KeepAnchor);
            page.setTextCursor(items);
            RichTextCommands::setListStyle(QStringLiteral("{upper-alpha}"));
            WindowHost::turns();
        }
        const QString first = madeHere ? QStringLiteral("A.") : QStringLiteral("1.");
        const QString second = madeHere ? QStringLiteral("B.") : QStringLiteral("2.");

        QTest::keyClick(host.window(), Qt::Key_Home, Qt::ControlModifier);
        test::typeIn(host.window(), QStringLiteral("Z"));
        // Home in the second item, then a caret put before its number.
        QTextCursor caret(page.document());
        caret.setPosition(page.document()->findBlockByNumber(1).position() + 5);
        page.setTextCursor(caret);
        QTest::keyClick(host.window(), Qt::Key_Home);
        test::typeIn(host.window(), QStringLiteral("Y"));
        caret.setPosition(page.document()->findBlockByNumber(1).position());
        page.setTextCursor(caret);
        test::typeIn(host.window(), QStringLiteral("X"));
        WindowHost::turns();
        const std::string expected =
            (first + QStringLiteral(" ZApple|") + second + QStringLiteral(" XYPear|End")).toStdString();
        EXPECT_EQ(shown(*page.document()), expected);

        suitefidelity::SuiteRun suite;
        for (const ContentType* type : {&ContentType::docx(), &ContentType::odt(), &ContentType::rtf()}) {
            SCOPED_TRACE(type->identifier().toStdString());
            const Bytes saved = host.document->fileWrapper(*type);
            const TarnoDocument reopened(ReadConfiguration{*type, saved, QStringLiteral("saved")});
            EXPECT_EQ(shown(*reopened.attributedText), expected);
            suite.add("saved" + suitefidelity::extensionOf(*type), saved);
        }
        // Without the suite, the list made here is still typed into and
        // reopened; only the suite's reading is left out.
        if (!soffice)
            continue;
        ASSERT_TRUE(suite.convert(*soffice, "txt:Text"));
        for (const std::string name : {"saved.docx", "saved.odt", "saved.rtf"}) {
            SCOPED_TRACE(name);
            QStringList lines;
            for (const QString& line : suitefidelity::textLines(suite.converted(name)))
                lines << line.simplified();
            EXPECT_EQ(lines.join(u'|').toStdString(), expected);
        }
    }
    if (!soffice)
        GTEST_SKIP() << "soffice is not installed";
}

} // namespace
} // namespace tarno
