/*
 * Checks that a QTextDocument written as RTF reads back the same, and that the reader copes with
 * RTF laid out by other programs or damaged on the way. The round-trip tests build a document in
 * code, pass it through RtfWriter::write and RtfReader::read, and compare the result with what was
 * put in. The reader tests start from literal RTF, so they pin down single control words that the
 * writer need not produce. What a plain document cannot show, such as lists, pictures, notes and
 * page zones, is caught by callbacks and out parameters. RTF lengths are in twips, 20 to the
 * point, and \fs sizes in half points, while the expectations are in points.
 */
#include "Platform/RtfReader.h"
#include "Platform/RtfWriter.h"
#include "PngFixture.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <tuple>

namespace tarno {
namespace {

using test::pngBytes;

// Qt reports the format of the character before the cursor, so the cursor is put one past the
// wanted offset: offset 7 places it at 8 and describes character 7. The offset must name a
// character of the block; in an empty block the extra step would already land in the next one.
QTextCharFormat charsOf(const QTextDocument& document, int blockNumber, int offset = 0)
{
    const QTextBlock block = document.findBlockByNumber(blockNumber);
    QTextCursor cursor(block);
    cursor.setPosition(block.position() + offset + 1);
    return cursor.charFormat();
}

// Neither call gets a hook, so what has no place in a plain document, such as list data or picture
// bytes, does not take part here. Tests that need those call write and read themselves.
std::unique_ptr<QTextDocument> roundTrip(const QTextDocument& document)
{
    return RtfReader::read(RtfWriter::write(document));
}

// Looks only at direct children of the root frame, so a table nested in a cell is not found. The
// document owns the table: it must outlive the returned pointer, which is null if there is no
// table, hence the ASSERT_NE in most callers.
QTextTable* firstTable(const QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames()) {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return table;
    }
    return nullptr;
}

// Selects from the first to the last cursor position of the cell. Qt joins the selected paragraphs
// with U+2029, which becomes a bar here so that expected values stay readable: paragraphs A1 and
// A2 give "A1|A2". A bar in the text itself would look the same as a paragraph end.
QString cellText(const QTextTable& table, int row, int column)
{
    const QTextTableCell cell = table.cellAt(row, column);
    QTextCursor at = cell.firstCursorPosition();
    at.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return at.selectedText().replace(QChar(QChar::ParagraphSeparator), QLatin1Char('|'));
}

// "row,column rowSpan x columnSpan: text" for every cell of the table.
QStringList describeCells(const QTextTable& table)
{
    QStringList cells;
    for (int r = 0; r < table.rows(); ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            // Qt returns a merged cell for each grid position it covers, with row() and column()
            // naming its top left corner. Requiring the corner lists a merged cell once: a 2x2
            // cell at 1,1 is skipped at 1,2, 2,1 and 2,2.
            if (cell.row() == r && cell.column() == c)
                cells << QStringLiteral("%1,%2 %3x%4: %5")
                             .arg(r)
                             .arg(c)
                             .arg(cell.rowSpan())
                             .arg(cell.columnSpan())
                             .arg(cellText(table, r, c));
        }
    }
    return cells;
}

TEST(RtfRoundTrip, CharacterFormattingSurvives)
{
    // One character property per case. The same predicate must hold on the marked word and fail on
    // the plain text around it, so it has to be false for default formatting as well as true for
    // the applied one.
    struct Case
    {
        const char* name;
        std::function<void(QTextCharFormat&)> apply;
        std::function<bool(const QTextCharFormat&)> holds;
    };
    const std::vector<Case> cases = {
        {"bold", [](auto& f) { f.setFontWeight(QFont::Bold); },
         [](auto& f) { return f.fontWeight() >= QFont::DemiBold; }},
        {"italic", [](auto& f) { f.setFontItalic(true); }, [](auto& f) { return f.fontItalic(); }},
        {"underline", [](auto& f) { f.setFontUnderline(true); }, [](auto& f) { return f.fontUnderline(); }},
        {"strike", [](auto& f) { f.setFontStrikeOut(true); }, [](auto& f) { return f.fontStrikeOut(); }},
        {"size", [](auto& f) { f.setFontPointSize(17.5); },
         [](auto& f) { return f.fontPointSize() == 17.5; }},
        {"family", [](auto& f) { f.setFontFamilies({QStringLiteral("Georgia")}); },
         [](auto& f) { return f.fontFamilies().toStringList() == QStringList{QStringLiteral("Georgia")}; }},
        {"colour", [](auto& f) { f.setForeground(QColor(0x12, 0x34, 0x56)); },
         [](auto& f) { return f.foreground().color() == QColor(0x12, 0x34, 0x56); }},
        {"highlight", [](auto& f) { f.setBackground(QColor(Qt::yellow)); },
         [](auto& f) { return f.background().color() == QColor(Qt::yellow); }},
        {"superscript", [](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); },
         [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        {"subscript", [](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); },
         [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSubScript; }},
        // A footnote number is raised by a baseline offset.
        {"raised", [](auto& f) { f.setBaselineOffset(33); },
         [](auto& f) { return f.verticalAlignment() == QTextCharFormat::AlignSuperScript; }},
        {"link",
         [](auto& f) {
             f.setAnchor(true);
             f.setAnchorHref(QStringLiteral("https://example.com/a?b=\"c\""));
         },
         [](auto& f) {
             // The quotes come back percent-encoded, as RTF puts the address between quotes in the
             // field instruction and a bare one would end it early. This case therefore expects a
             // changed value, not the one that was set.
             return f.isAnchor() && f.anchorHref() == QStringLiteral("https://example.com/a?b=%22c%22");
         }},
    };
    // The text is "plain marked after", where characters 0 to 5 are plain, 6 to 11 marked and 12
    // to 17 plain again. Offsets 7, 1 and 14 thus probe inside each part; the last one fails if
    // the writer does not end the formatting, or the reader does not restore it, after the marked
    // word.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument document;
        QTextCursor cursor(&document);
        cursor.insertText(QStringLiteral("plain "));
        QTextCharFormat format;
        c.apply(format);
        cursor.insertText(QStringLiteral("marked"), format);
        // The default format is passed on purpose: without it the cursor would go on in the format
        // of the text before it and the tail would be marked too.
        cursor.insertText(QStringLiteral(" after"), QTextCharFormat());

        const auto read = roundTrip(document);
        EXPECT_EQ(read->toPlainText(), QStringLiteral("plain marked after"));
        EXPECT_TRUE(c.holds(charsOf(*read, 0, 7)));
        EXPECT_FALSE(c.holds(charsOf(*read, 0, 1)));
        EXPECT_FALSE(c.holds(charsOf(*read, 0, 14)));
    }
}

TEST(RtfRoundTrip, ParagraphFormattingSurvives)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextBlockFormat first;
    first.setAlignment(Qt::AlignHCenter);
    first.setTopMargin(6);
    first.setBottomMargin(12);
    first.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    first.setBackground(QColor(0xE8, 0xF0, 0xFE)); // paragraph shading
    cursor.setBlockFormat(first);
    cursor.insertText(QStringLiteral("Centred"));
    QTextBlockFormat second;
    second.setAlignment(Qt::AlignJustify);
    second.setLeftMargin(36);
    second.setRightMargin(18);
    // A hanging indent: the first line starts 18 points left of the other lines, at 36 - 18 = 18.
    // The negative sign has to survive along with the left margin it is relative to.
    second.setTextIndent(-18);
    second.setTabPositions(
        {QTextOption::Tab(72, QTextOption::LeftTab), QTextOption::Tab(144, QTextOption::RightTab)});
    cursor.insertBlock(second);
    cursor.insertText(QStringLiteral("a\tb"));
    QTextBlockFormat third;
    third.setAlignment(Qt::AlignRight);
    cursor.insertBlock(third);
    cursor.insertText(QStringLiteral("Right"));
    QTextCharFormat large;
    large.setFontPointSize(24);
    cursor.insertBlock(QTextBlockFormat(), large); // an empty line keeps its height
    // Both formats are given afresh so that the last paragraph does not inherit the 24 points of
    // the empty line above it.
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(QStringLiteral("last"));

    const auto read = roundTrip(document);
    // Block 3 is the empty line, so the count also proves that a paragraph without text is neither
    // dropped nor merged. It is an ASSERT because the lookups below go by block number and would
    // hit invalid or shifted blocks otherwise.
    ASSERT_EQ(read->blockCount(), 5);
    const QTextBlockFormat a = read->findBlockByNumber(0).blockFormat();
    // The mask leaves only the horizontal part of the alignment flags, so a vertical or absolute
    // flag added on reading does not upset the comparison. The margins can be compared exactly,
    // since whole points are whole twips: 6 points are 120.
    EXPECT_EQ(a.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(a.topMargin(), 6);
    EXPECT_EQ(a.bottomMargin(), 12);
    EXPECT_EQ(a.lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(a.lineHeight(), 150);
    EXPECT_EQ(a.background().color(), QColor(0xE8, 0xF0, 0xFE));
    const QTextBlockFormat b = read->findBlockByNumber(1).blockFormat();
    EXPECT_EQ(b.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
    EXPECT_EQ(b.leftMargin(), 36);
    EXPECT_EQ(b.rightMargin(), 18);
    EXPECT_EQ(b.textIndent(), -18);
    ASSERT_EQ(b.tabPositions().size(), 2);
    EXPECT_EQ(b.tabPositions()[1].position, 144);
    EXPECT_EQ(b.tabPositions()[1].type, QTextOption::RightTab);
    EXPECT_EQ(read->findBlockByNumber(1).text(), QStringLiteral("a\tb"));
    EXPECT_EQ(read->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignRight);
    // Paragraph 0 is shaded and this one is not. The property must be absent altogether, which
    // shows that one paragraph's shading does not run on into later ones.
    EXPECT_FALSE(read->findBlockByNumber(2).blockFormat().hasProperty(QTextFormat::BackgroundBrush));
    // An empty paragraph has no characters to carry a size, so the height of the line rests on the
    // block's own character format, and that is what is compared.
    EXPECT_EQ(read->findBlockByNumber(3).charFormat().fontPointSize(), 24);
    EXPECT_EQ(read->findBlockByNumber(4).text(), QStringLiteral("last"));
}

// Text mostly in one script is written in that script's code page, a byte
// a letter, and letters the code page lacks as Unicode.
TEST(RtfRoundTrip, TextInOneScriptIsWrittenInItsCodePage)
{
    const QString cyrillic = QStringLiteral("\u041F\u0440\u0435\u0434\u043C\u0435\u0442 "
                                            "\u043A\u043E\u043D\u0442\u0440\u0430\u043A\u0442\u0430");
    // Repeated 50 times so that Cyrillic clearly outweighs the rest. The tail mixes in letters
    // that code page 1251 lacks, the theta and the accented e, with the numero sign, which it has.
    const QString text = cyrillic.repeated(50) + QStringLiteral(" \u03B8 caf\u00E9 \u2116");
    QTextDocument document;
    document.setPlainText(text);
    const QByteArray rtf = RtfWriter::write(document);
    EXPECT_TRUE(rtf.contains("\\ansicpg1251"));
    EXPECT_LT(rtf.size(), 5 * text.size()) << rtf.toStdString();
    EXPECT_EQ(roundTrip(document)->toPlainText(), text);
}

TEST(RtfRoundTrip, SpecialCharactersAndUnicodeSurvive)
{
    // Braces and the backslash are RTF syntax and must be escaped. The emoji lies beyond U+FFFF
    // and so is two UTF-16 units, which have to be joined again on reading. The line separator and
    // the form feed are breaks inside a paragraph and must not turn into paragraph ends.
    const QString text = QStringLiteral("Caf\u00e9 \u20ac {braces} \\slash \u4e2d\u6587 ") +
                         QString::fromUcs4(U"\U0001F600") + QChar(QChar::LineSeparator) +
                         QStringLiteral("next") + QChar(0x000C) + QChar(0x00A0);
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    const auto read = roundTrip(document);
    // Compares the block's own text because toPlainText() turns the line separator into a newline
    // and the no-break space into a plain one, which would hide the loss of either.
    EXPECT_EQ(read->findBlockByNumber(0).text(), text);
    EXPECT_EQ(read->blockCount(), 1);
}

TEST(RtfRoundTrip, TableKeepsCellsBordersAndBackgrounds)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Before"));
    QTextTableFormat format;
    format.setBorder(1);
    format.setColumnWidthConstraints(
        {QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 200)});
    QTextTable* table = cursor.insertTable(2, 2, format);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("A1"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("B1"));
    QTextCursor b2 = table->cellAt(1, 1).firstCursorPosition();
    b2.insertText(QStringLiteral("B2 first"));
    b2.insertBlock();
    b2.insertText(QStringLiteral("B2 second"));
    // Formats are values in Qt: the copy is changed and then set on the cell again. Starting from
    // the cell's present format keeps its other properties.
    QTextTableCellFormat shaded = table->cellAt(1, 0).format().toTableCellFormat();
    shaded.setBackground(QColor(0xCC, 0xDD, 0xEE));
    table->cellAt(1, 0).setFormat(shaded);
    // Insertion went on through other cursors, so this one is taken to the end of the last cell
    // and then one block on, which is the paragraph Qt keeps after a table. Without the second
    // step "After" would end up in cell 1,1.
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText(QStringLiteral("After"));

    const auto read = roundTrip(document);
    QTextTable* readTable = firstTable(*read);
    ASSERT_NE(readTable, nullptr);
    EXPECT_EQ(readTable->rows(), 2);
    EXPECT_EQ(readTable->columns(), 2);
    // The grid comes back as the cells' own lines, each line drawn once:
    // by the cell after it or below it, and at the table's right and foot.
    for (int r = 0; r < 2; ++r) {
        for (int c = 0; c < 2; ++c) {
            const QTextTableCellFormat edges = readTable->cellAt(r, c).format().toTableCellFormat();
            EXPECT_GT(edges.topBorder(), 0);
            EXPECT_GT(edges.leftBorder(), 0);
            EXPECT_EQ(edges.rightBorder() > 0, c == 1);
            EXPECT_EQ(edges.bottomBorder() > 0, r == 1);
        }
    }
    // Hides the helper of the same name inside this test and leaves U+2029 in place, so the
    // paragraph break in B2 is compared as Qt gives it, not as a bar.
    const auto cellText = [&](int r, int c) {
        QTextCursor at = readTable->cellAt(r, c).firstCursorPosition();
        at.setPosition(readTable->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return at.selectedText();
    };
    EXPECT_EQ(cellText(0, 0), QStringLiteral("A1"));
    EXPECT_EQ(cellText(0, 1), QStringLiteral("B1"));
    EXPECT_EQ(cellText(1, 1),
              QStringLiteral("B2 first") + QChar(QChar::ParagraphSeparator) + QStringLiteral("B2 second"));
    EXPECT_EQ(readTable->cellAt(1, 0).format().background().color(), QColor(0xCC, 0xDD, 0xEE));
    EXPECT_EQ(readTable->format().columnWidthConstraints()[1].rawValue(), 200);
    // The text on either side must stay outside the table, as the first and the last block of the
    // document.
    EXPECT_EQ(read->firstBlock().text(), QStringLiteral("Before"));
    EXPECT_EQ(read->lastBlock().text(), QStringLiteral("After"));
}

// A row defined as the one before it is not defined again, and cells of a
// row that start their paragraphs alike start them once; what is read back
// is the table written.
TEST(RtfRoundTrip, RowsAndCellsDefinedAlikeAreWrittenOnce)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTableFormat format;
    format.setBorder(1);
    QTextTable* table = cursor.insertTable(4, 3, format);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            QTextCharFormat chars;
            // The last column is set smaller so that each row has one change of paragraph start
            // within it: cells 0 and 1 share theirs, cell 2 needs its own. That gives two starts a
            // row and 4 x 2 = 8 in the count below.
            chars.setFontPointSize(c == 2 ? 9 : 10);
            table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("%1%2").arg(r).arg(c), chars);
        }
    }
    QTextTableCellFormat shaded = table->cellAt(2, 1).format().toTableCellFormat();
    shaded.setBackground(QColor(0xCC, 0xDD, 0xEE));
    table->cellAt(2, 1).setFormat(shaded);

    const QByteArray rtf = RtfWriter::write(document);
    // Rows 0 and 1 alike, row 2 with its fill, row 3 as row 1 again.
    EXPECT_EQ(rtf.count("\\trowd"), 3) << rtf.toStdString();
    // Once a row, and again for the smaller text of its last cell.
    EXPECT_EQ(rtf.count("\\pard\\intbl"), 8) << rtf.toStdString();

    const auto read = RtfReader::read(rtf);
    const QTextTable* again = firstTable(*read);
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(again->rows(), 4);
    ASSERT_EQ(again->columns(), 3);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(r * 10 + c);
            const QTextTableCell cell = again->cellAt(r, c);
            EXPECT_EQ(cellText(*again, r, c), QStringLiteral("%1%2").arg(r).arg(c));
            // Block numbers run through the whole document, cells included, so the number of the
            // cell's first block leads charsOf to the cell's first character.
            EXPECT_EQ(charsOf(*read, cell.firstCursorPosition().block().blockNumber()).fontPointSize(),
                      c == 2 ? 9 : 10);
            EXPECT_GT(cell.format().toTableCellFormat().topBorder(), 0);
            // Exactly one cell may be filled. This catches a definition left out wrongly, for row
            // 3 would then take over the fill of row 2.
            EXPECT_EQ(cell.format().background().style() != Qt::NoBrush, r == 2 && c == 1);
        }
    }
}

// Each cell is padded by its row's gap on the left and right, the row's
// padding over it and the cell's own over that (its top as \clpadl and its
// left as \clpadt, as Word writes them); a padding without its twips unit
// says nothing. What is read is written back.
TEST(RtfReader, CellPaddingFromTheRowAndTheCell)
{
    // In points, the first row has a gap of 108 / 20 = 5.4 and a top padding of 40 / 20 = 2, while
    // its bottom padding lacks \trpaddfb3 and counts for nothing. Its second cell sets 100 / 20 =
    // 5 on top and 200 / 20 = 10 on the left; its right padding has unit 0, so the row's 5.4
    // stays. The second \trowd starts from nothing, so cell C has no padding at all.
    const QByteArray rtf = "{\\rtf1\\ansi"
                           "\\trowd\\trgaph108\\trpaddt40\\trpaddft3\\trpaddb60\\cellx2000"
                           "\\clpadl100\\clpadfl3\\clpadt200\\clpadft3\\clpadr300\\clpadfr0\\cellx4000"
                           "\\pard\\intbl A\\cell B\\cell\\row"
                           "\\trowd\\cellx2000\\pard\\intbl C\\cell\\row}";
    // Points, in the order top, left, bottom, right; the expected values below are filled in by
    // position.
    struct Room
    {
        qreal top, left, bottom, right;
    };
    // Run on the document as read and again after a round trip, so the writer has to swap the
    // cell's top and left in the same way as the reader. An ASSERT in here leaves only the lambda,
    // not the test.
    const auto expectRooms = [](const QTextDocument& document) {
        const QTextTable* table = firstTable(document);
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->rows(), 2);
        const std::vector<std::tuple<int, int, Room>> expected{
            {0, 0, {2, 5.4, 0, 5.4}}, {0, 1, {5, 10, 0, 5.4}}, {1, 0, {0, 0, 0, 0}}};
        for (const auto& [row, column, room] : expected) {
            SCOPED_TRACE(row * 10 + column);
            const QTextTableCellFormat format = table->cellAt(row, column).format().toTableCellFormat();
            EXPECT_DOUBLE_EQ(format.topPadding(), room.top);
            EXPECT_DOUBLE_EQ(format.leftPadding(), room.left);
            EXPECT_DOUBLE_EQ(format.bottomPadding(), room.bottom);
            EXPECT_DOUBLE_EQ(format.rightPadding(), room.right);
        }
    };
    const auto read = RtfReader::read(rtf);
    expectRooms(*read);
    expectRooms(*roundTrip(*read));
}

TEST(RtfRoundTrip, MergedCellsKeepTheirSpansAndContent)
{
    // A B B      A spans two rows, B two columns, C is a 2 x 2 block,
    // A C C      E is covered by nothing.
    // D C C
    // E F G
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTable* table = cursor.insertTable(4, 3);
    table->mergeCells(0, 0, 2, 1);
    table->mergeCells(0, 1, 1, 2);
    table->mergeCells(1, 1, 2, 2);
    // Undoes what cellText does: a bar in the text starts a new paragraph, so the strings given
    // here are the ones describeCells later prints. Row and column must be the top left corner of
    // a merged cell.
    const auto fill = [&](int r, int c, const QString& text) {
        QTextCursor at = table->cellAt(r, c).firstCursorPosition();
        const QStringList paragraphs = text.split(QLatin1Char('|'));
        for (int i = 0; i < paragraphs.size(); ++i) {
            if (i > 0)
                at.insertBlock();
            at.insertText(paragraphs[i]);
        }
    };
    fill(0, 0, QStringLiteral("A1|A2"));
    fill(0, 1, QStringLiteral("B"));
    fill(1, 1, QStringLiteral("C1|C2"));
    fill(2, 0, QStringLiteral("D"));
    fill(3, 0, QStringLiteral("E"));
    fill(3, 1, QStringLiteral("F"));
    fill(3, 2, QStringLiteral("G"));

    const QByteArray rtf = RtfWriter::write(document);
    // A cell across columns is one wide cell; a cell down rows says so in
    // each of them.
    EXPECT_FALSE(rtf.contains("\\clmrg")) << rtf.toStdString();
    // \clvmgf opens a vertical merge and \clvmrg continues it in the rows below, so both must
    // occur for A and C.
    EXPECT_TRUE(rtf.contains("\\clvmgf") && rtf.contains("\\clvmrg"));
    const auto read = RtfReader::read(rtf);
    QTextTable* readTable = firstTable(*read);
    ASSERT_NE(readTable, nullptr);
    EXPECT_EQ(describeCells(*readTable), describeCells(*table));
    // The comparison with the source table would also pass if both were wrong in the same way. The
    // literal list fixes the layout itself, with spans given as rows x columns.
    EXPECT_EQ(describeCells(*readTable),
              QStringList({"0,0 2x1: A1|A2", "0,1 1x2: B", "1,1 2x2: C1|C2", "2,0 1x1: D", "3,0 1x1: E",
                           "3,1 1x1: F", "3,2 1x1: G"}));
}

TEST(RtfRoundTrip, ASpannedTableKeepsItsColumnWidthsBesideANarrowColumn)
{
    // A file's grid may hold a column a few twips wide where the rows'
    // edges nearly meet: row 2 has both edges, rows 0 and 1 span across one.
    // A B B
    // C C D
    // E F G
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTableFormat format;
    // The middle column of 0.6 points is 12 twips. Row 0 has cell edges at 4000 and 7012, row 1 at
    // 4012 and 7012, and row 2 at all three. A reader that takes edges 12 twips apart for one
    // would lose the column and with it the spans.
    format.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 200),
                                      QTextLength(QTextLength::FixedLength, 0.6),
                                      QTextLength(QTextLength::FixedLength, 150)});
    QTextTable* table = cursor.insertTable(3, 3, format);
    table->mergeCells(0, 1, 1, 2);
    table->mergeCells(1, 0, 1, 2);
    // One text for each cell in reading order: two in row 0, two in row 1 and three in row 2. The
    // loop below takes the next one only at a cell's corner, so the list has to match the merges
    // above.
    const QStringList texts{"A", "B", "C", "D", "E", "F", "G"};
    int next = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.row() == r && cell.column() == c)
                cell.firstCursorPosition().insertText(texts[next++]);
        }
    }

    const auto read = roundTrip(document);
    QTextTable* readTable = firstTable(*read);
    ASSERT_NE(readTable, nullptr);
    EXPECT_EQ(describeCells(*readTable), describeCells(*table));
    const QList<QTextLength> widths = readTable->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(widths[c].type(), QTextLength::FixedLength);
        // The tolerance of 0.05 points is one twip, which allows for rounding to RTF's unit but is
        // far below the 0.6 points of the narrow column.
        EXPECT_NEAR(widths[c].rawValue(), format.columnWidthConstraints()[c].rawValue(), 0.05);
    }
}

TEST(RtfReader, ReadsMergedCellsAsOtherWritersWriteThem)
{
    // A cell wider than the grid columns of the other rows, and a vertical
    // merge whose covered cell holds an empty paragraph.
    const QByteArray rtf = "{\\rtf1\\ansi "
                           "\\trowd\\cellx2000\\clvmgf\\cellx4000\\cellx6000 "
                           "\\pard\\intbl one\\cell\\pard\\intbl tall\\cell\\pard\\intbl three\\cell\\row "
                           "\\trowd\\cellx2000\\clvmrg\\cellx4000\\cellx6000 "
                           "\\pard\\intbl four\\cell\\pard\\intbl\\cell\\pard\\intbl six\\cell\\row "
                           "\\trowd\\cellx4000\\cellx6000 "
                           "\\pard\\intbl wide\\cell\\pard\\intbl end\\cell\\row "
                           "\\pard after\\par}";
    // The edges of all rows together give the grid 2000, 4000, 6000. The last row has no edge at
    // 2000, so its first cell spans two columns. Cell properties stand before the \cellx they
    // belong to, which makes the second cell the merged one.
    const auto read = RtfReader::read(rtf);
    QTextTable* table = firstTable(*read);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->columns(), 3);
    // The covered cell's empty paragraph must not be added to the merged cell: its text is "tall"
    // and not "tall|". Position 1,1 is missing from the list because the merged cell covers it.
    EXPECT_EQ(describeCells(*table),
              QStringList({"0,0 1x1: one", "0,1 2x1: tall", "0,2 1x1: three", "1,0 1x1: four", "1,2 1x1: six",
                           "2,0 1x2: wide", "2,2 1x1: end"}));
    EXPECT_EQ(read->lastBlock().text(), QStringLiteral("after"));
}

TEST(RtfRoundTrip, ParagraphExtrasPassThroughTheHooks)
{
    // Extras by paragraph number; a list paragraph's marker is its own text.
    RtfParagraphExtras bordered;
    // Each side gets its own colour and width, so that two sides swapped on writing or reading
    // show up.
    bordered.top = RtfBorder{QColor(0x11, 0x11, 0x11), 1.5};
    bordered.left = RtfBorder{QColor(0x88, 0x88, 0x88), 2};
    bordered.bottom = RtfBorder{QColor(0x99, 0x99, 0x99), 0.5};
    bordered.right = RtfBorder{QColor(0x22, 0x33, 0x44), 0.25};
    bordered.shading = QColor(0xE8, 0xF0, 0xFE);
    // The marker argument says how many leading characters of the paragraph's text are its marker:
    // three for "1." and a tab, two for the box and a tab, none where the list item has no marker
    // in its text. The lists all start at 1.
    const auto listItem = [](RtfList::Numbering numbering, int level, const QString& bullet, int marker) {
        RtfParagraphExtras extras;
        extras.list = RtfList{numbering, bullet, level, 1, marker};
        return extras;
    };
    const std::vector<std::pair<QString, RtfParagraphExtras>> paragraphs = {
        {QStringLiteral("framed"), bordered},
        {QStringLiteral("1.\tone"), listItem(RtfList::Numbering::decimal, 0, {}, 3)},
        {QStringLiteral("a.\tsub"), listItem(RtfList::Numbering::lowerLetter, 1, {}, 3)},
        {QStringLiteral("2. two"), listItem(RtfList::Numbering::decimal, 0, {}, 3)},
        {QStringLiteral("plain"), {}},
        {QStringLiteral("\u25A0\tbox"), listItem(RtfList::Numbering::bullet, 0, QStringLiteral("\u25A0"), 2)},
        {QStringLiteral("no marker"), listItem(RtfList::Numbering::bullet, 2, QStringLiteral("\u2022"), 0)},
    };
    QTextDocument document;
    QTextCursor cursor(&document);
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(paragraphs[i].first);
    }
    // The writer asks for each block's extras through this callback. The block number serves as
    // the index into the table above, which holds only as long as every entry is a single
    // paragraph.
    const QByteArray rtf = RtfWriter::write(document, {}, [&](const QTextBlock& block) {
        return paragraphs[std::size_t(block.blockNumber())].second;
    });
    // Five paragraphs are list items but only four have marker text; the one with a marker length
    // of 0 must not get an empty \listtext group.
    EXPECT_EQ(rtf.count("{\\listtext"), 4) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\ls1\\ilvl1"));
    EXPECT_TRUE(rtf.contains("\\ls2\\ilvl0")); // a list ends at a plain paragraph

    std::vector<RtfParagraphExtras> seen;
    // The sink is told of each paragraph in document order, and the text it returns is put in
    // front of that paragraph. Returning the counted number makes the reader's numbering visible
    // in the text.
    const auto read =
        RtfReader::read(rtf, {}, [&](const RtfParagraphExtras& extras, QTextBlockFormat&, QTextCharFormat&) {
            seen.push_back(extras);
            return extras.list ? QStringLiteral("#%1 ").arg(extras.list->number) : QString();
        });
    ASSERT_EQ(seen.size(), paragraphs.size());
    // The list text is dropped: each list item starts with the sink's marker.
    const int numbers[] = {0, 1, 1, 2, 0, 1, 1};
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        const RtfParagraphExtras& want = paragraphs[i].second;
        const RtfParagraphExtras& got = seen[i];
        SCOPED_TRACE(paragraphs[i].first.toStdString());
        // The first characters of the source text are left out of the expectation and the sink's
        // text takes their place: "1.", tab, "one" with length 3 becomes "#1 one".
        const int markerLength = want.list ? want.list->markerLength : 0;
        EXPECT_EQ(read->findBlockByNumber(int(i)).text(),
                  (numbers[i] ? QStringLiteral("#%1 ").arg(numbers[i]) : QString()) +
                      paragraphs[i].first.mid(markerLength));
        const auto sameBorder = [](const std::optional<RtfBorder>& a, const std::optional<RtfBorder>& b) {
            return a.has_value() == b.has_value() && (!a || (a->color == b->color && a->width == b->width));
        };
        EXPECT_TRUE(sameBorder(got.top, want.top));
        EXPECT_TRUE(sameBorder(got.left, want.left));
        EXPECT_TRUE(sameBorder(got.bottom, want.bottom));
        EXPECT_TRUE(sameBorder(got.right, want.right));
        EXPECT_EQ(got.shading, want.shading);
        // Must stop the test on a mismatch, because got.list is read below without a further
        // check.
        ASSERT_EQ(got.list.has_value(), want.list.has_value());
        if (want.list) {
            EXPECT_EQ(got.list->numbering, want.list->numbering);
            EXPECT_EQ(got.list->level, want.list->level);
            EXPECT_EQ(got.list->bullet, want.list->bullet);
            EXPECT_EQ(got.list->start, 1);
        }
    }
}

TEST(RtfReader, ReadsListsBordersAndShadingOfOtherWriters)
{
    // As other word processors write them: a list table with a symbol-font
    // bullet followed by a space and a numbered list starting at 4, list
    // text before each item (with a stray space and a tab where the level
    // wants a space), a box border, a border switched off, patterned
    // shading, and cell borders that belong to the table only.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 "
        "Arial;}}{\\colortbl;\\red0\\green0\\blue255;\\red255\\green255\\blue255;}"
        "{\\*\\listtable{\\list\\listtemplateid7{\\listlevel\\levelnfc23\\levelfollow1\\levelstartat1{"
        "\\leveltext\\'01\\u-3913 ?;}"
        "{\\levelnumbers;}\\fi-360\\li720}{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01.;}"
        "{\\levelnumbers\\'01;}}{\\*\\listpicture{\\pict\\pngblip 00}}{\\listname ;}\\listid99}"
        "{\\list{\\listlevel\\levelnfc2\\levelstartat4{\\leveltext\\'02\\'00.;}}\\listid55}}"
        "{\\*\\listoverridetable{\\listoverride\\listid99\\listoverridecount0\\ls1}"
        "{\\listoverride\\listid55\\listoverridecount0\\ls2}}\n"
        "\\pard\\ls1\\ilvl0 {\\listtext\\pard\\plain  \\u61623 ?\\tab}dot\\par"
        "\\pard\\ls1\\ilvl1 {\\listtext\\pard\\plain a.\\tab}letter\\par"
        "\\pard\\ls2\\ilvl0 {\\listtext\\pard\\plain iv.\\tab}roman\\par"
        "\\pard\\ls9\\box\\brdrs\\brdrw30\\brdrcf1\\brdrb\\brdrnone\\cfpat1\\cbpat2\\shading5000 boxed\\par"
        "\\trowd\\clbrdrt\\brdrs\\brdrw10\\cellx2000\\pard\\intbl cell\\cell\\row"
        "\\pard plain\\par}";
    std::vector<RtfParagraphExtras> seen;
    const auto read =
        RtfReader::read(rtf, {}, [&](const RtfParagraphExtras& extras, QTextBlockFormat&, QTextCharFormat&) {
            seen.push_back(extras);
            return QString();
        });
    // The table cell's paragraph is reported too, as entry 4, between the boxed paragraph and the
    // plain one.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(read->firstBlock().text(), QStringLiteral("dot")); // the list draws the marker
    // Without a sink the list text stays, tidied to the marker as drawn.
    EXPECT_EQ(RtfReader::read(rtf)->firstBlock().text(), QStringLiteral("\u2022 dot"));
    ASSERT_TRUE(seen[0].list);
    EXPECT_EQ(seen[0].list->numbering, RtfList::Numbering::bullet);
    EXPECT_EQ(seen[0].list->bullet, QStringLiteral("\u2022"));
    ASSERT_TRUE(seen[1].list);
    EXPECT_EQ(seen[1].list->numbering, RtfList::Numbering::lowerLetter);
    EXPECT_EQ(seen[1].list->level, 1);
    ASSERT_TRUE(seen[2].list);
    EXPECT_EQ(seen[2].list->numbering, RtfList::Numbering::lowerRoman);
    // The start comes from \levelstartat4, and the first item takes it as its number, in line with
    // the "iv." in the file's list text.
    EXPECT_EQ(seen[2].list->start, 4);
    EXPECT_EQ(seen[2].list->number, 4);
    EXPECT_EQ(read->findBlockByNumber(2).text(), QStringLiteral("roman"));

    const RtfParagraphExtras& boxed = seen[3];
    EXPECT_FALSE(boxed.list); // \ls9 names no list
    ASSERT_TRUE(boxed.top && boxed.left && boxed.right);
    // \box sets all four sides, and \brdrb\brdrnone then takes the bottom one away again. Order
    // matters: the later word wins for its side.
    EXPECT_FALSE(boxed.bottom);
    EXPECT_EQ(boxed.top->color, QColor(Qt::blue));
    EXPECT_EQ(boxed.left->width, 1.5);
    ASSERT_TRUE(boxed.shading);
    // \shading5000 is 50 percent of the pattern colour, blue, over the background colour, white.
    // Blue is 255 in both and stays so; red is halfway between 0 and 255, 127.5, so either
    // rounding is accepted.
    EXPECT_EQ(boxed.shading->blue(), 255);
    EXPECT_NEAR(boxed.shading->red(), 128, 1);

    EXPECT_FALSE(seen[4].top); // a cell border is not the paragraph's
    ASSERT_NE(firstTable(*read), nullptr);
    // The one edge the cell states, not a whole grid.
    const QTextTableCellFormat edges = firstTable(*read)->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(edges.topBorder(), 0.5);
    EXPECT_EQ(edges.leftBorder(), 0);
    EXPECT_EQ(edges.bottomBorder(), 0);
    // The \pard before this paragraph must clear the border, list and shading set earlier.
    EXPECT_FALSE(seen[5].top || seen[5].list || seen[5].shading);
}

TEST(RtfRoundTrip, PictureKeepsBytesAndSize)
{
    const QByteArray png = pngBytes(4, 3);
    // A picture is one object replacement character whose format tells what it stands for. The
    // source is asked with that format and returns nothing for kinds it does not know. It captures
    // the bytes by reference, so they must outlive the write call.
    const RtfPictureSource source = [&](const QTextDocument&,
                                        const QTextCharFormat& format) -> std::optional<RtfPicture> {
        if (format.objectType() != QTextFormat::UserObject + 7)
            return std::nullopt;
        // The size is stated apart from the image data, so the test can tell the size carried in
        // the RTF from one worked out from the pixels.
        return RtfPicture{png, QSizeF(40, 30)};
    };
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("x"));
    QTextCharFormat object;
    object.setObjectType(QTextFormat::UserObject + 7);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), object);
    cursor.insertText(QStringLiteral("y"), QTextCharFormat());

    std::vector<RtfPicture> seen;
    // The counterpart for reading: it receives the bytes and the size, and the format it returns
    // goes on the replacement character. Recording each call also shows whether a picture is
    // delivered more than once.
    const RtfPictureMaker maker = [&](QTextDocument&, const RtfPicture& picture) {
        seen.push_back(picture);
        QTextCharFormat format;
        format.setObjectType(QTextFormat::UserObject + 7);
        return format;
    };
    const auto read = RtfReader::read(RtfWriter::write(document, source), maker);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].data, png);
    EXPECT_EQ(seen[0].size, QSizeF(40, 30));
    EXPECT_EQ(read->toPlainText(),
              QStringLiteral("x") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("y"));
}

TEST(RtfReader, ReadsOfficeSuiteOutput)
{
    // As another office program writes it: code-page bytes, \u with
    // fallbacks under \uc2, a picture given twice, a link field, a
    // stylesheet and an unknown optional destination to skip.
    const QByteArray png = pngBytes(2, 2);
    const QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
        "{\\f1\\fswiss Liberation Sans{\\*\\falt Arial};}}"
        "{\\colortbl;\\red255\\green0\\blue0;}{\\stylesheet{\\s0 Normal;}}{\\*\\generator Something;}"
        "{\\info{\\title Hidden}}\n"
        "\\pard\\plain\\f1\\fs28 Caf\\'e9 \\'80 {\\uc2\\u8364\\'3f\\'3f!}\\par\n"
        "\\pard\\plain {\\cf1\\b "
        "red}{\\*\\shppict{"
        "\\pict\\pngblip\\picw2\\pich2\\picwgoal800\\pichgoal800\\picscalex50\\picscaley50 " +
        png.toHex() +
        "}}{\\nonshppict{\\pict\\wmetafile8 0102}}"
        "{\\field{\\*\\fldinst HYPERLINK \"https://example.org\"}{\\fldrslt {\\ul link}}} end\\par\n"
        "{\\header \\pard header text\\par}\\pard last}";
    std::vector<RtfPicture> pictures;
    const auto read = RtfReader::read(rtf, [&](QTextDocument&, const RtfPicture& p) {
        pictures.push_back(p);
        return QTextCharFormat();
    });
    ASSERT_EQ(read->blockCount(), 3);
    EXPECT_EQ(read->findBlockByNumber(0).text(), QStringLiteral("Caf\u00e9 \u20ac \u20ac!"));
    const QTextCharFormat first = charsOf(*read, 0, 0);
    // The alternative name in the nested \falt group must not become part of the font's name.
    EXPECT_EQ(first.fontFamilies().toStringList(), QStringList{QStringLiteral("Liberation Sans")});
    EXPECT_EQ(first.fontPointSize(), 14);
    EXPECT_EQ(read->findBlockByNumber(1).text(),
              QStringLiteral("red") + QChar(QChar::ObjectReplacementCharacter) + QStringLiteral("link end"));
    EXPECT_EQ(charsOf(*read, 1, 0).foreground().color(), QColor(Qt::red));
    EXPECT_TRUE(charsOf(*read, 1, 0).fontWeight() >= QFont::Bold);
    // Offset 4 is the first letter of the link: three letters of "red" and the picture's character
    // come before it.
    EXPECT_EQ(charsOf(*read, 1, 4).anchorHref(), QStringLiteral("https://example.org"));
    // The same picture is also given under \nonshppict for older readers, and that copy has to be
    // passed over.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].data, png);
    // The goal size of 800 twips is 40 points, and the scale of 50 percent makes it 20.
    EXPECT_EQ(pictures[0].size, QSizeF(20, 20));
    EXPECT_EQ(read->findBlockByNumber(2).text(), QStringLiteral("last"));
}

// Right-to-left paragraphs as word processors write them: the page's right
// is their start, their complex-script text takes the associated face and
// size (spaces between its words too), and \rtlch marks a run's direction.
TEST(RtfReader, RightToLeftParagraphsAndComplexScriptRuns)
{
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Latin Face;}{\\f1 Arabic Face;}}"
        "\\pard\\plain\\rtlpar\\qr\\li0\\ri0\\lin720\\rin0 "
        "{\\rtlch\\fcs1\\af1\\afs28\\ab \\ltrch\\fcs0\\f0\\fs24 \\u1587?\\u1604? \\u1575?\\u1605?}"
        "{\\rtlch\\fcs1\\af1\\afs28 \\ltrch\\fcs0\\f0\\fs24 Tarno 2}"
        "{\\ltrch\\fcs0\\f0\\fs24\\rtlch\\fcs1\\af1\\afs28 3}\\par"
        "\\pard\\plain\\rtlpar\\ql end\\par"
        "\\pard\\plain\\qr \\u1587?\\u1604?\\par"
        // The associated face of East Asian text is not the complex one.
        "\\pard\\plain\\rtlpar\\rtlch\\af1\\afs28 \\ltrch\\hich\\af0\\loch\\f0\\fs24\\dbch\\af0 "
        "\\u1587?\\u1604?\\par}";
    QTextDocument read;
    RtfReadHooks hooks;
    // The reader leaves it to this hook to mark right-to-left runs in the format. A user property
    // does so here without touching the face, size or weight that are compared as well.
    hooks.rightToLeftRuns = [](QTextCharFormat& format) {
        format.setProperty(QTextFormat::UserProperty, true);
    };
    RtfReader::read(rtf, read, hooks);
    ASSERT_EQ(read.blockCount(), 4);

    const QTextBlockFormat start = read.findBlockByNumber(0).blockFormat();
    EXPECT_EQ(start.layoutDirection(), Qt::RightToLeft);
    // \qr means the right edge of the page, where a right-to-left line starts. Qt counts AlignLeft
    // as the leading edge in such a block, so it is the expected value here, and \ql gives
    // AlignRight in the next paragraph.
    EXPECT_EQ(start.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft); // Qt's leading edge
    // \lin720 is the indent at the leading side, 720 / 20 = 36 points, and in a right-to-left
    // paragraph that side is the right one.
    EXPECT_EQ(start.rightMargin(), 36);
    EXPECT_EQ(start.leftMargin(), 0);
    // The first run is five characters, 0 to 4, with the space at 2; "Tarno 2" takes 5 to 11 and
    // the "3" is at 12. Latin letters after \ltrch keep \f0 and \fs24, 12 points, even in this
    // paragraph. For the "3" \rtlch comes last, so it takes \af1 and \afs28, 14 points, and the
    // hook's mark. Only the first run has \ab, the bold of the complex script.
    for (const auto& [offset, family, size, bold, rightToLeft] :
         {std::tuple{0, "Arabic Face", 14.0, true, false}, std::tuple{2, "Arabic Face", 14.0, true, false},
          std::tuple{5, "Latin Face", 12.0, false, false},
          std::tuple{12, "Arabic Face", 14.0, false, true}}) {
        SCOPED_TRACE(offset);
        const QTextCharFormat format = charsOf(read, 0, offset);
        EXPECT_EQ(format.fontFamilies().toStringList().value(0).toStdString(), family);
        EXPECT_EQ(format.fontPointSize(), size);
        EXPECT_EQ(format.fontWeight() >= QFont::Bold, bold);
        EXPECT_EQ(format.hasProperty(QTextFormat::UserProperty), rightToLeft);
    }

    const QTextBlockFormat end = read.findBlockByNumber(1).blockFormat();
    EXPECT_EQ(end.layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(end.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // A paragraph that does not say it runs right to left runs left to
    // right, whatever its letters.
    const QTextBlock leftToRight = read.findBlockByNumber(2);
    EXPECT_EQ(leftToRight.blockFormat().layoutDirection(), Qt::LeftToRight);
    // Without \rtlpar the same \qr means AlignRight, since the leading edge is then the left one.
    EXPECT_EQ(leftToRight.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    // \af1 is set after \rtlch, and \af0 follows twice, after \hich and after \dbch. Those belong
    // to other kinds of text and must not replace the complex-script face.
    const QTextCharFormat officeSuite = charsOf(read, 3, 0);
    EXPECT_EQ(officeSuite.fontFamilies().toStringList().value(0).toStdString(), "Arabic Face");
    EXPECT_EQ(officeSuite.fontPointSize(), 14);
}

// Text that states no size is the format's 12 pt, in the body and in the
// headers and footers, after \plain and after a \fs with no size.
TEST(RtfReader, TextThatStatesNoSizeIsTwelvePoints)
{
    // Only b has a valid size, \fs20 or 10 points. For c, \plain undoes the \fs20 before it; for
    // d, the bare \fs does. No \deff, font table or stylesheet is given, so nothing else could
    // supply a size.
    const QByteArray rtf =
        "{\\rtf1{\\footer \\pard foot\\par}\\pard a{\\fs20 b}{\\fs20\\plain c}{\\fs20\\fs d}\\par}";
    RtfZones zones;
    QTextDocument read;
    RtfReader::read(rtf, read, RtfReadHooks{}, &zones);
    ASSERT_EQ(read.toPlainText(), QStringLiteral("abcd"));
    const double sizes[] = {12, 10, 12, 12};
    for (int at = 0; at < 4; ++at)
        EXPECT_EQ(charsOf(read, 0, at).fontPointSize(), sizes[at]) << at;
    ASSERT_TRUE(zones.texts[RtfZones::footer]);
    EXPECT_EQ(charsOf(*zones.texts[RtfZones::footer], 0, 0).fontPointSize(), 12);
}

// The office suite writes the page breaks of a Word document as paragraphs
// that start a page: each holds the break a \page would give, except the
// first paragraph, a table cell's and a header's.
TEST(RtfReader, ParagraphsThatStartAPageHoldTheBreak)
{
    const QByteArray rtf = "{\\rtf1{\\header \\pard\\pagebb head\\par}"
                           "\\pard\\pagebb One\\par\\pard\\pagebb\\b Two\\par\\pard Three\\par"
                           "\\trowd\\cellx2000\\pard\\intbl\\pagebb cell\\cell\\row"
                           "\\pard\\pagebb\\par\\pard Four}";
    RtfZones zones;
    const auto read = std::make_unique<QTextDocument>();
    RtfReader::read(rtf, *read, RtfReadHooks{}, &zones);
    const QString page(QChar(0x000C));
    // One has no break because nothing comes before it. Two has it in front of its text. The empty
    // paragraph before Four holds nothing but the break, so its form feed is followed by the
    // paragraph's own newline.
    EXPECT_EQ(read->toPlainText(), QStringLiteral("One\n") + page + QStringLiteral("Two\nThree\ncell\n") +
                                       page + QStringLiteral("\nFour"));
    // The break takes the look of the text it stands before.
    EXPECT_GE(charsOf(*read, 1, 0).fontWeight(), QFont::Bold);
    ASSERT_TRUE(zones.texts[RtfZones::header]);
    EXPECT_EQ(zones.texts[RtfZones::header]->toPlainText(), QStringLiteral("head"));
}

// Headers and footers go to zones of their own, each kind to its place; a
// note leaves its marker where it stood and its text with the marker.
TEST(RtfReader, ReadsHeadersFootersAndNotesApart)
{
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Serif;}}\\titlepg\\facingp"
                           "{\\header \\pard\\qc Running head\\par}{\\footerl \\pard Left foot\\par}"
                           "{\\headerf \\pard First head\\par}{\\footerr {\\pard Right foot\\par}}"
                           "\\pard Body{\\super\\chftn}{\\*\\footnote \\pard\\plain {\\super\\chftn} Note "
                           "one\\par\\pard second line}"
                           " goes{\\super\\chftn}{\\footnote\\ftnalt \\pard {\\super\\chftn} An end note} on"
                           "{\\footnote {\\header nested}\\pard Two}.\\par}";
    // Filled by the callback below and checked afterwards, so that both what the reader hands over
    // and what it does with the returned marker are covered.
    std::vector<RtfNote> notes;
    QTextDocument body;
    RtfZones zones;
    // The maker returns the marker's text and format, and the reader puts it where the note stood.
    // Starting from the format passed in keeps the look of the surrounding text and changes only
    // the raised position.
    RtfReader::read(
        rtf, body, {}, {},
        [&](const QTextCharFormat& base, const RtfNote& note) {
            notes.push_back(note);
            QTextCharFormat marker = base;
            marker.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            return std::pair{QStringLiteral("[%1]").arg(note.number), marker};
        },
        &zones);
    // Footnotes and endnotes are counted apart, so the end note is 1 between footnotes 1 and 2.
    // The third note has no \chftn in the body and still gets its marker.
    EXPECT_EQ(body.toPlainText(), QStringLiteral("Body[1] goes[1] on[2]."));
    ASSERT_EQ(notes.size(), 3u);
    // The note's own \chftn and the space after it are not part of its text, while its paragraph
    // break is kept as a newline.
    EXPECT_EQ(notes[0].text, QStringLiteral("Note one\nsecond line"));
    EXPECT_FALSE(notes[0].endnote);
    EXPECT_EQ(notes[1].text, QStringLiteral("An end note"));
    EXPECT_TRUE(notes[1].endnote);
    EXPECT_EQ(notes[1].number, 1);
    // The header group nested in this note must reach neither the note's text nor the header zone,
    // which still holds "Running head" below.
    EXPECT_EQ(notes[2].text, QStringLiteral("Two"));
    EXPECT_EQ(notes[2].number, 2);
    EXPECT_TRUE(zones.titlePage);
    EXPECT_TRUE(zones.facingPages);
    // A zone the file does not give is a null pointer. Spelling it out as "(none)" keeps it apart
    // from a zone that is there but empty.
    const auto zoneText = [&](RtfZones::Zone zone) {
        return zones.texts[zone] ? zones.texts[zone]->toPlainText() : QStringLiteral("(none)");
    };
    EXPECT_EQ(zoneText(RtfZones::header), QStringLiteral("Running head"));
    EXPECT_EQ(zones.texts[RtfZones::header]->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(zoneText(RtfZones::firstPageHeader), QStringLiteral("First head"));
    EXPECT_EQ(zoneText(RtfZones::footer), QStringLiteral("Right foot"));
    EXPECT_EQ(zoneText(RtfZones::evenFooter), QStringLiteral("Left foot"));
    // No even header is given, and the reader leaves it that way; it does not fill in the ordinary
    // one.
    EXPECT_EQ(zoneText(RtfZones::evenHeader), QStringLiteral("(none)"));
    // Without a note maker the notes are left out, as before.
    EXPECT_EQ(RtfReader::read(rtf)->toPlainText(), QStringLiteral("Body goes on."));
}

// Cells that state their edges keep each one: a line's width, style and
// colour, and "none"; the table draws no grid of its own then.
TEST(RtfReader, CellBordersAreReadEdgeByEdge)
{
    const QByteArray rtf = "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\trowd"
                           "\\clbrdrb\\brdrdb\\brdrw30\\brdrcf1\\clbrdrt\\brdrnone\\cellx1000"
                           "\\cellx2000\\pard\\intbl a\\cell b\\cell\\row}";
    const auto read = RtfReader::read(rtf);
    QTextTable* table = firstTable(*read);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->format().border(), 0);
    const QTextTableCellFormat first = table->cellAt(0, 0).format().toTableCellFormat();
    // \brdrw30 is 30 / 20 = 1.5 points. The colour number 1 is red, as entry 0 of the colour table
    // is the empty one before the first semicolon.
    EXPECT_EQ(first.bottomBorder(), 1.5);
    EXPECT_EQ(first.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(first.bottomBorderBrush().color(), QColor(Qt::red));
    EXPECT_EQ(first.topBorder(), 0);
    EXPECT_EQ(first.leftBorder(), 0);
    // Borders end with the \cellx they were stated for, so the second cell has none.
    EXPECT_EQ(table->cellAt(0, 1).format().toTableCellFormat().bottomBorder(), 0);
    // Written back, each edge reads the same.
    const auto again = roundTrip(*read);
    const QTextTableCellFormat back = firstTable(*again)->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(back.bottomBorder(), 1.5);
    EXPECT_EQ(back.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(back.bottomBorderBrush().color(), QColor(Qt::red));
    EXPECT_EQ(back.topBorder(), 0);
}

TEST(RtfReader, SkipsWhatWritersAddForOlderReaders)
{
    // The texts are read without a paragraph sink, so list markers stay in them as written. In the
    // first case the leading newline is the empty block Qt keeps before a table that opens the
    // document, and the "a" repeated under \nonesttables must not appear a second time.
    const struct
    {
        const char* name;
        QByteArray rtf;
        QString text;
    } cases[] = {
        {"nested table text for readers without nesting",
         "{\\rtf1\\pard\\intbl a\\nestcell{\\*\\nesttableprops\\trowd\\cellx100\\nestrow}"
         "{\\nonesttables\\par a\\par}\\cell\\row\\pard after\\par}",
         QStringLiteral("\na\n\nafter")},
        {"old-style list text after the new",
         "{\\rtf1\\pard{\\listtext 1.\\tab}{\\*\\pn\\pnlvlbody}{\\pntext 1)\\tab}one\\par}",
         QStringLiteral("1.\tone")},
        {"old-style list text before the new", "{\\rtf1\\pard{\\pntext 1)\\tab}{\\listtext 1.\\tab}one\\par}",
         QStringLiteral("1.\tone")},
        {"old-style list text alone is the marker", "{\\rtf1\\pard{\\pntext 1)\\tab}one\\par}",
         QStringLiteral("1)\tone")},
        {"text after the document's closing brace", "{\\rtf1 body\\par}\r\n{\\rtf1 more}\\par garbage",
         QStringLiteral("body")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RtfReader::read(c.rtf)->toPlainText(), c.text);
    }
}

TEST(RtfReader, HostileAndDamagedInput)
{
    // Input that does not begin as RTF is the one kind refused with an exception here; anything
    // that starts properly yields a document with what could be read.
    EXPECT_THROW(RtfReader::read("plain text"), RtfError);
    EXPECT_THROW(RtfReader::read(""), RtfError);
    // Cut off, unbalanced, deeply nested, a huge \bin: read as far as it goes.
    EXPECT_EQ(RtfReader::read("{\\rtf1 abc")->toPlainText(), QStringLiteral("abc"));
    // The first closing brace ends the document, so the surplus braces and the b after them are
    // ignored.
    EXPECT_EQ(RtfReader::read("{\\rtf1 a}}}b")->toPlainText(), QStringLiteral("a"));
    // Nesting of 100000 groups must not be handled by recursion of the same depth, which could
    // exhaust the stack.
    const QByteArray deep = "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}";
    EXPECT_EQ(RtfReader::read(deep)->toPlainText(), QStringLiteral("x"));
    // \bin announces 999999999 bytes of raw data, far more than remain. The rest of the input
    // counts as that data, so neither the b nor the closing brace is read as RTF.
    EXPECT_EQ(RtfReader::read("{\\rtf1 a\\bin999999999 b}")->toPlainText(), QStringLiteral("a"));
    // The two numbers are 65536 - 10179 = 0xD83D and 65536 - 8704 = 0xDE00, a surrogate pair that
    // makes one emoji. The \fs value does not fit a 32-bit integer and must not cost the text
    // after it.
    EXPECT_EQ(RtfReader::read("{\\rtf1 \\u-10179?\\u-8704?\\fs99999999999999 z}")->toPlainText(),
              QString::fromUcs4(U"\U0001F600") + QStringLiteral("z"));
    // List tables out of order or cut short, levels out of range, merges
    // with nothing to merge into.
    EXPECT_EQ(RtfReader::read("{\\rtf1{\\*\\listtable\\listlevel\\levelnfc0{\\list{\\leveltext\\'ff;}}}"
                              "{\\*\\listoverridetable\\ls1\\listid1}\\pard\\ls1\\ilvl-4 a\\par"
                              "\\pard\\ls1\\ilvl99999 b}")
                  ->toPlainText(),
              QStringLiteral("a\nb"));
    // The first cell of a row has nothing to its left and the first row nothing above, so both
    // cells are kept as ordinary ones with their text. The newlines at either end are the empty
    // blocks around the table.
    EXPECT_EQ(RtfReader::read("{\\rtf1\\trowd\\clmrg\\cellx100\\clvmrg\\cellx200 "
                              "\\pard\\intbl x\\cell\\pard\\intbl y\\cell\\row}")
                  ->toPlainText(),
              QStringLiteral("\nx\ny\n"));
}

TEST(RtfReader, CellEdgesFarOffThePageStillMakeAGrid)
{
    // Edges at the ends of the integers: the row far right is a column of
    // its own, right of the one far left, and both stay within reach of a
    // page.
    const auto read = RtfReader::read("{\\rtf1\\ansi \\trowd\\cellx-5000 a\\cell\\row"
                                      "\\trowd\\cellx2147483647 b\\cell\\row ENDTEXT\\par}");
    // Text after the table shows that reading went on past the extreme edges to the end of the
    // input.
    EXPECT_TRUE(read->toPlainText().endsWith(QStringLiteral("b\nENDTEXT")));
    QTextTable* table = firstTable(*read);
    ASSERT_NE(table, nullptr);
    // The two edges make two columns. Row 0 ends at the first, so an empty cell fills up its
    // second column; row 1 has one cell that reaches the far edge and so spans both. The distance
    // between the edges, 2147488647, no longer fits a 32-bit int.
    EXPECT_EQ(describeCells(*table).join(QStringLiteral("; ")).toStdString(),
              "0,0 1x1: a; 0,1 1x1: ; 1,0 1x2: b");
    // Far wider than any paper, but no width the layout cannot add up.
    for (const QTextLength& width : table->format().columnWidthConstraints())
        EXPECT_LT(width.rawValue(), 10000);
}

} // namespace
} // namespace tarno
