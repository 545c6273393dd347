#include "Document/DocumentRoundtripConverter.h"

#include "Document/Text/ColorHex.h"
#include "Document/Text/KeptPropertyValues.h"
#include "Document/Text/TableCellBorders.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/CellVerticalAlignment.h"
#include "Platform/TableRowHeight.h"

#include <QTextTable>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>

namespace tarno::roundtrip {

// Tables: rows, cells with their widths, merges, shading, lines and
// padding, and the tables nested in cells.

namespace {

bool isBlankForCell(const Paragraph& paragraph)
{
    QString joined;
    for (const Run& run : paragraph.runs) {
        if (const auto* text = std::get_if<TextRun>(&run))
            joined += QString::fromStdString(text->text);
        else if (std::holds_alternative<ImageRun>(run) || std::holds_alternative<FootnoteReference>(run) ||
                 std::holds_alternative<KeptElement>(run))
            return false; // a picture, a note or a kept shape is content
    }
    for (QChar c : joined) {
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    }
    return true;
}

// A file's table pads every cell of its own: each side the table gets
// is the one most of its cells have, and a cell keeps only the sides
// that differ.
void shareCellRoom(DocTable& table)
{
    std::array<std::map<double, int>, 4> counts;
    const std::array sides{&CellMargins::top, &CellMargins::left, &CellMargins::bottom, &CellMargins::right};
    for (const TableRow& row : table.rows) {
        for (const TableCell& cell : row.cells) {
            for (std::size_t k = 0; k < sides.size(); ++k) {
                if (const auto width = cell.margins.*sides[k])
                    ++counts[k][*width];
            }
        }
    }
    if (counts[0].empty())
        return;
    CellMargins shared;
    for (std::size_t k = 0; k < sides.size(); ++k) {
        const auto most = std::max_element(counts[k].begin(), counts[k].end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        if (most != counts[k].end())
            shared.*sides[k] = most->first;
    }
    for (TableRow& row : table.rows) {
        for (TableCell& cell : row.cells)
            cell.margins = ownSides(cell.margins, shared);
    }
    table.cellMargins = shared;
}

} // namespace

// The cell's blocks and the tables inside it. The blank blocks Qt keeps
// around a table go, as do those marked as only standing beside one; the
// cell's other blank paragraphs stay, as they set how tall its row is. An
// empty cell keeps one.
void Converter::convertCellContent(const QTextTableCell& cell, TableCell& converted)
{
    struct Item
    {
        std::variant<Paragraph, DocTable> content;
        bool besideTable = false; // marked as only standing beside a table
    };
    std::vector<Item> items;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                items.push_back({convertTable(*table)});
            continue;
        }
        const QTextBlock block = it.currentBlock();
        items.push_back({convertParagraph(block), boolValue(block.blockFormat(), TextKeys::frameSeparator)});
    }
    const auto isTable = [&](std::size_t k) {
        return k < items.size() && std::holds_alternative<DocTable>(items[k].content);
    };
    for (std::size_t k = 0; k < items.size(); ++k) {
        auto& item = items[k].content;
        if (auto* paragraph = std::get_if<Paragraph>(&item)) {
            if (isBlankForCell(*paragraph) &&
                (items[k].besideTable || isTable(k + 1) || (k > 0 && isTable(k - 1))))
                continue;
            converted.paragraphs.push_back(std::move(*paragraph));
        } else {
            converted.nestedTables.push_back(
                NestedTable{converted.paragraphs.size(), std::move(std::get<DocTable>(item))});
        }
    }
    if (converted.paragraphs.empty())
        converted.paragraphs.emplace_back();
}

DocTable Converter::convertTable(const QTextTable& table)
{
    DocTable result;
    const QTextTableFormat format = table.format();
    result.hasBorders = format.border() > 0;
    result.isRightToLeft = format.layoutDirection() == Qt::RightToLeft;
    result.keptProperties = keptPropertiesOf(format, keptTablePropertiesProperty);
    const int rows = table.rows();
    const int columns = table.columns();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    if (format.width().type() == QTextLength::FixedLength && format.width().rawValue() > 0) {
        result.width = format.width().rawValue();
        result.indent = format.leftMargin() + numberValue(format, TextKeys::tableIndentBeyond).value_or(0);
        if (format.alignment() & Qt::AlignHCenter)
            result.alignment = DocTable::Alignment::center;
        else if (format.alignment() & Qt::AlignRight)
            result.alignment = DocTable::Alignment::right;
        for (const QTextLength& length : constraints) {
            if (length.type() != QTextLength::FixedLength) {
                result.gridColumns.clear();
                break;
            }
            result.gridColumns.push_back(length.rawValue());
        }
    }
    const double textWidth = textWidthAt(table.firstPosition());
    auto columnWidth = [&](int column) -> std::optional<double> {
        if (column >= constraints.size())
            return std::nullopt;
        const QTextLength& length = constraints[column];
        if (length.type() == QTextLength::PercentageLength)
            return length.rawValue() * textWidth / 100;
        if (length.type() == QTextLength::FixedLength)
            return length.rawValue();
        return std::nullopt;
    };

    bool cellsStateEdges = false;
    for (int r = 0; r < rows; ++r) {
        TableRow row;
        int c = 0;
        while (c < columns) {
            const QTextTableCell cell = table.cellAt(r, c);
            const int span = std::max(1, cell.columnSpan());
            TableCell converted;
            converted.columnSpan = span;
            if (cell.row() < r) {
                // Covered by a cell of an earlier row: a continuation
                // across the covering cell's columns.
                converted.verticalMerge = TableCell::VerticalMerge::continues;
                // Both file formats give a covered cell one empty paragraph.
                converted.paragraphs.emplace_back();
                row.cells.push_back(std::move(converted));
                c = cell.column() + span;
                continue;
            }
            convertCellContent(cell, converted);
            double width = 0;
            bool hasWidth = true;
            for (int k = c; k < c + span; ++k) {
                const auto w = columnWidth(k);
                if (!w || *w <= 0)
                    hasWidth = false;
                else
                    width += *w;
            }
            if (hasWidth)
                converted.width = width;
            const QTextCharFormat cellFormat = cell.format();
            if (cellFormat.hasProperty(QTextFormat::BackgroundBrush) &&
                cellFormat.background().style() != Qt::NoBrush &&
                cellFormat.background().color().alpha() > 0) {
                // A preset's translucent fill is saved as the colour it shows.
                const QString hex = hexString(shownOnWhite(cellFormat.background().color()));
                if (hex != QLatin1String("000000"))
                    converted.backgroundColor = stdString(hex);
            }
            if (cell.rowSpan() >= 2)
                converted.verticalMerge = TableCell::VerticalMerge::restart;
            const CellEdgeLines lines = cellEdgeLines(cellFormat.toTableCellFormat());
            converted.borders.top = lines.top;
            converted.borders.left = lines.left;
            converted.borders.bottom = lines.bottom;
            converted.borders.right = lines.right;
            cellsStateEdges = cellsStateEdges || lines != CellEdgeLines{};
            if (const std::optional<CellMargins> room = cellRoom(cellFormat.toTableCellFormat()))
                converted.margins = *room;
            if (const auto alignment = cellVerticalAlignment(cellFormat))
                converted.verticalAlignment =
                    *alignment == CellVerticalAlignment::middle   ? TableCell::VerticalAlignment::center
                    : *alignment == CellVerticalAlignment::bottom ? TableCell::VerticalAlignment::bottom
                                                                  : TableCell::VerticalAlignment::top;
            converted.keptProperties = keptPropertiesOf(cellFormat, keptCellPropertiesProperty);
            row.cells.push_back(std::move(converted));
            c = cell.column() + span;
        }
        if (const double height = signedRowHeight(table, r))
            row.height =
                RowHeight{std::abs(height), height < 0 ? RowHeight::Rule::exact : RowHeight::Rule::atLeast};
        row.keptProperties = keptRowPropertiesOf(table, r);
        row.isHeader = r < table.format().headerRowCount();
        result.rows.push_back(std::move(row));
    }
    // Without a border of its own the table is drawn by its cells'
    // lines alone.
    if (!result.hasBorders && cellsStateEdges)
        result.borders = BorderEdges{};
    // A file's table keeps the room it states for all its cells, and each
    // cell what it has beyond that; without it the cells' most common room
    // stands for the table's.
    if (const std::optional<CellMargins> stated = fileCellMargins(format)) {
        for (TableRow& row : result.rows) {
            for (TableCell& cell : row.cells)
                cell.margins = ownSides(cell.margins, *stated);
        }
        result.cellMargins = stated;
    } else {
        shareCellRoom(result);
    }
    // Saved, a table made here keeps the padding it is drawn with.
    if (!result.cellMargins && format.cellPadding() > 0) {
        const double padding = format.cellPadding();
        result.cellMargins = CellMargins{padding, padding, padding, padding};
    }
    return result;
}

} // namespace tarno::roundtrip
