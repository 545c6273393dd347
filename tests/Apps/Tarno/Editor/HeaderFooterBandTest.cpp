// A header or footer band painted on its own: what shows of its text.

#include "EditorTestSupport.h"

#include "Document/Text/TabStopValues.h"
#include "Document/Text/TableCellBorders.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/BandCache.h"
#include "Editor/HeaderFooterBand.h"
#include "Editor/PageDecorations.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

QImage bandImage(const QTextDocument& zone, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    HeaderFooterBand::drawBand(&painter, zone, QRectF(QPointF(0, 0), QSizeF(size)), PageFields{},
                               QDateTime::currentDateTime(), false);
    return image;
}

// The pixels darker than light grey in a band painted on white.
int inkOf(const QTextDocument& zone, const QSize& size)
{
    const QImage image = bandImage(zone, size);
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
    }
    return ink;
}

// "Chapter<TAB>7" against a right stop with `leader`, in a paragraph of the
// band or in the first cell of `tableDepth` tables, each inside the last.
std::unique_ptr<QTextDocument> zoneWith(TabStop::Leader leader, int tableDepth)
{
    auto zone = std::make_unique<QTextDocument>();
    QTextCursor cursor(zone.get());
    for (int depth = 0; depth < tableDepth; ++depth) {
        QTextTableFormat format;
        format.setBorder(0);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        cursor.insertTable(1, 2, format);
    }
    QTextBlockFormat format = cursor.blockFormat();
    setBlockTabStops(format, {{150, TabStop::Alignment::right, leader}});
    cursor.setBlockFormat(format);
    cursor.insertText(QStringLiteral("Chapter\t7"));
    return zone;
}

TEST(HeaderFooterBand, LeadersFillTheTabsOfParagraphsAndTableCells)
{
    test::ensureApp();
    const QSize size(500, 80);
    for (const int depth : {0, 1, 2}) {
        SCOPED_TRACE(depth);
        const int plain = inkOf(*zoneWith(TabStop::Leader::none, depth), size);
        const int dotted = inkOf(*zoneWith(TabStop::Leader::dot, depth), size);
        EXPECT_GT(plain, 0);
        // A row of dots, at least a dozen of them, each a few pixels.
        EXPECT_GT(dotted, plain + 24);
    }
}

TEST(HeaderFooterBand, ParagraphBordersAreDrawnUnderTheirLinesInParagraphsAndCells)
{
    test::ensureApp();
    const QSize size(500, 80);
    for (const int depth : {0, 1}) {
        SCOPED_TRACE(depth);
        auto zone = std::make_unique<QTextDocument>();
        QTextCursor cursor(zone.get());
        if (depth > 0) {
            QTextTableFormat table;
            table.setWidth(QTextLength(QTextLength::PercentageLength, 100));
            table.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 50),
                                             QTextLength(QTextLength::PercentageLength, 50)});
            cursor.insertTable(1, 2, table);
        }
        QTextBlockFormat format = cursor.blockFormat();
        setValue(format, TextKeys::tarnoBottomBorder, QStringLiteral("C00000:16"));
        cursor.setBlockFormat(format);
        cursor.insertText(QStringLiteral("Service Agreement"));

        const QImage image = bandImage(*zone, size);
        // The red rule's extent: under the text, across its paragraph (the
        // whole band, or the first of two cells).
        int leftmost = size.width();
        int rightmost = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90) {
                    leftmost = std::min(leftmost, x);
                    rightmost = std::max(rightmost, x);
                }
            }
        }
        ASSERT_GE(rightmost, 0) << "no border drawn";
        EXPECT_LT(leftmost, 20);
        if (depth == 0)
            EXPECT_GT(rightmost, size.width() - 20);
        else
            EXPECT_LT(rightmost, size.width() / 2 + 10);
        EXPECT_GT(rightmost - leftmost, depth == 0 ? 440 : 200);
    }
}

TEST(HeaderFooterBand, ABorderSpacedFromItsTextTakesRoomInTheBand)
{
    test::ensureApp();
    // A paragraph ruled 4 points below its text, 1.5 points wide, then one
    // not ruled: the band's copy puts the second that much lower than the
    // same two paragraphs without the rule's spacing.
    const auto secondTop = [](const QString& border) {
        auto zone = std::make_unique<QTextDocument>();
        HeaderFooterBand::prepareZoneDocument(*zone);
        QTextCursor cursor(zone.get());
        QTextBlockFormat format;
        setValue(format, TextKeys::tarnoBottomBorder, border);
        cursor.setBlockFormat(format);
        cursor.insertText(QStringLiteral("Service Agreement"));
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("Draft"));
        const auto copy = HeaderFooterBand::bandDocument(*zone, 400, PageFields{}, QDateTime());
        return copy->documentLayout()->blockBoundingRect(copy->lastBlock()).top();
    };
    EXPECT_NEAR(secondTop(QStringLiteral("0000FF:12:4")) - secondTop(QStringLiteral("0000FF:12")), 5.5, 0.2);
}

TEST(HeaderFooterBand, LinesAreAsTallAsTheBodysLinesOfTheSameFont)
{
    // Three single paragraphs, and three at 115%: the office suite's pitch
    // for the face, as the body's lines have it.
    test::ensureApp();
    struct Case
    {
        const char* family;
        int percent;
        qreal line;
    };
    const Case cases[] = {{"Liberation Serif", 100, 13.8}, {"Carlito", 100, 14.65}, {"Carlito", 115, 16.8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.percent));
        QTextDocument zone;
        QFont font{QString::fromLatin1(c.family)};
        font.setPointSizeF(12);
        zone.setDefaultFont(font);
        QTextCursor cursor(&zone);
        QTextBlockFormat format;
        format.setLineHeight(c.percent, QTextBlockFormat::ProportionalHeight);
        cursor.setBlockFormat(format);
        cursor.insertText(QStringLiteral("One"));
        cursor.insertBlock(format);
        cursor.insertText(QStringLiteral("Two"));
        cursor.insertBlock(format);
        cursor.insertText(QStringLiteral("Three"));
        EXPECT_NEAR(BandCache().contentHeight(zone, 400, PageFields{}, QDateTime::currentDateTime()),
                    3 * c.line, 0.05);
    }
}

} // namespace
} // namespace tarno

namespace tarno {
namespace {

// Where the band's copy sets the paragraph reading `text`, and its cell's
// format.
struct CopiedCell
{
    qreal left = 0;
    QTextTableCellFormat format;
};

CopiedCell copiedCell(const QTextDocument& copy, const QString& text)
{
    for (QTextBlock block = copy.begin(); block.isValid(); block = block.next()) {
        if (block.text() != text)
            continue;
        const QTextTable* table = QTextCursor(block).currentTable();
        return {copy.documentLayout()->blockBoundingRect(block).left(),
                table ? table->cellAt(block.position()).format().toTableCellFormat()
                      : QTextTableCellFormat()};
    }
    ADD_FAILURE() << "no paragraph reads " << text.toStdString();
    return {};
}

} // namespace

// Qt's own layout sets a table's columns from the left: a band's table
// whose columns run right to left is turned round in the copy drawn, the
// first cell at the right with its shading and its start line (drawn at its
// right), a wide cell and a table inside a cell as well. The zone's own
// table keeps its cells in reading order.
TEST(HeaderFooterBand, ARightToLeftTableShowsItsFirstCellAtTheRight)
{
    test::ensureApp();
    auto zone = std::make_unique<QTextDocument>();
    HeaderFooterBand::prepareZoneDocument(*zone);
    QTextCursor cursor(zone.get());
    QTextTableFormat format;
    format.setLayoutDirection(Qt::RightToLeft);
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                      QTextLength(QTextLength::FixedLength, 100),
                                      QTextLength(QTextLength::FixedLength, 200)});
    QTextTable* table = cursor.insertTable(2, 3, format);
    table->mergeCells(1, 1, 1, 2);
    const QStringList texts = {QStringLiteral("first"), QStringLiteral("middle"), QStringLiteral("last"),
                               QStringLiteral("under")};
    for (int k = 0; k < 4; ++k)
        table->cellAt(k / 3, k % 3).firstCursorPosition().insertText(texts[k]);
    QTextTableCellFormat shaded = table->cellAt(0, 0).format().toTableCellFormat();
    shaded.setBackground(Qt::yellow);
    CellEdgeLines lines;
    lines.left = BorderLine{BorderLine::Style::solid, 2, "FF0000"};
    setCellEdgeLines(shaded, lines, false);
    table->cellAt(0, 0).setFormat(shaded);
    QTextTable* inner = table->cellAt(1, 1).firstCursorPosition().insertTable(1, 2, format);
    inner->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("inner first"));
    inner->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("inner second"));

    const auto copy = HeaderFooterBand::bandDocument(*zone, 400, PageFields{}, QDateTime());
    const CopiedCell first = copiedCell(*copy, QStringLiteral("first"));
    const CopiedCell middle = copiedCell(*copy, QStringLiteral("middle"));
    const CopiedCell last = copiedCell(*copy, QStringLiteral("last"));
    EXPECT_GT(first.left, middle.left);
    EXPECT_GT(middle.left, last.left);
    // The widths go with their columns: the last, the widest, at the left.
    const auto* turned = qobject_cast<QTextTable*>(copy->rootFrame()->childFrames().value(0));
    ASSERT_TRUE(turned);
    const QList<QTextLength> widths = turned->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    EXPECT_NEAR(widths[0].rawValue(), 2 * widths[2].rawValue(), 0.01);
    EXPECT_EQ(first.format.background().color(), QColor(Qt::yellow));
    const CellEdgeLines firstLines = cellEdgeLines(first.format);
    ASSERT_TRUE(firstLines.right);
    EXPECT_EQ(firstLines.right->width, 2);
    EXPECT_FALSE(firstLines.left);
    // Row two: "under" at the right, the wide cell over the other two
    // columns, the table in it turned as well.
    EXPECT_NEAR(copiedCell(*copy, QStringLiteral("under")).left, first.left, 1);
    EXPECT_GT(copiedCell(*copy, QStringLiteral("inner first")).left,
              copiedCell(*copy, QStringLiteral("inner second")).left);
    EXPECT_LT(copiedCell(*copy, QStringLiteral("inner second")).left, middle.left);

    EXPECT_EQ(table->format().layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(zone->findBlock(table->cellAt(0, 0).firstPosition()).text(), QStringLiteral("first"));
}

} // namespace tarno
