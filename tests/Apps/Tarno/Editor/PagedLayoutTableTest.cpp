#include "EditorTestSupport.h"

#include "Document/Text/TableCellBorders.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/PagedLayout.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTextTable>

using namespace tarno;
using namespace tarno::test;

namespace {

struct TableDoc
{
    std::unique_ptr<QTextDocument> document = makeDocument();
    PagedLayout* layout = nullptr;
    QTextTable* table = nullptr;

    TableDoc(int rows, int columns, const QTextTableFormat& format = plainFormat())
    {
        QTextCursor cursor(document.get());
        cursor.insertText(QStringLiteral("Before"));
        table = cursor.insertTable(rows, columns, format);
        layout = new PagedLayout(document.get());
        document->setDocumentLayout(layout);
    }
    static QTextTableFormat plainFormat()
    {
        QTextTableFormat format;
        format.setBorder(1);
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setMargin(0);
        return format;
    }
    QTextLine firstLineOf(int row, int column) const
    {
        return document->findBlock(table->cellAt(row, column).firstPosition()).layout()->lineAt(0);
    }
    void fill(int row, int column, const QString& text) const
    {
        table->cellAt(row, column).firstCursorPosition().insertText(text);
    }
    // Every line of every cell lies inside the content area of one page.
    void expectLinesInsideContent() const
    {
        for (int r = 0; r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                for (QTextBlock b = document->findBlock(cell.firstPosition());
                     b.isValid() && b.position() <= cell.lastPosition(); b = b.next()) {
                    for (int k = 0; k < b.layout()->lineCount(); ++k) {
                        const QTextLine line = b.layout()->lineAt(k);
                        const int page = int(line.y() / layout->pageStride());
                        const QRectF content = layout->contentRect(page);
                        EXPECT_GE(line.y(), content.top() - 0.01) << "row " << r;
                        EXPECT_LE(line.y() + line.ascent() + line.descent(), content.bottom() + 0.01)
                            << "row " << r << " line " << k;
                    }
                }
            }
        }
    }
};

} // namespace

TEST(PagedLayoutTable, RowsThatDoNotFitMoveWholeToTheNextPage)
{
    TableDoc doc(80, 2);
    for (int r = 0; r < 80; ++r) {
        doc.fill(r, 0, QStringLiteral("row %1").arg(r));
        doc.fill(r, 1, r % 7 == 0 ? generatedParagraph(r).left(200) : QStringLiteral("short"));
    }
    EXPECT_GE(doc.layout->pageCount(), 3);
    doc.expectLinesInsideContent();
    // Both cells of a row are on the same page, at the same top.
    for (int r = 0; r < 80; ++r) {
        EXPECT_DOUBLE_EQ(doc.firstLineOf(r, 0).y(), doc.firstLineOf(r, 1).y()) << "row " << r;
    }
    // A row that starts a page starts right at the content top.
    bool sawPageTop = false;
    for (int r = 1; r < 80; ++r) {
        const int page = int(doc.firstLineOf(r, 0).y() / doc.layout->pageStride());
        if (page != int(doc.firstLineOf(r - 1, 0).y() / doc.layout->pageStride())) {
            EXPECT_NEAR(doc.firstLineOf(r, 0).y(), doc.layout->contentRect(page).top() + 4.5, 0.01);
            sawPageTop = true;
        }
    }
    EXPECT_TRUE(sawPageTop);
}

TEST(PagedLayoutTable, RowTallerThanAPageSplitsBetweenLines)
{
    TableDoc doc(2, 2);
    QTextCursor cursor = doc.table->cellAt(0, 0).firstCursorPosition();
    for (int k = 0; k < 120; ++k) {
        if (k) {
            cursor.insertBlock();
        }
        cursor.insertText(QStringLiteral("cell line %1").arg(k));
    }
    doc.fill(0, 1, QStringLiteral("beside"));
    doc.fill(1, 0, QStringLiteral("after"));
    EXPECT_GE(doc.layout->pageCount(), 3);
    doc.expectLinesInsideContent();
    // The row below the split one follows its last line.
    const QTextBlock lastOfCell = doc.document->findBlock(doc.table->cellAt(0, 0).lastPosition());
    const QTextLine last = lastOfCell.layout()->lineAt(0);
    EXPECT_GT(doc.firstLineOf(1, 0).y(), last.y());
    EXPECT_EQ(int(doc.firstLineOf(1, 0).y() / doc.layout->pageStride()),
              int(last.y() / doc.layout->pageStride()));
}

TEST(PagedLayoutTable, ColumnWidthsFixedPercentageAndVariable)
{
    QTextTableFormat format = TableDoc::plainFormat();
    format.setBorder(0);
    format.setCellPadding(0);
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                      QTextLength(QTextLength::PercentageLength, 25), QTextLength()});
    TableDoc doc(1, 3, format);
    for (int c = 0; c < 3; ++c) {
        doc.fill(0, c, QStringLiteral("c"));
    }
    const qreal width = 612 - 144;
    EXPECT_DOUBLE_EQ(doc.firstLineOf(0, 0).x(), 72);
    EXPECT_DOUBLE_EQ(doc.firstLineOf(0, 1).x(), 72 + 100);
    EXPECT_DOUBLE_EQ(doc.firstLineOf(0, 2).x(), 72 + 100 + width / 4);
    EXPECT_NEAR(doc.firstLineOf(0, 2).width(), width - 100 - width / 4, 0.01);
}

TEST(PagedLayoutTable, PaddingMovesTheTextInsideTheCell)
{
    QTextTableFormat format = TableDoc::plainFormat();
    format.setBorder(2);
    format.setCellPadding(6);
    TableDoc doc(1, 2, format);
    QTextTableCellFormat cellFormat;
    cellFormat.setLeftPadding(20);
    cellFormat.setTopPadding(10);
    doc.table->cellAt(0, 1).setFormat(cellFormat);
    doc.fill(0, 0, QStringLiteral("a"));
    doc.fill(0, 1, QStringLiteral("b"));
    const QTextLine a = doc.firstLineOf(0, 0);
    const QTextLine b = doc.firstLineOf(0, 1);
    EXPECT_DOUBLE_EQ(a.x(), 72 + 6 + 1);
    EXPECT_DOUBLE_EQ(b.x(), 72 + 234 + 20 + 1);
    EXPECT_DOUBLE_EQ(b.y() - a.y(), 10 - 6);
}

TEST(PagedLayoutTable, SpansJoinRowsAndColumns)
{
    TableDoc doc(3, 3);
    doc.table->mergeCells(0, 0, 2, 1); // two rows tall
    doc.table->mergeCells(2, 0, 1, 3); // three columns wide
    QTextCursor cursor = doc.table->cellAt(0, 0).firstCursorPosition();
    for (int k = 0; k < 6; ++k) {
        cursor.insertText(QStringLiteral("tall %1").arg(k));
        cursor.insertBlock();
    }
    doc.fill(0, 1, QStringLiteral("r0"));
    doc.fill(1, 1, QStringLiteral("r1"));
    doc.fill(2, 0, QStringLiteral("wide"));
    const QTextBlock tallLast = doc.document->findBlock(doc.table->cellAt(0, 0).lastPosition());
    const QTextLine tallEnd = tallLast.layout()->lineAt(0);
    // The second row starts below the first row's short cell...
    EXPECT_GT(doc.firstLineOf(1, 1).y(), doc.firstLineOf(0, 1).y());
    // ...and the third row below the whole spanning cell.
    EXPECT_GT(doc.firstLineOf(2, 0).y(), tallEnd.y() + tallEnd.ascent());
    // The wide cell's text can run across all three columns.
    EXPECT_NEAR(doc.firstLineOf(2, 0).width(), 612 - 144 - 2 * 4.5, 0.01);
}

TEST(PagedLayoutTable, HitTestInACellFindsThatCell)
{
    TableDoc doc(2, 2);
    doc.fill(0, 0, generatedParagraph(1));
    doc.fill(0, 1, QStringLiteral("right"));
    const QTextLine right = doc.firstLineOf(0, 1);
    // Below the right cell's only line but level with the left cell's third.
    const QPointF point(right.x() + 5, right.y() + 40);
    const int hit = doc.layout->hitTest(point, Qt::FuzzyHit);
    EXPECT_GE(hit, doc.table->cellAt(0, 1).firstPosition());
    EXPECT_LE(hit, doc.table->cellAt(0, 1).lastPosition());
}

TEST(PagedLayoutTable, NestedTableTextIsLaidOutInsideItsCell)
{
    TableDoc doc(2, 2);
    QTextCursor cursor = doc.table->cellAt(0, 1).firstCursorPosition();
    QTextTable* inner = cursor.insertTable(2, 2, TableDoc::plainFormat());
    inner->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("inner text"));
    doc.fill(1, 0, QStringLiteral("below"));
    const qreal cellLeft = doc.firstLineOf(0, 1).x();
    for (QTextBlock block = doc.document->begin(); block.isValid(); block = block.next()) {
        ASSERT_GT(block.layout()->lineCount(), 0) << block.blockNumber();
    }
    const int position = doc.document->toRawText().indexOf(QStringLiteral("inner text"));
    const QTextBlock innerBlock = doc.document->findBlock(position);
    EXPECT_GE(innerBlock.layout()->lineAt(0).x(), cellLeft);
    EXPECT_GT(doc.firstLineOf(1, 0).y(), innerBlock.layout()->lineAt(0).y());
    // Typing in the inner cell lays it out again like any edit.
    QTextCursor(innerBlock).insertText(QStringLiteral("more "));
    EXPECT_EQ(doc.layout->pageCount(), 1);
}

// A page that ends in a table: the note area a row's reference makes is
// kept clear by every cell of that row and of the rows above, also when the
// reference stands in a cell after a longer one, and a row that would run
// into the area moves on.
TEST(PagedLayoutTable, ANoteAreaIsNeverDrawnOverTheTable)
{
    for (const auto& [rowsMayBreak, offset] :
         {std::pair{true, 0}, std::pair{true, 1}, std::pair{true, 2}, std::pair{true, 3}, std::pair{true, 4},
          std::pair{false, 0}, std::pair{false, 2}}) {
        SCOPED_TRACE(testing::Message()
                     << (rowsMayBreak ? "rows may break" : "rows stay whole") << ", offset " << offset);
        QTextTableFormat format = TableDoc::plainFormat();
        if (rowsMayBreak)
            setValue(format, TextKeys::rowsMayBreak, true);
        TableDoc doc(60, 2, format);
        for (int r = 0; r < 60; ++r) {
            // Every fifth row: a long label, its note in the value beside it.
            const bool noted = (r + offset) % 5 == 4;
            doc.fill(r, 0, noted ? generatedParagraph(r).left(260) : QStringLiteral("label %1").arg(r));
            doc.fill(r, 1, noted ? QStringLiteral("value *") : QStringLiteral("value"));
        }
        QTextDocument* text = doc.document.get();
        doc.layout->setNoteHeightFunction([text](int position, int length) {
            return text->toRawText().mid(position, length).contains(u'*')
                       ? std::vector<NoteEntry>{NoteEntry(48.0)}
                       : std::vector<NoteEntry>{};
        });
        ASSERT_GE(doc.layout->pageCount(), 2);
        int pagesWithNotes = 0;
        for (int page = 0; page < doc.layout->pageCount(); ++page)
            pagesWithNotes += doc.layout->noteReserve(page) > 0;
        EXPECT_GE(pagesWithNotes, 2);
        for (int r = 0; r < 60; ++r) {
            for (int c = 0; c < 2; ++c) {
                const QTextBlock block = text->findBlock(doc.table->cellAt(r, c).firstPosition());
                for (int k = 0; k < block.layout()->lineCount(); ++k) {
                    const QTextLine line = block.layout()->lineAt(k);
                    const int page = int(line.y() / doc.layout->pageStride());
                    const qreal areaTop =
                        doc.layout->contentRect(page).bottom() - doc.layout->noteReserve(page);
                    EXPECT_LE(line.y() + line.ascent() + line.descent(), areaTop + 0.01)
                        << "row " << r << " cell " << c << " line " << k << " page " << page;
                }
            }
        }
    }
}

// A row that goes on to the next page ends above the note area its own
// reference makes: the footnote is drawn under the table, not inside the row.
TEST(PagedLayoutTable, ARowBrokenOverPagesEndsAboveTheNoteArea)
{
    QTextTableFormat format = TableDoc::plainFormat();
    setValue(format, TextKeys::rowsMayBreak, true);
    TableDoc doc(1, 2, format);
    QTextCursor cell = doc.table->cellAt(0, 0).firstCursorPosition();
    for (int line = 0; line < 80; ++line) {
        if (line > 0)
            cell.insertBlock();
        cell.insertText(QStringLiteral("Line %1 of the long cell").arg(line));
    }
    doc.fill(0, 1, QStringLiteral("value *"));
    QTextDocument* text = doc.document.get();
    doc.layout->setNoteHeightFunction([text](int position, int length) {
        return text->toRawText().mid(position, length).contains(u'*')
                   ? std::vector<NoteEntry>{NoteEntry(48.0)}
                   : std::vector<NoteEntry>{};
    });
    ASSERT_GE(doc.layout->pageCount(), 2);
    const QRectF content = doc.layout->contentRect(0);
    const qreal areaTop = content.bottom() - doc.layout->noteReserve(0);
    ASSERT_GT(doc.layout->noteReserve(0), 48);

    QImage image(612, 792, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = doc.layout->pageRect(0);
    doc.layout->draw(&painter, context);
    painter.end();
    // The row's left and middle rules run down to the area's top and stop.
    const int middle = int(doc.firstLineOf(0, 1).x()) - 6;
    for (const int x : {int(content.left()), int(content.left()) + 1, middle, middle + 1, middle + 2}) {
        int dark = 0;
        for (int y = int(areaTop) + 2; y < int(content.bottom()); ++y)
            dark += qGray(image.pixel(x, y)) < 200;
        EXPECT_EQ(dark, 0) << "x " << x;
    }
    int ruleAbove = 0;
    for (int x = int(content.left()) - 1; x <= int(content.left()) + 1; ++x)
        ruleAbove += qGray(image.pixel(x, int(areaTop) - 10)) < 200;
    EXPECT_GT(ruleAbove, 0);
}

TEST(PagedLayoutTable, ThinThickCellEdgesHaveTheThickLineOutside)
{
    // A 2x1 table whose lines are 4-point thin and thick pairs: the line
    // between the rows faces one way for both cells, so it stays a pair.
    constexpr int scale = 4;
    TableDoc doc(2, 1);
    for (int row = 0; row < 2; ++row) {
        QTextTableCellFormat format = doc.table->cellAt(row, 0).format().toTableCellFormat();
        CellEdgeLines lines;
        lines.top = BorderLine{BorderLine::Style::thinThick, 4, "FF0000"};
        lines.bottom = BorderLine{BorderLine::Style::thinThick, 4, "FF0000"};
        setCellEdgeLines(format, lines, false);
        doc.table->cellAt(row, 0).setFormat(format);
        doc.fill(row, 0, QStringLiteral("cell"));
    }
    QImage image(612 * scale, 200 * scale, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    doc.layout->draw(&painter, {});
    painter.end();

    const auto runs = redRunsDown(image, 300 * scale);
    // Top edge: thick above thin; between the rows and at the bottom: thin
    // above thick. A thin line is a point wide.
    const int thin = 1 * scale;
    const int thick = 4 * scale;
    ASSERT_EQ(runs.size(), 6u);
    const int expected[] = {thick, thin, thin, thick, thin, thick};
    for (std::size_t k = 0; k < runs.size(); ++k) {
        EXPECT_NEAR(runs[k].second, expected[k], 1.5) << k;
    }
}

TEST(PagedLayoutTable, HeaderRowsAreShownAgainOnEveryPageTheTableGoesOnTo)
{
    QTextTableFormat format = TableDoc::plainFormat();
    format.setHeaderRowCount(1);
    TableDoc doc(80, 2, format);
    QTextTableCellFormat red = doc.table->cellAt(0, 0).format().toTableCellFormat();
    red.setBackground(Qt::red);
    doc.table->cellAt(0, 0).setFormat(red);
    doc.fill(0, 0, QStringLiteral("Header"));
    for (int r = 1; r < 80; ++r) {
        doc.fill(r, 0, QStringLiteral("row %1").arg(r));
        doc.fill(r, 1, r % 7 == 0 ? generatedParagraph(r).left(200) : QStringLiteral("short"));
    }
    ASSERT_GE(doc.layout->pageCount(), 3);
    doc.expectLinesInsideContent();
    // A page the table goes on to starts its rows below a header row's room.
    const qreal headerHeight = doc.firstLineOf(1, 0).y() - doc.firstLineOf(0, 0).y();
    std::vector<int> continued;
    for (int r = 2; r < 80; ++r) {
        const int page = int(doc.firstLineOf(r, 0).y() / doc.layout->pageStride());
        if (page != int(doc.firstLineOf(r - 1, 0).y() / doc.layout->pageStride())) {
            EXPECT_NEAR(doc.firstLineOf(r, 0).y(), doc.layout->contentRect(page).top() + headerHeight + 4.5,
                        0.01)
                << "row " << r;
            continued.push_back(page);
        }
    }
    ASSERT_GE(continued.size(), 2u);

    // And the header row is drawn there, its red cell at the top.
    const QRectF cell = doc.layout->contentRect(continued.front());
    QImage image(612, int(doc.layout->pageStride() * (continued.front() + 1)), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.layout->draw(&painter, {});
    painter.end();
    EXPECT_EQ(image.pixelColor(int(cell.left()) + 2, int(cell.top() + headerHeight / 2)), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(int(cell.left()) + 2, int(cell.top() + headerHeight * 1.5)),
              QColor(Qt::white));
}

// Columns running right to left: the first of each row stands at the
// table's right, a wide cell covers the columns it spans from there, a
// click finds the cell drawn under it, and a cell's start line (its left
// line as read) is drawn at its right.
TEST(PagedLayoutTable, ARightToLeftTableSetsItsFirstColumnAtTheRight)
{
    QTextTableFormat format = TableDoc::plainFormat();
    format.setBorder(0);
    format.setCellPadding(0);
    format.setLayoutDirection(Qt::RightToLeft);
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                      QTextLength(QTextLength::FixedLength, 150),
                                      QTextLength(QTextLength::FixedLength, 200)});
    TableDoc doc(2, 3, format);
    doc.table->mergeCells(1, 0, 1, 2);
    for (int c = 0; c < 3; ++c)
        doc.fill(0, c, QStringLiteral("c%1").arg(c));
    doc.fill(1, 0, QStringLiteral("wide"));
    doc.fill(1, 2, QStringLiteral("last"));
    QTextTableCellFormat start = doc.table->cellAt(0, 0).format().toTableCellFormat();
    CellEdgeLines lines;
    lines.left = BorderLine{BorderLine::Style::solid, 2, "FF0000"};
    setCellEdgeLines(start, lines, false);
    doc.table->cellAt(0, 0).setFormat(start);

    // The table spans 72 to 522, its columns 200, 150 and 100 wide from the left.
    EXPECT_DOUBLE_EQ(doc.firstLineOf(0, 0).x(), 422);
    EXPECT_DOUBLE_EQ(doc.firstLineOf(0, 1).x(), 272);
    EXPECT_DOUBLE_EQ(doc.firstLineOf(0, 2).x(), 72);
    EXPECT_DOUBLE_EQ(doc.firstLineOf(1, 0).x(), 272);
    EXPECT_NEAR(doc.firstLineOf(1, 0).width(), 250, 0.01);
    EXPECT_DOUBLE_EQ(doc.firstLineOf(1, 2).x(), 72);
    const QRectF frame = doc.layout->frameBoundingRect(doc.table);
    EXPECT_DOUBLE_EQ(frame.left(), 72);
    EXPECT_DOUBLE_EQ(frame.right(), 522);

    const QTextLine first = doc.firstLineOf(0, 0);
    const int hit = doc.layout->hitTest(QPointF(500, first.y() + 2), Qt::FuzzyHit);
    EXPECT_GE(hit, doc.table->cellAt(0, 0).firstPosition());
    EXPECT_LE(hit, doc.table->cellAt(0, 0).lastPosition());

    QImage image(612, 200, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    doc.layout->draw(&painter, {});
    painter.end();
    EXPECT_FALSE(redRunsDown(image, 521).empty());
    EXPECT_TRUE(redRunsDown(image, 423).empty());
}
