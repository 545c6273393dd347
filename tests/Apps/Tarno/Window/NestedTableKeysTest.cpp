// A table nested at the top of a cell of a file's table, in a real window:
// a click on its first row puts the caret in that row, and Tab and
// Shift+Tab go from cell to cell of the innermost table holding the caret.

#include "../../../Core/TarnoEngine/DocxTestSupport.h"
#include "Document/DocumentFileIO.h"
#include "Platform/ContentType.h"
#include "WindowTestSupport.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>

namespace tarno {
namespace {

using test::WindowHost;

std::string cell(const std::string& content)
{
    return "<w:tc>" + content + "</w:tc>";
}

std::string paragraph(const std::string& text)
{
    return "<w:p><w:r><w:t>" + text + "</w:t></w:r></w:p>";
}

// An outer table of one row, "outer a" and "outer b"; the first cell holds
// a 2 x 2 table of "n1" to "n4" before its paragraph.
Bytes nestedTables()
{
    const std::string inner =
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"1500\"/><w:gridCol w:w=\"1500\"/></w:tblGrid>"
        "<w:tr>" +
        cell(paragraph("n1")) + cell(paragraph("n2")) + "</w:tr><w:tr>" + cell(paragraph("n3")) +
        cell(paragraph("n4")) + "</w:tr></w:tbl>";
    const std::string outer =
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"4000\"/><w:gridCol w:w=\"4000\"/></w:tblGrid>"
        "<w:tr>" +
        cell(inner + paragraph("outer a")) + cell(paragraph("outer b")) + "</w:tr></w:tbl>";
    return docxtest::packageWithBody(paragraph("before") + outer + paragraph("after"));
}

// The table whose cell holds `position` and no table inside it.
QTextTable* innermostAt(QTextDocument* text, int position)
{
    QTextCursor cursor(text);
    cursor.setPosition(position);
    return cursor.currentTable();
}

TEST(NestedTableKeys, AClickOnTheFirstRowAndTabStayInTheNestedTable)
{
    WindowHost host;
    host.document = std::make_shared<TarnoDocument>(
        ReadConfiguration{ContentType::docx(), nestedTables(), QStringLiteral("nested.docx")});
    TarnoEditorView& view = host.showInFront();
    PageTextItem* page = view.pageView()->textItem();
    QTextDocument* text = page->document();
    const int n1 = text->find(QStringLiteral("n1")).selectionStart();
    QTextTable* inner = innermostAt(text, n1);
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->rows(), 2);
    ASSERT_NE(qobject_cast<QTextTable*>(inner->parentFrame()), nullptr) << "not nested";
    QTest::mouseClick(view.pageView()->viewport(), Qt::LeftButton, {}, test::viewportPoint(view, n1 + 1));
    WindowHost::turns();
    ASSERT_EQ(innermostAt(text, page->textCursor().position()), inner);

    for (const char* next : {"n2", "n3", "n4"}) {
        SCOPED_TRACE(next);
        QTest::keyClick(host.window(), Qt::Key_Tab);
        WindowHost::turns();
        const QTextCursor selection = page->textCursor();
        EXPECT_EQ(selection.selectedText(), QLatin1String(next));
        EXPECT_EQ(innermostAt(text, selection.selectionStart()), inner);
    }
    QTest::keyClick(host.window(), Qt::Key_Backtab, Qt::ShiftModifier);
    WindowHost::turns();
    EXPECT_EQ(page->textCursor().selectedText(), QStringLiteral("n3"));
    // After the last cell the nested table grows by a row of its own.
    QTest::keyClick(host.window(), Qt::Key_Tab);
    QTest::keyClick(host.window(), Qt::Key_Tab);
    WindowHost::turns();
    EXPECT_EQ(inner->rows(), 3);
    EXPECT_EQ(innermostAt(text, page->textCursor().position()), inner);
}

} // namespace
} // namespace tarno
