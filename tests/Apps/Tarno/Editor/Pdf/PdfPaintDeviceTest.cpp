#include "EditorTestSupport.h"

#include "Editor/Pdf/PdfPaintDevice.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace tarno;
using namespace tarno::test;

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
