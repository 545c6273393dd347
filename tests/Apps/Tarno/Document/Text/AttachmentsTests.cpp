/*
 * Exercises inline pictures in a QTextDocument: how their formats carry the picture, and what the
 * registered handlers paint for them. The tests insert object replacement characters with picture
 * formats, read the formats back from the text, then fetch the handler from the document's layout
 * and call its drawObject directly, so no page is laid out or shown. registerAttachmentHandlers
 * has to run first, since the layout finds a handler by object type. Results are judged by the
 * handler's own loaded and failed states and by the pixels left on a QImage. The placeholder is
 * also drawn without any document, at two device resolutions.
 */
#include "DocumentTestSupport.h"

#include "Document/Text/Attachments.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

TEST(AttachmentsTest, PicturesKeepTheirRunAndDecodeOnceOrShowThePlaceholder)
{
    QTextDocument document;
    registerAttachmentHandlers(&document);
    const ImageRun good = ImageRun::withData(pngBytes(4, 2, Qt::red), 40, 20);
    // Three bytes that form no image, so decoding has to fail and the placeholder is drawn
    // instead.
    const ImageRun bad = ImageRun::withData(Bytes{1, 2, 3}, 40, 20);
    QTextCursor cursor(&document);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), lazyImageFormat(good, QSizeF(40, 20)));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), lazyImageFormat(bad, QSizeF(30, 10)));
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), horizontalRuleFormat());

    const QTextBlock block = document.firstBlock();
    std::vector<QTextCharFormat> formats;
    // Neighbouring characters with equal formats share one fragment. The three objects differ in
    // format, so each yields its own, in the order of insertion.
    for (auto it = block.begin(); !it.atEnd(); ++it)
        formats.push_back(it.fragment().charFormat());
    ASSERT_EQ(formats.size(), 3u);
    EXPECT_TRUE(isPicture(formats[0]));
    EXPECT_EQ(imageRunOf(formats[0])->imageData, good.imageData); // the same bytes, not a copy
    // The size handed to lazyImageFormat wins here over the 40 by 20 stored in the run.
    EXPECT_EQ(objectSize(formats[1]), QSizeF(30, 10));
    EXPECT_TRUE(isHorizontalRule(formats[2]));

    // The layout returns a QTextObjectInterface, which is not a QObject, so a dynamic_cast crosses
    // over to the QObject side before qobject_cast can name the class.
    auto* handler = qobject_cast<LazyImageAttachmentCell*>(
        dynamic_cast<QObject*>(document.documentLayout()->handlerForObject(TextObjects::lazyImage)));
    ASSERT_NE(handler, nullptr);
    EXPECT_FALSE(handler->isLoaded(formats[0])); // nothing decoded before drawing
    QImage canvas(100, 100, QImage::Format_ARGB32);
    QPainter painter(&canvas);
    handler->drawObject(&painter, QRectF(0, 0, 40, 20), &document, 0, formats[0]);
    handler->drawObject(&painter, QRectF(0, 30, 30, 10), &document, 1, formats[1]);
    EXPECT_TRUE(handler->isLoaded(formats[0]));
    EXPECT_TRUE(handler->hasFailed(formats[1]));
    // A failed decode leaves the size alone, so the text around the picture does not move.
    EXPECT_EQ(handler->intrinsicSize(&document, 1, formats[1]), QSizeF(30, 10));
}

TEST(AttachmentsTest, EveryTextObjectKindHasItsHandler)
{
    QTextDocument document;
    registerAttachmentHandlers(&document);
    for (const int type :
         {TextObjects::lazyImage, TextObjects::image, TextObjects::horizontalRule, TextObjects::formula}) {
        // Names the object type in a failure, as all four share the one expectation.
        SCOPED_TRACE(type);
        EXPECT_NE(document.documentLayout()->handlerForObject(type), nullptr);
    }
}

TEST(AttachmentsTest, APictureThatCannotBeDrawnShowsItsFallback)
{
    // A PDF logo with a PNG of it beside: the PNG is what shows, what an
    // export embeds, and what sizes the picture.
    const Bytes pdf{'%', 'P', 'D', 'F', '-', '1', '.', '4', '\n'};
    ImageRun logo = ImageRun::withData(pdf, 40, 20);
    logo.fallback =
        ImageFallback{std::make_shared<const Bytes>(pngBytes(4, 2, Qt::red)), std::nullopt, {}, {}};
    // Compares the bytes themselves, while the plain picture below compares pointers: without a
    // fallback the run's own buffer has to come back.
    EXPECT_EQ(*shownImageData(logo), *logo.fallback->imageData);
    const ImageRun plain = ImageRun::withData(pngBytes(4, 2, Qt::blue), 40, 20);
    EXPECT_EQ(shownImageData(plain), plain.imageData);

    QTextDocument document;
    registerAttachmentHandlers(&document);
    QTextCursor cursor(&document);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), lazyImageFormat(logo, QSizeF(40, 20)));
    const QTextCharFormat format = document.firstBlock().begin().fragment().charFormat();
    auto* handler = qobject_cast<LazyImageAttachmentCell*>(
        dynamic_cast<QObject*>(document.documentLayout()->handlerForObject(TextObjects::lazyImage)));
    ASSERT_NE(handler, nullptr);
    QImage canvas(40, 20, QImage::Format_ARGB32);
    // White everywhere first, so that red at the centre can only come from the fallback PNG.
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    handler->drawObject(&painter, QRectF(0, 0, 40, 20), &document, 0, format);
    // Painting has to be finished before the pixels are read.
    painter.end();
    EXPECT_FALSE(handler->hasFailed(format));
    EXPECT_EQ(canvas.pixelColor(20, 10), QColor(Qt::red));
}

TEST(AttachmentsTest, ThePlaceholdersLabelIsAsSmallOnAPrintDeviceAsOnScreen)
{
    // The label's ink, in units of the page (points), drawn on a device of
    // `dotsPerInch` scaled to the page as printing scales it.
    const auto labelHeight = [](int dotsPerInch) {
        // At 72 dots per inch a point is one pixel; at 288 the scale is 4 and the 200 by 150 frame
        // becomes 800 by 600 pixels.
        const qreal scale = dotsPerInch / 72.0;
        const QRectF frame(0, 0, 200, 150);
        QImage image((frame.size() * scale).toSize(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        // QImage keeps its resolution per metre and an inch is 0.0254 m: 72 dots per inch become
        // 2835, 288 become 11339.
        const int dotsPerMeter = int(std::lround(dotsPerInch / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        {
            // The inner scope ends the painter before the rows are scanned.
            QPainter painter(&image);
            painter.scale(scale, scale);
            LazyImageAttachmentCell::drawPlaceholder(&painter, frame);
        }
        // Rows darker than the placeholder's light fill are the label's.
        int top = -1;
        int bottom = -1;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // One dark pixel settles the row, so the rest of it is skipped. The first such row
                // fixes the top and each later one moves the bottom.
                if (qGray(image.pixel(x, y)) < 160) {
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
            }
        }
        // Counts both end rows and turns pixels back into points. With no ink at all the height is
        // 0, which the lower bound below rejects.
        return top < 0 ? 0.0 : (bottom - top + 1) / scale;
    };
    const qreal onPage = labelHeight(72);
    EXPECT_GT(onPage, 4);
    EXPECT_LT(onPage, 14); // a ten-point label
    // A font sized by the device's resolution and then scaled by the painter as well would come
    // out four times as tall here, far beyond the two points allowed.
    EXPECT_NEAR(labelHeight(288), onPage, 2);
}
