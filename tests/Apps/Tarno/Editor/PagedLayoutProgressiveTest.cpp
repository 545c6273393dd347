/*
 * Compares a view that lays out its document progressively with the same text laid out in one go.
 * Both sides build identical documents, so page counts, line places and PDF bytes can be compared
 * directly. The progressive build moves on as events are processed, and the view can paint its
 * first page before the rest exists. Exporting, going to the end of the text and editing each have
 * to complete the build at once, so those tests check it without running the event loop.
 */
#include "EditorTestSupport.h"

#include "Editor/PagePrinter.h"
#include "Editor/PageTextItem.h"
#include "Editor/PagedDocumentView.h"
#include "Editor/PagedLayout.h"
#include "PdfFileBytes.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextTable>

using namespace tarno;
using namespace tarno::test;

namespace {

// About 200 pages of prose with a small table every 80 paragraphs.
std::unique_ptr<QTextDocument> longDocument()
{
    auto document = makeDocument();
    for (int part = 0; part < 12; ++part) {
        // The last argument equals the number of paragraphs already appended (0, 80, up to 880),
        // so the parts carry on from each other; 960 paragraphs in all.
        appendProse(*document, 80, part * 80);
        QTextCursor cursor(document.get());
        cursor.movePosition(QTextCursor::End);
        QTextTable* table = cursor.insertTable(3, 3);
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
    }
    return document;
}

// The reference side. The document is declared first because the layout's initialiser uses it;
// once installed, the layout belongs to the document.
struct WholeLayout
{
    std::unique_ptr<QTextDocument> document = longDocument();
    PagedLayout* layout = new PagedLayout(document.get());
    WholeLayout() { document->setDocumentLayout(layout); }
};

// The document is declared before the view, so it outlives it. Each test that needs an unfinished
// build makes a new one of these, as a finished build can't be started over.
struct OpenedView
{
    std::unique_ptr<QTextDocument> document = longDocument();
    PagedDocumentView view{document.get(), PageGeometry{}, nullptr,
                           PagedDocumentView::FirstLayout::progressive};
    PagedLayout& layout() { return *view.pagedLayout(); }

    // Processes events until the build is done or 20 seconds have passed. On a timeout it returns
    // false, so a stalled build fails the test instead of hanging it.
    bool waitForTheBuild()
    {
        QElapsedTimer clock;
        clock.start();
        while (!layout().isComplete() && clock.elapsed() < 20000) {
            QCoreApplication::processEvents();
        }
        return layout().isComplete();
    }
};

// Counts pixels with a grey value below 100 of 255, which picks out text strokes and leaves out a
// light background.
int darkPixels(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        }
    }
    return count;
}

// The PDF's bytes without the moment it was written.
QByteArray pdfOf(PagedLayout& layout)
{
    // The folder and the PDF are deleted on return, so the bytes are read while it still exists.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    EXPECT_TRUE(PagePrinter::exportPdf(layout, PageDecorations{}, path));
    return pdfBytesWithoutDate(path);
}

TEST(PagedLayoutProgressive, PaintsTheFirstPageFirstAndEndsAsTheWholeLayout)
{
    const WholeLayout whole;
    ASSERT_GT(whole.layout->pageCount(), 150);

    OpenedView opened;
    QSignalSpy counts(&opened.view, &PagedDocumentView::pageCountChanged);
    opened.view.resize(800, 600);
    opened.view.show();
    ASSERT_FALSE(opened.layout().isComplete());
    EXPECT_LT(opened.layout().pageCount(), whole.layout->pageCount());
    // The first page's text is on screen while the rest is still to come.
    EXPECT_GT(darkPixels(opened.view.viewport()->grab().toImage()), 500);
    // Painting must not have finished the build as a side effect, or the check above would say
    // nothing about showing the first page early.
    EXPECT_FALSE(opened.layout().isComplete());

    ASSERT_TRUE(opened.waitForTheBuild());
    EXPECT_EQ(opened.layout().pageCount(), whole.layout->pageCount());
    // Equal page counts could hide lines that sit in different places, so every line is compared
    // too.
    EXPECT_EQ(linePlaces(*opened.document), linePlaces(*whole.document));
    // The total grew on the way, never shrinking.
    ASSERT_GE(counts.count(), 2);
    // Strictly greater: a signal that repeats the previous total fails as well as one that shrinks
    // it.
    for (qsizetype k = 1; k < counts.count(); ++k) {
        EXPECT_GT(counts.at(k).at(0).toInt(), counts.at(k - 1).at(0).toInt());
    }
    EXPECT_EQ(counts.last().at(0).toInt(), whole.layout->pageCount());
}

// What needs the whole layout finishes the build first, on the spot.
TEST(PagedLayoutProgressive, PrintingAndTheEndOfTheTextFinishTheBuildFirst)
{
    const WholeLayout whole;
    {
        OpenedView opened;
        ASSERT_FALSE(opened.layout().isComplete());
        // The export gets only the layout and an unfinished build. If it didn't complete the build
        // first, the later pages would be absent and the bytes would differ.
        EXPECT_EQ(pdfOf(opened.layout()), pdfOf(*whole.layout));
        EXPECT_TRUE(opened.layout().isComplete());
    }
    {
        OpenedView opened;
        opened.view.resize(800, 600);
        opened.view.show();
        opened.view.setFocus();
        ASSERT_FALSE(opened.layout().isComplete());
        QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        // Delivered directly and handled before the call returns, so a complete layout afterwards
        // is the work of the key press and not of events processed in between.
        QCoreApplication::sendEvent(&opened.view, &end);
        EXPECT_TRUE(opened.layout().isComplete());
        const int last = opened.document->characterCount() - 1;
        EXPECT_EQ(opened.view.textItem()->textCursor().position(), last);
        // Pages count from 0, so the end of the text lies on page count - 1 of the whole layout.
        EXPECT_EQ(opened.layout().pageOfPosition(last), whole.layout->pageCount() - 1);
    }
}

// An edit during the build lays the text out as a whole layout would.
TEST(PagedLayoutProgressive, AnEditDuringTheBuildLaysOutLikeAWholeLayout)
{
    WholeLayout whole;
    OpenedView opened;
    ASSERT_FALSE(opened.layout().isComplete());
    // Both documents get the same insertion near the start, which shifts all the text after it,
    // including what the progressive side has not laid out yet.
    for (QTextDocument* document : {whole.document.get(), opened.document.get()}) {
        QTextCursor cursor(document);
        cursor.setPosition(5);
        cursor.insertText(generatedParagraph(3));
    }
    EXPECT_TRUE(opened.layout().isComplete());
    EXPECT_EQ(opened.layout().pageCount(), whole.layout->pageCount());
    EXPECT_EQ(linePlaces(*opened.document), linePlaces(*whole.document));
}

} // namespace
