/*
 * Checks how formulas in a document's text are found, typeset to SVG and swapped for inline
 * objects, and that whatever cannot be typeset stays as its source. Finding spans and reading an
 * SVG's size are tested on plain strings and need no helper process. The rest goes through the
 * shared typesetter, so those checks are plain functions called in turn from two tests that skip
 * when it cannot start. One test covers the opposite setup and runs only where the math fonts are
 * missing.
 */
#include "Document/Math/MathRenderer.h"
#include "Document/Math/MathTypesetter.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/FormulaAttachment.h"
#include "Document/Text/TextAttributes.h"

#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace tarno;

namespace {

using Match = MathRenderer::MathMatch;

// Formula tests need node and `npm ci`; without them they skip. The helper
// is started once for the whole test binary (the shared instance).
#define REQUIRE_TYPESETTER()                                                                                 \
    if (!MathRenderer::mathFontsAvailable() || !MathTypesetter::shared().start())                            \
    GTEST_SKIP() << "node or node_modules/mathjax-full missing"

// The point size is set on the run itself, since formulas take their size from the text they
// replace. A newline in the text starts a new block, which the display formula check relies on.
std::unique_ptr<QTextDocument> textDocument(const QString& text, double pointSize = 14)
{
    auto document = std::make_unique<QTextDocument>();
    QTextCharFormat format;
    format.setFontPointSize(pointSize);
    QTextCursor(document.get()).insertText(text, format);
    return document;
}

// Collects the formats in document order, so an index into the result matches the order of the
// formulas in the text.
std::vector<QTextCharFormat> formulas(const QTextDocument& document)
{
    std::vector<QTextCharFormat> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (isFormula(it.fragment().charFormat()))
                found.push_back(it.fragment().charFormat());
        }
    }
    return found;
}

int renderAll(QTextDocument& document)
{
    // characterCount() includes the final paragraph separator, so one less covers exactly the
    // text. The result is the number of formulas replaced, and 14 applies only to text without a
    // size of its own.
    return MathRenderer::replaceMathInRange(document, 0, document.characterCount() - 1, 14);
}

} // namespace

TEST(MathRendererTest, FindsFormulasByKindAndPrecedence)
{
    struct Case
    {
        QString text;
        // A match is the start, the length with delimiters, the LaTeX without them, and whether it
        // is a display formula. In "Area $a^2$ here" the span starts at 5 and is 5 long, though
        // the LaTeX has only 3 characters.
        std::vector<Match> matches;
    };
    const QChar ls(QChar::LineSeparator);
    // Dollar amounts must not turn into formulas: a space just inside a dollar sign or a digit
    // right after the closing one rules the span out, so "$x$2" stays text while "$5$" matches.
    // Blank contents never match. A display formula may run over a line break, an inline one may
    // not, and "$a$$b$" is two inline formulas, not a display one.
    const std::vector<Case> cases{
        {"Area $a^2$ here", {{5, 5, "a^2", false}}},
        {"$$x\n+1$$", {{0, 8, "x\n+1", true}}},
        {"\\[ x \\]\n", {{0, 7, "x", true}}},
        {"$$a$$", {{0, 5, "a", true}}},
        {"$a$$b$", {{0, 3, "a", false}, {3, 3, "b", false}}},
        {"costs $5 and $6", {}},
        {"from $ 5 to 6$ or $x $", {}},
        {"$5$ and $x$2", {{0, 3, "5", false}}},
        {"$ $ and \\( \\) and $$ $$", {}},
        {"\\(a\\) \\(b" + QString(ls) + "c\\)", {{0, 5, "a", false}}},
        {"\\[a\\] $$b$$ $c$", {{0, 5, "a", true}, {6, 5, "b", true}, {12, 3, "c", false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(MathRenderer::findMathSpans(c.text), c.matches);
    }
}

// An ASSERT in this function ends only this function, so the checks that the calling test runs
// after it still take place.
static void checkInlineFormulaBecomesOneObjectDrawnFromSvg()
{
    auto document = textDocument(QStringLiteral("Area $a^2$ here"));
    ASSERT_EQ(renderAll(*document), 1);
    const QString text = document->begin().text();
    // The five characters of $a^2$ shrink to a single object replacement character, and the text
    // on both sides keeps its spaces.
    EXPECT_EQ(text,
              QStringLiteral("Area ") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral(" here"));
    const auto found = formulas(*document);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(stringValue(found[0], TextKeys::mathLatex), QStringLiteral("a^2"));
    EXPECT_TRUE(found[0].property(FormulaProperties::svg).toByteArray().startsWith("<svg"));
    const auto run = imageRunOf(found[0]);
    ASSERT_TRUE(run && run->imageData); // writers save the formula as a picture
    // Decoding the bytes shows that they are a picture Qt can read, not merely that some data is
    // present.
    EXPECT_FALSE(QImage::fromData(QByteArray(reinterpret_cast<const char*>(run->imageData->data()),
                                             qsizetype(run->imageData->size())))
                     .isNull());

    // Drawn through the handler: ink appears in the formula's box.
    const QSizeF size = objectSize(found[0]);
    ASSERT_GT(size.width(), 5);
    // The canvas is twice the formula's size each way and is filled from edge to edge by the
    // target rectangle, so the drawing has to scale.
    QImage canvas(qCeil(size.width()) * 2, qCeil(size.height()) * 2, QImage::Format_ARGB32);
    // Starting fully transparent lets the count below take any pixel with some alpha as ink.
    canvas.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read. The 5 passed to drawObject
        // is the object's position, right after "Area ".
        QPainter painter(&canvas);
        FormulaAttachmentCell cell;
        cell.drawObject(&painter, QRectF(QPointF(0, 0), QSizeF(canvas.size())), document.get(), 5, found[0]);
    }
    int inked = 0;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            inked += qAlpha(canvas.pixel(x, y)) > 0;
    EXPECT_GT(inked, 10);

    // One undo step brings the source back.
    document->undo();
    // Inserting the text was an undo step too. Getting the source back, rather than an empty
    // document, shows that the replacement is a separate step and a single one.
    EXPECT_EQ(document->begin().text(), QStringLiteral("Area $a^2$ here"));
}

static void checkSizeFollowsTheTextAtTheFormula()
{
    auto large = textDocument(QStringLiteral("$x^2$"), 24);
    auto small = textDocument(QStringLiteral("$x^2$"), 14);
    ASSERT_EQ(renderAll(*large), 1);
    ASSERT_EQ(renderAll(*small), 1);
    const double largeHeight = objectSize(formulas(*large).at(0)).height();
    const double smallHeight = objectSize(formulas(*small).at(0)).height();
    // Only the ratio is compared, 24 / 14 or about 1.71, so the check does not depend on the
    // font's actual measures.
    EXPECT_NEAR(largeHeight / smallHeight, 24.0 / 14.0, 0.01);

    // Text without a size takes the caller's size.
    auto unsized = std::make_unique<QTextDocument>();
    QTextCursor(unsized.get()).insertText(QStringLiteral("$x^2$"));
    // The caller's size is 14, the same as the small document's text, so both heights must agree.
    ASSERT_EQ(MathRenderer::replaceMathInRange(*unsized, 0, 5, 14), 1);
    EXPECT_NEAR(objectSize(formulas(*unsized).at(0)).height(), smallHeight, 0.01);
}

static void checkDisplayFormulaGetsItsOwnCentredParagraph()
{
    auto document = textDocument(QStringLiteral("before $$x+1$$ after"));
    ASSERT_EQ(renderAll(*document), 1);
    // The paragraph is split on both sides of the formula, giving "before ", the object and "
    // after". The spaces next to the delimiters stay with the text.
    ASSERT_EQ(document->blockCount(), 3);
    const QTextBlock first = document->begin();
    const QTextBlock middle = first.next();
    EXPECT_EQ(first.text(), QStringLiteral("before "));
    EXPECT_EQ(middle.text(), QString(QChar::ObjectReplacementCharacter));
    EXPECT_EQ(middle.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(middle.blockFormat().topMargin(), 8);
    EXPECT_EQ(middle.blockFormat().bottomMargin(), 8);
    EXPECT_EQ(middle.next().text(), QStringLiteral(" after"));
    // The centring belongs to the formula's paragraph alone and must not carry over to the text
    // split off after it.
    EXPECT_NE(middle.next().blockFormat().alignment(), Qt::AlignHCenter);

    // Already on a line of its own: no extra paragraphs.
    auto alone = textDocument(QStringLiteral("\\[ x \\]\nnext"));
    ASSERT_EQ(renderAll(*alone), 1);
    // The source already had two blocks, so the count is unchanged.
    EXPECT_EQ(alone->blockCount(), 2);
    EXPECT_EQ(stringValue(formulas(*alone).at(0), TextKeys::mathLatex), QStringLiteral("x"));

    // In a table cell the formula stays inline in its cell.
    QTextDocument table;
    QTextCursor cursor(&table);
    QTextTable* grid = cursor.insertTable(1, 2);
    grid->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("a $$y$$ b"));
    // Taken after the cell is filled and before the conversion, so any difference would come from
    // splitting the cell's paragraph.
    const int blocks = table.blockCount();
    ASSERT_EQ(renderAll(table), 1);
    EXPECT_EQ(table.blockCount(), blocks);
    EXPECT_EQ(grid->cellAt(0, 1).firstCursorPosition().block().text(),
              QStringLiteral("a ") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral(" b"));
}

static void checkFailuresLeaveTheTextAlone()
{
    // An unknown macro is an error; the good formula is still converted.
    auto document = textDocument(QStringLiteral("$\\nosuchmacro$ and $y$"));
    EXPECT_EQ(renderAll(*document), 1);
    // Only the start is compared, because the end of the line now holds the object for $y$.
    EXPECT_TRUE(document->begin().text().startsWith(QStringLiteral("$\\nosuchmacro$ and ")));

    // Definitions do not leak from one formula into the next.
    auto defs = textDocument(QStringLiteral("$\\def\\zz{q}\\zz$ $\\zz$"));
    // The first formula defines the macro and uses it, so it converts. The second only uses it and
    // must fail, and a definition that survived would make the count 2.
    EXPECT_EQ(renderAll(*defs), 1);

    // Over the size cap: refused without asking the helper.
    const QString huge = QStringLiteral("$") + QString(MathTypesetter::maxLatexBytes + 1, QLatin1Char('x')) +
                         QStringLiteral("$");
    auto tooLong = textDocument(huge);
    // The x's are one byte each in UTF-8, so the LaTeX is exactly one byte over the cap.
    EXPECT_EQ(renderAll(*tooLong), 0);

    // A range past the end changes nothing.
    auto shortText = textDocument(QStringLiteral("$a$"));
    // The text has 3 characters and holds a valid formula, yet the whole call is refused instead
    // of being cut down to the part that exists.
    EXPECT_EQ(MathRenderer::replaceMathInRange(*shortText, 0, 10, 14), 0);
    EXPECT_EQ(shortText->begin().text(), QStringLiteral("$a$"));
}

static void checkTimeOutKillsTheHelperAndTheNextCallRestartsIt()
{
    MathTypesetter& typesetter = MathTypesetter::shared();
    typesetter.setRequestTimeout(std::chrono::milliseconds(1));
    // Far too slow for a millisecond.
    EXPECT_FALSE(
        typesetter.renderSvg(QStringLiteral("\\def\\a{xxxxxxxxxx}\\a\\a\\a\\a\\a\\a\\a\\a\\a\\a"), false));
    EXPECT_FALSE(typesetter.isRunning());
    // The time-out belongs to the shared instance, so it is put back before the next request. With
    // one millisecond left in place, the restarted helper would hardly get to answer.
    typesetter.setRequestTimeout(MathTypesetter::defaultRequestTimeout);
    // There is no call to start() here: renderSvg has to bring the helper back by itself.
    EXPECT_TRUE(typesetter.renderSvg(QStringLiteral("a"), false));
}

// Each test is a process of its own under CTest, and starting the helper
// costs far more than a formula: the cases that need it share two tests.
TEST(MathRendererTest, TypesetsFormulasInPlace)
{
    // The skip returns from the function it stands in, so it has to be in the test body and ahead
    // of the checks. It also starts the helper that they share.
    REQUIRE_TYPESETTER();
    {
        SCOPED_TRACE("inline formula");
        checkInlineFormulaBecomesOneObjectDrawnFromSvg();
    }
    {
        SCOPED_TRACE("size");
        checkSizeFollowsTheTextAtTheFormula();
    }
    {
        SCOPED_TRACE("display formula");
        checkDisplayFormulaGetsItsOwnCentredParagraph();
    }
}

TEST(MathRendererTest, FailuresLeaveTheTextAloneAndTheHelperRestarts)
{
    REQUIRE_TYPESETTER();
    {
        SCOPED_TRACE("failures");
        checkFailuresLeaveTheTextAlone();
    }
    {
        // This check comes last because it kills the helper that the one before it uses.
        SCOPED_TRACE("time-out");
        checkTimeOutKillsTheHelperAndTheNextCallRestartsIt();
    }
}

TEST(MathRendererTest, SvgSizesComeFromTheViewBox)
{
    // 1000 viewBox units make one em, so at 14 points the 2000 by 1000 box is 28 by 14. The box
    // runs from -800 to 200, and the 200 below the baseline give a descent of 2.8. The width
    // attribute of 9ex has no influence.
    const auto image = formulaImageFromSvg(R"(<svg width="9ex" viewBox="0 -800 2000 1000"></svg>)", 14);
    ASSERT_TRUE(image);
    EXPECT_DOUBLE_EQ(image->size.width(), 28);
    EXPECT_DOUBLE_EQ(image->size.height(), 14);
    EXPECT_NEAR(image->descent, 2.8, 1e-9);
    EXPECT_FALSE(formulaImageFromSvg(R"(<svg width="100%"></svg>)", 14));
    // A box this wide would come to 14 million points, so it is refused, as are a missing viewBox
    // and one with no width.
    EXPECT_FALSE(formulaImageFromSvg(R"(<svg viewBox="0 0 1000000000 1000"></svg>)", 14));
    EXPECT_FALSE(formulaImageFromSvg(R"(<svg viewBox="0 0 0 1000"></svg>)", 14));
}

TEST(MathRendererTest, WithoutTheTypesetterFormulasStayText)
{
    if (MathRenderer::mathFontsAvailable())
        GTEST_SKIP() << "the typesetter is installed";
    auto document = textDocument(QStringLiteral("Area $a^2$ and $$b$$"));
    // Both kinds of formula are in the text, and neither may be touched, not even by splitting the
    // paragraph for the display one.
    EXPECT_EQ(renderAll(*document), 0);
    EXPECT_EQ(document->begin().text(), QStringLiteral("Area $a^2$ and $$b$$"));
}
