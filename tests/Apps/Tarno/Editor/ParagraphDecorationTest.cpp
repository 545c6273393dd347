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

} // namespace
} // namespace tarno::test
