#include "EditorTestSupport.h"

#include "Editor/Pdf/PdfPaintDevice.h"
#include "Editor/PointDevice.h"

#include <gtest/gtest.h>

#include <functional>

#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextLayout>

using namespace tarno;
using namespace tarno::test;

namespace {

// A 300 x 200 point page that `draw` paints in points, rendered in grey at
// `dpi`; a null image when poppler's renderer is missing.
QImage renderedPage(const std::function<void(QPainter&)>& draw, int dpi)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("page.pdf"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    {
        PdfPaintDevice device(&file);
        device.setPageSize(QSizeF(300, 200));
        QPainter painter(&device);
        painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
        draw(painter);
        EXPECT_TRUE(painter.end());
    }
    file.close();
    const QString stem = dir.filePath(QStringLiteral("page"));
    if (!runTool(QStringLiteral("pdftoppm"),
                 {QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                  QStringLiteral("-singlefile"), path, stem})) {
        return {};
    }
    const QImage page(stem + QStringLiteral(".pgm"));
    EXPECT_FALSE(page.isNull());
    return page;
}

} // namespace

// Text a painter draws without announcing its layout is still written as
// text, turned or not, on pages of the size asked for.
TEST(PdfPaintDevice, WritesPlainPainterTextAsTextOnEachPage)
{
    ensureApp();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.pdf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    {
        PdfPaintDevice device(&file);
        device.setPageSize(QSizeF(300, 200));
        QPainter painter(&device);
        QFont font(QStringLiteral("Liberation Serif"));
        font.setPointSizeF(14);
        painter.setFont(font);
        painter.drawText(QPointF(100, 600), QStringLiteral("Plain words"));
        ASSERT_TRUE(device.newPage());
        painter.translate(2000, 2000);
        painter.rotate(-30);
        painter.drawText(QPointF(0, 0), QStringLiteral("Turned words"));
        ASSERT_TRUE(painter.end());
    }
    file.close();
    const auto info = runTool(QStringLiteral("pdfinfo"), {path});
    if (!info) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info->toStdString();
    EXPECT_TRUE(info->contains(QRegularExpression(QStringLiteral("Page size:\\s+300 x 200 pts"))));
    // In the order drawn: read by position, turned text falls into pieces.
    const QString text =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")})
            .value_or(QString());
    EXPECT_EQ(text, QStringLiteral("Plain words\n\fTurned words\n\f"));
}

// Bold text whose face has no bold of its own (the fallback for Japanese
// here) is drawn bolder than the same text unbolded, in the PDF as on
// screen.
TEST(PdfPaintDevice, BoldTextOfAFaceWithoutABoldIsDrawnBold)
{
    ensureApp();
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
        GTEST_SKIP() << "no face for Japanese is installed";
    }
    const QImage page = renderedPage(
        [](QPainter& painter) {
            QFont font(QStringLiteral("Liberation Serif"));
            font.setPixelSize(20);
            painter.setFont(font);
            const QString text = QStringLiteral("業務内容業務内容");
            painter.drawText(QPointF(40, 50), text);
            font.setBold(true);
            painter.setFont(font);
            painter.drawText(QPointF(40, 150), text);
        },
        144);
    if (page.isNull()) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    const auto ink = [&](int top, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < page.width(); ++x) {
                dark += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
            }
        }
        return dark;
    };
    const int regular = ink(0, page.height() / 2);
    const int bold = ink(page.height() / 2, page.height());
    ASSERT_GT(regular, 0);
    EXPECT_GT(bold, regular * 1.15) << "regular " << regular << ", bold " << bold;
}

// Italic text whose face has no italic of its own (the fallback for
// Japanese here) is slanted in the PDF as on screen: the tops of its
// glyphs stand further right than their feet.
TEST(PdfPaintDevice, ItalicTextOfAFaceWithoutAnItalicIsSlanted)
{
    ensureApp();
    if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
        GTEST_SKIP() << "no face for Japanese is installed";
    }
    const QImage page = renderedPage(
        [](QPainter& painter) {
            // Laid out as pages lay text out, and announced.
            for (const bool italic : {false, true}) {
                QFont font(QStringLiteral("Liberation Serif"));
                font.setPixelSize(40);
                font.setItalic(italic);
                QTextLayout layout(QStringLiteral("業務内容"), font, pointDevice());
                layout.beginLayout();
                layout.createLine();
                layout.endLayout();
                const QPointF origin(40, italic ? 130 : 30);
                PdfPaintDevice::expectText(&painter, layout, origin, {});
                layout.draw(&painter, origin);
            }
        },
        72);
    if (page.isNull()) {
        GTEST_SKIP() << "poppler-utils is not installed";
    }
    // How far right the ink of a line's top stands of its foot's.
    const auto lean = [&](int top, int bottom) {
        const auto meanX = [&](int from, int to) {
            qreal sum = 0;
            int count = 0;
            for (int y = from; y < to; ++y) {
                for (int x = 0; x < page.width(); ++x) {
                    if (qGray(page.pixel(x, y)) < 128) {
                        sum += x;
                        ++count;
                    }
                }
            }
            return count ? sum / count : 0;
        };
        const int third = (bottom - top) / 3;
        return meanX(top, top + third) - meanX(bottom - third, bottom);
    };
    const qreal upright = lean(35, 75);
    const qreal slanted = lean(135, 175);
    EXPECT_GT(slanted, upright + 3) << "upright " << upright << ", slanted " << slanted;
}
