// Tables: table properties (width, indent, borders, cell margins), the
// column grid worked out from the cells and their spans, and rows of cells
// with their properties and content, nested tables included.

#include "TarnoEngine/DocxBodyWriter.h"

#include "TarnoEngine/DocxBodyWriterMarkup.h"
#include "TarnoEngine/DocxKeptProperties.h"
#include "TarnoEngine/DocxStylesParser.h"
#include "TarnoEngine/DocxValues.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tarno {

using namespace docxbodywriter;

namespace {

// A larger span in the model would only blow the grid up.
constexpr int maxColumnSpan = int(docx::maxGridSpan);
// Width of a grid column whose cells give none: 120 points in twentieths.
constexpr long long defaultGridColumnTwips = 2400;

// One edge of w:tblBorders or w:tcBorders; an absent line is written as
// none, so that nothing beneath shows through.
void appendBorderLine(std::string& out, std::string_view edge, const std::optional<BorderLine>& line)
{
    out += '<';
    out += edge;
    if (!line || !line->visible()) {
        out += " w:val=\"nil\"/>";
        return;
    }
    appendAttribute(out, "w:val", docxBorderValue(line->style));
    appendAttribute(out, "w:sz", std::clamp<long long>(std::llround(line->width * 8), 2, 96));
    out += " w:space=\"0\"";
    appendAttribute(out, "w:color", isValidColor(line->color) ? *line->color : std::string("auto"));
    out += "/>";
}

// w:tblCellMar or w:tcMar with the sides stated, in twentieths of a point;
// nothing when none is.
void appendCellMargins(std::string& out, std::string_view element, const CellMargins& margins)
{
    if (margins.empty())
        return;
    out += '<';
    out += element;
    out += '>';
    for (const auto& [side, width] :
         {std::pair{"w:top", margins.top}, std::pair{"w:left", margins.left},
          std::pair{"w:bottom", margins.bottom}, std::pair{"w:right", margins.right}}) {
        if (!width)
            continue;
        out += '<';
        out += side;
        appendAttribute(out, "w:w", std::llround(std::clamp(*width, 0.0, 1584.0) * 20));
        out += " w:type=\"dxa\"/>";
    }
    out += "</";
    out += element;
    out += '>';
}

// The grid columns a row's file leaves empty before and after its cells
// (w:gridBefore, w:gridAfter), as kept from it.
std::size_t keptGridSkip(const KeptProperties& kept)
{
    std::size_t skipped = 0;
    for (const KeptProperty& property : kept.children()) {
        if (property.name != "gridBefore" && property.name != "gridAfter")
            continue;
        const std::string_view markup = property.markup;
        const std::size_t val = markup.find("val=");
        if (val == std::string_view::npos || val + 5 >= markup.size())
            continue;
        const std::string_view quoted = markup.substr(val + 5);
        if (const auto count = docx::parseInteger(quoted.substr(0, quoted.find_first_of("\"'")));
            count && *count > 0)
            skipped += static_cast<std::size_t>(std::min<long long>(*count, docx::maxGridSpan));
    }
    return skipped;
}

// The row's properties without its skipped columns, and their widths.
KeptProperties withoutGridSkip(const KeptProperties& kept)
{
    std::vector<KeptProperty> children;
    for (const KeptProperty& property : kept.children()) {
        if (property.name != "gridBefore" && property.name != "gridAfter" && property.name != "wBefore" &&
            property.name != "wAfter")
            children.push_back(property);
    }
    return KeptProperties(std::move(children));
}

// A cell with nothing of its own: what the editor's grid fills a short row
// out with.
bool isBlank(const TableCell& cell)
{
    if (cell.verticalMerge || cell.backgroundColor || cell.verticalAlignment || !cell.keptProperties.empty() ||
        !cell.nestedTables.empty())
        return false;
    return std::all_of(cell.paragraphs.begin(), cell.paragraphs.end(), [](const Paragraph& paragraph) {
        return std::all_of(paragraph.runs.begin(), paragraph.runs.end(), [](const Run& run) {
            const auto* text = std::get_if<TextRun>(&run);
            return text && text->text.empty();
        });
    });
}

} // namespace

void DocxBodyWriter::appendTable(std::string& out, const DocTable& table)
{
    endListContext();
    out += "<w:tbl><w:tblPr>";
    const std::size_t tableChildrenStart = out.size();
    out += "<w:tblStyle w:val=\"TableGrid\"/>";
    if (table.isRightToLeft)
        out += "<w:bidiVisual/>";
    out += "<w:tblW";
    if (table.width) {
        appendAttribute(out, "w:w", toUnits(*table.width, 20));
        appendAttribute(out, "w:type", "dxa");
    } else if (table.widthPercent) {
        appendAttribute(out, "w:w", toUnits(*table.widthPercent, 50));
        appendAttribute(out, "w:type", "pct");
    } else {
        out += " w:w=\"0\" w:type=\"auto\"";
    }
    out += "/>";
    if (table.alignment != DocTable::Alignment::left)
        out += table.alignment == DocTable::Alignment::center ? "<w:jc w:val=\"center\"/>"
                                                              : "<w:jc w:val=\"right\"/>";
    // Unless the settings kept from the file state a version that reads it
    // to the table's edge, the indent is read to the first cell's text.
    if (const double indent = table.indent + (m_tableIndentToEdge ? 0 : docxFirstCellTextInset(table));
        table.alignment == DocTable::Alignment::left && indent != 0) {
        out += "<w:tblInd";
        appendAttribute(out, "w:w", toUnits(indent, 20));
        appendAttribute(out, "w:type", "dxa");
        out += "/>";
    }
    out += "<w:tblBorders>";
    if (table.borders) {
        // Every edge, so that the style named above adds none of its own.
        const BorderEdges& edges = *table.borders;
        appendBorderLine(out, "w:top", edges.top);
        appendBorderLine(out, "w:left", edges.left);
        appendBorderLine(out, "w:bottom", edges.bottom);
        appendBorderLine(out, "w:right", edges.right);
        appendBorderLine(out, "w:insideH", edges.insideH);
        appendBorderLine(out, "w:insideV", edges.insideV);
    } else {
        for (const std::string_view edge :
             {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}) {
            out += '<';
            out += edge;
            if (table.hasBorders) {
                out += " w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"auto\"/>";
            } else {
                out += " w:val=\"nil\"/>";
            }
        }
    }
    out += "</w:tblBorders>";
    if (table.cellMargins)
        appendCellMargins(out, "w:tblCellMar", *table.cellMargins);
    docx::insertKeptProperties(out, tableChildrenStart, docx::PropertyElement::table, table.keptProperties);
    out += "</w:tblPr><w:tblGrid>";

    const auto spanOf = [](const TableCell& cell) { return std::clamp(cell.columnSpan, 1, maxColumnSpan); };

    // The grid is as wide as the widest row counted with its spans. The
    // grid the table was read with gives the columns when it has one width
    // for each; otherwise a column's width comes from the first cell that
    // covers it alone, else from a share of a spanning cell's width.
    std::size_t columnCount = 0;
    for (const auto& row : table.rows) {
        std::size_t columns = 0;
        for (const auto& cell : row.cells) {
            columns += static_cast<std::size_t>(spanOf(cell));
        }
        columnCount = std::max(columnCount, columns);
    }
    std::vector<std::optional<long long>> columnWidths(columnCount);
    const bool wholeGrid = table.gridColumns.size() == columnCount &&
                           std::all_of(table.gridColumns.begin(), table.gridColumns.end(),
                                       [](double width) { return std::isfinite(width) && width > 0; });
    if (wholeGrid) {
        for (std::size_t k = 0; k < columnCount; ++k)
            columnWidths[k] = toUnits(table.gridColumns[k], 20);
    }
    for (const bool spanning : {false, true}) {
        for (const auto& row : table.rows) {
            std::size_t column = 0;
            for (const auto& cell : row.cells) {
                const int span = spanOf(cell);
                if (cell.width && (span > 1) == spanning) {
                    const long long share = toUnits(*cell.width, 20) / span;
                    for (int k = 0; k < span; ++k) {
                        auto& width = columnWidths[column + static_cast<std::size_t>(k)];
                        if (!width) {
                            width = share;
                        }
                    }
                }
                column += static_cast<std::size_t>(span);
            }
        }
    }
    if (table.gridColumns.size() == columnCount) {
        for (std::size_t k = 0; k < columnCount; ++k) {
            if (!columnWidths[k]) {
                columnWidths[k] = toUnits(table.gridColumns[k], 20);
            }
        }
    }
    for (const auto& width : columnWidths) {
        out += "<w:gridCol";
        appendAttribute(out, "w:w", width.value_or(defaultGridColumnTwips));
        out += "/>";
    }
    out += "</w:tblGrid>";

    for (const auto& row : table.rows) {
        // A row its file starts or ends short of the grid (w:gridBefore,
        // w:gridAfter) may come here filled out with blank cells, as a
        // window's table has a cell at every place: they are left out, so
        // that the row covers the grid as its file had it. Where cells with
        // content stand there, they are kept and the row says it covers
        // the whole grid.
        std::size_t cellCount = row.cells.size();
        const KeptProperties* rowKept = &row.keptProperties;
        KeptProperties rowKeptWhole;
        if (const std::size_t skipped = keptGridSkip(row.keptProperties)) {
            std::size_t covered = skipped;
            for (const auto& cell : row.cells)
                covered += static_cast<std::size_t>(spanOf(cell));
            while (covered > columnCount && cellCount > 0 && isBlank(row.cells[cellCount - 1])) {
                covered -= static_cast<std::size_t>(spanOf(row.cells[cellCount - 1]));
                --cellCount;
            }
            if (covered > columnCount) {
                cellCount = row.cells.size();
                rowKeptWhole = withoutGridSkip(row.keptProperties);
                rowKept = &rowKeptWhole;
            }
        }
        out += "<w:tr>";
        const std::size_t rowStart = out.size();
        out += "<w:trPr>";
        const std::size_t rowChildrenStart = out.size();
        if (row.height && row.height->points > 0) {
            out += "<w:trHeight";
            appendAttribute(out, "w:val", toUnits(row.height->points, 20));
            // Stated either way: readers differ on what its absence means.
            appendAttribute(out, "w:hRule", row.height->rule == RowHeight::Rule::exact ? "exact" : "atLeast");
            out += "/>";
        }
        if (row.isHeader)
            out += "<w:tblHeader/>";
        docx::insertKeptProperties(out, rowChildrenStart, docx::PropertyElement::row, *rowKept);
        if (out.size() == rowChildrenStart)
            out.resize(rowStart);
        else
            out += "</w:trPr>";
        for (const TableCell& cell : std::span(row.cells).first(cellCount)) {
            out += "<w:tc><w:tcPr>";
            const std::size_t cellChildrenStart = out.size();
            if (cell.width) {
                out += "<w:tcW";
                appendAttribute(out, "w:w", toUnits(*cell.width, 20));
                appendAttribute(out, "w:type", "dxa");
                out += "/>";
            } else if (cell.widthPercent) {
                out += "<w:tcW";
                appendAttribute(out, "w:w", toUnits(*cell.widthPercent, 50));
                appendAttribute(out, "w:type", "pct");
                out += "/>";
            }
            if (spanOf(cell) >= 2) {
                appendValElement(out, "w:gridSpan", spanOf(cell));
            }
            if (cell.verticalMerge == TableCell::VerticalMerge::restart) {
                appendValElement(out, "w:vMerge", "restart");
            } else if (cell.verticalMerge == TableCell::VerticalMerge::continues) {
                out += "<w:vMerge/>";
            }
            if (const BorderEdges& edges = cell.borders;
                edges.top || edges.left || edges.bottom || edges.right) {
                out += "<w:tcBorders>";
                if (edges.top)
                    appendBorderLine(out, "w:top", edges.top);
                if (edges.left)
                    appendBorderLine(out, "w:left", edges.left);
                if (edges.bottom)
                    appendBorderLine(out, "w:bottom", edges.bottom);
                if (edges.right)
                    appendBorderLine(out, "w:right", edges.right);
                out += "</w:tcBorders>";
            }
            if (isValidColor(cell.backgroundColor)) {
                appendShading(out, *cell.backgroundColor);
            }
            appendCellMargins(out, "w:tcMar", cell.margins);
            if (cell.verticalAlignment) {
                appendValElement(out, "w:vAlign",
                                 *cell.verticalAlignment == TableCell::VerticalAlignment::center   ? "center"
                                 : *cell.verticalAlignment == TableCell::VerticalAlignment::bottom ? "bottom"
                                                                                                   : "top");
            }
            docx::insertKeptProperties(out, cellChildrenStart, docx::PropertyElement::cell,
                                       cell.keptProperties);
            out += "</w:tcPr>";
            endListContext();
            // A cell, like every story, ends with a paragraph.
            bool endsWithParagraph = false;
            for (const CellContent& item : cellContent(cell)) {
                endsWithParagraph = std::holds_alternative<const Paragraph*>(item);
                if (endsWithParagraph) {
                    appendParagraph(out, *std::get<const Paragraph*>(item));
                } else {
                    endListContext();
                    appendTable(out, *std::get<const DocTable*>(item));
                    endListContext();
                }
            }
            endListContext();
            if (!endsWithParagraph) {
                out += "<w:p></w:p>";
            }
            out += "</w:tc>";
        }
        out += "</w:tr>";
    }
    out += "</w:tbl>";
}

} // namespace tarno
