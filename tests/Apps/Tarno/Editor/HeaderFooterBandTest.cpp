// A header or footer band painted on its own: what shows of its text.

#include "EditorTestSupport.h"

#include "Document/Text/TabStopValues.h"
#include "Editor/HeaderFooterBand.h"
#include "Editor/PageDecorations.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

// The pixels darker than light grey in a band painted on white.
int inkOf(const QTextDocument& zone, const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        HeaderFooterBand::drawBand(&painter, zone, QRectF(QPointF(0, 0), QSizeF(size)), 0, 1,
                                   PageDecorations{}, QDateTime::currentDateTime(), false);
    }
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

} // namespace
} // namespace tarno
