// The text's own decorations inside a commented range are drawn on the page
// as they are outside one, beside the comment's highlight and underline.

#include "EditorTestSupport.h"

#include "Document/Text/NoteMarks.h"
#include "Editor/PagedLayout.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTextCursor>

using namespace tarno;
using namespace tarno::test;

namespace {

// The longest run of dark pixels in any row of the first text line: a
// struck or underlined word draws one as wide as the word, letters alone
// draw none that long.
int longestDarkLine(QTextDocument& document, int from, int to, const QTextCharFormat& decoration,
                    bool commented)
{
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("plain decorated plain"));
    QTextCharFormat big;
    big.setFontPointSize(24);
    cursor.select(QTextCursor::Document);
    cursor.mergeCharFormat(big);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    cursor.mergeCharFormat(decoration);
    if (commented)
        markComment(document, from, to,
                    CommentMark{QStringLiteral("note"), QStringLiteral("ID"), {}, {}, {}});

    QImage image(612, 130, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    document.documentLayout()->draw(&painter, context);
    painter.end();

    int longest = 0;
    for (int y = 72; y < image.height(); ++y) {
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            run = image.pixelColor(x, y).lightness() < 100 ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    return longest;
}

} // namespace

TEST(PagedLayoutCommentDrawing, StrikethroughAndUnderlineShowInsideAComment)
{
    QTextCharFormat struck;
    struck.setFontStrikeOut(true);
    QTextCharFormat underlined;
    underlined.setFontUnderline(true);
    for (const auto& [name, decoration] :
         {std::pair{"strikethrough", struck}, std::pair{"underline", underlined}}) {
        SCOPED_TRACE(name);
        int widths[2] = {0, 0};
        for (const bool commented : {false, true}) {
            std::unique_ptr<QTextDocument> document = makeDocument();
            document->setDocumentLayout(new PagedLayout(document.get(), PageGeometry{}));
            widths[commented] = longestDarkLine(*document, 6, 15, decoration, commented);
        }
        EXPECT_GT(widths[false], 60) << "the decoration is drawn as a line over the word";
        EXPECT_GE(widths[true], widths[false] - 2) << "and still drawn inside the comment";
    }
}
