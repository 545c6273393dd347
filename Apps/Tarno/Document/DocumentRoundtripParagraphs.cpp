#include "Document/DocumentRoundtripConverter.h"

#include "Document/Text/BorderLineNames.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/FramePlacementValue.h"
#include "Document/Text/KeptElements.h"
#include "Document/Text/KeptPropertyValues.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/ParagraphSpacing.h"
#include "Document/Text/TabStopValues.h"
#include "Document/Text/TextAttributes.h"
#include "TarnoEngine/ListBullets.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace tarno::roundtrip {

// The body's blocks and each paragraph's own properties: its format, the
// engine keys the renderer left on it, and the list, quote and rule
// prefixes drawn into its text, which the model keeps as properties.

namespace {

// ---- values of the engine keys ----

// Numbers a marker shows past this are read as this: no list counts so far.
constexpr long long maxShownNumber = 32767;

std::optional<long long> decimalInteger(const QString& piece)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(piece).hasMatch())
        return std::nullopt;
    bool ok = false;
    const long long value = piece.toLongLong(&ok);
    return ok ? std::optional<long long>(value) : std::nullopt;
}

QStringList nonEmptyPieces(const QString& value)
{
    return value.split(QLatin1Char(':'), Qt::SkipEmptyParts);
}

void readBorder(const std::optional<QString>& value, std::optional<std::string>& color,
                std::optional<int>& size, BorderLine::Style& line, std::optional<int>* space = nullptr)
{
    if (!value)
        return;
    QStringList pieces = nonEmptyPieces(*value);
    line = BorderLine::Style::solid;
    if (const auto named = pieces.size() > 2 ? borderLineFromName(pieces.back()) : std::nullopt) {
        line = *named;
        pieces.removeLast();
    }
    if (pieces.size() != 2 && !(space && pieces.size() == 3))
        return;
    color = stdString(pieces[0]);
    const auto number = decimalInteger(pieces[1]);
    if (number && *number >= 0 && *number <= std::numeric_limits<int>::max())
        size = int(*number);
    else
        size.reset();
    if (!space)
        return;
    const auto gap = pieces.size() == 3 ? decimalInteger(pieces[2]) : std::nullopt;
    if (gap && *gap >= 0 && *gap <= 31)
        *space = int(*gap);
    else
        space->reset();
}

// ---- prefixes the renderer and the Markdown importer write ----

// The run a prefix is drawn into; none when the paragraph starts otherwise.
TextRun* leadingTextRun(std::vector<Run>& runs)
{
    return runs.empty() ? nullptr : std::get_if<TextRun>(&runs.front());
}

QString withoutLeadingSpaces(QString text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// The text after a list marker without the separator the marker took: a
// tab (lists made in the editor) or spaces.
QString withoutMarkerSeparator(const QString& text)
{
    if (text.startsWith(QLatin1Char('\t')))
        return text.mid(1);
    return withoutLeadingSpaces(text);
}

// The value of a lettered or roman label; none where it reads as no number.
std::optional<int> positiveLabelValue(ParagraphStyle::ListType type, QStringView label)
{
    const int value = labelValue(type, label);
    return value > 0 ? std::optional<int>(value) : std::nullopt;
}

// Strips the marker the editor drew and returns the number it showed (none
// for a bullet or no marker; a list may count from 0). An item made in the editor takes the type its
// level numbers in, which is what it showed; one drawn from its file shows
// its own type.
std::optional<int> stripListPrefix(std::vector<Run>& runs, ParagraphStyle::ListType& type, int level,
                                   bool fileMarker)
{
    auto* first = leadingTextRun(runs);
    if (!first)
        return std::nullopt;
    const QString text = QString::fromStdString(first->text);
    // Items made in the editor: any marker it writes, with its TAB, whatever
    // the level's numbering.
    if (const int tabbed = fileMarker ? 0 : tabbedMarkerLength(text)) {
        first->text = stdString(text.mid(tabbed));
        type = nestedListType(type, level);
        const QStringView label = QStringView(text).left(tabbed - 2);
        if (const auto number = decimalInteger(label.toString()))
            return static_cast<int>(std::clamp<long long>(*number, 0, maxShownNumber));
        return positiveLabelValue(type, label);
    }
    if (!text.isEmpty() && isListGlyph(text.at(0))) {
        first->text = stdString(withoutMarkerSeparator(text.mid(1)));
        return std::nullopt;
    }
    if (type == ParagraphStyle::ListType::bullet || type == ParagraphStyle::ListType::numbered) {
        const qsizetype stop = text.indexOf(QLatin1Char('.'));
        const auto number = stop >= 0 ? decimalInteger(text.left(stop)) : std::nullopt;
        if (!number)
            return std::nullopt;
        first->text = stdString(withoutMarkerSeparator(text.mid(stop + 1)));
        return static_cast<int>(std::clamp<long long>(*number, 0, maxShownNumber));
    }
    // Lettered and roman lists the renderer wrote: the marker of their own kind.
    const int length = numberedMarkerLength(type, text);
    if (length == 0)
        return std::nullopt;
    first->text = stdString(withoutMarkerSeparator(text.mid(length)));
    return positiveLabelValue(type, QStringView(text).left(length - 1));
}

// Strips the marker the renderer drew from the item's file label and
// returns the numbers it showed. A marker the editor wrote in its place
// (an item added in the editor) is stripped as the editor's.
ShownListNumbers stripLabel(std::vector<Run>& runs, ParagraphStyle& style, bool fileMarker)
{
    if (style.listLabel->empty())
        return {};
    auto* first = leadingTextRun(runs);
    if (!first)
        return {};
    const QString text = QString::fromStdString(first->text);
    const ListLabelMatch match =
        matchListLabel(QString::fromStdString(*style.listLabel), style.listLevel, *style.listType, text);
    if (match.length == 0)
        return {stripListPrefix(runs, *style.listType, style.listLevel, fileMarker), {}};
    first->text = stdString(withoutMarkerSeparator(text.mid(match.length)));
    return {match.number, match.above};
}

// The leading runs of one look up to the marker's tab as one run: a
// comment's place on the marker's last character (an empty item's) splits
// the marker into runs that are one text, and it comes off only whole.
void joinMarkerRuns(std::vector<Run>& runs)
{
    while (runs.size() >= 2) {
        auto* first = std::get_if<TextRun>(&runs[0]);
        const auto* second = std::get_if<TextRun>(&runs[1]);
        if (!first || !second || second->text.empty() || first->text.find('\t') != std::string::npos ||
            !(first->style == second->style))
            return;
        first->text += second->text;
        runs.erase(runs.begin() + 1);
    }
}

// The bullet glyph an item's text starts with, if any.
std::optional<std::string> shownBullet(std::vector<Run>& runs)
{
    const TextRun* first = leadingTextRun(runs);
    if (!first)
        return std::nullopt;
    const QString text = QString::fromStdString(first->text);
    if (text.isEmpty() || !isListGlyph(text.at(0)))
        return std::nullopt;
    return stdString(text.left(1));
}

// The U+000C the renderer wrote for a paragraph that starts a page goes
// back to being that property: written as a character, it would stand
// between the paragraph's list label and its text, and other programs
// would show the label on the page before.
void takeStartOfPage(const QTextBlock& block, Paragraph& paragraph)
{
    if (!boolValue(block.blockFormat(), TextKeys::startsPage))
        return;
    auto* first = leadingTextRun(paragraph.runs);
    if (!first || first->text.empty() || first->text.front() != '\f')
        return;
    first->text.erase(0, 1);
    if (first->text.empty())
        paragraph.runs.erase(paragraph.runs.begin());
    paragraph.style.isPageBreakBefore = true;
}

void stripBlockquotePrefix(std::vector<Run>& runs)
{
    auto* first = leadingTextRun(runs);
    if (!first)
        return;
    const QString text = QString::fromStdString(first->text);
    qsizetype i = 0;
    while (i < text.size() && isQuoteBar(text.at(i)))
        ++i;
    const QString rest = withoutLeadingSpaces(text.mid(i));
    if (rest.isEmpty())
        runs.erase(runs.begin());
    else
        first->text = stdString(rest);
}

void cleanUpRule(std::vector<Run>& runs)
{
    QString joined;
    for (const Run& run : runs) {
        if (const auto* text = std::get_if<TextRun>(&run))
            joined += QString::fromStdString(text->text);
    }
    bool sawRule = false;
    for (QChar c : joined) {
        if (c == QChar(0x2500))
            sawRule = true;
        else if (!c.isSpace())
            return;
    }
    if (!sawRule)
        return;
    runs.clear();
    runs.emplace_back(TextRun{});
}

// ---- paragraph format ----

// The model's spacing, while the block still shows what the renderer
// made of it; a spacing the user changed since wins.
void restoreSourceSpacing(const QTextBlockFormat& format, ParagraphStyle& style)
{
    const auto before = numberValue(format, TextKeys::sourceSpacingBefore);
    const auto after = numberValue(format, TextKeys::sourceSpacingAfter);
    const bool autoBefore = boolValue(format, TextKeys::autoSpacingBefore);
    const bool autoAfter = boolValue(format, TextKeys::autoSpacingAfter);
    if (!before && !after && !autoBefore && !autoAfter)
        return;
    ParagraphStyle source = style;
    source.spacingBefore = before.value_or(style.spacingBefore);
    source.spacingAfter = after.value_or(style.spacingAfter);
    source.autoSpacingBefore = autoBefore;
    source.autoSpacingAfter = autoAfter;
    const DisplayedSpacing shown = displayedSpacing(source);
    if (shown.before == format.topMargin()) {
        if (before)
            style.spacingBefore = *before;
        style.autoSpacingBefore = autoBefore;
    }
    if (shown.after == format.bottomMargin()) {
        if (after)
            style.spacingAfter = *after;
        style.autoSpacingAfter = autoAfter;
    }
}

void readBlockFormat(const QTextBlockFormat& format, ParagraphStyle& style,
                     std::optional<std::string>& paragraphBackground)
{
    style.keptProperties = keptPropertiesOf(format, keptParagraphPropertiesProperty);
    if (format.hasProperty(QTextFormat::BlockAlignment)) {
        const Qt::Alignment horizontal = format.alignment() & Qt::AlignHorizontal_Mask;
        if (horizontal & Qt::AlignJustify)
            style.alignment = ParagraphStyle::TextAlignment::justified;
        else if (horizontal & Qt::AlignRight)
            style.alignment = ParagraphStyle::TextAlignment::right;
        else if (horizontal & Qt::AlignHCenter)
            style.alignment = ParagraphStyle::TextAlignment::center;
    }
    if (format.hasProperty(QTextFormat::BlockTopMargin))
        style.spacingBefore = format.topMargin();
    // A block that states no spacing after or line height (text read from
    // RTF, .doc or HTML) shows none after and single lines: it is saved
    // so, not with the model's defaults, which other programs would lay
    // out looser.
    style.spacingAfter = format.hasProperty(QTextFormat::BlockBottomMargin) ? format.bottomMargin() : 0;
    style.lineSpacing = 1;
    if (format.hasProperty(QTextFormat::BlockLeftMargin))
        style.indent = format.leftMargin();
    // A right indent below 0 lets the lines run on into the margin, as a
    // file may ask; it is kept as it is.
    if (format.hasProperty(QTextFormat::BlockRightMargin))
        style.indentRight = format.rightMargin();
    if (format.hasProperty(QTextFormat::TextIndent))
        style.firstLineIndent = format.textIndent();
    style.tabStops = blockTabStops(format);
    style.frame = blockFrame(format);
    style.snapToGrid = !boolValue(format, TextKeys::offLineGrid);
    style.contextualSpacing = boolValue(format, TextKeys::contextualSpacing);
    if (const auto name = stringValue(format, TextKeys::fileParagraphStyle))
        style.styleName = stdString(*name);
    if (format.lineHeight() > 0) {
        switch (format.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            style.lineSpacing = format.lineHeight() / 100;
            break;
        case QTextBlockFormat::FixedHeight:
            style.lineSpacing = format.lineHeight();
            style.lineRule = ParagraphStyle::LineRule::exact;
            break;
        case QTextBlockFormat::MinimumHeight:
            style.lineSpacing = format.lineHeight();
            style.lineRule = ParagraphStyle::LineRule::atLeast;
            break;
        default:
            break;
        }
    }
    // A block background from Qt's readers is paragraph shading.
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        const QString hex = hexString(format.background().color());
        if (hex != QLatin1String("000000")) {
            style.backgroundColor = stdString(hex);
            paragraphBackground = style.backgroundColor;
        }
    }
}

} // namespace

void Converter::walkFrame(const QTextFrame& frame)
{
    const QTextBlock lastBlock = m_document.lastBlock();
    bool afterTable = false;
    for (auto it = frame.begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            auto* table = qobject_cast<QTextTable*>(child);
            if (table) {
                m_lists.interrupt();
                m_blocks.emplace_back(convertTable(*table));
            } else
                walkFrame(*child); // a plain frame (HTML): its paragraphs join the body
            afterTable = table != nullptr;
            continue;
        }
        const QTextBlock block = it.currentBlock();
        const bool followsTable = std::exchange(afterTable, false);
        if (block.length() <= 1) {
            // A last empty block closes the paragraph before it, like a
            // final "\n"; after a table it is a paragraph of its own (the
            // block Qt keeps there anyway is marked as a separator).
            if (block == lastBlock && !followsTable)
                continue;
            if (boolValue(block.blockFormat(), TextKeys::frameSeparator))
                continue;
        }
        m_paragraphFirstBlock.push_back(block.blockNumber());
        ShownListNumbers shown;
        HeadingSource heading = HeadingSource::unread;
        Paragraph paragraph = convertParagraph(block, &shown, &heading);
        if (paragraph.style.listType)
            m_lists.item(paragraph.style, shown.number, shown.above);
        else
            m_lists.interrupt();
        m_headingSources.resize(m_blocks.size(), HeadingSource::unread);
        m_headingSources.push_back(heading);
        m_blocks.emplace_back(std::move(paragraph));
    }
}

Paragraph Converter::convertParagraph(const QTextBlock& block, ShownListNumbers* shown,
                                      HeadingSource* heading)
{
    Paragraph paragraph;
    ParagraphStyle& style = paragraph.style;
    std::optional<std::string> paragraphBackground;
    enterTableOfContents(block);

    if (auto background = paragraphString(block, TextKeys::tarnoParagraphBg)) {
        style.backgroundColor = stdString(*background);
        paragraphBackground = style.backgroundColor;
    }
    readBorder(paragraphString(block, TextKeys::tarnoTopBorder), style.topBorderColor, style.topBorderSize,
               style.topBorderStyle, &style.topBorderSpace);
    readBorder(paragraphString(block, TextKeys::tarnoLeftBorder), style.leftBorderColor, style.leftBorderSize,
               style.leftBorderStyle);
    readBorder(paragraphString(block, TextKeys::tarnoBottomBorder), style.bottomBorderColor,
               style.bottomBorderSize, style.bottomBorderStyle, &style.bottomBorderSpace);
    readBorder(paragraphString(block, TextKeys::tarnoRightBorder), style.rightBorderColor,
               style.rightBorderSize, style.rightBorderStyle);
    if (auto language = paragraphString(block, TextKeys::tarnoCodeLanguage))
        style.codeLanguage = stdString(*language);
    if (auto list = paragraphString(block, TextKeys::tarnoListType)) {
        if (const std::optional<ListTypeValue> value = parseListType(*list)) {
            // Clamped where it enters: a level is an index for every reader.
            style.listLevel = std::clamp(value->level, 0, 8);
            if (value->kind == QLatin1String("bullet") || value->kind == QLatin1String("task"))
                style.listType = ParagraphStyle::ListType::bullet;
            else if (value->kind == QLatin1String("numbered"))
                style.listType = ParagraphStyle::ListType::numbered;
        }
        if (style.listType) {
            if (auto label = stringValue(block.blockFormat(), TextKeys::listLabel))
                style.listLabel = stdString(*label);
            style.legalNumbering = boolValue(block.blockFormat(), TextKeys::listLegal);
            if (auto font = stringValue(block.blockFormat(), TextKeys::listLabelFont))
                style.listLabelFont = stdString(*font);
        }
        if (style.listType == ParagraphStyle::ListType::numbered) {
            // The marker format tells lettered and roman lists apart.
            if (auto format = stringValue(block.blockFormat(), TextKeys::listMarkerFormat)) {
                const auto type = listTypeForMarkerFormat(*format);
                if (type && *type != ParagraphStyle::ListType::bullet)
                    style.listType = type;
            }
        }
    }

    readBlockFormat(block.blockFormat(), style, paragraphBackground);
    style.markStyle = markStyleOf(block);
    // What the paragraph shows, also where the editor took its direction
    // from its text.
    if (block.textDirection() == Qt::RightToLeft) {
        style.isRightToLeft = true;
        std::swap(style.indent, style.indentRight);
    }

    if (block.length() <= 1) {
        // An empty paragraph keeps its paragraph properties (a bordered
        // empty paragraph is how documents draw a rule).
        paragraph.runs.emplace_back(emptyLine());
        restoreSourceSpacing(block.blockFormat(), style);
        takeKeptElements(block, paragraph);
        return paragraph;
    }

    HeadingSource source = HeadingSource::unread;
    readRuns(block, paragraph, paragraphBackground, source);
    if (heading)
        *heading = source;
    restoreSourceSpacing(block.blockFormat(), style);
    takeStartOfPage(block, paragraph);
    if (paragraph.runs.empty())
        paragraph.runs.emplace_back(TextRun{});
    if (style.listType) {
        joinMarkerRuns(paragraph.runs);
        const bool fileMarker = boolValue(block.blockFormat(), TextKeys::fileListMarker);
        // A bullet chosen in the editor is kept where it is not the level's.
        const std::optional<std::string> bullet =
            style.listType == ParagraphStyle::ListType::bullet && !style.listLabel
                ? shownBullet(paragraph.runs)
                : std::nullopt;
        if (bullet && *bullet != levelBullet(style.listLevel))
            style.listLabel = bullet;
        ShownListNumbers numbers =
            style.listLabel
                ? stripLabel(paragraph.runs, style, fileMarker)
                : ShownListNumbers{
                      stripListPrefix(paragraph.runs, *style.listType, style.listLevel, fileMarker), {}};
        if (shown)
            *shown = std::move(numbers);
    }
    if (style.leftBorderColor)
        stripBlockquotePrefix(paragraph.runs);
    if (style.bottomBorderColor)
        cleanUpRule(paragraph.runs);
    takeKeptElements(block, paragraph);
    return paragraph;
}

void Converter::takeKeptElements(const QTextBlock& block, Paragraph& paragraph)
{
    paragraph.shownBy = shownByOf(block.blockFormat());
    std::vector<Run> kept;
    for (KeptElement& element : keptElementsOf(block.blockFormat())) {
        if (m_keptElements.insert(element.markup.get()).second)
            kept.emplace_back(std::move(element));
    }
    paragraph.runs.insert(paragraph.runs.begin(), std::make_move_iterator(kept.begin()),
                          std::make_move_iterator(kept.end()));
}

} // namespace tarno::roundtrip
