/*
 * Checks that footnotes, endnotes and comment notes get their room on the page and keep it through
 * edits. A test builds a text, hands it to an EditorHost, calls make(), and then reads the
 * layout's note reserve, the view's PageNotes or the comment gutter. Room is judged in three ways:
 * line positions against the area's top, pixels of a painted page, and the words of an exported
 * PDF. Marker numbers come from one shared counter, which has to be zero before a text gets its
 * first marker. After a change to a made host, turns() runs before the notes are read again.
 */
#include "EditorHostSupport.h"

#include "Document/Text/NoteMarks.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PageNotes.h"

#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

namespace tarno::test {
namespace {

QTextCharFormat bodyFormat()
{
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Liberation Serif")});
    format.setFontPointSize(12);
    format.setForeground(QColor(255, 0, 0)); // told apart from the notes in pixel probes
    return format;
}

// Number of the last marker inserted. It outlives a test, so a text built by hand sets it to 0
// first; otherwise its first note would carry on from the text built before it.
int markerCount = 0;

// Puts only the marker's digits into the text; the note's words travel in the character format of
// those digits. Deleting the digits therefore takes the note away with them, which the edit test
// below relies on.
void insertMarker(QTextCursor& cursor, const QString& note)
{
    ++markerCount;
    cursor.insertText(QString::number(markerCount), footnoteMarkerFormat(bodyFormat(), markerCount, note));
}

// `paragraphs` paragraphs of prose; those listed in `notes` end with a
// marker whose note is "Note <n>".
std::shared_ptr<QTextDocument> proseWithNotes(int paragraphs, const std::vector<int>& notes)
{
    // Restarting here makes the notes of each text count from 1: notes {1, 5, 11} give "Note 1" in
    // paragraph 1, "Note 2" in paragraph 5 and "Note 3" in paragraph 11.
    markerCount = 0;
    auto text = std::shared_ptr<QTextDocument>(makeDocument().release());
    QTextCursor cursor(text.get());
    for (int p = 0; p < paragraphs; ++p) {
        // A new document already has one empty block, so the first paragraph fills that one.
        // Paragraph p is then block number p, as findBlockByNumber() counts.
        if (p > 0) {
            cursor.insertBlock();
        }
        cursor.insertText(generatedParagraph(p), bodyFormat());
        if (std::find(notes.begin(), notes.end(), p) != notes.end()) {
            // insertMarker raises the counter only once it runs, after this text is made, so the
            // number it will use is still one ahead.
            insertMarker(cursor, QStringLiteral("Note %1").arg(markerCount + 1));
        }
    }
    return text;
}

// The ids keep the order in which the page lists its notes, so comparing the result with a vector
// checks the order as well as which notes are there.
std::vector<int> numbersShownOn(const PageNotes& notes, int page)
{
    std::vector<int> numbers;
    for (const FootnoteInfo* note : notes.footnotesShownOn(page)) {
        numbers.push_back(note->footnoteID);
    }
    return numbers;
}

// The reserve is a fixed 14 plus, for each note, its height and a gap of 2. With entries 15 high,
// three notes would need 14 + 3 * 17 = 65.
TEST(PageNotes, AnAreaOfThreeOneLineNotesHoldsThemByNumber)
{
    EditorHost host(proseWithNotes(3, {0, 1, 2}));
    host.make();
    const PageNotes& notes = host.view->notes();
    const qreal h = notes.entryHeight(QStringLiteral("Note 1"));
    EXPECT_GE(h, 12);
    EXPECT_DOUBLE_EQ(host.layout()->noteReserve(0), 14 + 3 * (h + 2));
    EXPECT_EQ(numbersShownOn(notes, 0), (std::vector<int>{1, 2, 3}));
}

TEST(PageNotes, NotesBeyondTheLimitContinueOnTheNextPageAndBodyTextKeepsClear)
{
    // Sixty short lines, each with a note: more notes than one area holds.
    markerCount = 0;
    auto text = std::shared_ptr<QTextDocument>(makeDocument().release());
    QTextCursor cursor(text.get());
    for (int p = 0; p < 60; ++p) {
        if (p > 0) {
            cursor.insertBlock();
        }
        cursor.insertText(QStringLiteral("Line %1 ").arg(p), bodyFormat());
        insertMarker(cursor, QStringLiteral("Note %1").arg(p + 1));
    }
    EditorHost host(text);
    host.make();
    PagedLayout& layout = *host.layout();
    const PageNotes& notes = host.view->notes();
    // An area may take at most two fifths of the height of the page's content: of 600, that would
    // be 240. Notes that do not fit have to move on to a later page.
    const qreal limit = layout.geometry().contentHeight() * 0.4;

    // Gathers the ids over all pages in page order, so one comparison at the end finds a note that
    // is lost, shown twice or out of turn.
    std::vector<int> all;
    for (int page = 0; page < layout.pageCount(); ++page) {
        SCOPED_TRACE(page);
        EXPECT_LE(layout.noteReserve(page), limit + 1e-6);
        for (const int n : numbersShownOn(notes, page)) {
            all.push_back(n);
        }
        // No line of body text reaches into the page's area.
        const qreal areaTop = layout.contentRect(page).bottom() - layout.noteReserve(page);
        for (const LinePlace& place : linePlaces(*host.storage())) {
            const QTextLine line =
                host.storage()->findBlockByNumber(place.block).layout()->lineAt(place.line);
            // A line belongs to the page its top falls on, with line.y() taken as measured down
            // the whole document. With a stride of 800, a line at 1650 is on page 2, counting from
            // 0. The half unit allowed below is for rounding.
            if (int(line.y() / layout.pageStride()) == page) {
                EXPECT_LE(line.y() + line.height(), areaTop + 0.5);
            }
        }
    }
    // Every note is shown once, in order, none dropped.
    std::vector<int> expected(60);
    std::iota(expected.begin(), expected.end(), 1);
    EXPECT_EQ(all, expected);
    EXPECT_GT(layout.noteReserve(0), limit * 0.75); // the first page's area is full

    // Pixel probe: no body glyph (red) inside the first page's area.
    QImage page(612, 792, QImage::Format_ARGB32);
    // A QImage made from a size starts with undefined pixels, so without this the probe could
    // count noise as ink.
    page.fill(Qt::white);
    {
        // The inner block ends the painter before any pixel is read. The image is as large as the
        // page at one pixel per unit, so layout coordinates on the first page serve as pixel
        // coordinates.
        QPainter painter(&page);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = layout.pageRect(0);
        layout.drawWithoutExtraSelections(&painter, context);
        notes.paintFootnoteArea(&painter, 0);
    }
    const QRectF content = layout.contentRect(0);
    int red = 0;
    // int() cuts the fraction off, so the 1 added leads to the first row wholly inside the area: a
    // top at 500.4 starts the scan at row 501. A body line ending exactly at the top is not
    // counted.
    for (int y = int(content.bottom() - layout.noteReserve(0)) + 1; y < int(content.bottom()); ++y) {
        for (int x = int(content.left()); x < int(content.right()); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Adds 1 for a pixel close to the pure red of bodyFormat(). White fails the limits on
            // green and blue, and so does dark ink the limit on red.
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
        }
    }
    EXPECT_EQ(red, 0);
}

TEST(PageNotes, TheNotesOfOneLongParagraphGoWithTheirOwnLines)
{
    // One paragraph of many lines across pages, with markers on three of
    // them: each line keeps room for its own notes and no other's.
    markerCount = 0;
    auto text = std::shared_ptr<QTextDocument>(makeDocument().release());
    QTextCursor cursor(text.get());
    // Lines far enough apart that their markers fall on different pages; the assertion on the
    // pages below makes sure they do.
    const std::vector<int> marked = {10, 100, 190};
    for (int line = 0; line < 200; ++line) {
        // A line separator starts a new line inside the same block, where insertBlock() would
        // start a new paragraph. The test needs a single block, so that room has to be found line
        // by line and not once for the paragraph.
        if (line > 0)
            cursor.insertText(QString(QChar::LineSeparator), bodyFormat());
        cursor.insertText(QStringLiteral("Line %1 ").arg(line), bodyFormat());
        if (std::find(marked.begin(), marked.end(), line) != marked.end())
            insertMarker(cursor, QStringLiteral("Note %1").arg(markerCount + 1));
    }
    EditorHost host(text);
    host.make();
    PagedLayout& layout = *host.layout();
    ASSERT_EQ(text->blockCount(), 1);
    const std::vector<FootnoteRun> runs = footnoteRuns(*host.storage());
    ASSERT_EQ(runs.size(), 3u);
    std::vector<int> pagesWithNotes;
    for (const FootnoteRun& run : runs)
        pagesWithNotes.push_back(layout.pageOfPosition(run.from));
    // If all the markers stood on one page, the loop below would pass even if the whole
    // paragraph's notes were kept together.
    ASSERT_GT(pagesWithNotes.back(), pagesWithNotes.front());
    const PageNotes& notes = host.view->notes();
    for (int page = 0; page < layout.pageCount(); ++page) {
        SCOPED_TRACE(page);
        std::vector<int> expected;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            // Runs come in text order and the markers were numbered in that order, so run k holds
            // note k + 1.
            if (pagesWithNotes[k] == page)
                expected.push_back(int(k) + 1);
        }
        EXPECT_EQ(numbersShownOn(notes, page), expected);
        // Room is kept exactly where there are notes: a page without a marker has a reserve of
        // zero, not even the fixed part of an area.
        EXPECT_EQ(layout.noteReserve(page) > 0, !expected.empty());
    }
}

TEST(PageNotes, ANoteInATableCellHasRoomToo)
{
    markerCount = 0;
    auto text = std::shared_ptr<QTextDocument>(makeDocument().release());
    QTextCursor cursor(text.get());
    // Fill most of page 1, then a table whose cell holds a marker.
    for (int p = 0; p < 7; ++p) {
        cursor.insertText(generatedParagraph(p), bodyFormat());
        cursor.insertBlock();
    }
    // The cursor stands in the empty block left by the last insertBlock(), so the table follows
    // the prose directly.
    QTextTable* table = cursor.insertTable(2, 2);
    QTextCursor cell = table->cellAt(1, 1).firstCursorPosition();
    cell.insertText(QStringLiteral("cell"), bodyFormat());
    insertMarker(cell, QStringLiteral("Cell note"));
    EditorHost host(text);
    host.make();
    PagedLayout& layout = *host.layout();
    const std::vector<FootnoteRun> runs = footnoteRuns(*host.storage());
    ASSERT_EQ(runs.size(), 1u);
    const int page = layout.pageOfPosition(runs[0].from);
    // More than the fixed 14, so the area has room for an entry and not just for its top.
    ASSERT_GT(layout.noteReserve(page), 14);
    EXPECT_EQ(numbersShownOn(host.view->notes(), page), (std::vector<int>{1}));
    const QTextBlock block = host.storage()->findBlock(runs[0].from);
    // A block that has not been laid out has no lines, and lineAt(0) needs one. The cell's text is
    // a single short line, so its first line is all there is to check.
    ASSERT_NE(block.layout()->lineCount(), 0);
    const QTextLine line = block.layout()->lineAt(0);
    EXPECT_LE(line.y() + line.height(), layout.contentRect(page).bottom() - layout.noteReserve(page) + 0.5);
}

TEST(PageNotes, TableRowsThatMayBreakStayAboveTheNoteArea)
{
    // A file's table, whose rows may break across pages, padded as a table
    // style pads it, running past a page that holds a note: wherever the
    // text before it leaves its rows, the last row on the page ends above
    // the note area with its foot and its rule.
    for (int space = 0; space < 32; space += 2) {
        SCOPED_TRACE(space);
        markerCount = 0;
        auto text = std::shared_ptr<QTextDocument>(makeDocument().release());
        QTextCursor cursor(text.get());
        QTextBlockFormat spaced;
        spaced.setTopMargin(space);
        // Only the first paragraph takes the space. The blocks after it get a plain format
        // explicitly, as insertBlock() without one would repeat the margin and move the table by
        // several times the step.
        cursor.setBlockFormat(spaced);
        for (int p = 0; p < 6; ++p) {
            cursor.insertText(generatedParagraph(p), bodyFormat());
            if (p == 0)
                insertMarker(cursor, QStringLiteral("A note"));
            cursor.insertBlock(QTextBlockFormat());
        }
        QTextTableFormat format;
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setBorder(0.5);
        format.setBorderBrush(QColor(0, 0, 255));
        setValue(format, TextKeys::rowsMayBreak, true);
        constexpr int rows = 12;
        QTextTable* table = cursor.insertTable(rows, 2, format);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 2; ++c) {
                QTextTableCell cell = table->cellAt(r, c);
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.setPadding(8);
                // format() returns a copy, so the padding counts only once the changed format is
                // set on the cell again.
                cell.setFormat(cellFormat);
                QTextCursor at = cell.firstCursorPosition();
                at.insertText(QStringLiteral("Row %1").arg(r), bodyFormat());
                // A second paragraph gives each cell two lines, so a row has a place inside it
                // where a page could end.
                at.insertBlock();
                at.insertText(QStringLiteral("Row %1").arg(r), bodyFormat());
            }
        }
        EditorHost host(text);
        host.make();
        PagedLayout& layout = *host.layout();
        // Without a note on the first page the reserve would be zero and the scan below would have
        // no rows to look at, passing without having checked anything.
        ASSERT_GT(layout.noteReserve(0), 14);
        // The body drawn alone: nothing of it below the area's top.
        QImage page(612, 792, QImage::Format_ARGB32);
        page.fill(Qt::white);
        {
            QPainter painter(&page);
            QAbstractTextDocumentLayout::PaintContext context;
            // paintFootnoteArea() is not called here, so the area must stay entirely white. That
            // is why the count below takes any colour, including the blue of the table's rules,
            // and not just the red of the text.
            context.clip = layout.pageRect(0);
            layout.drawWithoutExtraSelections(&painter, context);
        }
        const QRectF content = layout.contentRect(0);
        int inked = 0;
        for (int y = int(content.bottom() - layout.noteReserve(0)) + 1; y < int(content.bottom()); ++y) {
            for (int x = int(content.left()); x < int(content.right()); ++x)
                inked += page.pixelColor(x, y) != QColor(Qt::white);
        }
        EXPECT_EQ(inked, 0);
    }
}

TEST(PageNotes, ThePdfHoldsEveryNoteOnceAndNoComment)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    auto text = proseWithNotes(12, {1, 5, 11});
    QTextCursor cursor(text.get());
    cursor.setPosition(3);
    cursor.setPosition(20, QTextCursor::KeepAnchor);
    // The comment lies on the first paragraph's words, from 3 up to 20, so it would be on the
    // first printed page if comments were printed at all.
    markComment(*text, 3, 20, CommentMark{QStringLiteral("Zebracomment"), newNoteId(), {}, {}});
    EditorHost host(text);
    host.make();
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    ASSERT_TRUE(host.view->exportPdf(pdf));
    QProcess run;
    // The "-" makes pdftotext write to its standard output, which is read once the process has
    // finished.
    run.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    for (const char* note : {"Note 1", "Note 2", "Note 3"}) {
        // A count of exactly 1 fails both for a note left out and for one printed on two pages.
        // There are only three notes, so "Note 1" cannot also match a "Note 10".
        EXPECT_EQ(out.count(QString::fromLatin1(note)), 1) << note;
    }
    EXPECT_FALSE(out.contains(QStringLiteral("Zebracomment")));
}

// The second endnote is referred to twice, near the start and at the very end, yet the list must
// name it once. Both endnotes have their first markers in the first paragraph, so listing them by
// the page of the marker would put them on page 0.
TEST(PageNotes, EndnotesAreListedWhereTheTextEndsWithTheirNumerals)
{
    // An endnote on the first of several pages, another named twice, and
    // a footnote between them.
    auto text = proseWithNotes(12, {5});
    QTextCursor cursor(text.get());
    cursor.setPosition(10);
    cursor.insertText(QStringLiteral("i"),
                      endnoteMarkerFormat(bodyFormat(), 1, QStringLiteral("Endnote one")));
    cursor.insertText(QStringLiteral(" and "), bodyFormat());
    cursor.insertText(QStringLiteral("ii"),
                      endnoteMarkerFormat(bodyFormat(), 2, QStringLiteral("Endnote two")));
    cursor.movePosition(QTextCursor::End);
    // Same number and same words as the marker above: this is another reference to endnote 2, not
    // a third note.
    cursor.insertText(QStringLiteral("ii"),
                      endnoteMarkerFormat(bodyFormat(), 2, QStringLiteral("Endnote two")));
    EditorHost host(text);
    host.make();
    const int last = host.view->pageCount() - 1;
    // With a single page, the first and the last would be the same, and the check that the first
    // lists no endnote would contradict the one before it.
    ASSERT_GE(last, 1);

    const PageNotes& notes = host.view->notes();
    std::vector<QString> shown;
    for (const FootnoteInfo* note : notes.footnotesShownOn(last))
        shown.push_back(note->label + QLatin1Char(' ') + note->footnoteText);
    EXPECT_EQ(shown,
              (std::vector<QString>{QStringLiteral("i Endnote one"), QStringLiteral("ii Endnote two")}));
    // The first page, where both are referred to, lists no endnote.
    for (const FootnoteInfo* note : notes.footnotesShownOn(0))
        EXPECT_FALSE(note->footnoteText.startsWith(QStringLiteral("Endnote")))
            << note->footnoteText.toStdString();
    // The last page keeps room for them.
    EXPECT_GT(host.layout()->noteReserve(last), 14 + 2 * notes.entryHeight(QStringLiteral("Endnote one")));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("endnotes.pdf"));
    ASSERT_TRUE(host.view->exportPdf(pdf));
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext (poppler-utils) is not installed";
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(run.waitForFinished(20000));
    const QString out = QString::fromUtf8(run.readAllStandardOutput());
    EXPECT_EQ(out.count(QStringLiteral("Endnote one")), 1);
    EXPECT_EQ(out.count(QStringLiteral("Endnote two")), 1);
}

// A note with a mark of its own shows it before its text, and the next
// note is the first numbered one.
TEST(PageNotes, ANoteWithAMarkOfItsOwnShowsItAndTheNumbersCountPastIt)
{
    auto text = proseWithNotes(1, {});
    QTextCursor cursor(text.get());
    cursor.movePosition(QTextCursor::End);
    // The last argument is the note's own mark, and it becomes the label. The next marker is given
    // 2 as its number but shows "1", because the marked note does not use up a label.
    cursor.insertText(QStringLiteral("*"),
                      footnoteMarkerFormat(bodyFormat(), 1, QStringLiteral("Reissued"), QStringLiteral("*")));
    cursor.insertText(QStringLiteral(" and"), bodyFormat());
    cursor.insertText(QStringLiteral("1"), footnoteMarkerFormat(bodyFormat(), 2, QStringLiteral("Alpha")));
    EditorHost host(text);
    host.make();
    std::vector<QString> shown;
    for (const FootnoteInfo* note : host.view->notes().footnotesShownOn(0))
        shown.push_back(note->label + QLatin1Char(' ') + note->footnoteText);
    EXPECT_EQ(shown, (std::vector<QString>{QStringLiteral("* Reissued"), QStringLiteral("1 Alpha")}));
}

// The text of the PDF the view exports.
QString pdfText(PagedDocumentView& view)
{
    // The directory and the PDF in it are removed when this goes out of scope, which is after the
    // output has been read.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("notes.pdf"));
    // A failed export gives an empty string, as does a pdftotext that prints nothing, so a caller
    // has to check for empty text before counting words in it.
    if (!view.exportPdf(pdf))
        return {};
    QProcess run;
    run.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    run.waitForFinished(60000);
    return QString::fromUtf8(run.readAllStandardOutput());
}

TEST(PageNotes, ANoteTallerThanItsAreaGoesOnOverThePagesAfterAndPrintsWhole)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    // A note of 300 lines on the first paragraph, then a few pages of text.
    constexpr int noteLines = 300;
    QStringList lines;
    // Padding to three digits keeps any line from being the start of another. "Noteline 1" would
    // also be found in "Noteline 10" and "Noteline 100", and the count of one per printed line
    // would fail.
    for (int k = 1; k <= noteLines; ++k)
        lines << QStringLiteral("Noteline %1").arg(k, 3, 10, QLatin1Char('0'));
    auto text = proseWithNotes(12, {});
    QTextCursor cursor(text.get());
    cursor.setPosition(20);
    cursor.insertText(QStringLiteral("1"), footnoteMarkerFormat(bodyFormat(), 1, lines.join(u'\n')));
    EditorHost host(text);
    host.make();
    PagedLayout& layout = *host.layout();
    const PageNotes& notes = host.view->notes();
    // Each of the 300 lines must fit the width without wrapping. Only then do the line numbers in
    // the parts below match the places in `lines`.
    ASSERT_EQ(notes.noteEntry(lines.join(u'\n')).lineCount(), noteLines);

    // Page by page, the note's lines follow on from where the page before
    // left them, under a rule as wide as the text; the body keeps clear.
    int next = 0;
    int lastWithNote = 0;
    for (int page = 0; page < layout.pageCount(); ++page) {
        SCOPED_TRACE(page);
        const std::vector<FootnotePart> parts = notes.footnotePartsShownOn(page);
        // Once the last line has been shown, the pages that remain must not hold any part of the
        // note.
        if (next == noteLines) {
            EXPECT_TRUE(parts.empty());
            continue;
        }
        ASSERT_EQ(parts.size(), 1u);
        // A part covers its lines from fromLine up to but not including toLine. If page 0 ends
        // with toLine 20, page 1 has to begin at 20; a gap or an overlap fails here.
        EXPECT_EQ(parts[0].fromLine, next);
        EXPECT_GT(parts[0].toLine, next);
        next = parts[0].toLine;
        lastWithNote = page;
        // Asked page by page, since the limit is not the same everywhere: pages past the text give
        // nearly their whole height to the note, as checked further down.
        const qreal limit = layout.noteLimit(page);
        EXPECT_LE(layout.noteReserve(page), limit + 1e-6);
        // While lines are left over, the area has to be full to within 20 units of its limit, too
        // little for much more than another line. The page where the note ends need only hold more
        // than the area's top.
        EXPECT_GT(layout.noteReserve(page), next < noteLines ? limit - 20 : PagedLayout::noteAreaTop);
        const qreal areaTop = layout.contentRect(page).bottom() - layout.noteReserve(page);
        for (const LinePlace& place : linePlaces(*host.storage())) {
            const QTextLine line =
                host.storage()->findBlockByNumber(place.block).layout()->lineAt(place.line);
            if (layout.pageAt(line.y()) == page) {
                EXPECT_LE(line.y() + line.height(), areaTop + 0.5);
            }
        }
        // The rule across the area's top runs the whole width of the text
        // above a note going on from the page before, a third of it else.
        QImage image(612, 792, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        // Pages lie below one another in the layout, while the image holds just one. Moving this
        // page's corner to the origin brings its area into the image, and `content` below is moved
        // by the same amount.
        painter.translate(-layout.pageRect(page).topLeft());
        notes.paintFootnoteArea(&painter, page);
        // The painter is still in scope when the pixels are read, so it has to be ended by hand
        // first.
        painter.end();
        const QRectF content = layout.contentRect(page).translated(-layout.pageRect(page).topLeft());
        // The rule is expected 6 units below the area's top; the rows just above and below are
        // looked at too, in case rounding moves it.
        const int ruleY = int(content.bottom() - layout.noteReserve(page) + 6);
        bool ruleAtRight = false;
        // Three pixels in from the right edge, ink can only come from a rule of full width; one a
        // third as wide ends far to the left of it.
        for (int y = ruleY - 1; y <= ruleY + 1; ++y)
            ruleAtRight = ruleAtRight || image.pixelColor(int(content.right()) - 3, y) != QColor(Qt::white);
        // The note starts on page 0, so every later page that gets this far holds a continued
        // part.
        EXPECT_EQ(ruleAtRight, page > 0);
    }
    EXPECT_EQ(next, noteLines);
    EXPECT_GT(lastWithNote, 3);
    // A page past the text holds nothing but the note, which fills it.
    const int textEnds = layout.pageOfPosition(host.storage()->characterCount() - 1);
    // The note has to go on beyond the first page after the text. Otherwise that page could be the
    // one where the note ends, and it would not have to be nearly full.
    ASSERT_GT(lastWithNote, textEnds + 1);
    EXPECT_GT(layout.noteReserve(textEnds + 1), layout.contentRect(textEnds + 1).height() * 0.9);
    // Every line of the note is printed, once.
    const QString printed = pdfText(*host.view);
    ASSERT_FALSE(printed.isEmpty());
    for (const QString& line : lines)
        EXPECT_EQ(printed.count(line), 1) << line.toStdString();

    // A click on a continued note finds the text of its page; on a page
    // past the text, holding only notes, the text's end.
    const QRectF secondArea = layout.contentRect(1).adjusted(0, layout.contentRect(1).height() - 40, 0, 0);
    // The strip is the bottom 40 units of the page's content, so its centre lies 20 above the
    // foot, within the note area. A fuzzy hit gives the nearest text position where there is no
    // text under the point, where an exact one would give -1.
    EXPECT_EQ(layout.pageOfPosition(layout.hitTest(secondArea.center(), Qt::FuzzyHit)), 1);
    const int last = layout.pageCount() - 1;
    ASSERT_GT(last, layout.pageOfPosition(host.storage()->characterCount() - 1));
    EXPECT_EQ(layout.hitTest(layout.contentRect(last).center(), Qt::FuzzyHit),
              host.storage()->characterCount() - 1);
}

// ---------------------------------------------------------------- comments

void comment(QTextDocument& text, int from, int to, const QString& note)
{
    // This cursor changes nothing itself. An edit block counts for the whole document, so whatever
    // markComment changes becomes one undo step.
    QTextCursor block(&text);
    block.beginEditBlock();
    markComment(text, from, to, CommentMark{note, newNoteId(), {}, {}});
    block.endEditBlock();
}

TEST(CommentNotes, NotesStackBesideTheirLinesAndALongCommentHasOneNote)
{
    auto text = std::shared_ptr<QTextDocument>(makeDocument().release());
    QTextCursor cursor(text.get());
    QTextBlockFormat tight;
    tight.setLineHeight(10, QTextBlockFormat::FixedHeight);
    cursor.setBlockFormat(tight);
    cursor.insertText(QStringLiteral("first"), bodyFormat());
    cursor.insertBlock(tight);
    cursor.insertText(QStringLiteral("second"), bodyFormat());
    EditorHost host(text);
    host.make();
    comment(*host.storage(), 0, 3, QStringLiteral("one"));
    // "first" fills positions 0 to 4 and the paragraph's end is 5, so 6 is the start of "second".
    comment(*host.storage(), 6, 9, QStringLiteral("two"));
    EditorHost::turns(2);
    const auto& notes = host.view->commentNotes()->notes();
    ASSERT_EQ(notes.size(), 2u);
    const qreal pageRight = host.layout()->geometry().width;
    EXPECT_DOUBLE_EQ(notes[0].rect.left(), pageRight + 12);
    EXPECT_DOUBLE_EQ(notes[0].rect.width(), 160);
    EXPECT_DOUBLE_EQ(notes[1].anchor.y() - notes[0].anchor.y(), 10);
    // Notes never overlap: if the first ran from 100 to 130, the second would start at 136, though
    // its line is just 10 below the first one's.
    EXPECT_DOUBLE_EQ(notes[1].rect.top(), notes[0].rect.bottom() + 6);

    // A comment over three pages: one note, beside its first page.
    auto longText = proseWithNotes(40, {});
    EditorHost second(longText);
    second.make();
    PagedLayout& layout = *second.layout();
    ASSERT_GE(layout.pageCount(), 3);
    // Pages count from 0, so the comment runs from the second page into the third. Its one note
    // must lie within the height of the second.
    const int from = layout.pageStartPosition(1) + 5;
    const int to = layout.pageStartPosition(2) + 40;
    comment(*second.storage(), from, to, QStringLiteral("long"));
    EditorHost::turns(2);
    const auto& longNotes = second.view->commentNotes()->notes();
    ASSERT_EQ(longNotes.size(), 1u);
    EXPECT_GT(longNotes[0].rect.top(), layout.pageRect(1).top());
    EXPECT_LT(longNotes[0].rect.top(), layout.pageRect(1).bottom());
}

TEST(CommentNotes, TheFirstCommentWidensTheViewAndMovesThePagesOnlyForRoom)
{
    // Wide enough for pages and notes side by side: the pages stay; too
    // narrow: they move left, never nearer the edge than the gap.
    for (const int width : {1200, 700}) {
        SCOPED_TRACE(width);
        EditorHost host(textOf(QStringLiteral("some words here")));
        host.make();
        host.view->resize(width, 600);
        EditorHost::turns(2);
        EXPECT_FALSE(host.view->showsCommentGutter());
        EXPECT_FALSE(host.view->commentNotes()->isVisible());
        // Both values are taken before there is a comment, to tell afterwards whether the pages
        // moved in the scene or on the screen.
        const qreal left = host.view->pagesLeft();
        const QPointF pageOnScreen = host.view->mapFromScene(QPointF(0, 0));
        comment(*host.storage(), 0, 4, QStringLiteral("hi"));
        EditorHost::turns(2);
        EXPECT_TRUE(host.view->showsCommentGutter());
        EXPECT_TRUE(host.view->commentNotes()->isVisible());
        // Pages and notes together need at least 612 + 48 + 200 = 860. A view 1200 wide has that
        // to spare and leaves the pages alone; one 700 wide does not, so its pages go to the
        // smallest left gap, 24.
        EXPECT_GE(host.view->sceneRect().width(), 612 + 48 + 200);
        if (width == 1200) {
            EXPECT_DOUBLE_EQ(host.view->pagesLeft(), left);
            EXPECT_EQ(host.view->mapFromScene(QPointF(0, 0)), pageOnScreen);
        } else {
            EXPECT_DOUBLE_EQ(host.view->pagesLeft(), 24);
            EXPECT_EQ(host.view->mapFromScene(QPointF(0, 0)).x(), 24);
        }
    }
}

// ---------------------------------------------------------------- following edits

QStringList described(const PageNotes& notes, const PagedLayout& layout)
{
    // One line of text for each comment, each note and each page's area, with ranges, pages and
    // heights. Two states compare equal only if all of these agree, and a failure prints the lines
    // that differ.
    QStringList out;
    for (const CommentInfo& c : notes.comments()) {
        out << QStringLiteral("comment %1 [%2,%3) p%4 y%5")
                   .arg(c.commentText)
                   .arg(c.from)
                   .arg(c.to)
                   .arg(c.pageIndex)
                   .arg(c.yPosition);
    }
    for (const FootnoteInfo& f : notes.footnotes()) {
        out << QStringLiteral("note %1%2 %3 [%4,%5) p%6 y%7")
                   .arg(f.label)
                   .arg(f.footnoteID)
                   .arg(f.footnoteText)
                   .arg(f.from)
                   .arg(f.to)
                   .arg(f.pageIndex)
                   .arg(f.yPosition);
    }
    // Pages without notes are listed too, so a different number of pages shows up as a difference.
    for (int page = 0; page < layout.pageCount(); ++page) {
        QStringList shown;
        for (const FootnoteInfo* f : notes.footnotesShownOn(page)) {
            shown << f->label + QString::number(f->footnoteID);
        }
        out << QStringLiteral("area %1: %2").arg(page).arg(shown.join(QLatin1Char(' ')));
    }
    return out;
}

QStringList described(const CommentNotesItem& gutter)
{
    // The same for the gutter: size and place of each note, and the point it hangs from, in the
    // order the notes are stacked.
    QStringList out;
    for (const CommentNotesItem::Note& note : gutter.notes()) {
        out << QStringLiteral("%1 at %2,%3 %4x%5 from %6,%7")
                   .arg(note.text)
                   .arg(note.rect.x())
                   .arg(note.rect.y())
                   .arg(note.rect.width())
                   .arg(note.rect.height())
                   .arg(note.anchor.x())
                   .arg(note.anchor.y());
    }
    return out;
}

TEST(PageNotes, NotesKeptAcrossEditsMatchNotesReadAfresh)
{
    // Footnotes, comments and an endnote over several pages.
    auto start = proseWithNotes(30, {2, 8, 14, 20, 26});
    {
        QTextCursor cursor(start.get());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral("i"),
                          endnoteMarkerFormat(bodyFormat(), 1, QStringLiteral("The end")));
    }
    EditorHost host(start);
    host.make();
    QTextDocument& text = *host.storage();
    // Looks the block up when called, so it follows text typed earlier. It counts the blocks as
    // they then stand: after a paragraph is added at 18, paragraph(24) is the block that was 23
    // before.
    const auto paragraph = [&](int n) { return text.findBlockByNumber(n).position(); };
    // These paragraphs hold no footnote markers, so an edit can touch a comment without touching a
    // note, and the other way round.
    for (const int n : {4, 10, 16, 22}) {
        comment(text, paragraph(n) + 6, paragraph(n) + 20, QStringLiteral("Comment on %1").arg(n));
    }
    EditorHost::turns(2);
    const PagedDocumentView& view = *host.view;
    // Returns a copy, so its range stays readable while an edit changes the notes. front() needs
    // at least one comment, which the loop below asserts before each edit.
    const auto firstComment = [&] { return view.notes().comments().front(); };
    // Without a format, the inserted text takes on the one at the cursor; that is how typing
    // inside a comment becomes part of it. With bodyFormat() the text stays plain, even right at a
    // comment's end.
    const auto insertAt = [&](int position, const QString& what, std::optional<QTextCharFormat> format = {}) {
        QTextCursor cursor(&text);
        cursor.setPosition(position);
        if (format) {
            cursor.insertText(what, *format);
        } else {
            cursor.insertText(what);
        }
    };
    const auto removeRange = [&](int from, int to) {
        QTextCursor cursor(&text);
        cursor.setPosition(from);
        cursor.setPosition(to, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    };
    int pushedNotePage = -1;

    // The edits run in this order on one document, and each starts from what the one before left.
    // The undo brings back the marker just deleted, so the third run in the edit after it is the
    // third note again. Positions are worked out inside the lambdas because earlier edits have
    // moved them.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"typing far before every note", [&] { insertAt(3, QStringLiteral("abc"), bodyFormat()); }},
        {"typing just before a comment",
         [&] { insertAt(firstComment().from - 2, QStringLiteral("x"), bodyFormat()); }},
        {"typing inside a comment", [&] { insertAt(firstComment().from + 3, QStringLiteral("yy")); }},
        {"typing right after a comment",
         [&] { insertAt(firstComment().to, QStringLiteral("z"), bodyFormat()); }},
        {"typing between notes",
         [&] { insertAt(paragraph(12) + 5, QStringLiteral("more words "), bodyFormat()); }},
        {"a new paragraph between notes",
         [&] {
             QTextCursor cursor(&text);
             cursor.setPosition(paragraph(18) + 30);
             cursor.insertBlock();
         }},
        {"bold over plain text",
         [&] {
             QTextCursor cursor(&text);
             cursor.setPosition(paragraph(6));
             cursor.setPosition(paragraph(6) + 40, QTextCursor::KeepAnchor);
             QTextCharFormat bold;
             bold.setFontWeight(QFont::Bold);
             // Merging adds the weight and leaves the other properties alone, where setting the
             // format would replace them all.
             cursor.mergeCharFormat(bold);
         }},
        {"deleting a footnote marker",
         [&] {
             const FootnoteRun second = footnoteRuns(text).at(1);
             removeRange(second.from, second.to);
         }},
        {"undo", [&] { text.undo(); }},
        {"an edit that pushes a note to the next page",
         [&] {
             const FootnoteRun third = footnoteRuns(text).at(2);
             // Noted before the text is pushed down, for the check after the loop that the note
             // really changed its page.
             pushedNotePage = host.layout()->pageOfPosition(third.from);
             // insertText() turns every paragraph separator into a new block, so thirty empty
             // paragraphs go in ahead of the one holding the marker.
             insertAt(text.findBlock(third.from).position(), QString(30, QChar::ParagraphSeparator),
                      bodyFormat());
         }},
        {"pasting text holding a comment",
         [&] {
             QTextCursor source(&text);
             // Three more characters on either side bring the whole comment into the fragment,
             // with uncommented text around it.
             source.setPosition(firstComment().from - 3);
             source.setPosition(firstComment().to + 3, QTextCursor::KeepAnchor);
             const QTextDocumentFragment copied = source.selection();
             QTextCursor target(&text);
             target.setPosition(paragraph(24) + 10);
             target.insertFragment(copied);
         }},
        {"deleting a whole comment", [&] { removeRange(firstComment().from - 1, firstComment().to + 1); }},
        {"typing after the last note",
         [&] { insertAt(text.characterCount() - 3, QStringLiteral("w"), bodyFormat()); }},
        {"wider margins",
         [&] {
             PageGeometry geometry = host.layout()->geometry();
             // Changes where lines and pages break without changing the text, so the notes have to
             // follow the layout as well as the edits.
             geometry.marginLeft += 72;
             ASSERT_TRUE(host.view->setPageGeometry(geometry));
         }},
    };
    // What is read afresh after each edit is what the view, which followed
    // every edit, shows.
    for (const auto& [name, edit] : edits) {
        SCOPED_TRACE(name);
        ASSERT_FALSE(view.notes().comments().empty());
        edit();
        EditorHost::turns(2);
        // Built from the finished layout and text, with no knowledge of the edits, so it shows
        // what the view's own notes should have come to. A note the view failed to move or drop
        // appears as a difference.
        const PageNotes fresh(*host.layout(), &text);
        EXPECT_EQ(described(view.notes(), *host.layout()), described(fresh, *host.layout()));
        EXPECT_EQ(view.notes().hasComments(), fresh.hasComments());
        const CommentNotesItem freshGutter(*host.layout(), fresh);
        EXPECT_EQ(described(*view.commentNotes()), described(freshGutter));
    }
    // The pushing edit did push its note.
    const FootnoteRun third = footnoteRuns(text).at(2);
    // Had the note stayed on its page, that edit would have passed without testing a move between
    // areas.
    EXPECT_GT(host.layout()->pageOfPosition(third.from), pushedNotePage);
}

} // namespace
} // namespace tarno::test
