// Body paragraphs and their block formats: alignment, indents, spacing, line
// height, tab stops, borders and shading, list numbering and markers, and
// the paragraph-level keys every character of a paragraph carries.

#include "Document/DocumentRenderer.h"

#include "Document/Text/BorderLineNames.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/FramePlacementValue.h"
#include "Document/Text/KeptElements.h"
#include "Document/Text/KeptPropertyValues.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/ParagraphSpacing.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/StyleFontValue.h"
#include "Document/Text/TabStopValues.h"
#include "Document/Text/TextAttributes.h"
#include "TarnoEngine/EngineAttributeKeys.h"
#include "TarnoEngine/FieldInstructions.h"

#include <QTextBlock>

#include <algorithm>
#include <cmath>

namespace tarno::documentrenderer {

namespace {

QString borderValue(const std::string& color, const std::optional<int>& size, int fallback,
                    BorderLine::Style line, const std::optional<int>& space = std::nullopt)
{
    QString value = qString(color) + QLatin1Char(':') + QString::number(size.value_or(fallback));
    if (space)
        value += QLatin1Char(':') + QString::number(*space);
    if (const QString name = borderLineName(line); !name.isEmpty())
        value += QLatin1Char(':') + name;
    return value;
}

// The paragraph without the page breaks ahead of all its content, when it
// starts a page and has some: such a break is that same page start, as
// other programs read it. Kept, it would stand after the list label and
// leave the label alone on a page of its own.
std::optional<Paragraph> withoutLeadingPageBreaks(const Paragraph& paragraph)
{
    if (!paragraph.style.isPageBreakBefore)
        return std::nullopt;
    std::optional<Paragraph> merged;
    for (std::size_t k = 0; k < paragraph.runs.size(); ++k) {
        const auto* text = std::get_if<TextRun>(&paragraph.runs[k]);
        if (!text)
            break;
        const std::size_t content = text->text.find_first_not_of('\f');
        if (content == 0)
            break;
        if (content == std::string::npos && text->text.empty())
            continue;
        if (!merged)
            merged = paragraph;
        // Emptied rather than dropped: the run may carry what marks its line.
        std::get<TextRun>(merged->runs[k]).text.erase(0, content);
        if (content != std::string::npos)
            break;
    }
    return merged;
}

} // namespace

void setLineHeight(QTextBlockFormat& format, const ParagraphStyle& style)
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

QTextCharFormat paragraphKeys(const ParagraphStyle& style, std::optional<int> listLevel)
{
    QTextCharFormat keys;
    if (style.backgroundColor)
        setValue(keys, TextKeys::tarnoParagraphBg, qString(*style.backgroundColor));
    if (style.topBorderColor)
        setValue(keys, TextKeys::tarnoTopBorder,
                 borderValue(*style.topBorderColor, style.topBorderSize, defaultTopBorderSize,
                             style.topBorderStyle, style.topBorderSpace));
    if (style.leftBorderColor)
        setValue(keys, TextKeys::tarnoLeftBorder,
                 borderValue(*style.leftBorderColor, style.leftBorderSize, defaultLeftBorderSize,
                             style.leftBorderStyle));
    if (style.bottomBorderColor)
        setValue(keys, TextKeys::tarnoBottomBorder,
                 borderValue(*style.bottomBorderColor, style.bottomBorderSize, defaultBottomBorderSize,
                             style.bottomBorderStyle, style.bottomBorderSpace));
    if (style.rightBorderColor)
        setValue(keys, TextKeys::tarnoRightBorder,
                 borderValue(*style.rightBorderColor, style.rightBorderSize, defaultRightBorderSize,
                             style.rightBorderStyle));
    if (style.listType && listLevel)
        setValue(keys, TextKeys::tarnoListType,
                 listTypeValue(*style.listType == ParagraphStyle::ListType::bullet, *listLevel));
    const QString styleName = styleNameForHeadingLevel(headingLevelOf(style));
    if (!styleName.isEmpty())
        setValue(keys, TextKeys::paragraphStyleName, styleName);
    return keys;
}

void copyEngineKeys(const QTextCharFormat& keys, QTextBlockFormat& block)
{
    for (const TextKey& key : engineKeys()) {
        if (keys.hasProperty(key.id))
            block.setProperty(key.id, keys.property(key.id));
    }
}

QString ListNumbering::marker(const ParagraphStyle& style, int level)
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
        return (style.listLabel ? QString::fromStdString(*style.listLabel) : listMarker(type, level, 0)) +
               QLatin1Char('\t');
    const int number = ++counts.numbers.try_emplace(level, style.listStart.value_or(1) - 1).first->second;
    if (!style.listLabel)
        return listMarker(type, level, number) + QLatin1Char('\t');
    // A level above that no item has counted yet shows where it starts.
    const auto numberAt = [&](int shown) -> std::pair<ParagraphStyle::ListType, int> {
        const auto kind = counts.types.find(shown);
        const auto count = counts.numbers.find(shown);
        const auto start = style.listLevelStarts.find(shown);
        return {kind != counts.types.end() ? kind->second : ParagraphStyle::ListType::numbered,
                count != counts.numbers.end()          ? count->second
                : start != style.listLevelStarts.end() ? start->second
                                                       : 1};
    };
    return filledListLabel(QString::fromStdString(*style.listLabel), level, numberAt) + QLatin1Char('\t');
}

void ListNumbering::interrupt()
{
    m_lastWasList = false;
    m_unnamed = {};
}

void setListBlockValues(QTextBlockFormat& format, const ParagraphStyle& style)
{
    // A bullet of its own goes on in the items typed after it.
    const bool ownBullet = !isNumbered(*style.listType) && style.listLabel && !style.listLabel->empty();
    setValue(format, TextKeys::listMarkerFormat,
             ownBullet ? markerFormatForGlyph(QString::fromStdString(*style.listLabel))
                       : listMarkerFormatName(*style.listType));
    if (style.listLabel)
        setValue(format, TextKeys::listLabel, QString::fromStdString(*style.listLabel));
    // Items added in the editor count on from the list's own start.
    if (style.listStart && isNumbered(*style.listType))
        setValue(format, TextKeys::listStart, *style.listStart);
    if (style.legalNumbering)
        setValue(format, TextKeys::listLegal, true);
    if (style.listLabelFont)
        setValue(format, TextKeys::listLabelFont, QString::fromStdString(*style.listLabelFont));
}

void Renderer::writeBodyParagraph(const Paragraph& read)
{
    const std::optional<Paragraph> merged = withoutLeadingPageBreaks(read);
    const Paragraph& paragraph = merged ? *merged : read;
    const ParagraphStyle& style = paragraph.style;
    // A paragraph that starts a page (its own or its style's wish) adds no
    // page where a section break has just started one.
    const bool atNewPage = m_newPageAt == m_cursor.position();
    const bool writePageBreak =
        style.isPageBreakBefore && (m_continued || m_cursor.position() > 0) && !atNewPage;

    QString marker;
    std::optional<int> listLevel;
    if (!style.listType) {
        m_lists.interrupt();
    } else {
        listLevel = std::clamp(style.listLevel, 0, maxListLevel);
        marker = m_lists.marker(style, *listLevel);
    }

    QTextBlockFormat blockFormat = bodyBlockFormat(style, listLevel);
    setBlankTextFont(blockFormat, paragraph);
    setKeptElements(blockFormat, keptElementsIn(paragraph));
    setShownBy(blockFormat, paragraph.shownBy);
    setKeptProperties(blockFormat, keptParagraphPropertiesProperty, style.keptProperties);
    const QTextCharFormat keys = paragraphKeys(style, listLevel);
    copyEngineKeys(keys, blockFormat);
    if (style.listType)
        setListBlockValues(blockFormat, style);
    if (writePageBreak)
        setValue(blockFormat, TextKeys::startsPage, true);

    QTextCharFormat mark = markFormat(style, keys, {});
    // The lines of one table of contents are one marked stretch, the
    // breaks between them included, by which an update finds it whole.
    const FieldSpan* contents = tableOfContentsOf(paragraph);
    if (contents && contents->id == m_tableOfContents)
        setValue(mark, TextKeys::tocBlock, true);
    m_tableOfContents = contents ? contents->id : std::string();
    const int start = beginBlock({m_cursor, m_blockUsed}, blockFormat, mark);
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

QTextBlockFormat Renderer::bodyBlockFormat(const ParagraphStyle& style, std::optional<int> listLevel) const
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
    setBlockFrame(format, style.frame);
    if (listLevel)
        setListIndents(format, style, *listLevel);
    if (style.indentRight != 0)
        format.setRightMargin(style.indentRight);
    setLineHeight(format, style);
    setDirection(format, style);
    if (!style.snapToGrid)
        setValue(format, TextKeys::offLineGrid, true);
    return format;
}

void Renderer::setBlankTextFont(QTextBlockFormat& format, const Paragraph& paragraph) const
{
    const ParagraphStyle& style = paragraph.style;
    // The empty run that makes an empty line one of a table of contents
    // leaves it empty.
    const bool empty = std::all_of(paragraph.runs.begin(), paragraph.runs.end(), [](const Run& run) {
        const auto* text = std::get_if<TextRun>(&run);
        return text && text->text.empty() && tableOfContentsIn(text->style.fields);
    });
    if (!style.styleText || empty || style.listType)
        return;
    for (const Run& run : paragraph.runs) {
        if (std::holds_alternative<Tab>(run))
            continue;
        const auto* text = std::get_if<TextRun>(&run);
        if (!text || text->text.find_first_not_of(" \t") != std::string::npos)
            return;
    }
    setBlockStyleFont(format, textFormat(*style.styleText, style, {}, std::nullopt, {}).font());
}

// The page's left and right are a right-to-left paragraph's end and start.
void setDirection(QTextBlockFormat& format, const ParagraphStyle& style)
{
    format.setLayoutDirection(style.isRightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (!style.isRightToLeft)
        return;
    const qreal left = format.leftMargin();
    format.setLeftMargin(format.rightMargin());
    format.setRightMargin(left);
}

// A list item hangs its marker in front of its text, at the indents
// its file gives it (its level's, or its own), else at the editor's for
// its level. The TAB after the marker takes the text to the hanging
// indent, where the wrapped lines start.
void Renderer::setListIndents(QTextBlockFormat& format, const ParagraphStyle& style, int level)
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

void Renderer::setSpacing(QTextBlockFormat& format, const ParagraphStyle& style,
                          const DisplayedSpacing& spacing) const
{
    format.setTopMargin(spacing.before);
    format.setBottomMargin(spacing.after);
    if (spacing.before != style.spacingBefore)
        setValue(format, TextKeys::sourceSpacingBefore, style.spacingBefore);
    if (spacing.after != style.spacingAfter)
        setValue(format, TextKeys::sourceSpacingAfter, style.spacingAfter);
    if (style.autoSpacingBefore)
        setValue(format, TextKeys::autoSpacingBefore, true);
    if (style.autoSpacingAfter)
        setValue(format, TextKeys::autoSpacingAfter, true);
    if (style.contextualSpacing)
        setValue(format, TextKeys::contextualSpacing, true);
    if (!style.styleName.empty())
        setValue(format, TextKeys::fileParagraphStyle, qString(style.styleName));
    // On every block, so that a paragraph typed or pasted between two keeps
    // the rule of its neighbours.
    if (m_model.largerSpacingBetweenParagraphs)
        setValue(format, TextKeys::largerSpacingBefore, true);
    if (m_model.linesWithoutFontGap)
        setValue(format, TextKeys::linesWithoutFontGap, true);
}

// Starts the paragraph's block (reusing the target's current block when no
// paragraph claimed it yet); returns the block's position.
int Renderer::beginBlock(Target target, const QTextBlockFormat& blockFormat,
                         const QTextCharFormat& endFormat) const
{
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

// Text typed into an empty paragraph takes its mark's looks, as the
// paragraph's line does meanwhile.
QTextCharFormat Renderer::markFormat(const ParagraphStyle& style, const QTextCharFormat& keys,
                                     const ParagraphContext& context) const
{
    if (!style.markStyle)
        return systemFontFormat(keys, m_defaultSize);
    const std::optional<QColor> background =
        style.backgroundColor ? colorFromHexString(qString(*style.backgroundColor)) : std::nullopt;
    QTextCharFormat format = textFormat(*style.markStyle, style, keys, background, context);
    setValue(format, TextKeys::paragraphMark, true);
    return format;
}

} // namespace tarno::documentrenderer
