// The editor's own clipboard form read back: what the editor writes comes
// back with every format as it was.

#include "EditorHostSupport.h"

#include "Document/Text/TextAttributes.h"
#include "Editor/EditorFragment.h"

#include <QPen>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace tarno;
using namespace tarno::test;

namespace {

// The format's type and properties as another document would hold them:
// Qt's index of its own objects means nothing there, and the order the
// properties were set in does not count.
std::pair<int, QMap<int, QVariant>> comparable(QTextFormat format)
{
    format.clearProperty(QTextFormat::ObjectIndex);
    return {format.type(), format.properties()};
}

// Every paragraph's, paragraph mark's and run's format, and every table's,
// in text order.
std::vector<std::pair<int, QMap<int, QVariant>>> formatsOf(const QTextDocument& text)
{
    std::vector<std::pair<int, QMap<int, QVariant>>> formats;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        formats.push_back(comparable(block.blockFormat()));
        formats.push_back(comparable(block.charFormat()));
        for (auto it = block.begin(); !it.atEnd(); ++it)
            formats.push_back(comparable(it.fragment().charFormat()));
    }
    for (QTextFrame* frame : text.rootFrame()->childFrames()) {
        if (const auto* table = qobject_cast<QTextTable*>(frame))
            formats.push_back(comparable(table->format()));
    }
    return formats;
}

} // namespace

TEST(EditorFragment, WhatTheEditorWritesReadsBackWithEveryFormat)
{
    auto source = textOf(QStringLiteral("Plain "));
    {
        QTextCursor cursor(source.get());
        cursor.movePosition(QTextCursor::End);
        QTextCharFormat coloured;
        coloured.setForeground(QColor(0x33, 0x66, 0x99));
        coloured.setBackground(QBrush(QColor::fromHsl(120, 200, 100), Qt::Dense4Pattern));
        coloured.setUnderlineColor(QColor(Qt::red));
        coloured.setFontFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
        coloured.setFontPointSize(17.5);
        coloured.setFontLetterSpacing(120);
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
        item.setTabPositions({QTextOption::Tab(36, QTextOption::LeftTab),
                              QTextOption::Tab(200, QTextOption::DelimiterTab, QLatin1Char('.'))});
        item.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        setValue(item, TextKeys::listMarkerFormat, QStringLiteral("{decimal}"));
        cursor.insertBlock(item);
        cursor.insertText(QStringLiteral("1.\titem"));

        QTextTableFormat tableFormat;
        tableFormat.setColumnWidthConstraints(
            {QTextLength(QTextLength::PercentageLength, 30), QTextLength(QTextLength::FixedLength, 120)});
        tableFormat.setBorderBrush(QColor(0xC7, 0xC7, 0xC7));
        tableFormat.setBorder(0.5);
        QTextTable* table = cursor.insertTable(2, 2, tableFormat);
        table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
    }
    QTextCursor all(source.get());
    all.select(QTextCursor::Document);

    const std::unique_ptr<QTextDocument> read = EditorFragment::read(EditorFragment::write(all));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->toRawText(), source->toRawText());
    const auto expected = formatsOf(*source);
    const auto formats = formatsOf(*read);
    ASSERT_EQ(formats.size(), expected.size());
    for (std::size_t i = 0; i < formats.size(); ++i)
        EXPECT_EQ(formats[i], expected[i]) << "format " << i;
}
