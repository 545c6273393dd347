// Shading and borders of a paragraph as the paged layout draws them.

#include "EditorTestSupport.h"

#include "Document/Text/TextAttributes.h"
#include "Editor/PagedLayout.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

TEST(ParagraphDecoration, EachBorderedSideIsDrawn)
{
    const auto document = makeDocument();
    auto* layout = new PagedLayout(document.get(), PageGeometry{});
    document->setDocumentLayout(layout);
    QTextCursor cursor(document.get());
    cursor.insertText(QStringLiteral("a framed paragraph"));

    struct Side
    {
        const TextKey& key;
        const char* name;
    };
    const Side sides[] = {{TextKeys::tarnoTopBorder, "top"},
                          {TextKeys::tarnoLeftBorder, "left"},
                          {TextKeys::tarnoBottomBorder, "bottom"},
                          {TextKeys::tarnoRightBorder, "right"}};
    for (const Side& side : sides) {
        SCOPED_TRACE(side.name);
        QTextBlockFormat format;
        setValue(format, side.key, QStringLiteral("FF0000:16"));
        cursor.setBlockFormat(format);

        QImage image(612, 140, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        layout->draw(&painter, {});
        painter.end();
        // The text spans x 72..540 from y 72; the frame stands 4 points out.
        int red = 0;
        int minX = image.width(), maxX = 0, minY = image.height(), maxY = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 200 && c.green() < 80 && c.blue() < 80) {
                    ++red;
                    minX = std::min(minX, x);
                    maxX = std::max(maxX, x);
                    minY = std::min(minY, y);
                    maxY = std::max(maxY, y);
                }
            }
        }
        ASSERT_GT(red, 0);
        const bool vertical =
            side.key.id == TextKeys::tarnoLeftBorder.id || side.key.id == TextKeys::tarnoRightBorder.id;
        EXPECT_EQ(vertical, maxX - minX < 4);
        if (side.key.id == TextKeys::tarnoRightBorder.id) {
            EXPECT_NEAR(minX, 544, 2);
        }
        if (side.key.id == TextKeys::tarnoLeftBorder.id) {
            EXPECT_NEAR(minX, 68, 2);
        }
    }
}

TEST(ParagraphDecoration, ABorderSpacedFromItsTextStandsApartInRoomOfItsOwn)
{
    // A 3-point rule 8 points under its text, and one the file put at the
    // text: where each is drawn and where the next paragraph starts.
    struct Case
    {
        QString value;
        qreal space;
        qreal width;
    };
    for (const Case& c :
         {Case{QStringLiteral("FF0000:24:8"), 8, 3}, Case{QStringLiteral("FF0000:8:0"), 0, 1}}) {
        SCOPED_TRACE(c.value.toStdString());
        const auto document = makeDocument();
        auto* layout = new PagedLayout(document.get(), PageGeometry{});
        document->setDocumentLayout(layout);
        QTextCursor cursor(document.get());
        QTextBlockFormat bordered;
        setValue(bordered, TextKeys::tarnoBottomBorder, c.value);
        cursor.setBlockFormat(bordered);
        cursor.insertText(QStringLiteral("Ruled"));
        cursor.insertBlock(QTextBlockFormat());
        cursor.insertText(QStringLiteral("Next"));
        const QTextLine ruled = document->firstBlock().layout()->lineAt(0);
        const QTextLine next = document->lastBlock().layout()->lineAt(0);
        // Both lines are alike: the next one is as far below as a line and
        // the rule's room.
        const qreal textBottom = ruled.y() + (next.y() - ruled.y() - c.space - c.width);
        EXPECT_NEAR(next.y() - ruled.y() - c.space - c.width, ruled.ascent() + ruled.descent(), 1.5);

        QImage image(612, 140, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        layout->draw(&painter, {});
        painter.end();
        int top = image.height(), bottom = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 200; x < 400; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.red() > 200 && pixel.green() < 80 && pixel.blue() < 80) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        ASSERT_GE(bottom, 0) << "no rule drawn";
        EXPECT_NEAR(top, textBottom + c.space, 1);
        EXPECT_NEAR(bottom + 1, textBottom + c.space + c.width, 1);
    }
}

TEST(ParagraphDecoration, DoubleAndThinThickBordersAreDrawnAsTwoLines)
{
    // A 3-point rule under the text, drawn four times over: a double one is
    // two lines of 3 points 3 apart; a thin and thick pair has a thick line
    // of 3 points and a quarter as thin a line a thin line's gap from it,
    // the thin one nearer the text for thinThick.
    constexpr int scale = 4;
    struct Case
    {
        const char* value;
        std::vector<int> widths; // from the top down, in points
    };
    const Case cases[] = {{"FF0000:24:4:double", {3, 3}},
                          {"FF0000:24:4:thinThick", {0, 3}},
                          {"FF0000:24:4:thickThin", {3, 0}},
                          {"FF0000:24:4", {3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const auto document = makeDocument();
        auto* layout = new PagedLayout(document.get(), PageGeometry{});
        document->setDocumentLayout(layout);
        QTextCursor cursor(document.get());
        QTextBlockFormat bordered;
        setValue(bordered, TextKeys::tarnoBottomBorder, QString::fromLatin1(c.value));
        cursor.setBlockFormat(bordered);
        cursor.insertText(QStringLiteral("Ruled"));

        QImage image(612 * scale, 140 * scale, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(scale, scale);
        layout->draw(&painter, {});
        painter.end();
        const auto runs = redRunsDown(image, 300 * scale);
        ASSERT_EQ(runs.size(), c.widths.size());
        for (std::size_t k = 0; k < runs.size(); ++k) {
            // A thin line is 0.75 points.
            const qreal points = c.widths[k] ? c.widths[k] : 0.75;
            EXPECT_NEAR(runs[k].second, points * scale, 1.5) << k;
        }
        if (runs.size() == 2) {
            const int gap = runs[1].first - runs[0].first - runs[0].second;
            EXPECT_NEAR(gap, (c.widths[0] && c.widths[1] ? 3 : 0.75) * scale, 1.5);
        }
    }
}

} // namespace
} // namespace tarno::test
