#include "Document/Text/NoteMarks.h"

#include "Document/Text/TextAttributes.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tarno;

namespace {

// Where ink of one kind lies in a drawn image: its rows, top and bottom.
struct Ink
{
    int top = -1;
    int bottom = -1;
    int height() const { return bottom - top + 1; }
};

template <typename Kind> Ink inkOf(const QImage& image, Kind isKind)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (isKind(image.pixelColor(x, y))) {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y;
            }
        }
    }
    return ink;
}

} // namespace

TEST(NoteMarks, AFootnoteNumberIsDrawnAtItsOwnSizeAboveTheLine)
{
    // Capitals only, so that the body's ink ends on its baseline.
    QTextDocument text;
    QTextCharFormat body;
    body.setFontPointSize(14);
    body.setForeground(Qt::black);
    QTextCursor cursor(&text);
    cursor.insertText(QStringLiteral("HEH"), body);
    cursor.insertText(QStringLiteral("1"), footnoteMarkerFormat(body, 1, QStringLiteral("The note.")));

    // Drawn large enough to measure in whole pixels.
    QImage image(1000, 300, QImage::Format_ARGB32);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    image.fill(Qt::white);
    text.documentLayout()->setPaintDevice(&image);
    text.setTextWidth(image.width());
    {
        QPainter painter(&image);
        text.drawContents(&painter);
    }
    const Ink words =
        inkOf(image, [](const QColor& c) { return c.lightness() < 96 && c.blue() - c.red() < 40; });
    const Ink marker = inkOf(image, [](const QColor& c) { return c.blue() - c.red() > 80; });
    ASSERT_GT(words.height(), 20);
    ASSERT_GT(marker.height(), 0);
    // A digit stands as tall as a capital: nine points against fourteen,
    // not the two thirds of nine Qt gives superscript.
    const double size = 14.0 * marker.height() / words.height();
    EXPECT_NEAR(size, 9, 1) << size;
    // Raised clear of the line's baseline, yet not above its capitals.
    const double raise = 14.0 * (words.bottom - marker.bottom) / words.height();
    EXPECT_GT(raise, 2.5) << raise;
    EXPECT_LT(raise, 6) << raise;
}

TEST(NoteMarks, RaisedTextBecomesSuperscriptForWritersWithoutARaisedBaseline)
{
    QTextDocument text;
    QTextCursor cursor(&text);
    QTextCharFormat lowered;
    lowered.setBaselineOffset(-30);
    QTextCharFormat level;
    level.setBaselineOffset(0);
    cursor.insertText(QStringLiteral("a"));
    cursor.insertText(QStringLiteral("1"), footnoteMarkerFormat({}, 1, QStringLiteral("n")));
    cursor.insertText(QStringLiteral("2"), lowered);
    cursor.insertText(QStringLiteral("b"), level);

    raisedTextAsSuperscript(text);
    const std::vector<QTextCharFormat::VerticalAlignment> expected{
        QTextCharFormat::AlignNormal, QTextCharFormat::AlignSuperScript, QTextCharFormat::AlignSubScript,
        QTextCharFormat::AlignNormal};
    for (int position = 0; position < 4; ++position) {
        cursor.setPosition(position + 1);
        const QTextCharFormat format = cursor.charFormat();
        EXPECT_EQ(format.verticalAlignment(), expected[position]) << position;
        EXPECT_EQ(format.baselineOffset(), 0) << position;
    }
    // The marker keeps what makes it a marker.
    cursor.setPosition(2);
    EXPECT_EQ(intValue(cursor.charFormat(), TextKeys::footnoteId), 1);
}
