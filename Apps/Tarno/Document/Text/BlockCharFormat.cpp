/*
 * Replaces the char format of paragraph marks one block at a time, treating blocks that open a
 * table cell apart from the rest. For those, the new format is merged with the cell properties
 * read from the mark's current format. One property list drives both the merge and the strip, so
 * the two agree on what belongs to a cell.
 */
#include "Document/Text/BlockCharFormat.h"

#include "Platform/TableRowHeight.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

namespace tarno {

namespace {

// True only for the cell's first paragraph: a second paragraph in the same cell has a later
// position.
bool startsCell(const QTextBlock& block)
{
    const QTextTable* table = QTextCursor(block).currentTable();
    return table && table->cellAt(block.position()).firstPosition() == block.position();
}

// Calls `visit` with each property a cell keeps in its first paragraph's
// mark.
template <typename Visit> void forEachCellProperty(Visit visit)
{
    visit(QTextFormat::ObjectType);
    visit(QTextFormat::BackgroundBrush);
    visit(QTextFormat::TextVerticalAlignment);
    visit(tableRowHeightProperty);
    for (int property = QTextFormat::TableCellRowSpan; property <= QTextFormat::TableCellRightBorderBrush;
         ++property)
        visit(property);
}

} // namespace

QTextCharFormat withCellProperties(QTextCharFormat format, const QTextCharFormat& cell)
{
    // A property the cell lacks is cleared, so a format taken from a cell spanning two columns
    // cannot widen this one.
    forEachCellProperty([&](int property) {
        if (cell.hasProperty(property))
            format.setProperty(property, cell.property(property));
        else
            format.clearProperty(property);
    });
    return format;
}

QTextCharFormat withoutCellProperties(QTextCharFormat format)
{
    // Other formats return untouched, because a background brush there is the text's own
    // highlight.
    if (format.objectType() != QTextFormat::TableCellObject)
        return format;
    forEachCellProperty([&](int property) { format.clearProperty(property); });
    return format;
}

void setBlockCharFormat(const QTextCursor& cursor, const QTextCharFormat& format)
{
    const QTextDocument* document = cursor.document();
    if (!document)
        return;
    QTextCursor edit(cursor);
    edit.beginEditBlock();
    // Inclusive: without a selection start and end are equal, and the cursor's own block is still
    // set.
    const int end = cursor.selectionEnd();
    for (QTextBlock block = document->findBlock(cursor.selectionStart());
         block.isValid() && block.position() <= end; block = block.next()) {
        QTextCursor at(block);
        at.setBlockCharFormat(startsCell(block) ? withCellProperties(format, block.charFormat()) : format);
    }
    edit.endEditBlock();
}

} // namespace tarno
