#include "Document/Text/NoteMarks.h"

#include "Document/Text/FormulaAttachment.h"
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

// What each character holds after one pass, written as "B" (anchored
// before), "C" (covering) or "A" (anchored after) and the comment's text.
TEST(NoteMarks, CommentsLaidInOnePassStackAsLaidOneAfterAnother)
{
    QTextDocument text;
    QTextCursor cursor(&text);
    cursor.insertText(QStringLiteral("abc"));
    cursor.insertBlock();
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("de"));
    const auto mark = [](const char* name) {
        return CommentMark{QString::fromLatin1(name), QString::fromLatin1(name)};
    };
    std::vector<CommentPlacement> placements = {
        {mark("outer"), 0, 3},
        {mark("inner"), 1, 2},
        {mark("point"), 1, 1, true},
        {mark("empty paragraph"), 4, 4, true},
        {mark("end of line"), 7, 7, true},
        {mark("across"), 2, 6},
    };
    // More than a character holds: only the first of them stay on "d".
    for (int i = 0; i < maxCommentsPerCharacter + 2; ++i)
        placements.push_back({mark("many"), 5, 6});
    const std::vector<bool> shown = layComments(text, placements);

    const auto at = [&text](int position) {
        QTextCursor reader(&text);
        reader.setPosition(position + 1);
        QStringList held;
        for (const CommentAtCharacter& comment : commentsAtCharacter(reader.charFormat())) {
            const char* place = comment.place == CommentAtCharacter::Place::before  ? "B"
                                : comment.place == CommentAtCharacter::Place::after ? "A"
                                                                                    : "C";
            held.push_back(QLatin1String(place) + comment.mark.text);
        }
        return held.join(QLatin1Char(' ')).toStdString();
    };
    EXPECT_EQ(at(0), "Couter");
    EXPECT_EQ(at(1), "Bpoint Couter Cinner");
    // The empty paragraph's point goes to the end of the text before it.
    EXPECT_EQ(at(2), "Couter Cacross Aempty paragraph");
    EXPECT_EQ(at(6), "Aend of line");
    const std::string d = at(5);
    EXPECT_EQ(d.rfind("Cacross Cmany", 0), 0u) << d;
    EXPECT_EQ(QString::fromStdString(d).count(QLatin1Char('C')), maxCommentsPerCharacter);
    // The top comment is the last laid that the character kept.
    QTextCursor reader(&text);
    reader.setPosition(2);
    EXPECT_EQ(stringValue(reader.charFormat(), TextKeys::comment), QStringLiteral("inner"));

    std::vector<bool> expected(placements.size(), true);
    // "d" holds "across" and as many of the rest as there is room for.
    for (std::size_t i = 6 + maxCommentsPerCharacter - 1; i < placements.size(); ++i)
        expected[i] = false;
    EXPECT_EQ(shown, expected);
}

// A comment over a formula lies on the formula's character beside the
// formula's own properties: adding one, laying several with their authors'
// initials, and removing them again leave the formula drawn.
TEST(NoteMarks, AFormulaUnderACommentIsStillDrawn)
{
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 -800 1000 1000\">"
                           "<rect x=\"0\" y=\"-800\" width=\"1000\" height=\"1000\" fill=\"#ff0000\"/></svg>";
    const std::optional<FormulaImage> image = formulaImageFromSvg(svg, 24);
    ASSERT_TRUE(image);
    const CommentMark first{QStringLiteral("first"), QStringLiteral("1"), QStringLiteral("Ann Bell"),
                            QStringLiteral("2024-05-01T09:30:00Z"), QStringLiteral("AB")};
    const CommentMark second{QStringLiteral("second"), QStringLiteral("2"), QStringLiteral("Cy Dunn"),
                             QStringLiteral("2024-05-02T09:30:00Z"), QStringLiteral("CD")};
    const struct
    {
        const char* name;
        void (*comment)(QTextDocument&, const CommentMark&, const CommentMark&);
    } cases[] = {
        {"added", [](QTextDocument& text, const CommentMark& mark,
                     const CommentMark&) { markComment(text, 0, 5, mark); }},
        {"laid over each other",
         [](QTextDocument& text, const CommentMark& a, const CommentMark& b) {
             layComments(text, {{a, 0, 5}, {b, 2, 4}});
         }},
        {"laid and removed",
         [](QTextDocument& text, const CommentMark& a, const CommentMark& b) {
             layComments(text, {{a, 0, 5}, {b, 2, 4}});
             removeCommentMarks(text, 0, 5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument text;
        QTextCursor cursor(&text);
        cursor.insertText(QStringLiteral("a "));
        cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                          formulaFormat(*image, QStringLiteral("x"), QColor(Qt::red)));
        cursor.insertText(QStringLiteral(" b"));
        registerFormulaHandler(&text);
        c.comment(text, first, second);

        QImage drawn(400, 100, QImage::Format_ARGB32);
        drawn.fill(Qt::white);
        text.documentLayout()->setPaintDevice(&drawn);
        text.setTextWidth(drawn.width());
        {
            QPainter painter(&drawn);
            text.drawContents(&painter);
        }
        const Ink formula =
            inkOf(drawn, [](const QColor& p) { return p.red() > 200 && p.green() < 60 && p.blue() < 60; });
        EXPECT_GT(formula.height(), 10);
    }
}
