/*
 * Checks how the layout divides text into pages, using fixtures whose results can be worked out by
 * hand. A fixture owns a document and installs a PagedLayout on it, so that any later edit through
 * a cursor is laid out again without a further call. Tests put in text with lines of known height,
 * then compare page counts, line tops, hit tests or painted pixels with expected numbers. Vertical
 * positions run through the whole document: page n begins at n times the page stride, and its text
 * one top margin lower. Text is looked up in the raw text, where a break character takes one
 * position like any letter.
 */
#include "EditorTestSupport.h"

#include "Editor/FontLineHeight.h"
#include "Editor/PagedLayout.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTextBlock>

#include <cmath>
#include <functional>

using namespace tarno;
using namespace tarno::test;

namespace {

// Breaks are ordinary characters inside a paragraph's text, not block formats, so they count as
// one position each and can be searched for and deleted like letters.
const QChar pageBreak(0x0C);
const QChar sectionBreak(0x1D);

// 640 points of text height: exactly 32 lines of 20 points.
PageGeometry twentyPointGrid()
{
    PageGeometry g;
    // The page is 792 high and its top margin 72, so a bottom margin of 80 leaves 792 - 72 - 80 =
    // 640 for text. Tests that expect 32 lines to a page depend on this value.
    g.marginBottom = 80;
    return g;
}

struct Paged
{
    std::unique_ptr<QTextDocument> document = makeDocument();
    // Not owned here: the document takes the layout over in setDocumentLayout, so the pointer is
    // good for as long as the document member lives.
    PagedLayout* layout = nullptr;

    explicit Paged(const PageGeometry& geometry = {})
    {
        layout = new PagedLayout(document.get(), geometry);
        document->setDocumentLayout(layout);
    }
    // One paragraph per entry, each line exactly 20 points high.
    void setFixedParagraphs(const QStringList& paragraphs)
    {
        QTextCursor cursor(document.get());
        QTextBlockFormat format;
        format.setLineHeight(20, QTextBlockFormat::FixedHeight);
        // One edit block around all the insertions makes them a single change for the layout,
        // instead of one for each paragraph.
        cursor.beginEditBlock();
        for (qsizetype k = 0; k < paragraphs.size(); ++k) {
            if (k == 0) {
                // A new document already holds one empty block. The first entry fills that block,
                // since inserting another would leave a blank line at the top and shift all the
                // expected positions by 20. An empty string still gets the fixed line height.
                cursor.setBlockFormat(format);
            } else {
                cursor.insertBlock(format);
            }
            cursor.insertText(paragraphs[k]);
        }
        cursor.endEditBlock();
    }
    int pageOf(const QString& text) const
    {
        const int position = document->toRawText().indexOf(text);
        EXPECT_GE(position, 0) << text.toStdString();
        return layout->pageOfPosition(position);
    }
    // The top of the line holding the text: a line of fixed height sets
    // its text a little lower (lines stand on 64ths of a point).
    qreal lineTopOf(const QString& text) const
    {
        const int position = document->toRawText().indexOf(text);
        const QTextBlock block = document->findBlock(position);
        // The layout of a block counts from the block's own start, so the document position has to
        // be made relative first.
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        // The height the line would have with single spacing. The extra comes from the document's
        // default font, so the result holds only for text set in that font.
        const qreal single = line.ascent() + line.descent() + singleLineExtra(document->defaultFont());
        const qreal drop =
            spacedLineDrop(single, spacedLineHeight(single, block.blockFormat()), block.blockFormat());
        // Rounding to a 64th removes the remainder left by subtracting the drop. Multiples of 1/64
        // are exact in binary, which lets callers compare with EXPECT_DOUBLE_EQ.
        return std::round((line.y() - drop) * 64) / 64;
    }
};

QStringList numbered(int count)
{
    QStringList lines;
    for (int k = 0; k < count; ++k) {
        lines << QStringLiteral("line %1").arg(k);
    }
    return lines;
}

} // namespace

TEST(PagedLayout, EmptyDocumentHasOnePage)
{
    Paged paged;
    EXPECT_EQ(paged.layout->pageCount(), 1);
    // The gap between pages is not added after the last one, so a single page gives exactly the
    // page height.
    EXPECT_EQ(paged.layout->documentSize(), QSizeF(612, 792));
    EXPECT_EQ(paged.layout->pageStartPosition(0), 0);
}

TEST(PagedLayout, TextThatExactlyFillsAPageStaysOnePage)
{
    Paged paged(twentyPointGrid());
    paged.setFixedParagraphs(numbered(32));
    EXPECT_EQ(paged.layout->pageCount(), 1);
    // The last line runs from 72 + 620 = 692 to 712, which is also 792 - 80, the bottom of the
    // text area. A line that ends right on the limit must still count as fitting.
    EXPECT_DOUBLE_EQ(paged.lineTopOf("line 31"), 72 + 31 * 20);

    // The 33rd line is added to a document already laid out, so this also checks that an edit
    // creates the new page.
    QTextCursor cursor(paged.document.get());
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("line 32"));
    EXPECT_EQ(paged.layout->pageCount(), 2);
    EXPECT_DOUBLE_EQ(paged.lineTopOf("line 32"), paged.layout->pageStride() + 72);
    EXPECT_EQ(paged.layout->pageStartPosition(1), paged.document->toRawText().indexOf("line 32"));
}

TEST(PagedLayout, PageBreakInsideAParagraphMovesTheRestToTheNextPage)
{
    Paged paged;
    paged.setFixedParagraphs(
        {QStringLiteral("Before the break") + pageBreak + QStringLiteral("After the break")});
    EXPECT_EQ(paged.layout->pageCount(), 2);
    EXPECT_EQ(paged.pageOf("Before"), 0);
    EXPECT_EQ(paged.pageOf("After"), 1);
    EXPECT_DOUBLE_EQ(paged.lineTopOf("After"), paged.layout->pageStride() + 72);

    // Deleting the character after the cursor removes the break itself, and the two halves flow
    // together on one page again.
    QTextCursor cursor(paged.document.get());
    cursor.setPosition(paged.document->toRawText().indexOf(pageBreak));
    cursor.deleteChar();
    EXPECT_EQ(paged.layout->pageCount(), 1);
    EXPECT_EQ(paged.pageOf("After"), 0);
}

TEST(PagedLayout, BreakCases)
{
    struct Case
    {
        const char* name;
        QStringList paragraphs;
        int pages;
        const char* marker; // text whose page is checked
        int markerPage;
    };
    const QString f = pageBreak;
    const QString s = sectionBreak;
    const QString longText = generatedParagraph(3);
    // A break opens a new page only if something follows it, be it text, another break or a
    // further paragraph. So "A" plus a break is one page when it ends the document, but two when a
    // paragraph "B" comes next. Page numbers count from 0: with three breaks between A, B, C and
    // D, D is on page 3 of 4.
    const std::vector<Case> cases = {
        {"two page breaks and a section break on one page", {"A" + f + "B" + f + "C" + s + "D"}, 4, "D", 3},
        {"two breaks in a row leave a blank page", {"A" + f + f + "B"}, 3, "B", 2},
        {"break as the last character adds no page", {"A" + f}, 1, "A", 0},
        {"break as the first character", {f + "A"}, 2, "A", 1},
        {"paragraph holding only a break", {"A", f, "B"}, 2, "B", 1},
        {"spaces after a break", {"A" + f + "   B"}, 2, "B", 1},
        {"break after a space", {"A " + f + "B"}, 2, "B", 1},
        {"break within a wrapped line", {longText.left(300) + f + "Zed " + longText}, 2, "Zed", 1},
        {"section break", {"A" + s + "B"}, 2, "B", 1},
        {"break at the end of a paragraph", {"A" + f, "B"}, 2, "B", 1},
        {"break at the end of the text after paragraphs", {"A", "B" + f}, 1, "B", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Paged paged;
        paged.setFixedParagraphs(c.paragraphs);
        EXPECT_EQ(paged.layout->pageCount(), c.pages);
        EXPECT_EQ(paged.pageOf(QString::fromUtf8(c.marker)), c.markerPage);
        // Whatever ends a page, the next text starts at the top of the next.
        if (c.markerPage > 0) {
            // Checked only past page 0, because a marker there need not be in the first line: in
            // the last case "B" stands in the second.
            EXPECT_DOUBLE_EQ(paged.lineTopOf(QString::fromUtf8(c.marker)),
                             c.markerPage * paged.layout->pageStride() + 72);
        }
    }
}

TEST(PagedLayout, BlankPageHasNoStartPosition)
{
    Paged paged;
    paged.setFixedParagraphs({"A" + QString(pageBreak) + pageBreak + "B"});
    EXPECT_EQ(paged.layout->pageStartPosition(0), 0);
    // Nothing stands between the two breaks, so the middle page has no position to give and
    // answers -1. The raw text is A, break, break, B, which puts "B" at position 3.
    EXPECT_EQ(paged.layout->pageStartPosition(1), -1);
    EXPECT_EQ(paged.layout->pageStartPosition(2), 3);
}

TEST(PagedLayout, PagesEndingAtBreaksKnowWhereAndWhich)
{
    Paged paged(twentyPointGrid());
    paged.setFixedParagraphs(
        {"one", "two" + QString(pageBreak) + "three", "four" + QString(sectionBreak), "five"});
    ASSERT_EQ(paged.layout->pageCount(), 3);
    const auto first = paged.layout->pageEnd(0);
    ASSERT_TRUE(first);
    // Measured from the top of the text area, not of the page: two lines of 20 give 40, without
    // the margin of 72.
    EXPECT_DOUBLE_EQ(first->y, 40); // below the second line
    EXPECT_FALSE(first->section);
    const auto second = paged.layout->pageEnd(1);
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->section);
    // The last page ends because the text does, not at a break, so there is no page end to report.
    EXPECT_FALSE(paged.layout->pageEnd(2));
}

TEST(PagedLayout, LineWithANoteMovesWhenItsNoteNoLongerFits)
{
    Paged paged(twentyPointGrid());
    QStringList lines = numbered(33);
    lines[31] += QStringLiteral(" *");
    // Set before the text goes in, so the lines are laid out with their notes known. The function
    // gets a range in document positions and returns an entry for a note only if the range holds
    // the asterisk.
    paged.layout->setNoteHeightFunction([&](int position, int length) {
        return paged.document->toRawText().mid(position, length).contains(u'*')
                   ? std::vector<NoteEntry>{NoteEntry(26.0)}
                   : std::vector<NoteEntry>{};
    });
    paged.setFixedParagraphs(lines);
    // Line 31 would end exactly at the page bottom; its note does not fit
    // below it, so line and note go to page 2.
    EXPECT_EQ(paged.pageOf("line 30"), 0);
    EXPECT_EQ(paged.pageOf("line 31"), 1);
    EXPECT_DOUBLE_EQ(paged.layout->noteReserve(0), 0);
    // The space kept is larger than the note's own height: 40 for an entry of 26. Page 0 keeps
    // none, since the line that refers to the note has left it.
    EXPECT_DOUBLE_EQ(paged.layout->noteReserve(1), 40);
}

TEST(PagedLayout, GeometryWithoutTextAreaIsRefused)
{
    // Margins that add up to more than the page (400 + 400 against 792), margins that use up the
    // width exactly (306 + 306 = 612), a zero width, and a negative height or margin. NaN needs
    // its own case because every ordered comparison with it is false, so a test for "too small"
    // alone would let it through.
    const std::vector<PageGeometry> bad = {
        {612, 792, 400, 400, 72, 72}, {612, 792, 72, 72, 306, 306}, {0, 792, 0, 0, 0, 0},
        {612, -1, 0, 0, 0, 0},        {612, 792, -10, 72, 72, 72},  {612, 792, qQNaN(), 72, 72, 72},
    };
    for (const PageGeometry& g : bad) {
        SCOPED_TRACE(testing::Message() << g.width << "x" << g.height << " " << g.marginTop);
        EXPECT_FALSE(g.hasTextArea());
        auto document = makeDocument();
        EXPECT_THROW(PagedLayout(document.get(), g), std::invalid_argument);
        Paged paged;
        // The constructor throws, but a layout already in use returns false and keeps the geometry
        // it had.
        EXPECT_FALSE(paged.layout->setGeometry(g));
        EXPECT_EQ(paged.layout->geometry(), PageGeometry{});
    }
}

TEST(PagedLayout, NewGeometryReflowsTheText)
{
    Paged paged;
    appendProse(*paged.document, 40);
    const int portrait = paged.layout->pageCount();
    PageGeometry small;
    small.width = 420;
    small.height = 595;
    ASSERT_TRUE(paged.layout->setGeometry(small));
    EXPECT_GT(paged.layout->pageCount(), portrait);
    // Each page takes its height of 595 plus a gap of 24, except that no gap follows the last:
    // three pages would give 3 * 619 - 24 = 1833.
    EXPECT_EQ(paged.layout->documentSize(), QSizeF(420, paged.layout->pageCount() * (595 + 24) - 24));
    EXPECT_LE(paged.document->begin().layout()->lineAt(0).naturalTextWidth(), 420 - 144);
}

TEST(PagedLayout, LinesUseExactPointMetrics)
{
    // No rounding to whole units: the first line stands at the margin.
    Paged paged;
    appendProse(*paged.document, 1);
    const QTextLayout* layout = paged.document->begin().layout();
    ASSERT_GT(layout->lineCount(), 2);
    const QTextLine first = layout->lineAt(0);
    // Metrics rounded to whole units would give 13 or 14, both far outside the tolerance.
    EXPECT_NEAR(first.ascent() + first.descent(), 13.28, 0.02);
    EXPECT_DOUBLE_EQ(first.x(), 72);
    EXPECT_DOUBLE_EQ(first.y(), 72);
}

TEST(PagedLayout, LinePitchIsTheFacesSingleLineTimesTheSpacing)
{
    // The office suite's line pitch in its PDFs of the same paragraphs: a
    // single line is the face's ascent, descent and line gap (the typographic
    // ones for a face that asks for them), proportional spacing a multiple.
    struct Case
    {
        const char* family;
        qreal size;
        qreal percent;
        qreal pitch;
    };
    const Case cases[] = {
        {"Liberation Serif", 12, 100, 13.8}, {"Liberation Serif", 12, 115, 15.85},
        {"Liberation Serif", 12, 200, 27.6}, {"Liberation Sans", 10, 100, 11.5},
        {"DejaVu Sans", 12, 100, 14.0},      {"DejaVu Sans", 10, 100, 11.65},
        {"Carlito", 12, 100, 14.65},         {"Carlito", 12, 115, 16.8},
        {"Carlito", 12, 150, 21.95},         {"Carlito", 11, 100, 13.45},
        {"Caladea", 12, 100, 13.8},          {"Liberation Serif", 14, 100, 16.1},
        {"Liberation Serif", 9, 100, 10.35}, {"Liberation Serif", 12, 259 / 2.4, 14.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.family) + " " + std::to_string(c.size) + " " + std::to_string(c.percent));
        Paged paged;
        // Qt silently substitutes another font when a family is not installed, and the pitch then
        // differs, so this table needs all of these families on the machine.
        QFont font{QString::fromLatin1(c.family)};
        font.setPointSizeF(c.size);
        paged.document->setDefaultFont(font);
        QTextBlockFormat format;
        format.setLineHeight(c.percent, QTextBlockFormat::ProportionalHeight);
        QTextCursor cursor(paged.document.get());
        cursor.setBlockFormat(format);
        cursor.insertText(QStringLiteral("Line one Hxg"));
        cursor.insertBlock(format);
        cursor.insertText(QStringLiteral("Line two Hxg"));
        // Both paragraphs are one line with the same format, so any shift of the text within its
        // line is the same in both and cancels out in the difference. At 259 / 2.4, about 107.9
        // percent, a single line of 13.8 becomes about 14.9.
        const qreal first = paged.document->begin().layout()->lineAt(0).y();
        const qreal second = paged.document->begin().next().layout()->lineAt(0).y();
        // Lines stand on a grid of 1/64 point.
        EXPECT_NEAR(second - first, c.pitch, 0.016);
    }
}

TEST(PagedLayout, HitTestFindsTheTextUnderAPointOnAnyPage)
{
    Paged paged(twentyPointGrid());
    paged.setFixedParagraphs(numbered(70));
    ASSERT_EQ(paged.layout->pageCount(), 3);
    const int target = paged.document->toRawText().indexOf("line 40");
    const QPointF onLine(72 + 1, paged.layout->pageStride() + 72 + (40 - 32) * 20 + 10);
    EXPECT_EQ(paged.layout->hitTest(onLine, Qt::FuzzyHit), target);
    EXPECT_EQ(paged.layout->hitTest(onLine, Qt::ExactHit), target);
    // In the margin beside the line: the nearest line, but not an exact hit.
    EXPECT_EQ(paged.layout->hitTest(QPointF(10, onLine.y()), Qt::FuzzyHit), target);
    EXPECT_EQ(paged.layout->hitTest(QPointF(10, onLine.y()), Qt::ExactHit), -1);
    // Every block's layout stays at the origin; lines carry the page.
    const QTextBlock block = paged.document->findBlock(target);
    EXPECT_EQ(paged.layout->blockBoundingRect(block).topLeft(), QPointF(0, 0));
    // The caret stands at the text, which a fixed-height line sets lower.
    const qreal drop = block.layout()->lineAt(0).y() - paged.lineTopOf(QStringLiteral("line 40"));
    EXPECT_EQ(paged.layout->caretRect(target).topLeft(),
              QPointF(72, paged.layout->pageStride() + 72 + 160 + drop));
}

namespace {

QImage drawLayout(PagedLayout& layout, const QAbstractTextDocumentLayout::PaintContext& context, qreal scale)
{
    // Only the top 120 points of the first page are painted, enough for the margin of 72 and the
    // first two lines of 20.
    QImage image(int(612 * scale), int(120 * scale), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(scale, scale);
    layout.draw(&painter, context);
    return image;
}

// The row is counted in device pixels, so callers working in points multiply by the scale first.
int pixelsInRow(const QImage& image, int y, const std::function<bool(QColor)>& test)
{
    int count = 0;
    for (int x = 0; x < image.width(); ++x) {
        count += test(image.pixelColor(x, y)) ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(PagedLayout, ExtraSelectionsAreDrawnLikeSelections)
{
    Paged paged;
    paged.setFixedParagraphs({QStringLiteral("find me here")});
    auto yellow = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() < 80; };
    // A row through the text, between its letters' bodies and their feet.
    const int row = int(paged.layout->caretRect(0).top()) + 10;
    QAbstractTextDocumentLayout::PaintContext context;
    // Without a highlight the row has no yellow at all, so whatever is counted later comes from
    // the extra selection and not from the text.
    EXPECT_EQ(pixelsInRow(drawLayout(*paged.layout, context, 1), row, yellow), 0);
    QAbstractTextDocumentLayout::Selection highlight;
    highlight.cursor = QTextCursor(paged.document.get());
    highlight.cursor.setPosition(5);
    // The first call moved both ends of the selection to 5. Keeping the anchor there selects 5 up
    // to 7, the word "me".
    highlight.cursor.setPosition(7, QTextCursor::KeepAnchor);
    highlight.format.setBackground(Qt::yellow);
    paged.layout->setExtraSelections({highlight});
    EXPECT_GT(pixelsInRow(drawLayout(*paged.layout, context, 1), row, yellow), 5);
}

TEST(PagedLayout, CaretIsOneDevicePixelWideAtAnyScale)
{
    Paged paged;
    // An empty paragraph draws no letters, so a dark pixel can only be the caret.
    paged.setFixedParagraphs({QString()});
    auto dark = [](QColor c) { return c.lightness() < 128; };
    for (qreal scale : {1.0, 4.0}) {
        SCOPED_TRACE(scale);
        QAbstractTextDocumentLayout::PaintContext context;
        context.palette.setColor(QPalette::Text, Qt::black);
        context.cursorPosition = 0;
        const QImage image = drawLayout(*paged.layout, context, scale);
        // The row 80 points down crosses the caret in the first line, which starts at 72. At scale
        // 4 a caret one point wide would cover 4 pixels, so a count of 1 shows that its width does
        // not grow with the scale.
        EXPECT_EQ(pixelsInRow(image, int(80 * scale), dark), 1);
        // A cursor position of -1 means no caret, and the row must then be empty.
        context.cursorPosition = -1;
        EXPECT_EQ(pixelsInRow(drawLayout(*paged.layout, context, scale), int(80 * scale), dark), 0);
    }
}
