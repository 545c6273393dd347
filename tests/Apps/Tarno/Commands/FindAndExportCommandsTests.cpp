/*
 * Runs the find, replace and export functions of RichTextCommands against editor windows with
 * known texts, then checks the caret, the scrolled view, the raw text or the files written. The
 * tests share one text builder, and ranges are found by searching the raw text, whose indexes
 * serve directly as cursor positions. Export functions that return an optional report success as
 * nullopt, so a failure is provoked by a path in a folder that does not exist. Output goes to a
 * temporary directory that is deleted with its test.
 */
#include "../PictureBytes.h"
#include "CommandTestSupport.h"
#include "Commands/RichTextCommands.h"
#include "Document/Html/HTMLImporter.h"
#include "Document/Text/Attachments.h"

#include <QBuffer>
#include <QFile>
#include <QGraphicsScene>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

namespace C = RichTextCommands;

// Joins the pages with form feeds, which the layout takes as page breaks. None follows the last
// page, so three pages hold two form feeds and no empty page trails them. The undo stacks are
// cleared so that building the text is not an undo step of its own.
std::shared_ptr<QTextDocument> pagesOfText(int pages)
{
    auto document = std::shared_ptr<QTextDocument>(makeDocument().release());
    QTextCursor cursor(document.get());
    for (int page = 0; page < pages; ++page) {
        cursor.insertText(QStringLiteral("page %1 words").arg(page + 1));
        if (page + 1 < pages) {
            cursor.insertText(QString(QChar(0x0C)));
        }
    }
    document->clearUndoRedoStacks();
    return document;
}

TEST(FindCommands, SelectRangeAcceptsTheEndOfTheTextAndScrollsToTheMatch)
{
    EditorWindow window(pagesOfText(40));
    window.host.setCursor(0);
    const QString text = window.text()->toRawText();
    const int length = int(text.size());
    const int match = int(text.indexOf(QStringLiteral("page 30 ")));

    // The text ends in the five letters of "words", so a start of length - 5 with 6 characters
    // ends at length + 1, while 5 characters end exactly at the last caret position. The first
    // must leave the caret at 0 rather than be cut down to fit.
    C::selectRange(window.host.view.get(), TextRange{length - 5, 6});
    EXPECT_EQ(window.host.item()->textCursor().position(), 0); // one beyond: ignored
    C::selectRange(window.host.view.get(), TextRange{length - 5, 5});
    EXPECT_EQ(window.host.item()->textCursor().selectedText(), QStringLiteral("words"));

    C::selectRange(window.host.view.get(), TextRange{match, 7});
    EXPECT_EQ(window.host.item()->textCursor().selectedText(), QStringLiteral("page 30"));
    // The viewport is in widget coordinates and the caret rectangle in scene coordinates, so the
    // viewport is mapped to the scene before the two are compared. The caret started on page 1,
    // which makes a visible page 30 proof of scrolling.
    const QRectF visible = window.host.view->mapToScene(window.host.view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(visible.contains(window.host.layout()->caretRect(match)));
    EXPECT_EQ(window.host.layout()->extraSelections(PagedLayout::ExtraSelectionSet::find).size(), 1);
}

TEST(FindCommands, HighlightShowsTheMatchWithoutSelecting)
{
    EditorWindow window(pagesOfText(40));
    window.host.setCursor(2);
    const int match = int(window.text()->toRawText().indexOf(QStringLiteral("page 30 ")));
    C::highlightFindMatch(window.host.view.get(), TextRange{match, 7});
    // This is the difference from selectRange: the view scrolls to page 30 while the caret stays
    // at 2 on the first page.
    EXPECT_EQ(window.host.item()->textCursor().position(), 2);
    const QRectF visible = window.host.view->mapToScene(window.host.view->viewport()->rect()).boundingRect();
    EXPECT_TRUE(visible.contains(window.host.layout()->caretRect(match)));
}

// The header zone holds the same words as the body and has the focus, so a replacement that
// followed the focus would succeed there and be seen in the zone's text. The word to replace is
// the only bold one, which shows whose format the new text takes.
TEST(FindCommands, ReplaceKeepsTheFormatAndActsOnTheBodyOnly)
{
    QTextCharFormat bold = fontFormat(QStringLiteral("Helvetica"), 12, true);
    QTextCharFormat plain = fontFormat(QStringLiteral("Helvetica"), 12);
    EditorWindow window(textOfRuns(
        {{QStringLiteral("say "), plain}, {QStringLiteral("hello"), bold}, {QStringLiteral(" now"), plain}}));
    // A focused header zone does not take the replacement.
    auto* zone = new QGraphicsTextItem();
    QTextCursor(zone->document()).insertText(QStringLiteral("say hello now"));
    window.host.view->scene()->addItem(zone);
    zone->setTextInteractionFlags(Qt::TextEditorInteraction);
    window.host.coordinator()->addZoneEditor(zone, HeaderFooterZone::header);
    window.host.view->scene()->setFocusItem(zone);
    // Taken after the zone is set up, so that what the setup itself changes does not count.
    const qint64 count = window.host.changeCount;

    // The text changed since the search: nothing happens.
    EXPECT_FALSE(C::replaceRange(window.host.view.get(), TextRange{4, 5}, QStringLiteral("hullo"),
                                 QStringLiteral("bye")));
    EXPECT_EQ(window.host.changeCount, count);
    // The fourth argument replaces the range only if the third still equals the text found there.
    // Characters 4 to 9 read "hello", so "hullo" was refused above and this call goes through.
    ASSERT_TRUE(C::replaceRange(window.host.view.get(), TextRange{4, 5}, QStringLiteral("hello"),
                                QStringLiteral("goodbye")));
    EXPECT_EQ(window.text()->toRawText(), QStringLiteral("say goodbye now"));
    // "goodbye" now fills positions 4 to 11, so 6 lies well inside it, away from the plain text on
    // both sides.
    EXPECT_GE(formatAt(window.text(), 6).fontWeight(), QFont::Bold);
    EXPECT_EQ(zone->document()->toRawText(), QStringLiteral("say hello now"));
    EXPECT_GT(window.host.changeCount, count);
    // One undo step; an empty range inserts.
    window.text()->undo();
    EXPECT_EQ(window.text()->toRawText(), QStringLiteral("say hello now"));
    EXPECT_TRUE(C::replaceRange(window.host.view.get(), TextRange{0, 0}, QString(), QStringLiteral("I ")));
    EXPECT_EQ(window.text()->toRawText(), QStringLiteral("I say hello now"));
    EXPECT_FALSE(C::replaceRange(window.host.view.get(), TextRange{14, 2}, QStringLiteral("w?"), QString()));
}

TEST(ExportCommands, DefaultNamesComeFromTheWindowTitle)
{
    struct Case
    {
        const char* title;
        const char* extension;
        const char* expected;
    };
    // An ending is dropped when it is a known document one in lower case: "Report.docx" gives
    // "Report.pdf", but "Plan.v2" and "report.PDF" keep theirs and gain a second. The "[*]" is
    // Qt's placeholder for the modified mark in a window title and must not reach the file name.
    // An empty title falls back to "Untitled".
    for (const Case c : {Case{"Report.docx", "pdf", "Report.pdf"}, Case{"Report.pdf", "pdf", "Report.pdf"},
                         Case{"report.PDF", "pdf", "report.PDF.pdf"},
                         Case{"Notes.md[*]", "html", "Notes.html"}, Case{"Plan.v2", "pdf", "Plan.v2.pdf"},
                         Case{"Untitled 2", "html", "Untitled 2.html"}, Case{"", "pdf", "Untitled.pdf"}}) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(C::defaultExportName(QString::fromUtf8(c.title), QString::fromUtf8(c.extension)),
                  QString::fromUtf8(c.expected));
    }
}

TEST(ExportCommands, TheFrontDocumentWindowIsExportedNotTheKeyPanel)
{
    EditorWindow back(textOf(QStringLiteral("back")));
    EditorWindow front(textOf(QStringLiteral("front")));
    QWidget settings;
    settings.show();
    settings.activateWindow();
    // Some platforms do not activate windows, so the result of the wait is not checked. The
    // expected view is the same either way: the settings widget holds no document, and "front" was
    // opened after "back".
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(&settings);
    EXPECT_EQ(C::activePagedView(), front.host.view.get());
}

TEST(ExportCommands, PdfAndPrintingWriteEveryPageAndFailuresAreReported)
{
    EditorWindow window(pagesOfText(3));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    EXPECT_EQ(C::writePdf(window.host.view.get(), path), std::nullopt);
    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // A PDF also has a page tree node of type "/Pages", and the [^s] keeps it out of the count.
    // Reading the file as Latin-1 turns each byte into one character, so binary streams cannot
    // upset the search.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    EXPECT_EQ(QString::fromLatin1(written.readAll()).count(page), 3);

    EXPECT_NE(C::writePdf(window.host.view.get(), dir.filePath(QStringLiteral("missing/out.pdf"))),
              std::nullopt);

    QPrinter printer(QPrinter::HighResolution);
    // Printing into a PDF file lets the printed pages be counted with the same pattern as the
    // exported ones.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
    EXPECT_TRUE(C::printPages(window.host.view.get(), printer, window.host.view.get()));
    QFile printed(printer.outputFileName());
    ASSERT_TRUE(printed.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(printed.readAll()).count(page), 3);
}

TEST(ExportCommands, HtmlHoldsRulesAndEmbeddedPictures)
{
    auto document = std::shared_ptr<QTextDocument>(makeDocument().release());
    const QByteArray png = test::pngData(4, 3, Qt::red);
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("before"));
    // A rule and a picture are both one object replacement character and differ just in their
    // format, so the export has to look at the format to choose between an hr and an img tag.
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), horizontalRuleFormat());
    cursor.insertText(QStringLiteral("after "));
    cursor.insertText(
        QString(QChar::ObjectReplacementCharacter),
        insertedImageFormat(ImageRun::withData(Bytes(png.begin(), png.end()), 40, 30), {40, 30}));
    const QString html = C::htmlOf(*document);
    EXPECT_TRUE(html.contains(QStringLiteral("<hr"))) << html.toStdString();
    // Comparing with the base64 of the original bytes shows that the picture is embedded as it
    // came, not encoded again at its display size of 40 by 30.
    EXPECT_TRUE(html.contains(QStringLiteral("<img src=\"data:image/png;base64,") +
                              QString::fromLatin1(png.toBase64())))
        << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("before")));
    EXPECT_TRUE(html.contains(QStringLiteral("after")));
    // The text itself is left as it was.
    EXPECT_EQ(document->toRawText().count(QChar::ObjectReplacementCharacter), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.html"));
    EXPECT_EQ(C::writeHtml(*document, path), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("<hr")));
    EXPECT_NE(C::writeHtml(*document, dir.filePath(QStringLiteral("missing/out.html"))), std::nullopt);
}

TEST(ExportCommands, HtmlKeepsALineBreakInsideItsParagraph)
{
    auto document = std::shared_ptr<QTextDocument>(makeDocument().release());
    // insertText starts a new block at "\n" but keeps U+2028 as a character within the block. Two
    // blocks must therefore come back; a line break exported as a paragraph would give three.
    QTextCursor(document.get()).insertText(QStringLiteral("A line\u2028break\nnext"));
    const std::unique_ptr<QTextDocument> reopened = HTMLImporter::parse(C::htmlOf(*document));
    EXPECT_EQ(reopened->blockCount(), 2);
    EXPECT_EQ(reopened->firstBlock().text(), QStringLiteral("A line\u2028break"));
}

} // namespace
} // namespace tarno::test
