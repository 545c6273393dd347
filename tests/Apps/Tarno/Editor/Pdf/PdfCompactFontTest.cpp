#include "../EditorTestSupport.h"
#include "CompactTestFont.h"

#include "Editor/Pdf/PdfCompactFont.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QRawFont>

using namespace tarno;
using namespace tarno::test;

namespace {

QRawFont loaded(const QByteArray& file)
{
    QRawFont font;
    font.loadFromData(file, 1000, QFont::PreferNoHinting);
    return font;
}

// Pixels where the two outlines, filled at a size of 1000, differ; and
// how many the first one inks.
std::pair<int, int> differingPixels(const QPainterPath& a, const QPainterPath& b)
{
    auto draw = [](const QPainterPath& path) {
        QImage image(1200, 1400, QImage::Format_Grayscale8);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.translate(100, 1100);
        painter.fillPath(path, Qt::black);
        return image;
    };
    const QImage first = draw(a);
    const QImage second = draw(b);
    int inked = 0;
    int differing = 0;
    for (int y = 0; y < first.height(); ++y) {
        for (int x = 0; x < first.width(); ++x) {
            inked += qGray(first.pixel(x, y)) < 128 ? 1 : 0;
            differing += std::abs(qGray(first.pixel(x, y)) - qGray(second.pixel(x, y))) > 128 ? 1 : 0;
        }
    }
    return {differing, inked};
}

} // namespace

// The subset keeps the glyphs drawn (and where each is) and empties the
// others; it stays a program the font machinery reads, with and without
// subroutines, keyed by names or by character ids.
TEST(PdfCompactFont, SubsetDrawsTheUsedGlyphsAsTheFaceDoes)
{
    ensureApp();
    for (const bool cidKeyed : {false, true}) {
        SCOPED_TRACE(cidKeyed ? "keyed by ids" : "keyed by names");
        CompactFontOptions options{QStringLiteral("Subset Source"), cidKeyed, !cidKeyed};
        const QRawFont face = loaded(makeCompactFont(options));
        ASSERT_TRUE(face.isValid());
        const std::optional<PdfCompactFont> program = PdfCompactFont::fromTable(face.fontTable("CFF "));
        ASSERT_TRUE(program);
        EXPECT_EQ(program->glyphCount(), 96);

        std::vector<char> used(96, 0);
        used[compactGlyph('g')] = used[compactGlyph('&')] = 1;
        options.compactTable = program->subset(used);
        const QRawFont subset = loaded(makeCompactFont(options));
        ASSERT_TRUE(subset.isValid());
        for (const char c : {'g', '&'}) {
            const QPainterPath original = face.pathForGlyph(compactGlyph(c));
            const auto [differing, inked] = differingPixels(original, subset.pathForGlyph(compactGlyph(c)));
            EXPECT_GT(inked, 10000) << c;
            EXPECT_EQ(differing, 0) << c;
        }
        // A face keyed by names keeps the letters an accented letter may be
        // built from; one keyed by ids keeps only what was drawn.
        EXPECT_EQ(subset.pathForGlyph(compactGlyph('W')).isEmpty(), cidKeyed);
    }
}

// A face whose outlines cannot travel as they are (Type 1) is written as a
// program of its outlines.
TEST(PdfCompactFont, OutlinesBecomeAProgramDrawingThem)
{
    ensureApp();
    QFont serif(QStringLiteral("Liberation Serif"));
    serif.setPixelSize(1000);
    const QRawFont source = QRawFont::fromFont(serif);
    std::vector<QPainterPath> outlines(96);
    for (const char c : {'A', 'g', '&', '@'}) {
        outlines[compactGlyph(c)] =
            source.pathForGlyph(source.glyphIndexesForString(QString(QChar(c))).constFirst());
    }
    CompactFontOptions options{QStringLiteral("From Outlines")};
    options.compactTable = PdfCompactFont::fromOutlines("FromOutlines", outlines);
    const QRawFont face = loaded(makeCompactFont(options));
    ASSERT_TRUE(face.isValid());
    for (const char c : {'A', 'g', '&', '@'}) {
        const auto [differing, inked] =
            differingPixels(outlines[compactGlyph(c)], face.pathForGlyph(compactGlyph(c)));
        EXPECT_GT(inked, 10000) << c;
        // Points are rounded to whole units of the em.
        EXPECT_LT(differing, inked / 100) << c;
    }
    EXPECT_TRUE(face.pathForGlyph(compactGlyph('B')).isEmpty());
    // Read back as a program, it subsets as any other.
    EXPECT_TRUE(PdfCompactFont::fromTable(options.compactTable));
}
