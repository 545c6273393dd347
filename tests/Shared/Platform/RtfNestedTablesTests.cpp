// Tables in the cells of other tables, written as RTF nests them and read
// back at their depth, and read as other writers nest them.

#include "Platform/RtfReader.h"
#include "Platform/RtfWriter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

namespace tarno {
namespace {

QString tableStructure(const QTextTable& table);

// The text of a frame or cell: its paragraphs and, in brackets, its
// tables, row by row ("/") and cell by cell ("|").
template <class Iterator> QString structure(Iterator it)
{
    QStringList parts;
    for (; !it.atEnd(); ++it) {
        if (const auto* table = qobject_cast<const QTextTable*>(it.currentFrame()))
            parts << tableStructure(*table);
        else if (!it.currentBlock().text().isEmpty())
            parts << it.currentBlock().text();
    }
    return parts.join(QLatin1Char(' '));
}

QString tableStructure(const QTextTable& table)
{
    QStringList rows;
    for (int r = 0; r < table.rows(); ++r) {
        QStringList cells;
        for (int c = 0; c < table.columns(); ++c)
            cells << structure(table.cellAt(r, c).begin());
        rows << cells.join(QLatin1String(" | "));
    }
    return QLatin1Char('[') + rows.join(QLatin1String(" / ")) + QLatin1Char(']');
}

QString structure(const QTextDocument& document)
{
    return structure(document.rootFrame()->begin());
}

// Fills each cell of a new table at the cursor with "<prefix><row><column>".
QTextTable* insertTable(QTextCursor& cursor, int rows, int columns, const QString& prefix)
{
    QTextTableFormat format;
    format.setBorder(1);
    QTextTable* table = cursor.insertTable(rows, columns, format);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(prefix + QString::number(r) +
                                                                 QString::number(c));
    }
    return table;
}

TEST(RtfNestedTables, TablesInCellsAreWrittenNestedAndReadBackAtTheirDepth)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("Start"));
    cursor.insertBlock();
    QTextTable* outer = insertTable(cursor, 2, 2, QStringLiteral("o"));
    // A table between two paragraphs of a cell, and one holding a third
    // table at the end of another cell.
    QTextCursor inCell = outer->cellAt(0, 0).lastCursorPosition();
    inCell.insertBlock();
    QTextCursor afterInner = insertTable(inCell, 2, 2, QStringLiteral("i"))->lastCursorPosition();
    afterInner.movePosition(QTextCursor::NextBlock);
    afterInner.insertText(QStringLiteral("after"));
    QTextCursor inSecond = outer->cellAt(1, 1).lastCursorPosition();
    inSecond.insertBlock();
    QTextTable* middle = insertTable(inSecond, 1, 2, QStringLiteral("m"));
    QTextCursor deepest = middle->cellAt(0, 1).lastCursorPosition();
    deepest.insertBlock();
    insertTable(deepest, 1, 1, QStringLiteral("d"));
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    end.insertText(QStringLiteral("End"));

    const QString expected =
        QStringLiteral("Start [o00 [i00 | i01 / i10 | i11] after | o01 / o10 | o11 [m00 | m01 [d00]]] End");
    ASSERT_EQ(structure(document), expected);
    const QByteArray rtf = RtfWriter::write(document);
    for (const char* word :
         {"\\itap2", "\\itap3", "\\nestcell", "\\nestrow", "\\nesttableprops", "\\nonesttables"})
        EXPECT_TRUE(rtf.contains(word)) << word;
    const auto read = RtfReader::read(rtf);
    EXPECT_EQ(structure(*read), expected) << rtf.toStdString();
    EXPECT_EQ(structure(*RtfReader::read(RtfWriter::write(*read))), expected);
}

// As other writers nest them: the outer row defined before its cells
// only, the nested rows in \nesttableprops, and text for readers that do
// not nest in \nonesttables.
TEST(RtfNestedTables, TheOuterRowKeepsItsDefinitionAcrossNestedRows)
{
    const QByteArray rtf =
        R"({\rtf1\ansi\deff0{\fonttbl{\f0 Liberation Serif;}})"
        R"(\trowd\trgaph0\cellx2000\cellx5000)"
        R"(\pard\intbl\itap1 Form\par)"
        R"(\pard\intbl\itap2 Name\nestcell Date\nestcell)"
        R"({\*\nesttableprops\trowd\trgaph0\cellx1000\cellx1800\nestrow}{\nonesttables\par})"
        R"(\pard\intbl\itap2 Ann\nestcell 1 May\nestcell)"
        R"({\*\nesttableprops\trowd\trgaph0\cellx1000\cellx1800\nestrow}{\nonesttables\par})"
        R"(\pard\intbl\itap1 \cell Notes\cell\row)"
        R"(\pard After\par})";
    const auto read = RtfReader::read(rtf);
    EXPECT_EQ(structure(*read), QStringLiteral("[Form [Name | Date / Ann | 1 May] | Notes] After"));
    const QTextTable* outer = qobject_cast<const QTextTable*>(*read->rootFrame()->childFrames().begin());
    ASSERT_TRUE(outer);
    const QList<QTextLength> widths = outer->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 2);
    EXPECT_DOUBLE_EQ(widths[0].rawValue(), 100);
    EXPECT_DOUBLE_EQ(widths[1].rawValue(), 150);
}

} // namespace
} // namespace tarno
