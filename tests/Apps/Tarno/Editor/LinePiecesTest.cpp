// A character range followed across the lines its paragraph was broken over.

#include "EditorTestSupport.h"

#include "Editor/LinePieces.h"

#include <QTextLayout>

#include <gtest/gtest.h>

namespace tarno::test {
namespace {

// Lays the text out in lines `width` wide.
void layOut(QTextLayout& layout, qreal width)
{
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
    }
    layout.endLayout();
}

TEST(LinePieces, ARangeBrokenOverLinesGivesOnePieceOnEachLine)
{
    ensureApp();
    const QString text = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
    QTextLayout layout(text);
    layOut(layout, 80);
    ASSERT_GE(layout.lineCount(), 3);

    // From inside the first line to inside the last.
    const int from = 2;
    const int to = text.size() - 2;
    const std::vector<LinePiece> pieces = linePieces(layout, from, to);
    ASSERT_EQ(int(pieces.size()), layout.lineCount());
    EXPECT_DOUBLE_EQ(pieces.front().left, pieces.front().line.cursorToX(from));
    EXPECT_DOUBLE_EQ(pieces.back().right, pieces.back().line.cursorToX(to));
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        EXPECT_EQ(pieces[k].line.lineNumber(), int(k));
        EXPECT_LT(pieces[k].left, pieces[k].right);
    }

    // A range on the second line only, and an empty one.
    const QTextLine second = layout.lineAt(1);
    EXPECT_EQ(linePieces(layout, second.textStart(), second.textStart() + 3).size(), 1u);
    EXPECT_TRUE(linePieces(layout, 5, 5).empty());
}

TEST(LinePieces, RightToLeftTextGivesOrderedEdges)
{
    ensureApp();
    QTextLayout layout(QStringLiteral("שלום עולם"));
    layOut(layout, 400);
    const std::vector<LinePiece> pieces = linePieces(layout, 0, 4);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_LT(pieces[0].left, pieces[0].right);
}

} // namespace
} // namespace tarno::test
