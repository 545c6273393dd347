/*
 * Works out which conditional formats of a table style reach a cell and what they give it.
 * DocxTableLook::from reads the table's switches; docxCellConditionals sets them against a cell's
 * place and lists the formats that apply, weakest first. docxCellTableStyle and docxCellLook then
 * lay that list over the style's own values, the first for paragraph and run formatting, the
 * second for fill and vertical alignment. applyDocxTableLook does the latter for a whole table, so
 * it needs all rows and cells to be in place.
 */
#include "TarnoEngine/DocxTableLook.h"

#include "TarnoEngine/DocxValues.h"

#include <algorithm>
#include <charconv>

namespace tarno {

namespace {

// The bits of w:tblLook's w:val, for files that give no attributes.
constexpr unsigned firstRowBit = 0x0020;
constexpr unsigned lastRowBit = 0x0040;
constexpr unsigned firstColumnBit = 0x0080;
constexpr unsigned lastColumnBit = 0x0100;
// The two band bits turn bands off when set, the reverse of the four above. 0x04A0 thus means
// first row, first column, row bands and no column bands.
constexpr unsigned noRowBandsBit = 0x0200;
constexpr unsigned noColumnBandsBit = 0x0400;

// Which band of alternate rows (or columns) `index` falls in: the first
// (odd) or the second (even). Counted from `first`, the first of them, in
// bands of `size`; none outside [first, last].
std::optional<bool> inFirstBand(int index, int first, int last, int size)
{
    if (index < first || index > last)
        return std::nullopt;
    // The max keeps a band size of 0 or less from dividing by zero. With `first` 1 and `size` 2,
    // rows 1 and 2 are in the first band, rows 3 and 4 in the second.
    return ((index - first) / std::max(size, 1)) % 2 == 0;
}

} // namespace

DocxTableLook DocxTableLook::from(const XmlAttributes& attributes)
{
    DocxTableLook look;
    // Keeps an absent attribute apart from one that says off, since only an absent one may fall
    // back to the bits.
    const auto flag = [&](const char* name, const char* prefixed) -> std::optional<bool> {
        const auto value = attributes.value(name, prefixed);
        return value ? std::optional<bool>(docx::isOn(value)) : std::nullopt;
    };
    const auto firstRow = flag("firstRow", "w:firstRow");
    const auto lastRow = flag("lastRow", "w:lastRow");
    const auto firstColumn = flag("firstColumn", "w:firstColumn");
    const auto lastColumn = flag("lastColumn", "w:lastColumn");
    const auto noRowBands = flag("noHBand", "w:noHBand");
    const auto noColumnBands = flag("noVBand", "w:noVBand");
    unsigned bits = 0;
    bool hasBits = false;
    if (const auto val = attributes.value("val", "w:val")) {
        // When no digits can be read, `hasBits` stays false and the defaults hold. A readable
        // value of 0 counts as stated and turns the four first and last switches off.
        hasBits = std::from_chars(val->data(), val->data() + val->size(), bits, 16).ec == std::errc();
    }
    // Each switch is settled by itself: its own attribute first, then its bit, then the default.
    const auto take = [&](const std::optional<bool>& stated, unsigned bit, bool fallback) {
        if (stated)
            return *stated;
        return hasBits ? (bits & bit) != 0 : fallback;
    };
    look.firstRow = take(firstRow, firstRowBit, look.firstRow);
    look.lastRow = take(lastRow, lastRowBit, look.lastRow);
    look.firstColumn = take(firstColumn, firstColumnBit, look.firstColumn);
    look.lastColumn = take(lastColumn, lastColumnBit, look.lastColumn);
    // The file states the absence of bands, so the default is negated going in and the result
    // coming out; with nothing stated the default survives.
    look.rowBands = !take(noRowBands, noRowBandsBit, !look.rowBands);
    look.columnBands = !take(noColumnBands, noColumnBandsBit, !look.columnBands);
    return look;
}

std::vector<const DocxTableConditional*>
docxCellConditionals(const ParsedStyle& style, const DocxTableLook& look, const DocxCellPlace& place)
{
    using Condition = DocxTableCondition;
    // A count of 0 means not known yet, and then no cell counts as being in the last row.
    const bool rowsKnown = place.rows > 0;
    const bool columnsKnown = place.columns > 0;
    const bool isFirstRow = look.firstRow && place.row == 0;
    const bool isLastRow = look.lastRow && rowsKnown && place.row == place.rows - 1;
    const bool isFirstColumn = look.firstColumn && place.column == 0;
    // A spanning cell is in the last column when its far end is: column 2 with span 2 ends a table
    // of 4 columns.
    const bool isLastColumn =
        look.lastColumn && columnsKnown && place.column + std::max(place.columnSpan, 1) == place.columns;

    std::array<bool, std::size_t(Condition::count)> applies{};
    const auto set = [&applies](Condition condition, bool on) { applies[std::size_t(condition)] = on; };
    // The header and total rows and the first and last columns take no
    // part in the bands.
    if (look.columnBands && !isFirstColumn && !isLastColumn) {
        // While the count is unknown the cell's own column serves as the end, so the upper limit
        // turns nothing away.
        const int last = columnsKnown ? place.columns - 1 - (look.lastColumn ? 1 : 0) : place.column;
        if (const auto first =
                inFirstBand(place.column, look.firstColumn ? 1 : 0, last, style.columnBandSize.value_or(1))) {
            set(*first ? Condition::band1Vert : Condition::band2Vert, true);
        }
    }
    // A total row is known only once the table has been read: till then
    // every row after the header counts as one of the bands.
    if (look.rowBands && !isFirstRow && !isLastRow) {
        // With 6 rows, a header and a total row, the bands cover rows 1 to 4.
        const int last = rowsKnown ? place.rows - 1 - (look.lastRow ? 1 : 0) : place.row;
        if (const auto first =
                inFirstBand(place.row, look.firstRow ? 1 : 0, last, style.rowBandSize.value_or(1))) {
            set(*first ? Condition::band1Horz : Condition::band2Horz, true);
        }
    }
    set(Condition::firstCol, isFirstColumn);
    set(Condition::lastCol, isLastColumn);
    set(Condition::firstRow, isFirstRow);
    set(Condition::lastRow, isLastRow);
    set(Condition::nwCell, isFirstRow && isFirstColumn);
    set(Condition::neCell, isFirstRow && isLastColumn);
    set(Condition::swCell, isLastRow && isFirstColumn);
    set(Condition::seCell, isLastRow && isLastColumn);

    std::vector<const DocxTableConditional*> applied;
    // The enum's order is the order of precedence, so corner formats come last and win. The
    // pointers reach into the style's conditionals and must not outlive them.
    for (std::size_t k = 0; k < applies.size(); ++k) {
        const DocxTableConditional* conditional = style.conditional(DocxTableCondition(k));
        if (applies[k] && conditional)
            applied.push_back(conditional);
    }
    return applied;
}

ParsedStyle docxCellTableStyle(const ParsedStyle& style,
                               const std::vector<const DocxTableConditional*>& applied)
{
    // Only the three members set below are filled; the rest of the result keeps its defaults.
    ParsedStyle cell;
    cell.paragraph = style.paragraph;
    cell.characterStyle = style.characterStyle;
    cell.complexScript = style.complexScript;
    for (const DocxTableConditional* conditional : applied) {
        // inheritFrom fills only what is open, so the stronger format is copied and takes the
        // result so far as its base. Doing it the other way round would let the weaker one win.
        DocxParagraphProperties over = conditional->paragraph;
        over.inheritFrom(cell.paragraph);
        cell.paragraph = std::move(over);
        conditional->run.applyTo(cell.characterStyle);
    }
    return cell;
}

DocxCellLook docxCellLook(const ParsedStyle& style, const std::vector<const DocxTableConditional*>& applied)
{
    DocxCellLook look = style.cellLook;
    for (const DocxTableConditional* conditional : applied) {
        DocxCellLook over = conditional->cell;
        over.inheritFrom(look);
        look = over;
    }
    return look;
}

void applyDocxTableLook(DocTable& table, const ParsedStyle& style, const DocxTableLook& tableLook,
                        const std::vector<std::vector<bool>>& statesFill)
{
    const int rows = static_cast<int>(table.rows.size());
    // Rows may cover more columns than the grid lists, so the widest of them all decides where the
    // last column is.
    int columns = static_cast<int>(table.gridColumns.size());
    for (const TableRow& row : table.rows) {
        int covered = 0;
        for (const TableCell& cell : row.cells)
            covered += std::max(cell.columnSpan, 1);
        columns = std::max(columns, covered);
    }
    for (int r = 0; r < rows; ++r) {
        TableRow& row = table.rows[std::size_t(r)];
        int column = 0;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            TableCell& cell = row.cells[i];
            // `column` is the grid position, which runs ahead of the index `i` once a cell spans
            // several columns.
            const DocxCellPlace place{r, column, cell.columnSpan, rows, columns};
            column += std::max(cell.columnSpan, 1);
            const DocxCellLook look = docxCellLook(style, docxCellConditionals(style, tableLook, place));
            // `statesFill` goes by row and cell index, not grid column; a missing entry counts as
            // no fill stated.
            const bool ownFill = std::size_t(r) < statesFill.size() &&
                                 i < statesFill[std::size_t(r)].size() && statesFill[std::size_t(r)][i];
            // A cell that states its own fill keeps what it has, even if that is no colour.
            if (!ownFill && look.fill && *look.fill != "auto")
                cell.backgroundColor = look.fill;
            if (!cell.verticalAlignment)
                cell.verticalAlignment = look.verticalAlignment;
        }
    }
}

} // namespace tarno
