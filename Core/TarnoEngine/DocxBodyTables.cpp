#include "TarnoEngine/DocxBodyHandler.h"

#include "TarnoEngine/DocxValues.h"
#include "TarnoEngine/TableBorders.h"

#include <algorithm>

namespace tarno::docxbody {

// Tables. A table in the body or directly in a cell has rows and cells
// of its own, down to maxTableNesting levels; a table in a text box or
// deeper is flattened: its paragraphs join the enclosing cell or
// paragraph.

void BodyHandler::tableElement(Element element, const XmlAttributes& attributes)
{
    if (element == Element::tbl) {
        const bool nestable = m_tables.empty() || (m_tables.back().cell && m_tables.size() < maxTableNesting);
        if (!m_frames.empty() || m_flatTableDepth > 0 || !nestable) {
            ++m_flatTableDepth;
        } else {
            placeCarry(m_tables.empty() ? m_bodyCarry : m_tables.back().cellCarry);
            m_tables.emplace_back();
        }
        return;
    }
    if (!structuralTableOpen())
        return;
    const auto val = attributes.value("val", "w:val");
    auto& open = m_tables.back();
    auto& table = open.table;
    auto& row = open.row;
    auto& cell = open.cell;
    switch (element) {
    case Element::tblStyle:
        if (!row && val)
            open.styleId = std::string(*val);
        break;
    case Element::tr:
        row = TableRow{};
        open.rowDeleted = false;
        open.rowBorders = BorderEdges{};
        break;
    case Element::tc:
        cell = TableCell{};
        open.cellStatesFill = false;
        open.cellStyle.reset();
        break;
    case Element::vAlign:
        if (cell && isOpen(Element::tcPr))
            cell->verticalAlignment = docxCellVerticalAlignment(val);
        break;
    case Element::tblLook:
        // w:tblPr's own, not a row's exceptions (w:tblPrEx).
        if (!row && isOpen(Element::tblPr))
            open.look = DocxTableLook::from(attributes);
        break;
    case Element::tcW:
        if (cell)
            readWidth(attributes, cell->width, cell->widthPercent);
        break;
    case Element::tblW:
        if (!row)
            readWidth(attributes, table.width, table.widthPercent);
        break;
    case Element::tblInd:
        if (!row) {
            std::optional<double> indent;
            std::optional<double> percent;
            readWidth(attributes, indent, percent);
            table.indent = indent.value_or(0);
        }
        break;
    case Element::bidiVisual:
        if (!row && isOpen(Element::tblPr))
            table.isRightToLeft = docx::isOn(val);
        break;
    case Element::jc:
        // w:tblPr's own, not a row's exceptions (w:tblPrEx).
        if (!row && isOpen(Element::tblPr)) {
            if (const auto alignment = docxTableAlignment(val))
                open.ownAlignment = alignment;
        }
        break;
    case Element::gridCol:
        // As many as the file gives: each costs its markup, which the read
        // budget bounds.
        if (!row) {
            const auto text = attributes.value("w", "w:w");
            const auto twips = text ? docx::parseDecimal(*text) : std::nullopt;
            table.gridColumns.push_back(std::clamp(twips.value_or(0) / 20, 0.0, docx::maxImageExtentPoints));
        }
        break;
    case Element::vMerge:
        if (cell) {
            cell->verticalMerge =
                val == "restart" ? TableCell::VerticalMerge::restart : TableCell::VerticalMerge::continues;
        }
        break;
    case Element::gridSpan:
        if (auto span = val ? docx::parseInteger(*val) : std::nullopt; span && *span >= 2 && cell)
            cell->columnSpan = static_cast<int>(std::min(*span, docx::maxGridSpan));
        break;
    case Element::tblHeader:
        // A row's own, not a row's exceptions'.
        if (row && !cell && isOpen(Element::trPr))
            row->isHeader = docx::isOn(val);
        break;
    case Element::trHeight:
        // A row's own, not a cell's; "auto" leaves it to its content.
        if (row && !cell && isOpen(Element::trPr)) {
            const auto rule = attributes.value("hRule", "w:hRule").value_or("atLeast");
            const auto twips = val ? docx::parseDecimal(*val) : std::nullopt;
            if (twips && *twips > 0 && rule != "auto")
                row->height = RowHeight{std::min(*twips / 20, docx::maxImageExtentPoints),
                                        rule == "exact" ? RowHeight::Rule::exact : RowHeight::Rule::atLeast};
        }
        break;
    default:
        break;
    }
}

// A w:tcW or w:tblW by its w:type: dxa (the default) in twentieths of a
// point, pct in fiftieths of a percent or as "N%"; auto and nil state no
// width, so the column takes its share of what is left.
void BodyHandler::readWidth(const XmlAttributes& attributes, std::optional<double>& points,
                            std::optional<double>& percent)
{
    const auto text = attributes.value("w", "w:w");
    if (!text)
        return;
    const auto type = attributes.value("type", "w:type").value_or("dxa");
    std::string_view value = *text;
    if (type == "pct" || value.ends_with('%')) {
        const bool literal = value.ends_with('%');
        if (literal)
            value.remove_suffix(1);
        if (const auto number = docx::parseDecimal(value); number && *number > 0)
            percent = std::min(literal ? *number : *number / 50, 100.0);
    } else if (type == "dxa") {
        if (const auto number = docx::parseDecimal(value); number && *number > 0)
            points = std::min(*number / 20, docx::maxImageExtentPoints);
    }
}

// The style whose looks a table shows: the one it names, else the
// document's default table style.
const ParsedStyle* BodyHandler::lookStyle(const std::optional<std::string>& styleId) const
{
    const auto named = styleId ? m_context.styles.find(*styleId) : m_context.styles.end();
    if (named != m_context.styles.end())
        return &named->second;
    if (styleId || !m_context.defaults || !m_context.defaults->tableStyleId)
        return nullptr;
    const auto fallback = m_context.styles.find(*m_context.defaults->tableStyleId);
    return fallback == m_context.styles.end() ? nullptr : &fallback->second;
}

BorderEdges BodyHandler::tableBorders(const std::optional<std::string>& styleId, const BorderEdges& own) const
{
    BorderEdges edges;
    const auto style = styleId ? m_context.styles.find(*styleId) : m_context.styles.end();
    if (style != m_context.styles.end())
        edges = style->second.tableBorders;
    else if (m_context.defaults)
        edges = m_context.defaults->tableBorders;
    for (auto member : {&BorderEdges::top, &BorderEdges::left, &BorderEdges::bottom, &BorderEdges::right,
                        &BorderEdges::insideH, &BorderEdges::insideV}) {
        if (own.*member)
            edges.*member = own.*member;
        // At the table's level no line and a line of none are the same.
        if (edges.*member && !(edges.*member)->visible())
            (edges.*member).reset();
    }
    return edges;
}

CellMargins BodyHandler::cellMargins(const std::optional<std::string>& styleId, const CellMargins& own) const
{
    CellMargins margins;
    const auto style = styleId ? m_context.styles.find(*styleId) : m_context.styles.end();
    if (style != m_context.styles.end())
        margins = style->second.cellMargins;
    else if (m_context.defaults)
        margins = m_context.defaults->cellMargins;
    const CellMargins format = docxDefaultCellMargins();
    for (auto member : {&CellMargins::top, &CellMargins::left, &CellMargins::bottom, &CellMargins::right}) {
        if (own.*member)
            margins.*member = own.*member;
        if (!(margins.*member))
            margins.*member = format.*member;
    }
    return margins;
}

DocTable::Alignment BodyHandler::tableAlignment(const std::optional<std::string>& styleId,
                                                const std::optional<DocTable::Alignment>& own) const
{
    if (own)
        return *own;
    const auto style = styleId ? m_context.styles.find(*styleId) : m_context.styles.end();
    const std::optional<DocTable::Alignment> inherited =
        style != m_context.styles.end() ? style->second.tableAlignment
        : m_context.defaults            ? m_context.defaults->tableAlignment
                                        : std::nullopt;
    return inherited.value_or(DocTable::Alignment::left);
}

void BodyHandler::endTableElement(Element element)
{
    if (element == Element::tbl) {
        if (m_flatTableDepth > 0) {
            --m_flatTableDepth;
        } else if (!m_tables.empty()) {
            DocTable table = std::move(m_tables.back().table);
            table.rows.shrink_to_fit();
            table.borders = tableBorders(m_tables.back().styleId, m_tables.back().ownBorders);
            table.hasBorders = showsBorders(table);
            table.cellMargins = cellMargins(m_tables.back().styleId, m_tables.back().ownMargins);
            table.alignment = tableAlignment(m_tables.back().styleId, m_tables.back().ownAlignment);
            if (const ParsedStyle* style = lookStyle(m_tables.back().styleId))
                applyDocxTableLook(table, *style, m_tables.back().look, m_tables.back().statesFill);
            // The model measures to the table's edge, so such a table stands
            // out into the margin by its first cell's room.
            if (m_context.defaults && m_context.defaults->tableIndentToText &&
                table.alignment == DocTable::Alignment::left)
                table.indent -= docxFirstCellTextInset(table);
            m_tables.pop_back();
            if (m_tables.empty()) {
                m_result.blocks.emplace_back(std::move(table));
            } else if (auto& cell = openCell()) {
                const std::size_t before = cell->paragraphs.size();
                cell->nestedTables.push_back(NestedTable{before, std::move(table)});
            }
        }
        return;
    }
    if (!structuralTableOpen())
        return;
    auto& open = m_tables.back();
    if (element == Element::tc) {
        placeCarry(open.cellCarry);
        if (open.cell && open.row) {
            // The office suite draws a row's exception edges round every
            // cell of the row, the lines between its cells included; the
            // lines between rows and columns it states go unused.
            BorderEdges& own = open.cell->borders;
            for (auto side :
                 {&BorderEdges::top, &BorderEdges::left, &BorderEdges::bottom, &BorderEdges::right}) {
                if (!(own.*side))
                    own.*side = open.rowBorders.*side;
            }
            open.cell->paragraphs.shrink_to_fit();
            open.row->cells.push_back(std::move(*open.cell));
            open.rowStatesFill.push_back(open.cellStatesFill);
        }
        open.cell.reset();
        open.cellStyle.reset();
    } else if (element == Element::tr) {
        if (open.row && !open.rowDeleted) {
            open.row->cells.shrink_to_fit();
            open.table.rows.push_back(std::move(*open.row));
            open.statesFill.push_back(std::move(open.rowStatesFill));
        }
        open.rowStatesFill.clear();
        open.row.reset();
        open.rowDeleted = false;
    }
}

} // namespace tarno::docxbody
