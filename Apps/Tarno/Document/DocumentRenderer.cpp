// The renderer: a RichDocument becomes the editor's text.
//
// Every model paragraph becomes one block; a line break run is U+2028
// inside it. Paragraph-level information is written so
// that the conversion back finds it without guessing: the engine keys on the
// block format and on every character (the page-break character and pictures
// included), the heading as its catalogue style name, the list as
// tarnoListType plus the marker format on the block. Nothing is written that
// the user did not write: no rule line under a bottom border, no space in an
// empty cell, no empty paragraph after a table.

#include "Document/DocumentPartRenderer.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/PageSetupLimits.h"
#include "Document/Text/ParagraphSpacing.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TabStopValues.h"
#include "Document/Text/TableCellBorders.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "Platform/TextFill.h"
#include "TarnoEngine/EngineAttributeKeys.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <span>
#include <unordered_map>

namespace tarno {

namespace {

// Cell widths are stored as percentages of this text width (points).
constexpr double fullTextWidth = 468;
// No column is narrower than this (points): room for a short word beside the
// cell padding, so that a file's auto or zero width never stacks a column's
// text one letter a line.
constexpr double minimumColumnWidth = 36;
// A column span or column count from a file never makes a table wider than
// this: beyond it, spans are cut, as a grid that wide is no table anyone reads.
constexpr int maxTableColumns = 64;

// The grid a table needs: its widest row, spans counted, capped.
int columnCount(const DocTable& table)
{
    int columns = 1;
    for (const TableRow& row : table.rows) {
        int sum = 0;
        for (const TableCell& cell : row.cells)
            sum += std::clamp(cell.columnSpan, 1, maxTableColumns);
        columns = std::max(columns, std::min(sum, maxTableColumns));
    }
    return columns;
}

// List levels deeper than this are drawn at this level (the DOCX maximum).
constexpr int maxListLevel = 8;
constexpr double defaultFontSize = 12;
constexpr double headerFooterFontSize = 9;

QString qString(const std::string& text)
{
    return QString::fromStdString(text);
}

QString borderValue(const std::string& color, const std::optional<int>& size, int fallback,
                    const std::optional<int>& space = std::nullopt)
{
    QString value = qString(color) + QLatin1Char(':') + QString::number(size.value_or(fallback));
    if (space)
        value += QLatin1Char(':') + QString::number(*space);
    return value;
}

Qt::Alignment alignmentFor(ParagraphStyle::TextAlignment alignment)
{
    switch (alignment) {
    case ParagraphStyle::TextAlignment::center:
        return Qt::AlignHCenter;
    case ParagraphStyle::TextAlignment::right:
        return Qt::AlignRight;
    case ParagraphStyle::TextAlignment::justified:
        return Qt::AlignJustify;
    case ParagraphStyle::TextAlignment::left:
        break;
    }
    return Qt::AlignLeft;
}

int headingLevelOf(const ParagraphStyle& style)
{
    return style.headingLevel && *style.headingLevel >= 1 ? *style.headingLevel : 0;
}

// The paragraph-level keys as a char format: every character of the
// paragraph starts from it, so the first character always answers for the
// paragraph, whatever kind of character it is.
QTextCharFormat paragraphKeys(const ParagraphStyle& style, std::optional<int> listLevel)
{
    QTextCharFormat keys;
    if (style.backgroundColor)
        setValue(keys, TextKeys::tarnoParagraphBg, qString(*style.backgroundColor));
    if (style.topBorderColor)
        setValue(keys, TextKeys::tarnoTopBorder,
                 borderValue(*style.topBorderColor, style.topBorderSize, defaultTopBorderSize,
                             style.topBorderSpace));
    if (style.leftBorderColor)
        setValue(keys, TextKeys::tarnoLeftBorder,
                 borderValue(*style.leftBorderColor, style.leftBorderSize, defaultLeftBorderSize));
    if (style.bottomBorderColor)
        setValue(keys, TextKeys::tarnoBottomBorder,
                 borderValue(*style.bottomBorderColor, style.bottomBorderSize, defaultBottomBorderSize,
                             style.bottomBorderSpace));
    if (style.rightBorderColor)
        setValue(keys, TextKeys::tarnoRightBorder,
                 borderValue(*style.rightBorderColor, style.rightBorderSize, defaultRightBorderSize));
    if (style.listType && listLevel)
        setValue(keys, TextKeys::tarnoListType,
                 listTypeValue(*style.listType == ParagraphStyle::ListType::bullet, *listLevel));
    const QString styleName = styleNameForHeadingLevel(headingLevelOf(style));
    if (!styleName.isEmpty())
        setValue(keys, TextKeys::paragraphStyleName, styleName);
    return keys;
}

QTextCharFormat systemFontFormat(const QTextCharFormat& keys, double size)
{
    QTextCharFormat format = keys;
    format.setFontFamilies({systemFontFamily()});
    format.setFontPointSize(size);
    return format;
}

// The engine keys of a char format, copied onto a block format.
void copyEngineKeys(const QTextCharFormat& keys, QTextBlockFormat& block)
{
    for (const TextKey& key : engineKeys()) {
        if (keys.hasProperty(key.id))
            block.setProperty(key.id, keys.property(key.id));
    }
}

double headingDefaultSize(int level)
{
    switch (level) {
    case 0:
        return defaultFontSize;
    case 1:
        return 24;
    case 2:
        return 20;
    case 3:
        return 16;
    case 4:
        return 14;
    default:
        return 13;
    }
}

// Numbers list items in the order they come: per list (a list the model
// names by id, else the run of items in front) the count of each level and
// the kind each level last showed, which a label showing the levels above
// its own ("%1.%2.") counts them in.
class ListNumbering
{
public:
    // The marker of the item with the TAB after it, the item counted;
    // empty for an item shown without a label.
    QString marker(const ParagraphStyle& style, int level)
    {
        Counts& counts = style.listId != 0 ? m_named[style.listId] : m_unnamed;
        if (style.listId == 0 && !m_lastWasList)
            counts = {};
        m_lastWasList = true;
        const ParagraphStyle::ListType type = *style.listType;
        if (style.listLabel && style.listLabel->empty())
            return {};
        // The levels below this item count afresh under it.
        counts.numbers.erase(counts.numbers.upper_bound(level), counts.numbers.end());
        counts.types[level] = type;
        if (!isNumbered(type))
            return listMarker(type, level, 0) + QLatin1Char('\t');
        const int number = ++counts.numbers.try_emplace(level, style.listStart.value_or(1) - 1).first->second;
        if (!style.listLabel)
            return listMarker(type, level, number) + QLatin1Char('\t');
        const auto numberAt = [&](int shown) -> std::pair<ParagraphStyle::ListType, int> {
            const auto kind = counts.types.find(shown);
            const auto count = counts.numbers.find(shown);
            return {kind != counts.types.end() ? kind->second : ParagraphStyle::ListType::numbered,
                    count != counts.numbers.end() ? count->second : 1};
        };
        return filledListLabel(QString::fromStdString(*style.listLabel), level, numberAt) + QLatin1Char('\t');
    }

    // A block that is no list item: the run of unnamed items ends.
    void interrupt()
    {
        m_lastWasList = false;
        m_unnamed = {};
    }

private:
    struct Counts
    {
        std::map<int, int> numbers; // by level
        std::map<int, ParagraphStyle::ListType> types;
    };
    std::map<int, Counts> m_named; // by list id
    Counts m_unnamed;
    bool m_lastWasList = false;
};

// The list properties of an item's block: the marker format, and the
// file's label where it has one.
void setListBlockValues(QTextBlockFormat& format, const ParagraphStyle& style)
{
    setValue(format, TextKeys::listMarkerFormat, listMarkerFormatName(*style.listType));
    if (style.listLabel)
        setValue(format, TextKeys::listLabel, QString::fromStdString(*style.listLabel));
}

class Renderer
{
public:
    // `defaultSize` is the size of text that states none.
    explicit Renderer(const RichDocument& model, QTextDocument& document,
                      double defaultSize = defaultFontSize)
        : m_model(model), m_document(&document), m_cursor(&document), m_defaultSize(defaultSize)
    {
    }

    void run()
    {
        writeBlocks(m_model.blocks);
        finishBody();
    }

    // The blocks go on in a text of their own, as if it followed the text
    // written so far: list numbers, note numbers and page breaks go on.
    void continueIn(QTextDocument& document)
    {
        m_document = &document;
        m_cursor = QTextCursor(&document);
        m_blockUsed = false;
        m_continued = true;
        m_paragraphSpans.clear();
    }

    void writeBlocks(std::span<const DocumentBlock> blocks)
    {
        for (const DocumentBlock& block : blocks) {
            if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
                writeBodyParagraph(*paragraph);
            } else {
                m_lists.interrupt();
                writeTable(std::get<DocTable>(block), {m_cursor, m_blockUsed}, textWidth());
            }
        }
    }

    // What only the end of the body knows, on the text written last.
    void finishBody()
    {
        if (!m_model.comments.empty())
            anchorComments();
        recordUnplacedFootnotes();
    }

private:
    struct Target
    {
        QTextCursor& cursor;
        bool& blockUsed;
    };

    struct ParagraphContext
    {
        bool inCell = false;
        std::optional<QColor> cellTextColor;
    };

    // ---- body paragraphs ----

    void writeBodyParagraph(const Paragraph& paragraph)
    {
        const ParagraphStyle& style = paragraph.style;
        const bool writePageBreak = style.isPageBreakBefore && (m_continued || m_cursor.position() > 0);

        QString marker;
        std::optional<int> listLevel;
        if (!style.listType) {
            m_lists.interrupt();
        } else {
            listLevel = std::clamp(style.listLevel, 0, maxListLevel);
            marker = m_lists.marker(style, *listLevel);
        }

        QTextBlockFormat blockFormat = bodyBlockFormat(style, listLevel);
        const QTextCharFormat keys = paragraphKeys(style, listLevel);
        copyEngineKeys(keys, blockFormat);
        if (style.listType)
            setListBlockValues(blockFormat, style);

        const int start = beginBlock({m_cursor, m_blockUsed}, blockFormat, keys);
        if (writePageBreak) {
            // Formatted like plain text of the paragraph, so that it joins the
            // first run when that run is plain and a second cycle reads the same runs.
            const std::optional<QColor> background =
                style.backgroundColor ? colorFromHexString(qString(*style.backgroundColor)) : std::nullopt;
            m_cursor.insertText(QString(QChar(0x000C)), textFormat({}, style, keys, background, {}));
        }
        writeRuns(paragraph, {m_cursor, m_blockUsed}, keys, marker, {});
        m_paragraphSpans.push_back({start, m_cursor.position()});
    }

    QTextBlockFormat bodyBlockFormat(const ParagraphStyle& style, std::optional<int> listLevel) const
    {
        QTextBlockFormat format;
        format.setAlignment(alignmentFor(style.alignment));
        const DisplayedSpacing spacing = displayedSpacing(style);
        double headIndent = 0;
        double firstLineHeadIndent = 0;
        if (style.indent != 0)
            headIndent = firstLineHeadIndent = style.indent;
        if (style.firstLineIndent != 0)
            firstLineHeadIndent = style.indent + style.firstLineIndent;
        setSpacing(format, style, spacing);
        format.setLeftMargin(headIndent);
        format.setTextIndent(firstLineHeadIndent - headIndent);
        setBlockTabStops(format, style.tabStops);
        if (listLevel)
            setListIndents(format, style, *listLevel);
        if (style.indentRight != 0)
            format.setRightMargin(style.indentRight);
        setLineHeight(format, style);
        return format;
    }

    // A list item hangs its marker in front of its text, at the indents
    // its file gives it (its level's, or its own), else at the editor's for
    // its level. The TAB after the marker takes the text to the hanging
    // indent, where the wrapped lines start.
    static void setListIndents(QTextBlockFormat& format, const ParagraphStyle& style, int level)
    {
        const bool stated = style.indent != 0 || style.firstLineIndent != 0;
        const double headIndent = stated ? style.indent : (level + 1) * 28.0;
        // An item without a label starts where the text of its list does.
        const bool unlabelled = style.listLabel && style.listLabel->empty();
        const double firstLine = unlabelled ? 0 : stated ? style.firstLineIndent : -16;
        format.setLeftMargin(headIndent);
        format.setTextIndent(firstLine);
        // Qt's stops count from the left indent this moved.
        setBlockTabStops(format, blockTabStops(format));
        setValue(format, TextKeys::fileListMarker, true);
    }

    static void setLineHeight(QTextBlockFormat& format, const ParagraphStyle& style)
    {
        if (!(style.lineSpacing > 0) || !std::isfinite(style.lineSpacing)) {
            format.setLineHeight(115, QTextBlockFormat::ProportionalHeight);
            return;
        }
        switch (style.lineRule) {
        case ParagraphStyle::LineRule::multiple:
            format.setLineHeight(style.lineSpacing * 100, QTextBlockFormat::ProportionalHeight);
            break;
        case ParagraphStyle::LineRule::exact:
            format.setLineHeight(style.lineSpacing, QTextBlockFormat::FixedHeight);
            break;
        case ParagraphStyle::LineRule::atLeast:
            format.setLineHeight(style.lineSpacing, QTextBlockFormat::MinimumHeight);
            break;
        }
    }

    static void setSpacing(QTextBlockFormat& format, const ParagraphStyle& style,
                           const DisplayedSpacing& spacing)
    {
        format.setTopMargin(spacing.before);
        format.setBottomMargin(spacing.after);
        if (spacing.before != style.spacingBefore)
            setValue(format, TextKeys::sourceSpacingBefore, style.spacingBefore);
        if (spacing.after != style.spacingAfter)
            setValue(format, TextKeys::sourceSpacingAfter, style.spacingAfter);
    }

    // Starts the paragraph's block (reusing the target's current block when no
    // paragraph claimed it yet); returns the block's position.
    int beginBlock(Target target, const QTextBlockFormat& blockFormat, const QTextCharFormat& keys) const
    {
        const QTextCharFormat endFormat = systemFontFormat(keys, m_defaultSize);
        if (target.blockUsed) {
            target.cursor.insertBlock(blockFormat, endFormat);
        } else {
            target.cursor.setBlockFormat(blockFormat);
            // Merged, never set: the char format of a cell's first block is
            // the cell's format (spans, background).
            target.cursor.mergeBlockCharFormat(endFormat);
            target.blockUsed = true;
        }
        return target.cursor.block().position();
    }

    // ---- runs ----

    void writeRuns(const Paragraph& paragraph, Target target, const QTextCharFormat& keys, QString marker,
                   const ParagraphContext& context)
    {
        const ParagraphStyle& style = paragraph.style;
        const std::optional<QColor> paragraphBackground =
            style.backgroundColor ? colorFromHexString(qString(*style.backgroundColor)) : std::nullopt;
        for (const Run& run : paragraph.runs) {
            if (const auto* text = std::get_if<TextRun>(&run)) {
                const bool commented =
                    !text->style.commentIds.empty() && target.cursor.document() == m_document;
                if (commented && text->text.empty()) {
                    // The text a list marker waits for comes after this place.
                    for (const std::string& id : text->style.commentIds)
                        m_commentAnchors.try_emplace(id, target.cursor.position() + int(marker.size()));
                    continue;
                }
                const QTextCharFormat format =
                    textFormat(text->style, style, keys, paragraphBackground, context);
                const int from = target.cursor.position() + int(marker.size());
                target.cursor.insertText(marker + qString(text->text), format);
                marker.clear();
                if (commented) {
                    for (const std::string& id : text->style.commentIds) {
                        auto [span, added] = m_commentSpans.try_emplace(id, from, target.cursor.position());
                        if (!added)
                            span->second = {std::min(span->second.first, from),
                                            std::max(span->second.second, target.cursor.position())};
                    }
                }
            } else if (std::holds_alternative<Tab>(run)) {
                target.cursor.insertText(QStringLiteral("\t"), systemFontFormat(keys, m_defaultSize));
            } else if (std::holds_alternative<LineBreak>(run)) {
                target.cursor.insertText(QString(QChar::LineSeparator),
                                         systemFontFormat(keys, m_defaultSize));
            } else if (const auto* reference = std::get_if<FootnoteReference>(&run)) {
                if (reference->isEndnote)
                    writeEndnoteMarker(reference->id, keys, target.cursor);
                else
                    writeFootnoteMarker(reference->id, keys, target.cursor);
            } else if (const auto* image = std::get_if<ImageRun>(&run)) {
                writeImage(*image, keys, target.cursor);
            }
        }
    }

    QTextCharFormat textFormat(const CharacterStyle& run, const ParagraphStyle& style,
                               const QTextCharFormat& keys, const std::optional<QColor>& paragraphBackground,
                               const ParagraphContext& context) const
    {
        QTextCharFormat format = keys;
        const int heading = headingLevelOf(style);
        const double size = run.fontSize && *run.fontSize > 0 ? *run.fontSize
                            : heading > 0                     ? headingDefaultSize(heading)
                                                              : m_defaultSize;
        const bool namedFont = run.fontName && !run.fontName->empty();
        // Family names stay as written; drawing substitutes installed faces.
        format.setFontFamilies({namedFont ? qString(*run.fontName) : systemFontFamily()});
        format.setFontPointSize(size);
        int weight = QFont::Normal;
        if (run.isBold || heading == 1 || heading == 2)
            weight = QFont::Bold;
        else if (heading == 3 || heading == 4)
            weight = namedFont ? QFont::Bold : QFont::DemiBold;
        format.setFontWeight(weight);
        format.setFontItalic(run.isItalic);
        if (run.isUnderline)
            format.setFontUnderline(true);
        if (run.isStrikethrough)
            format.setFontStrikeOut(true);
        if (run.isSuperscript)
            format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        else if (run.isSubscript)
            format.setVerticalAlignment(QTextCharFormat::AlignSubScript);

        std::optional<QColor> foreground = run.color ? colorFromHexString(qString(*run.color)) : std::nullopt;
        if (!foreground && context.cellTextColor)
            foreground = context.cellTextColor;
        if (foreground)
            format.setForeground(*foreground);
        // Else no foreground: the palette's text colour applies when drawn.

        std::optional<QColor> background =
            run.highlightColor ? colorFromHexString(qString(*run.highlightColor)) : std::nullopt;
        if (!background)
            background = paragraphBackground;
        if (background)
            format.setBackground(*background);

        if (run.hyperlinkURL) {
            format.setAnchor(true);
            format.setAnchorHref(qString(*run.hyperlinkURL));
            format.setForeground(linkColor());
            if (!run.isUnderline) {
                // The link's own underline, told apart from one the run has.
                format.setFontUnderline(true);
                format.setUnderlineColor(linkColor());
            }
        }
        return format;
    }

    // A note's paragraphs as the marker keeps them: "\n" between them
    // (saving splits there again).
    static QString noteText(const std::vector<Paragraph>& note)
    {
        QStringList paragraphs;
        for (const Paragraph& paragraph : note) {
            QString text;
            for (const Run& run : paragraph.runs) {
                if (const auto* textRun = std::get_if<TextRun>(&run))
                    text += qString(textRun->text);
            }
            // Note files put one space after the reference mark of each
            // paragraph, and their writers add it again: it is no text.
            if (text.startsWith(QLatin1Char(' ')))
                text.remove(0, 1);
            paragraphs.push_back(text);
        }
        return paragraphs.join(QLatin1Char('\n'));
    }

    void writeFootnoteMarker(const std::string& id, const QTextCharFormat& keys, QTextCursor& cursor)
    {
        auto [it, added] = m_footnoteNumbers.try_emplace(id, int(m_footnoteNumbers.size()) + 1);
        const int number = it->second;
        const auto note = m_model.footnotes.find(id);
        const QString text = note != m_model.footnotes.end() ? noteText(note->second) : QString();
        cursor.insertText(QString::number(number), footnoteMarkerFormat(keys, number, text));
    }

    // Endnotes number in a series of their own, in lower-case roman numerals.
    void writeEndnoteMarker(const std::string& id, const QTextCharFormat& keys, QTextCursor& cursor)
    {
        auto [it, added] = m_endnoteNumbers.try_emplace(id, int(m_endnoteNumbers.size()) + 1);
        const int number = it->second;
        const auto note = m_model.endnotes.find(id);
        const QString text = note != m_model.endnotes.end() ? noteText(note->second) : QString();
        cursor.insertText(toRoman(number), endnoteMarkerFormat(keys, number, text));
    }

    static void writeImage(const ImageRun& image, const QTextCharFormat& keys, QTextCursor& cursor)
    {
        double width = image.width > 0 ? image.width : 200;
        double height = image.height > 0 ? image.height : 150;
        if (width > 500) {
            height *= 500 / width;
            width = 500;
        }
        QTextCharFormat format = lazyImageFormat(image, QSizeF(width, height));
        format.merge(keys);
        cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
    }

    // ---- tables ----

    struct CellPlacement
    {
        const TableCell* cell;
        int row;
        int column;
        int rowSpan;
        int columnSpan;
        double width = 0; // what the cell's content has, in points
    };

    static int spanOf(const TableCell& cell) { return std::clamp(cell.columnSpan, 1, maxTableColumns); }

    // The width of the text on the document's page.
    double textWidth() const
    {
        if (m_model.pageSetup && leavesTextArea(*m_model.pageSetup))
            return m_model.pageSetup->width - m_model.pageSetup->marginLeft - m_model.pageSetup->marginRight;
        return fullTextWidth;
    }

    // Column widths in points for a table that states any width: a cell's
    // own width (points, or percent of the table) for the columns it covers,
    // else the grid's, else an even share of what is left. No column is
    // narrower than a short word needs, and the table fits the text width.
    // Absent for a table that states no width at all.
    static std::optional<std::vector<double>> columnWidths(const DocTable& table, int columns,
                                                           double available)
    {
        bool stated = !table.gridColumns.empty() || table.width || table.widthPercent;
        for (const TableRow& row : table.rows) {
            for (const TableCell& cell : row.cells)
                stated = stated || cell.width || cell.widthPercent;
        }
        if (!stated)
            return std::nullopt;

        double gridTotal = 0;
        for (double width : table.gridColumns)
            gridTotal += width;
        double tableWidth = available;
        if (table.width)
            tableWidth = *table.width;
        else if (table.widthPercent)
            tableWidth = available * *table.widthPercent / 100;
        else if (gridTotal > 0)
            tableWidth = gridTotal;

        std::vector<std::optional<double>> widths(static_cast<std::size_t>(columns));
        for (const TableRow& row : table.rows) {
            int c = 0;
            for (const TableCell& cell : row.cells) {
                if (c >= columns)
                    break;
                const int span = std::min(columns - c, spanOf(cell));
                std::optional<double> width = cell.width;
                if (!width && cell.widthPercent)
                    width = tableWidth * *cell.widthPercent / 100;
                if (span == 1 && width && !widths[std::size_t(c)])
                    widths[std::size_t(c)] = *width;
                c += span;
            }
        }
        double known = 0;
        int unknown = 0;
        for (int c = 0; c < columns; ++c) {
            auto& width = widths[std::size_t(c)];
            if (!width && std::size_t(c) < table.gridColumns.size() && table.gridColumns[std::size_t(c)] > 0)
                width = table.gridColumns[std::size_t(c)];
            if (width)
                known += *width;
            else
                ++unknown;
        }
        const double share = unknown > 0 ? std::max(0.0, tableWidth - known) / unknown : 0;
        std::vector<double> result;
        result.reserve(std::size_t(columns));
        for (const auto& width : widths)
            result.push_back(width.value_or(share));
        fitColumns(result, available);
        return result;
    }

    // Raises narrow columns to the minimum and scales the table down to the
    // text width, taking the room from the wider columns.
    static void fitColumns(std::vector<double>& widths, double available)
    {
        const double columns = double(widths.size());
        if (columns * minimumColumnWidth >= available) {
            std::fill(widths.begin(), widths.end(), available / columns);
            return;
        }
        double total = 0;
        double flexible = 0;
        for (double& width : widths) {
            width = std::max(width, minimumColumnWidth);
            total += width;
            flexible += width - minimumColumnWidth;
        }
        if (total <= available || flexible <= 0)
            return;
        const double excess = total - available;
        for (double& width : widths)
            width -= excess * (width - minimumColumnWidth) / flexible;
    }

    static std::vector<double> columnPercentages(const DocTable& table, int columns)
    {
        std::vector<double> percentages(std::size_t(columns), 100.0 / columns);
        std::vector<std::optional<double>> widths(static_cast<std::size_t>(columns));
        int c = 0;
        bool anyWidth = false;
        for (const TableCell& cell : table.rows.front().cells) {
            if (c >= columns)
                break;
            const int span = std::min(columns - c, spanOf(cell));
            if (cell.width) {
                for (int k = c; k < c + span; ++k)
                    widths[std::size_t(k)] = *cell.width / span;
                anyWidth = true;
            }
            c += span;
        }
        if (!anyWidth)
            return percentages;
        double total = 0;
        int withoutWidth = 0;
        for (int k = 0; k < columns; ++k) {
            if (widths[std::size_t(k)]) {
                percentages[std::size_t(k)] = std::min(*widths[std::size_t(k)] / fullTextWidth * 100, 90.0);
                total += percentages[std::size_t(k)];
            } else {
                ++withoutWidth;
            }
        }
        if (withoutWidth > 0) {
            const double share = std::max(100 - total, 2.0 * withoutWidth) / withoutWidth;
            for (int k = 0; k < columns; ++k) {
                if (!widths[std::size_t(k)])
                    percentages[std::size_t(k)] = share;
            }
        }
        double sum = 0;
        for (double p : percentages)
            sum += p;
        if (sum > 0 && std::abs(sum - 100) > 0.1) {
            for (double& p : percentages)
                p = p / sum * 100;
        }
        return percentages;
    }

    static std::optional<int> cellStartingAt(const TableRow& row, int column)
    {
        int c = 0;
        for (std::size_t i = 0; i < row.cells.size(); ++i) {
            if (c == column)
                return int(i);
            if (c > column)
                break;
            c += spanOf(row.cells[i]);
        }
        return std::nullopt;
    }

    static bool isDark(const QColor& color)
    {
        const QColor rgb = color.toRgb();
        return 0.299 * rgb.redF() + 0.587 * rgb.greenF() + 0.114 * rgb.blueF() < 0.5;
    }

    // In a cell the block's character format is merged, as beginBlock does.
    void markUnusedBlockAsSeparator(QTextCursor& cursor, bool inCell) const
    {
        QTextBlockFormat separator;
        setValue(separator, TextKeys::frameSeparator, true);
        cursor.setBlockFormat(separator);
        if (inCell)
            cursor.mergeBlockCharFormat(systemFontFormat({}, m_defaultSize));
        else
            cursor.setBlockCharFormat(systemFontFormat({}, m_defaultSize));
    }

    // Writes the table at the target, which is the body or a cell;
    // `available` is the width it may take.
    void writeTable(const DocTable& table, Target target, double available)
    {
        const bool nested = &target.cursor != &m_cursor;
        if (table.rows.empty())
            return;
        const int columns = columnCount(table);
        const int rows = int(table.rows.size());

        std::vector<CellPlacement> placements;
        for (int r = 0; r < rows; ++r) {
            const TableRow& row = table.rows[std::size_t(r)];
            int c = 0;
            for (const TableCell& cell : row.cells) {
                if (c >= columns)
                    break;
                const int span = std::min(columns - c, spanOf(cell));
                if (cell.verticalMerge == TableCell::VerticalMerge::continues) {
                    c += span;
                    continue;
                }
                int rowSpan = 1;
                if (cell.verticalMerge == TableCell::VerticalMerge::restart) {
                    for (int next = r + 1; next < rows; ++next) {
                        const TableRow& below = table.rows[std::size_t(next)];
                        const std::optional<int> index = cellStartingAt(below, c);
                        if (!index || below.cells[std::size_t(*index)].verticalMerge !=
                                          TableCell::VerticalMerge::continues)
                            break;
                        ++rowSpan;
                    }
                }
                placements.push_back({&cell, r, c, rowSpan, span});
                c += span;
            }
        }

        QTextTableFormat format;
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        // A file's table pads each cell as the file says; one made here
        // keeps the editor's padding.
        format.setCellPadding(table.cellMargins ? 0 : 4);
        if (table.cellMargins)
            setValue(format, TextKeys::rowsMayBreak, true);
        format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // A table whose file states its edges draws each cell's own lines;
        // the table's border stays for the grid of tables made here.
        if (table.borders) {
            format.setBorder(0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        } else if (table.hasBorders) {
            format.setBorder(0.5);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
            format.setBorderBrush(QGuiApplication::palette().color(QPalette::Mid));
        } else {
            format.setBorder(0);
            format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        }
        QList<QTextLength> constraints;
        std::vector<double> columnPoints;
        if (const auto widths = columnWidths(table, columns, available)) {
            double total = 0;
            for (double width : *widths) {
                constraints.push_back(QTextLength(QTextLength::FixedLength, width));
                total += width;
            }
            columnPoints = *widths;
            format.setWidth(QTextLength(QTextLength::FixedLength, total));
            format.setLeftMargin(std::clamp(table.indent, 0.0, std::max(0.0, available - total)));
        } else {
            for (double percentage : columnPercentages(table, columns)) {
                constraints.push_back(QTextLength(QTextLength::PercentageLength, percentage));
                columnPoints.push_back(available * percentage / 100);
            }
        }
        for (CellPlacement& placement : placements) {
            for (int k = placement.column; k < placement.column + placement.columnSpan; ++k)
                placement.width += columnPoints[std::size_t(k)];
            const std::optional<CellMargins> room = cellRoom(table, *placement.cell);
            const double across = room ? *room->left + *room->right : 2 * format.cellPadding();
            placement.width = std::max(0.0, placement.width - across - format.border());
        }
        format.setColumnWidthConstraints(constraints);

        // The block the table follows stays before it; an unclaimed one (at
        // the start of the text or right after another table) is only there
        // because QTextDocument needs it.
        if (!target.blockUsed)
            markUnusedBlockAsSeparator(target.cursor, nested);
        QTextTable* qtable = target.cursor.insertTable(rows, columns, format);

        for (const CellPlacement& placement : placements) {
            if (placement.rowSpan > 1 || placement.columnSpan > 1)
                qtable->mergeCells(placement.row, placement.column, placement.rowSpan, placement.columnSpan);
        }
        for (const CellPlacement& placement : placements) {
            writeCell(*qtable, placement);
            const CellPlace place{placement.row, placement.column, placement.rowSpan, placement.columnSpan,
                                  rows,          columns};
            const CellEdgeLines lines = cellLines(table, *placement.cell, place);
            const std::optional<CellMargins> room = cellRoom(table, *placement.cell);
            if (table.borders || lines != CellEdgeLines{} || room) {
                QTextTableCell cell = qtable->cellAt(placement.row, placement.column);
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                if (table.borders || lines != CellEdgeLines{})
                    setCellEdgeLines(cellFormat, lines, table.borders.has_value());
                if (room)
                    setCellRoom(cellFormat, *room);
                cell.setFormat(cellFormat);
            }
        }

        if (nested) {
            // Qt keeps a block after a table inside a cell as well.
            target.cursor = qtable->lastCursorPosition();
            target.cursor.movePosition(QTextCursor::NextBlock);
        } else {
            target.cursor.movePosition(QTextCursor::End);
        }
        markUnusedBlockAsSeparator(target.cursor, nested);
        target.blockUsed = false;
    }

    void writeCell(QTextTable& table, const CellPlacement& placement)
    {
        QTextTableCell cell = table.cellAt(placement.row, placement.column);
        std::optional<QColor> textColor;
        if (placement.cell->backgroundColor) {
            if (const auto background = colorFromHexString(qString(*placement.cell->backgroundColor))) {
                QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                cellFormat.setBackground(*background);
                cell.setFormat(cellFormat);
                if (isDark(*background))
                    textColor = QColor(Qt::white);
            }
        }
        QTextCursor cursor = cell.firstCursorPosition();
        bool blockUsed = false;
        ParagraphContext context;
        context.inCell = true;
        context.cellTextColor = textColor;
        ListNumbering lists; // a cell's lists are its own
        for (const CellContent& item : cellContent(*placement.cell)) {
            if (const auto* table = std::get_if<const DocTable*>(&item)) {
                lists.interrupt();
                writeTable(**table, {cursor, blockUsed}, placement.width);
                continue;
            }
            const Paragraph& paragraph = *std::get<const Paragraph*>(item);
            const ParagraphStyle& style = paragraph.style;
            QString marker;
            std::optional<int> listLevel;
            if (style.listType) {
                listLevel = std::clamp(style.listLevel, 0, maxListLevel);
                marker = lists.marker(style, *listLevel);
            } else {
                lists.interrupt();
            }
            QTextBlockFormat blockFormat;
            setSpacing(blockFormat, style, displayedSpacing(style));
            blockFormat.setAlignment(alignmentFor(style.alignment));
            setBlockTabStops(blockFormat, style.tabStops);
            if (listLevel) {
                setListIndents(blockFormat, style, *listLevel);
                setListBlockValues(blockFormat, style);
            }
            const QTextCharFormat keys = paragraphKeys(style, listLevel);
            copyEngineKeys(keys, blockFormat);
            beginBlock({cursor, blockUsed}, blockFormat, keys);
            writeRuns(paragraph, {cursor, blockUsed}, keys, marker, context);
        }
    }

    // ---- comments and footnotes ----

    // Each comment over the characters its runs span, in the model's order,
    // so that overlapping and nested comments and replies all keep their
    // ranges; a comment with no range at its place; one no run names over
    // its paragraph.
    void anchorComments()
    {
        const int paragraphCount = int(m_paragraphSpans.size());
        QStringList unplaced;
        QSet<QString> placed;
        for (const DocumentComment& comment : m_model.comments) {
            const QString id = qString(comment.id);
            if (placed.contains(id))
                continue;
            const CommentMark mark{qString(comment.text), id, qString(comment.author), qString(comment.date),
                                   qString(comment.initials)};
            bool done = false;
            if (const auto span = m_commentSpans.find(comment.id); span != m_commentSpans.end()) {
                stackComment(*m_document, span->second.first, span->second.second, mark);
                done = true;
            } else if (const auto anchor = m_commentAnchors.find(comment.id);
                       anchor != m_commentAnchors.end()) {
                done = placeCommentAnchor(*m_document, anchor->second, mark);
            } else if (paragraphCount > 0) {
                const int index = std::clamp(comment.paragraphIndex, 0, paragraphCount - 1);
                const auto [start, end] = m_paragraphSpans[std::size_t(index)];
                const int lineLength = end - start;
                if (lineLength >= 1) {
                    const int length =
                        comment.rangeLength > 0 ? std::min(lineLength, comment.rangeLength) : lineLength;
                    stackComment(*m_document, start, start + length, mark);
                    done = true;
                }
            }
            if (done)
                placed.insert(id);
            else
                unplaced.push_back(id);
        }
        setUnplacedCommentIds(*m_document, unplaced);
    }

    void recordUnplacedFootnotes()
    {
        QStringList unplaced;
        for (const auto& [id, paragraphs] : m_model.footnotes) {
            if (!m_footnoteNumbers.count(id))
                unplaced.push_back(qString(id));
        }
        setUnplacedFootnoteIds(*m_document, unplaced);
    }

    const RichDocument& m_model;
    QTextDocument* m_document;
    // What the body's runs say of each comment, by model id: the span of
    // the characters it holds, or the place of one with no range.
    std::unordered_map<std::string, std::pair<int, int>> m_commentSpans;
    std::unordered_map<std::string, int> m_commentAnchors;
    QTextCursor m_cursor;
    bool m_blockUsed = false;
    ListNumbering m_lists; // of the body
    std::unordered_map<std::string, int> m_footnoteNumbers;
    std::unordered_map<std::string, int> m_endnoteNumbers;
    std::vector<std::pair<int, int>> m_paragraphSpans; // per model paragraph block: [start, end)
    double m_defaultSize = defaultFontSize;
    // The text goes on from an earlier one.
    bool m_continued = false;
};

} // namespace

struct DocumentPartRenderer::State
{
    explicit State(const RichDocument& body) : model(body) {}

    const RichDocument& model;
    std::optional<Renderer> renderer; // from the first part on
};

DocumentPartRenderer::DocumentPartRenderer(const RichDocument& model)
    : m_state(std::make_unique<State>(model))
{
}

DocumentPartRenderer::~DocumentPartRenderer() = default;

std::unique_ptr<QTextDocument> DocumentPartRenderer::render(std::span<const DocumentBlock> blocks, bool last)
{
    auto document = std::make_unique<QTextDocument>();
    {
        const TextFill fill(*document);
        if (m_state->renderer)
            m_state->renderer->continueIn(*document);
        else
            m_state->renderer.emplace(m_state->model, *document);
        m_state->renderer->writeBlocks(blocks);
        if (last)
            m_state->renderer->finishBody();
    }
    document->setModified(false);
    return document;
}

std::unique_ptr<QTextDocument> TarnoDocument::attributedString(const RichDocument& model)
{
    auto document = std::make_unique<QTextDocument>();
    {
        const TextFill fill(*document);
        Renderer(model, *document).run();
    }
    document->setModified(false);
    // Registering creates the layout: only now, so filling did not lay out.
    registerAttachmentHandlers(document.get());
    return document;
}

std::unique_ptr<QTextDocument> TarnoDocument::hfAttributedString(const std::vector<DocumentBlock>& blocks,
                                                                 const std::optional<PageSetup>& page)
{
    // A zone is laid out as the body is: indents, borders, tab stops,
    // pictures, merged cells and nested tables, only smaller where the file
    // gives no size.
    RichDocument zone(blocks);
    zone.pageSetup = page;
    auto document = std::make_unique<QTextDocument>();
    {
        const TextFill fill(*document);
        Renderer(zone, *document, headerFooterFontSize).run();
    }
    document->setModified(false);
    registerAttachmentHandlers(document.get());
    return document;
}

} // namespace tarno
