#include "Document/Text/BlockCharFormat.h"

#include "Platform/TableRowHeight.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace tarno {

namespace {

bool startsCell(const QTextBlock& block)
{
    const QTextTable* table = QTextCursor(block).currentTable();
    return table && table->cellAt(block.position()).firstPosition() == block.position();
}

// The cell's own properties from the cell format `cell`, over `format`.
QTextCharFormat keepingCell(QTextCharFormat format, const QTextCharFormat& cell)
{
    const auto keep = [&](int property) {
        if (cell.hasProperty(property))
            format.setProperty(property, cell.property(property));
        else
            format.clearProperty(property);
    };
    keep(QTextFormat::ObjectType);
    keep(QTextFormat::BackgroundBrush);
    keep(QTextFormat::TextVerticalAlignment);
    keep(tableRowHeightProperty);
    for (int property = QTextFormat::TableCellRowSpan; property <= QTextFormat::TableCellRightBorderBrush;
         ++property)
        keep(property);
    return format;
}

} // namespace

void setBlockCharFormat(const QTextCursor& cursor, const QTextCharFormat& format)
{
    const QTextDocument* document = cursor.document();
    if (!document)
        return;
    QTextCursor edit(cursor);
    edit.beginEditBlock();
    const int end = cursor.selectionEnd();
    for (QTextBlock block = document->findBlock(cursor.selectionStart());
         block.isValid() && block.position() <= end; block = block.next()) {
        QTextCursor at(block);
        at.setBlockCharFormat(startsCell(block) ? keepingCell(format, block.charFormat()) : format);
    }
    edit.endEditBlock();
}

} // namespace tarno
