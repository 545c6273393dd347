// A header or footer band painted on its own: what shows of its text.

#include "EditorTestSupport.h"

#include "Document/Text/TabStopValues.h"
#include "Document/Text/TextAttributes.h"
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
        EXPECT_NEAR(HeaderFooterBand::contentHeight(zone, 400, PageDecorations{}), 3 * c.line, 0.05);
    }
}

} // namespace
} // namespace tarno
