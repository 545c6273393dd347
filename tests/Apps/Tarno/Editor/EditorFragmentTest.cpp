// The editor's own clipboard form read back: what the editor writes comes
// back with every format as it was, and values no format can hold, which
// another program may put there, do not.

#include "EditorHostSupport.h"

#include "Document/Text/TextAttributes.h"
#include "Editor/EditorFragment.h"

#include <QDataStream>
#include <QPen>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextTable>

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <optional>

using namespace tarno;
using namespace tarno::test;

namespace {

// The format's type and properties as another document would hold them:
// Qt's index of its own objects means nothing there, and the order the
// properties were set in does not count. A cell's spans are its table's,
// compared with its grid; text typed into a merged cell takes them along,
// to no effect.
std::pair<int, QMap<int, QVariant>> comparable(QTextFormat format)
{
    format.clearProperty(QTextFormat::ObjectIndex);
    if (format.objectType() != QTextFormat::TableCellObject) {
        format.clearProperty(QTextFormat::TableCellRowSpan);
        format.clearProperty(QTextFormat::TableCellColumnSpan);
    }
    // QMap keeps the properties sorted by id, which is what takes the order they were set in out
    // of the comparison.
    return {format.type(), format.properties()};
}

// Every paragraph's, paragraph mark's and run's format, and every table's,
// in text order.
std::vector<std::pair<int, QMap<int, QVariant>>> formatsOf(const QTextDocument& text)
{
    std::vector<std::pair<int, QMap<int, QVariant>>> formats;
    // Walking the blocks also visits those inside table cells, so cell contents are compared along
    // with the body text.
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        formats.push_back(comparable(block.blockFormat()));
        formats.push_back(comparable(block.charFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it)
            formats.push_back(comparable(it.fragment().charFormat()));
    }
    // Only frames directly under the root frame are visited, so a table nested in another table's
    // cell would not be listed.
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<QTextTable*>(frame))
            formats.push_back(comparable(table->format()));
    }
    return formats;
}

// For each place of each table's grid, the row, column and spans of the
// cell that covers it: merged cells stay merged.
std::vector<std::array<int, 4>> gridsOf(const QTextDocument& text)
{
    std::vector<std::array<int, 4>> places;
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        const auto* table = qobject_cast<QTextTable*>(frame);
        // A child frame that is no table leaves `table` null, and the loop condition then skips
        // it.
        for (int r = 0; table && r < table->rows(); ++r) {
            for (int c = 0; c < table->columns(); ++c) {
                // Asked for a place inside a merged cell, the table returns the cell that covers
                // it. After merging the first two cells of row 0, both (0, 0) and (0, 1) therefore
                // give {0, 0, 1, 2}.
                const QTextTableCell cell = table->cellAt(r, c);
                places.push_back({cell.row(), cell.column(), cell.rowSpan(), cell.columnSpan()});
            }
        }
    }
    return places;
}

} // namespace

// Builds a document with many kinds of property value, such as colours, brushes, pens, lists of
// fonts and tab stops, lengths and the editor's own keys. It writes and reads that document, then
// compares text, formats and table grids separately.
TEST(EditorFragment, WhatTheEditorWritesReadsBackWithEveryFormat)
{
    auto source = textOf(QStringLiteral("Plain "));
    {
        QTextCursor cursor(source.get());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat coloured;
        coloured.setForeground(QColor(0x33, 0x66, 0x99));
        // The brush has both a pattern and a half-transparent colour, so keeping only its RGB
        // value would fail the comparison.
        coloured.setBackground(QBrush(QColor(0xCC, 0xEE, 0xFF, 0x80), Qt::Dense4Pattern));
        coloured.setUnderlineColor(QColor(Qt::red));
        coloured.setFontFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        coloured.setFontPointSize(17.5);
        coloured.setFontLetterSpacing(120);
        // These values sit under the editor's own keys beside Qt's properties, one a number and
        // one a boolean, and must return with the same types.
        setValue(coloured, TextKeys::footnoteId, 3);
        setValue(coloured, TextKeys::hiddenText, true);
        cursor.insertText(QStringLiteral("coloured "), coloured);
        QTextCharFormat embossed;
        embossed.setTextOutline(QPen(QColor(0x80, 0x80, 0x80), 0.5));
        setValue(embossed, TextKeys::embossedText, true);
        cursor.insertText(QStringLiteral("embossed"), embossed);

        // A list paragraph of the editor's own, with its tab stop.
        QTextBlockFormat item;
        item.setLeftMargin(36);
        item.setTextIndent(-18);
        // The second tab stop also carries a delimiter character, so position, kind and delimiter
        // all have to be kept.
        item.setTabPositions({QTextOption::Tab(36, QTextOption::LeftTab),
                              QTextOption::Tab(200, QTextOption::DelimiterTab, QLatin1Char('.'))});
        item.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        setValue(item, TextKeys::listMarkerFormat, QStringLiteral("{decimal}"));
        cursor.insertBlock(item);
        cursor.insertText(QStringLiteral("1.\titem"));

        QTextTableFormat tableFormat;
        // One column is given in percent and one in points, so each length must keep its type as
        // well as its number.
        tableFormat.setColumnWidthConstraints(
            {QTextLength(QTextLength::PercentageLength, 30), QTextLength(QTextLength::FixedLength, 120)});
        tableFormat.setBorderBrush(QColor(0xC7, 0xC7, 0xC7));
        tableFormat.setBorder(0.5);
        QTextTable* table = cursor.insertTable(3, 3, tableFormat);
        // One merge runs across two columns and the other down two rows. The nine places of the
        // grid are then covered by seven cells.
        table->mergeCells(0, 0, 1, 2);
        table->mergeCells(1, 2, 2, 1);
        table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("merged"));
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
        // The merged cell's present format is fetched and altered, not built anew, so the
        // properties it already has stay in place.
        QTextTableCellFormat tall = table->cellAt(1, 2).format().toTableCellFormat();
        tall.setBackground(QColor(0xEE, 0xEE, 0xEE));
        tall.setTopPadding(4);
        table->cellAt(1, 2).setFormat(tall);
    }
    QTextCursor all(source.get());
    all.select(QTextCursor::Document);

    const std::unique_ptr<QTextDocument> read = EditorFragment::read(EditorFragment::write(all));
    ASSERT_TRUE(read);
    // The raw text keeps the characters that mark paragraphs and table cells, which toPlainText
    // would turn into line breaks. A lost cell boundary therefore shows here.
    EXPECT_EQ(read->toRawText(), source->toRawText());
    const auto expected = formatsOf(*source);
    const auto formats = formatsOf(*read);
    // The loop below indexes both lists by the same number, so it may run only when their sizes
    // agree.
    ASSERT_EQ(formats.size(), expected.size());
    for (std::size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(formats[i], expected[i]) << "format " << i;
    EXPECT_EQ(gridsOf(*read), gridsOf(*source));
}

namespace {

// Builds the bytes of one stored property: a four-byte id, a one-byte kind and then the value. A
// qint32 property takes 9 bytes and a double 13. This layout has to match what
// EditorFragment::write produces, or the test finds nothing to replace.
QByteArray property(QTextFormat::Property id, char kind, const QByteArray& value)
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << qint32(id) << quint8(kind);
    return bytes + value;
}

// QDataStream writes big-endian by default, and the argument's type sets the width: four bytes for
// a qint32, eight for a double. Callers therefore cast enum values to qint32 first.
template <typename T> QByteArray bigEndian(T value)
{
    QByteArray bytes;
    QDataStream(&bytes, QIODevice::WriteOnly) << value;
    return bytes;
}

} // namespace

// Writes a genuine fragment and then swaps the bytes of one property in each case, so everything
// around the bad value stays well formed.
TEST(EditorFragment, ValuesOutOfTheirRangeAreLeftOutOrHeldToIt)
{
    auto source = textOf(QString());
    {
        QTextCursor cursor(source.get());
        QTextBlockFormat paragraph;
        paragraph.setLayoutDirection(Qt::RightToLeft);
        paragraph.setTopMargin(7.5);
        cursor.setBlockFormat(paragraph);
        QTextCharFormat underlined;
        underlined.setUnderlineStyle(QTextCharFormat::DashUnderline);
        cursor.insertText(QStringLiteral("words"), underlined);
    }
    QTextCursor all(source.get());
    all.select(QTextCursor::Document);
    const QByteArray written = EditorFragment::write(all);
    const double notANumber = std::numeric_limits<double>::quiet_NaN();
    // Each case names the bytes to find, the bytes to put there and the result. Values that no
    // format can hold are dropped, while a margin that is merely too large is held to 10,000. In
    // the last case 1.0 equals the number of Qt::RightToLeft, so only its type is wrong.
    const struct
    {
        const char* name;
        QTextFormat::Property id;
        QByteArray from;
        QByteArray to;
        // The property as read: absent, or this value.
        std::optional<QVariant> read;
    } cases[] = {
        {"a direction Qt does not have", QTextFormat::LayoutDirection,
         property(QTextFormat::LayoutDirection, 'i', bigEndian(qint32(Qt::RightToLeft))),
         property(QTextFormat::LayoutDirection, 'i', bigEndian(qint32(687'865'856))), std::nullopt},
        {"an underline Qt does not have", QTextFormat::TextUnderlineStyle,
         property(QTextFormat::TextUnderlineStyle, 'i', bigEndian(qint32(QTextCharFormat::DashUnderline))),
         property(QTextFormat::TextUnderlineStyle, 'i', bigEndian(qint32(-3))), std::nullopt},
        {"a margin that is no number", QTextFormat::BlockTopMargin,
         property(QTextFormat::BlockTopMargin, 'd', bigEndian(7.5)),
         property(QTextFormat::BlockTopMargin, 'd', bigEndian(notANumber)), std::nullopt},
        {"a margin of 1e300 points", QTextFormat::BlockTopMargin,
         property(QTextFormat::BlockTopMargin, 'd', bigEndian(7.5)),
         property(QTextFormat::BlockTopMargin, 'd', bigEndian(1e300)), QVariant(10'000.0)},
        {"a direction of another type", QTextFormat::LayoutDirection,
         property(QTextFormat::LayoutDirection, 'i', bigEndian(qint32(Qt::RightToLeft))),
         property(QTextFormat::LayoutDirection, 'd', bigEndian(1.0)), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Exactly one match shows that the helpers build the writer's own bytes and that the
        // replacement touches nothing else. With no match the replacement would do nothing and the
        // case would test an unchanged fragment.
        ASSERT_EQ(written.count(c.from), 1);
        // QByteArray::replace changes the array in place, so each case works on a copy and starts
        // from the same written bytes.
        const auto read = EditorFragment::read(QByteArray(written).replace(c.from, c.to));
        // One bad property must not cost the whole fragment: it is still read, and its words are
        // all there.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toPlainText(), QStringLiteral("words"));
        const QTextBlock block = read->begin();
        // Qt numbers the paragraph properties used here below its font properties and the
        // underline style above them. The id alone therefore tells whether to look in the block's
        // format or in the text's.
        const bool onParagraph = c.id < QTextFormat::FirstFontProperty;
        const QTextFormat format = onParagraph ? QTextFormat(block.blockFormat())
                                               : QTextFormat(block.begin().fragment().charFormat());
        if (c.read) {
            EXPECT_EQ(format.property(c.id), *c.read);
        } else {
            EXPECT_FALSE(format.hasProperty(c.id));
        }
    }
}
