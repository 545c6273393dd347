// A header that holds a long table: its band is laid out once for every
// page, the pages are drawn and printed from that, and while the zone is
// edited its text shows only as far as the band shows it closed.

#include "../Document/SuiteFidelity.h"
#include "EditorHostSupport.h"
#include "EditorTestSupport.h"
#include "OpenedDocument.h"

#include "Editor/HeaderFooterBand.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/ZoneItem.h"

#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// 400 short paragraphs under a header holding a table of 52 rows in 7-point
// text, as a word processor writes it.
Bytes headerTableDocx()
{
    std::string rows;
    for (int row = 1; row <= 52; ++row) {
        rows += "<w:tr>";
        for (const std::string& text :
             {"Row " + std::to_string(row), std::string("Entry of the header table")})
            rows +=
                R"(<w:tc><w:tcPr><w:tcW w:w="4000" w:type="dxa"/></w:tcPr><w:p><w:pPr><w:spacing w:after="0"/>)"
                R"(</w:pPr><w:r><w:rPr><w:sz w:val="14"/></w:rPr><w:t>)" +
                text + "</w:t></w:r></w:p></w:tc>";
        rows += "</w:tr>";
    }
    const std::string header =
        R"(<w:tbl><w:tblPr><w:tblW w:w="0" w:type="auto"/><w:tblBorders>)"
        R"(<w:top w:val="single" w:sz="4"/><w:left w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/>)"
        R"(<w:right w:val="single" w:sz="4"/><w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/>)"
        R"(</w:tblBorders></w:tblPr><w:tblGrid><w:gridCol w:w="4000"/><w:gridCol w:w="4000"/></w:tblGrid>)" +
        rows + "</w:tbl><w:p/>";
    std::string body;
    for (int n = 1; n <= 400; ++n)
        body += test::paragraph("Paragraph " + std::to_string(n) + " of the body, a line of its own.");
    return suitefidelity::wordPackage(
        body + R"(<w:sectPr><w:headerReference w:type="default" r:id="rheader"/></w:sectPr>)", {}, {}, {},
        header);
}

TEST(HeaderTableBand, EveryPageOfAnExportIsDrawnFromOneLayoutOfTheBand)
{
    test::ShownDocument shown(headerTableDocx());
    PagedDocumentView& view = shown.view();
    ASSERT_TRUE(view.decorations().showHeader);
    const int pages = view.pageCount();
    ASSERT_GT(pages, 20);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("out.pdf"));

    const int before = HeaderFooterBand::layoutsMade();
    ASSERT_TRUE(view.exportPdf(pdf));
    // The screen laid the band out already; a page costs its body alone.
    EXPECT_LE(HeaderFooterBand::layoutsMade() - before, 1);

    const std::optional<QString> printed =
        test::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!printed)
        GTEST_SKIP() << "poppler-utils is not installed";
    EXPECT_EQ(printed->count(QStringLiteral("Row 52")), pages);
    EXPECT_TRUE(printed->contains(QStringLiteral("Paragraph 400 of the body")));
}

TEST(HeaderTableBand, KeysInTheBodyAndTheCaretsBlinkingLayNoBandOut)
{
    test::ShownDocument shown(headerTableDocx());
    PagedDocumentView& view = shown.view();
    QTextCursor end(view.document());
    end.movePosition(QTextCursor::End);
    view.textItem()->setTextCursor(end);
    view.setFocus();
    view.ensureVisible(view.pagedLayout()->caretRect(end.position()));
    test::EditorHost::turns(3);
    view.viewport()->repaint();

    const int before = HeaderFooterBand::layoutsMade();
    QTest::keyClicks(&view, QStringLiteral("abc"));
    test::EditorHost::turns(3);
    view.viewport()->repaint();
    const QRectF caret = view.pagedLayout()->caretRect(view.textItem()->textCursor().position());
    for (int blink = 0; blink < 4; ++blink)
        view.viewport()->repaint(view.mapFromScene(caret).boundingRect().adjusted(-2, -2, 2, 2));
    EXPECT_EQ(HeaderFooterBand::layoutsMade() - before, 0);
    EXPECT_TRUE(view.document()->lastBlock().text().endsWith(QStringLiteral("own.abc")));
}

TEST(HeaderTableBand, APasteAndAKeyInTheZoneLayItsBandOutOnceEach)
{
    test::EditorHost host(test::textOf(QStringLiteral("Body\n").repeated(150)));
    RichTextEditor editor = host.value();
    editor.showHeader = true;
    editor.headerAttributedText = test::textOf(QStringLiteral("Title"), 8);
    host.make(editor);
    PagedDocumentView& view = *host.view;
    // Other pages in sight show the zone's text in their bands.
    view.setZoom(0.5);
    ASSERT_TRUE(view.activateHeaderEditing(0));
    ZoneItem* zone = view.activeZoneItem();
    ASSERT_NE(zone, nullptr);

    int before = HeaderFooterBand::layoutsMade();
    // A table comes into the zone as a paste brings it, in one edit.
    QTextCursor cursor(zone->document());
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    QTextTable* table = cursor.insertTable(52, 2);
    for (int row = 0; row < 52; ++row)
        table->cellAt(row, 0).firstCursorPosition().insertText(QStringLiteral("Row %1").arg(row + 1));
    cursor.endEditBlock();
    test::EditorHost::turns(3);
    view.viewport()->repaint();
    EXPECT_LE(HeaderFooterBand::layoutsMade() - before, 1);

    before = HeaderFooterBand::layoutsMade();
    QTextCursor inCell = table->cellAt(51, 1).firstCursorPosition();
    zone->setTextCursor(inCell);
    QTest::keyClick(&view, Qt::Key_X);
    test::EditorHost::turns(3);
    view.viewport()->repaint();
    EXPECT_LE(HeaderFooterBand::layoutsMade() - before, 1);
    EXPECT_EQ(table->cellAt(51, 1).firstCursorPosition().block().text(), QStringLiteral("x"));
}

// The pixels of a zone's grey text (or darker) within `rect` of the view's
// scene, as the viewport shows them.
int inkIn(PagedDocumentView& view, const QRectF& rect)
{
    const QImage shot = view.viewport()->grab().toImage();
    const QRect area = view.mapFromScene(rect).boundingRect().intersected(shot.rect());
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(shot.pixel(x, y)) < 170 ? 1 : 0;
    }
    return ink;
}

TEST(HeaderTableBand, AZoneTallerThanItsPageShowsWhileEditedAsItDoesClosed)
{
    test::EditorHost host(test::textOf(QString()));
    RichTextEditor editor = host.value();
    editor.showHeader = true;
    // Taller than the page: the body keeps its margins, and what does not
    // fit above it is cut off.
    auto header = test::textOf(QString(), 12);
    QTextTable* table = QTextCursor(header.get()).insertTable(80, 1);
    for (int row = 0; row < 80; ++row)
        table->cellAt(row, 0).firstCursorPosition().insertText(QStringLiteral("Row %1").arg(row + 1));
    editor.headerAttributedText = header;
    host.make(editor);
    PagedDocumentView& view = *host.view;
    view.resize(900, 1900);
    view.setZoom(1);
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->minimum());
    test::EditorHost::turns(3);
    const QRectF page = view.pageRect(0);
    const QRectF text = view.pagedLayout()->contentRect(0);
    // The text area below the body's caret, and the gap below the page.
    const QRectF below(page.left(), text.top() + 20, page.width(), page.bottom() - text.top());
    const QRectF band = view.headerRect(0);

    for (const bool editing : {false, true}) {
        SCOPED_TRACE(editing);
        if (editing)
            ASSERT_TRUE(view.activateHeaderEditing(0));
        test::EditorHost::turns(2);
        EXPECT_GT(inkIn(view, QRectF(band.left(), band.top(), band.width(), text.top() - band.top())), 0);
        EXPECT_EQ(inkIn(view, below), 0);
    }
}

} // namespace
} // namespace tarno
