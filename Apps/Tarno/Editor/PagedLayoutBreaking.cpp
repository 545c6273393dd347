// Breaking a block's text into lines and a table into its cells' lines,
// before any of it is placed on a page.
#include "Editor/PagedLayout.h"

#include "Document/Text/NeighbourSpacing.h"
#include "Document/Text/StyleFontValue.h"
#include "Document/Text/TabStopValues.h"
#include "Document/Text/TableCellBorders.h"
#include "Document/Text/TextAttributes.h"
#include "Editor/BorderLinePainting.h"
#include "Editor/FontLineHeight.h"
#include "Editor/ParagraphDecoration.h"
#include "Platform/CellVerticalAlignment.h"
#include "Platform/TableRowHeight.h"
#include "Platform/TextPropertyIds.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QStyle>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <optional>
#include <tuple>

// Exported by QtGui: the dpi that QTextEngine scales tab positions against.
Q_GUI_EXPORT int qt_defaultDpiY();

namespace tarno {

namespace {

// Default distance between tab stops: half an inch.
constexpr qreal defaultTabPoints = 36;
// Qt breaks a line where the ink of its last letter ends, a point or so past
// its advance, and rounds a tab stop's place: text set against a right stop
// at the margin, where the file puts it, would go to a line of its own.
constexpr qreal tabbedTextRoom = 2;

bool isBreakChar(QChar c)
{
    return c == QChar(0x0C) || c == QChar(0x1D);
}

bool isSpaceChar(QChar c)
{
    return c == u' ' || c == u'\t' || c == QChar(0x00A0);
}

// What each run of the block's fonts adds to a single line of it, by
// position in the block.
struct FontExtras
{
    explicit FontExtras(const QTextBlock& block)
    {
        const QFont base = block.document()->defaultFont();
        const LineGap gap = lineGapOf(block.blockFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid()) {
                runs.push_back({fragment.position() - block.position(), fragment.length(),
                                singleLineExtra(fragment.charFormat().font().resolve(base), gap)});
            }
        }
        if (runs.empty())
            runs.push_back({0, 1, singleLineExtra(block.charFormat().font().resolve(base), gap)});
    }
    // The largest over the runs the line's text touches. The runs are in
    // text order: a line looks only at its own, so the lines of a long
    // paragraph of many runs cost no more each than those of a short one.
    qreal of(const QTextLine& line) const
    {
        const int start = line.textStart();
        const int end = start + std::max(1, line.textLength());
        std::optional<qreal> largest;
        auto run = std::partition_point(runs.begin(), runs.end(),
                                        [&](const Run& r) { return r.start + r.length <= start; });
        for (; run != runs.end() && run->start < end; ++run)
            largest = std::max(largest.value_or(run->extra), run->extra);
        return largest.value_or(runs.back().extra);
    }
    struct Run
    {
        int start = 0;
        int length = 0;
        qreal extra = 0;
    };
    std::vector<Run> runs;
};

} // namespace

namespace {

// Marks the formats this layout adds to a block's own, so that it replaces
// only those and keeps what the editing control added (a preedit's).
constexpr int hiddenBreakProperty = TextPropertyId::hiddenBreak;

// A section break is kept in the text for saving but shows nothing: its
// glyph, a missing-glyph box in every face, is made transparent and as
// narrow as Qt sets it. Alone in its paragraph it keeps its size, which
// gives the empty line its height and the caret its size; beside text it
// is made tiny, so that it takes no width.
void hideSectionBreaks(QTextLayout& layout, const QString& text)
{
    QList<QTextLayout::FormatRange> formats = layout.formats();
    const auto ours = [](const QTextLayout::FormatRange& range) {
        return range.format.hasProperty(hiddenBreakProperty);
    };
    const bool had = std::any_of(formats.begin(), formats.end(), ours);
    formats.removeIf(ours);
    const bool alone = std::all_of(text.begin(), text.end(), [](QChar c) {
        return c == QChar(0x1D) || c == QChar(0x0C) || c.isSpace();
    });
    QTextCharFormat hidden;
    hidden.setProperty(hiddenBreakProperty, true);
    hidden.setForeground(QColor(0, 0, 0, 0));
    hidden.setFontStretch(1);
    if (!alone)
        hidden.setFontPointSize(0.01);
    bool any = false;
    for (qsizetype k = text.indexOf(QChar(0x1D)); k >= 0; k = text.indexOf(QChar(0x1D), k + 1)) {
        formats.append({int(k), 1, hidden});
        any = true;
    }
    if (any || had)
        layout.setFormats(formats);
}

constexpr int fractionalSizeProperty = TextPropertyId::fractionalSize;

// Qt sets a face at a whole number of device pixels, which on the point
// device is a whole point: 10.5-point text would be as wide as 11-point
// text and wrap sooner than in its file. Its advances are scaled back to
// its own size. Only text Qt sets larger is scaled: widening letters would
// part those of joined scripts, and a run that spaces its letters itself
// keeps Qt's.
void keepFractionalSizes(QTextLayout& layout, const QTextBlock& block)
{
    QList<QTextLayout::FormatRange> formats = layout.formats();
    const auto ours = [](const QTextLayout::FormatRange& range) {
        return range.format.hasProperty(fractionalSizeProperty);
    };
    const bool had = std::any_of(formats.begin(), formats.end(), ours);
    formats.removeIf(ours);
    bool any = false;
    const QFont base = block.document()->defaultFont();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat charFormat = fragment.charFormat();
        if (!fragment.isValid() || charFormat.hasProperty(QTextFormat::FontLetterSpacing) ||
            charFormat.hasProperty(QTextFormat::FontPixelSize))
            continue;
        const qreal size = charFormat.hasProperty(QTextFormat::FontPointSize) ? charFormat.fontPointSize()
                                                                              : base.pointSizeF();
        const qreal whole = std::round(size);
        if (!(size > 0) || whole - size < 1e-3)
            continue;
        QTextCharFormat scaled;
        scaled.setProperty(fractionalSizeProperty, true);
        scaled.setFontLetterSpacingType(QFont::PercentageSpacing);
        scaled.setFontLetterSpacing(100 * size / whole);
        formats.append({fragment.position() - block.position(), fragment.length(), scaled});
        any = true;
    }
    if (any || had)
        layout.setFormats(formats);
}

// A line set on a line grid: it takes the fewest whole pitches that hold
// its single height, its text in their middle. Proportional spacing of
// more than single widens it by its share of those pitches, but for the
// paragraph's last line, which it widens by its share of the single height
// only; exact and minimum heights give way to the grid.
struct GridLine
{
    qreal single = 0;
    qreal pitch = 0;
    QTextBlockFormat format;

    qreal whole() const { return std::max<qreal>(1, std::ceil(single / pitch - 1e-6)) * pitch; }
    qreal height(bool lastOfParagraph) const
    {
        const bool proportional = format.lineHeightType() == QTextBlockFormat::ProportionalHeight;
        // Whole percents, as the files keep them.
        const qreal percent = proportional ? std::max<qreal>(100, std::round(format.lineHeight())) : 100;
        const qreal extra = (lastOfParagraph ? single : whole()) * (percent - 100) / 100;
        // Whole twentieths of a point, cut, as office documents keep them.
        return whole() + std::floor(extra * 20 + 1e-6) / 20;
    }
    qreal drop() const { return (whole() - single) / 2; }
};

// The height of a single line of the font at a position of the block, as
// laid out on `device`.
qreal naturalHeight(const QTextBlock& block, int at, QPaintDevice* device)
{
    QFont font = block.charFormat().font();
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() - block.position() <= at &&
            at < fragment.position() - block.position() + fragment.length()) {
            font = fragment.charFormat().font();
            break;
        }
    }
    const QFontMetricsF metrics(QFont(font.resolve(block.document()->defaultFont()), device));
    return metrics.ascent() + metrics.descent();
}

// Whether [start, start + length) of the text holds spaces or tabs and
// nothing else but line breaks.
bool blankLine(const QString& text, int start, int length)
{
    bool blank = false;
    for (int k = start; k < start + length && k < text.size(); ++k) {
        if (text[k] == u' ' || text[k] == u'\t')
            blank = true;
        else if (text[k] != QChar::LineSeparator)
            return false;
    }
    return blank;
}

// Whether the paragraph's mark and every character of it are hidden.
bool hiddenParagraph(const QTextBlock& block)
{
    if (!boolValue(block.charFormat(), TextKeys::hiddenText))
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!boolValue(it.fragment().charFormat(), TextKeys::hiddenText))
            return false;
    }
    return true;
}

// How far across a line a cell states at one of its edges reaches; 0 for
// none, and for an edge it leaves to its table's grid.
qreal statedLineSpan(const QTextTableCellFormat& format, QTextFormat::Property width,
                     QTextFormat::Property style)
{
    if (!format.hasProperty(width))
        return 0;
    const int lineStyle =
        format.hasProperty(style) ? format.intProperty(style) : int(QTextFrameFormat::BorderStyle_Solid);
    const qreal points = format.doubleProperty(width);
    if (!(points > 0) || lineStyle == QTextFrameFormat::BorderStyle_None)
        return 0;
    return borderLineSpan(cellLineStyle(lineStyle), points);
}

// The widest line its cells state at each edge between rows, the table's
// top first and its bottom last: one more than it has rows.
std::vector<qreal> rowLineSpans(const QTextTable& table)
{
    const int rows = table.rows();
    std::vector<qreal> spans(std::size_t(rows) + 1, 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < table.columns(); ++c) {
            const QTextTableCell cell = table.cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c)
                continue;
            const QTextTableCellFormat format = cell.format().toTableCellFormat();
            qreal& above = spans[std::size_t(r)];
            above = std::max(above, statedLineSpan(format, QTextFormat::TableCellTopBorder,
                                                   QTextFormat::TableCellTopBorderStyle));
            qreal& below = spans[std::size_t(std::min(rows, r + std::max(1, cell.rowSpan())))];
            below = std::max(below, statedLineSpan(format, QTextFormat::TableCellBottomBorder,
                                                   QTextFormat::TableCellBottomBorderStyle));
        }
    }
    return spans;
}

} // namespace

PagedLayout::BlockLines PagedLayout::breakBlock(const QTextBlock& block, qreal left, qreal width,
                                                bool honourBreaks, int section, std::optional<qreal> pitch,
                                                const LineBands& bands)
{
    BlockLines result;
    result.block = block;
    result.areaLeft = left;
    result.areaWidth = width;
    if (!bands.empty())
        result.wrapping = std::make_shared<Wrapping>(Wrapping{{}, {}, bands, {}});
    const QTextBlockFormat format = block.blockFormat();
    const ParagraphDecoration decoration = paragraphDecoration(format);
    const NeighbourSpacing spacing = neighbourSpacing(block);
    // Only a paragraph with borders of its own may be framed with a neighbour.
    const bool bordered = decoration.top || decoration.left || decoration.bottom || decoration.right;
    result.topMargin =
        spacing.before + (bordered && bordersJoin(block.previous(), block) ? 0 : decoration.topRoom());
    result.bottomMargin =
        spacing.after + (bordered && bordersJoin(block, block.next()) ? 0 : decoration.bottomRoom());

    // QTextEngine scales tab positions by device dpi / qt_defaultDpiY(), so
    // hand them over in those units to land on whole points.
    const qreal tabScale = qt_defaultDpiY() / 72.0;
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(block.textDirection());
    option.setAlignment(QStyle::visualAlignment(block.textDirection(), format.alignment()));
    option.setTabStopDistance(defaultTabPoints * tabScale);
    const QString text = block.text();
    const qreal indent = format.textIndent();
    const bool indentedTabs = tabsCountFromFirstLine(text, indent, text.size());
    option.setTabs(tabsFromLineStart(format.tabPositions(), indentedTabs ? indent : 0, tabScale));
    const QList<QTextOption::Tab> stops = option.tabs();
    const bool alignedTabs = std::any_of(stops.begin(), stops.end(), [](const QTextOption::Tab& tab) {
        return tab.type != QTextOption::LeftTab;
    });

    const FontExtras extras(block);
    // A line of nothing but spaces is as tall as its paragraph's style's
    // face, whatever face the spaces have.
    std::optional<QFont> blankFont = blockStyleFont(format);
    if (blankFont)
        blankFont = blankFont->resolve(document()->defaultFont());
    const bool offGrid = boolValue(format, TextKeys::offLineGrid);
    // The empty block Qt keeps before a table that opens the text is no
    // paragraph of the document: the table starts at the top of the page.
    result.hidden = hiddenParagraph(block);
    const bool placeholder = result.hidden || (block.blockNumber() == 0 && text.isEmpty() &&
                                               boolValue(format, TextKeys::frameSeparator));
    if (result.hidden) {
        result.topMargin = 0;
        result.bottomMargin = 0;
    }

    QTextLayout* layout = block.layout();
    layout->setTextOption(option);
    layout->setPosition(QPointF(0, 0));
    hideSectionBreaks(*layout, text);
    keepFractionalSizes(*layout, block);
    const bool rtl = block.textDirection() == Qt::RightToLeft;

    // The U+000C a paragraph that starts a page opens with is no break of
    // its text: the placing decides whether it takes a page.
    const bool startsPage =
        honourBreaks && boolValue(format, TextKeys::startsPage) && text.startsWith(QChar(0x0C));
    const auto takeStartOfPage = [](LineInfo& info) {
        if (info.leadingBreaks > 0 && info.leadingStart == 0) {
            --info.leadingBreaks;
            info.leadingStart = 1;
        } else if (info.trailingBreaks > 0 && info.trailingStart == 0) {
            --info.trailingBreaks;
            info.trailingStart = 1;
        } else {
            return;
        }
        info.startsPage = true;
    };

    auto countBreaks = [&](int from, int to, bool* section) {
        int n = 0;
        for (int k = from; k < to && k < text.size(); ++k) {
            if (isBreakChar(text[k])) {
                ++n;
                *section = *section || text[k] == QChar(0x1D);
            }
        }
        return n;
    };

    // Fills the line within `lineWidth` and finds the breaks it holds.
    const auto fitLine = [&](QTextLine& line, qreal lineWidth) {
        line.setLineWidth(lineWidth);
        if (alignedTabs && line.textStart() + line.textLength() < text.size() &&
            QStringView(text).mid(line.textStart(), line.textLength()).contains(u'\t')) {
            // The text after a stop fits when measured by its advances:
            // it stays on the line, though the ink of its last letter
            // (slanted or emboldened by the font system, as a table of
            // contents' page number may be) reaches past the margin.
            line.setLineWidth(lineWidth * 2);
            const int end = line.textStart() + line.textLength();
            const bool wholeSegment =
                end >= text.size() || text[end] == u'\t' || text[end] == QChar::LineSeparator;
            const qreal advances = rtl ? line.naturalTextWidth() : line.cursorToX(end) - line.x();
            const qreal ink = line.naturalTextWidth();
            if (wholeSegment && advances <= lineWidth + tabbedTextRoom) {
                line.setLineWidth(std::max(lineWidth + tabbedTextRoom, ink + tabbedTextRoom));
                if (line.textStart() + line.textLength() != end)
                    line.setLineWidth(lineWidth);
            } else {
                line.setLineWidth(lineWidth);
            }
        }
        LineInfo info;
        if (honourBreaks) {
            const int s = line.textStart();
            int e = s + line.textLength();
            int k = s;
            while (k < e && !isBreakChar(text[k])) {
                ++k;
            }
            if (k < e) {
                int firstCut = k;
                if (k == s) {
                    // Qt keeps a printable character on every line, so a
                    // break that starts a line cannot be split off: the line
                    // itself moves to the next page.
                    int run = s;
                    while (run < e && (isBreakChar(text[run]) || isSpaceChar(text[run]))) {
                        ++run;
                    }
                    if (run < e) {
                        info.leadingBreaks = countBreaks(s, run, &info.leadingSection);
                        info.leadingStart = s;
                        info.leadingEnd = run;
                        firstCut = run;
                        while (firstCut < e && !isBreakChar(text[firstCut])) {
                            ++firstCut;
                        }
                    }
                }
                if (firstCut < e) {
                    if (firstCut + 1 < e) {
                        line.setNumColumns(firstCut + 1 - s, lineWidth);
                        e = s + line.textLength();
                    }
                    info.trailingBreaks = countBreaks(firstCut, e, &info.trailingSection);
                    info.trailingStart = firstCut;
                    info.trailingEnd = e;
                }
            }
            if (startsPage && s == 0)
                takeStartOfPage(info);
        }
        return info;
    };
    const auto layOut = [&] {
        result.lines.clear();
        // A section break inside the block sets the lines after it in its
        // section's text area.
        SectionInfo lineSection = section >= 0 ? m_sections[std::size_t(section)] : SectionInfo{};
        qreal lineLeft = left;
        qreal lineArea = width;
        std::optional<qreal> linePitch = section >= 0 ? lineSection.body.gridPitch() : pitch;
        const auto sectionsOf = [&](int from, int to) {
            for (int k = from; k < to && k < text.size(); ++k) {
                if (text[k] != QChar(0x1D))
                    continue;
                lineSection = sectionStartedAt(block.position() + k, lineSection);
                std::tie(lineLeft, lineArea) = textArea(lineSection.body, format);
                linePitch = lineSection.body.gridPitch();
            }
        };
        // The last line set on a grid, whose spacing is its own.
        std::optional<GridLine> lastOnGrid;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid()) {
                break;
            }
            const bool firstLine = result.lines.empty();
            const qreal lineIndent = firstLine ? indent : 0;
            const std::size_t index = result.lines.size();
            const std::optional<LineBand> band = index < bands.size() ? bands[index] : std::nullopt;
            qreal bandLeft = band ? band->left : lineLeft;
            LineInfo info = fitLine(line, std::max<qreal>(1, (band ? band->width : lineArea) - lineIndent));
            // A line that opens with a section break moves to that section's
            // first page: it is set in that section's text area.
            if (section >= 0 && info.leadingSection) {
                sectionsOf(info.leadingStart, info.leadingEnd);
                if (!band) {
                    bandLeft = lineLeft;
                    info = fitLine(line, std::max<qreal>(1, lineArea - lineIndent));
                }
            }
            const qreal x = rtl ? bandLeft : bandLeft + lineIndent;
            line.setPosition(QPointF(x, 0));
            qreal single = 0;
            if (blankFont && blankLine(text, line.textStart(), line.textLength())) {
                single = singleLineHeight(*blankFont, lineGapOf(format));
            } else {
                // A line of nothing but a hidden section break has no
                // height of its own: it takes its font's.
                qreal natural = line.ascent() + line.descent();
                if (natural <= 0 && line.textLength() > 0)
                    natural = naturalHeight(block, line.textStart(), &m_device);
                single = natural + extras.of(line);
            }
            lastOnGrid.reset();
            if (placeholder) {
                info.height = 0;
                info.drop = 0;
            } else if (linePitch && !offGrid) {
                lastOnGrid = GridLine{single, *linePitch, format};
                info.height = lastOnGrid->height(false);
                info.drop = lastOnGrid->drop();
            } else {
                info.height = spacedLineHeight(single, format);
                info.drop = spacedLineDrop(single, info.height, format);
            }
            if (m_noteHeight) {
                info.notes = m_noteHeight(block.position() + line.textStart(), line.textLength());
            }
            if (section >= 0 && info.trailingSection)
                sectionsOf(info.trailingStart, info.trailingEnd);
            result.lines.push_back(info);
        }
        if (lastOnGrid && !result.lines.empty())
            result.lines.back().height = lastOnGrid->height(true);
        layout->endLayout();
    };
    layOut();
    if (indentedTabs && layout->lineCount() > 1) {
        const QTextLine first = layout->lineAt(0);
        if (!tabsCountFromFirstLine(text, indent, first.textStart() + first.textLength())) {
            option.setTabs(tabsFromLineStart(format.tabPositions(), 0, tabScale));
            layout->setTextOption(option);
            layOut();
        }
    }
    if (text.contains(QChar::ObjectReplacementCharacter)) {
        result.freePictures = freePictures(block);
        std::vector<FreePicture> wrapping = wrappingPictures(block);
        // Only the body's text flows around a picture; in a cell it stands
        // where its anchor puts it.
        if (section >= 0 && !wrapping.empty()) {
            if (!result.wrapping)
                result.wrapping = std::make_shared<Wrapping>();
            result.wrapping->pictures = std::move(wrapping);
        } else
            result.freePictures.insert(result.freePictures.end(), wrapping.begin(), wrapping.end());
    }
    return result;
}

void PagedLayout::breakTable(Item& item, const PageGeometry& body)
{
    item.box =
        breakTableBox(item.table, pageLeft(body) + body.marginLeft, body.contentWidth(), body.gridPitch());
}

std::pair<qreal, qreal> PagedLayout::TableBox::columnsAcross(int column, int span) const
{
    if (!rightToLeft)
        return {columnX[std::size_t(column)], columnX[std::size_t(column + span)]};
    const int columns = int(columnX.size()) - 1;
    return {columnX[std::size_t(columns - column - span)], columnX[std::size_t(columns - column)]};
}

// `left` and `available` give the room the table has: the text area, or
// the cell that holds it.
std::unique_ptr<PagedLayout::TableBox> PagedLayout::breakTableBox(QTextTable* table, qreal left,
                                                                  qreal available, std::optional<qreal> pitch)
{
    auto box = std::make_unique<TableBox>();
    const QTextTableFormat format = table->format();
    const int rows = table->rows();
    const int columns = table->columns();
    box->border = format.border();

    // Table width and column widths: fixed and percentage columns take their
    // share, variable columns split what remains.
    qreal tableWidth = available;
    const QTextLength width = format.width();
    if (width.type() == QTextLength::FixedLength && width.rawValue() > 0) {
        tableWidth = width.rawValue();
    } else if (width.type() == QTextLength::PercentageLength && width.rawValue() > 0) {
        tableWidth = available * std::min<qreal>(width.rawValue(), 100) / 100.0;
    }
    tableWidth = std::min(tableWidth, available);
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    std::vector<qreal> widths(std::size_t(columns), 0);
    qreal taken = 0;
    int variable = 0;
    for (int c = 0; c < columns; ++c) {
        const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
        if (length.type() == QTextLength::FixedLength) {
            widths[std::size_t(c)] = std::max<qreal>(0, length.rawValue());
        } else if (length.type() == QTextLength::PercentageLength) {
            widths[std::size_t(c)] = tableWidth * std::max<qreal>(0, length.rawValue()) / 100.0;
        } else {
            ++variable;
            continue;
        }
        taken += widths[std::size_t(c)];
    }
    if (taken > tableWidth && taken > 0) {
        const qreal scale = tableWidth / taken;
        for (int c = 0; c < columns; ++c) {
            widths[std::size_t(c)] *= scale;
        }
        taken = tableWidth;
    }
    if (variable > 0) {
        const qreal share = (tableWidth - taken) / variable;
        for (int c = 0; c < columns; ++c) {
            const QTextLength length = c < constraints.size() ? constraints[c] : QTextLength();
            if (length.type() == QTextLength::VariableLength) {
                widths[std::size_t(c)] = share;
            }
        }
    } else {
        tableWidth = taken;
    }
    // A table's indent moves it right, never past the text area's right
    // edge; a negative one moves it out into the left margin, never past
    // the paper's edge.
    qreal x =
        left + std::clamp<qreal>(format.leftMargin(), -left, std::max<qreal>(0, available - tableWidth));
    if (format.alignment() & Qt::AlignHCenter) {
        x += (available - tableWidth) / 2;
    } else if (format.alignment() & Qt::AlignRight) {
        x += available - tableWidth;
    }
    box->rightToLeft = format.layoutDirection() == Qt::RightToLeft;
    if (box->rightToLeft)
        std::reverse(widths.begin(), widths.end());
    box->columnX.push_back(x);
    for (qreal w : widths) {
        x += w;
        box->columnX.push_back(x);
    }

    const qreal padding = format.cellPadding();
    const qreal halfBorder = box->border / 2;
    const std::vector<qreal> lines = rowLineSpans(*table);
    std::vector<int> groupReach(std::size_t(rows), 0);
    box->rowCells.reserve(std::size_t(rows) + 1);
    for (int r = 0; r < rows; ++r) {
        box->rowCells.push_back(box->cells.size());
        groupReach[std::size_t(r)] = r;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c) {
                continue;
            }
            const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
            CellBox cellBox;
            cellBox.row = r;
            cellBox.column = c;
            cellBox.rowSpan = std::max(1, std::min(cell.rowSpan(), rows - r));
            cellBox.columnSpan = std::max(1, std::min(cell.columnSpan(), columns - c));
            auto pad = [&](QTextFormat::Property property) {
                return cellFormat.hasProperty(property) ? cellFormat.doubleProperty(property) : padding;
            };
            // The lines a cell states between rows take room: half of each
            // on either side of it, the table's top and bottom ones whole
            // inside the table.
            const int below = r + cellBox.rowSpan;
            cellBox.padTop =
                pad(QTextFormat::TableCellTopPadding) + halfBorder + lines[std::size_t(r)] / (r == 0 ? 1 : 2);
            cellBox.padBottom = pad(QTextFormat::TableCellBottomPadding) + halfBorder +
                                lines[std::size_t(below)] / (below == rows ? 1 : 2);
            cellBox.padLeft = pad(QTextFormat::TableCellLeftPadding) + halfBorder;
            cellBox.padRight = pad(QTextFormat::TableCellRightPadding) + halfBorder;
            if (const auto alignment = cellVerticalAlignment(cellFormat))
                cellBox.verticalShare = *alignment == CellVerticalAlignment::middle   ? 0.5
                                        : *alignment == CellVerticalAlignment::bottom ? 1.0
                                                                                      : 0.0;
            const auto [left, right] = box->columnsAcross(c, cellBox.columnSpan);
            const qreal cellLeft = left + cellBox.padLeft;
            const qreal cellWidth = right - cellLeft - cellBox.padRight;
            breakCellContent(cell, cellBox, cellLeft, cellWidth, pitch);
            const int reach = r + cellBox.rowSpan - 1;
            groupReach[std::size_t(r)] = std::max(groupReach[std::size_t(r)], reach);
            box->cells.push_back(std::move(cellBox));
        }
    }
    box->rowCells.push_back(box->cells.size());
    // Rows joined by a vertical span move together.
    box->groupEnd.assign(std::size_t(rows), 0);
    for (int r = 0; r < rows;) {
        int end = groupReach[std::size_t(r)];
        for (int k = r; k <= end; ++k) {
            end = std::max(end, groupReach[std::size_t(k)]);
        }
        for (int k = r; k <= end; ++k) {
            box->groupEnd[std::size_t(k)] = end;
        }
        r = end + 1;
    }
    box->rowStart.assign(std::size_t(rows), Flow{});
    box->rowEnd.assign(std::size_t(rows), Flow{});
    box->rowHeight.reserve(std::size_t(rows));
    for (int r = 0; r < rows; ++r)
        box->rowHeight.push_back(signedRowHeight(*table, r));
    return box;
}

void PagedLayout::breakCellContent(const QTextTableCell& cell, CellBox& box, qreal left, qreal width,
                                   std::optional<qreal> pitch)
{
    const auto addBlock = [&](const QTextBlock& block) {
        const QTextBlockFormat blockFormat = block.blockFormat();
        box.blocks.push_back(breakBlock(block, left + blockFormat.leftMargin(),
                                        width - blockFormat.leftMargin() - blockFormat.rightMargin(), false,
                                        -1, pitch));
    };
    const auto takeNoRoom = [](BlockLines& lines) {
        lines.topMargin = lines.bottomMargin = 0;
        for (LineInfo& line : lines.lines)
            line.height = line.drop = 0;
    };
    bool afterTable = false;
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        QTextFrame* frame = it.currentFrame();
        if (!frame) {
            const QTextBlock block = it.currentBlock();
            addBlock(block);
            // The empty paragraph a cell must keep after a table that ends
            // it, and the one Qt keeps before a table, are no lines of the
            // cell's.
            auto following = it;
            ++following;
            if (block.text().isEmpty() &&
                ((afterTable && following.atEnd()) ||
                 (boolValue(block.blockFormat(), TextKeys::frameSeparator) && !following.atEnd() &&
                  qobject_cast<QTextTable*>(following.currentFrame()))))
                takeNoRoom(box.blocks.back());
            afterTable = false;
            continue;
        }
        afterTable = qobject_cast<QTextTable*>(frame) != nullptr;
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) {
            // Any other frame's paragraphs join the cell's.
            for (QTextBlock block = document()->findBlock(frame->firstPosition());
                 block.isValid() && block.position() <= frame->lastPosition(); block = block.next())
                addBlock(block);
            continue;
        }
        NestedBox nested;
        nested.firstBlock = box.blocks.size();
        nested.table = table;
        nested.box = breakTableBox(table, left, width, pitch);
        for (const CellBox& inner : nested.box->cells)
            box.blocks.insert(box.blocks.end(), inner.blocks.begin(), inner.blocks.end());
        nested.blockCount = box.blocks.size() - nested.firstBlock;
        box.nested.push_back(std::move(nested));
    }
}

} // namespace tarno
