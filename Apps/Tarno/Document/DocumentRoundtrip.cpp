#include "Document/DocumentRoundtrip.h"

#include "Document/TarnoDocument.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/CanonicalText.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/ListIdentity.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/ParagraphSpacing.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/TabStopValues.h"
#include "Document/Text/TableCellBorders.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QBuffer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRegularExpression>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QUuid>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <set>
#include <unordered_map>

namespace tarno {

namespace {

constexpr double fullTextWidth = 468;
// How far ahead the content alignment looks for a previous paragraph with
// the same text; beyond it a paragraph counts as new. Keeps the alignment
// linear in the document's length.
constexpr std::size_t alignmentLookahead = 64;

using Footnotes = std::map<std::string, std::string>;

std::string stdString(const QString& text)
{
    return text.toStdString();
}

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
                std::optional<int>& size, std::optional<int>* space = nullptr)
{
    if (!value)
        return;
    const QStringList pieces = nonEmptyPieces(*value);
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

// The text after a list marker without the separator the marker took: a
// tab (lists made in the editor) or spaces.
QString withoutMarkerSeparator(const QString& text)
{
    if (text.startsWith(QLatin1Char('\t')))
        return text.mid(1);
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

QString withoutLeadingSpaces(QString text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i);
}

// Strips the marker the editor drew and returns the number it showed (0 for
// a bullet or no marker). An item made in the editor takes the type its
// level numbers in, which is what it showed; one drawn from its file shows
// its own type.
int stripListPrefix(std::vector<Run>& runs, ParagraphStyle::ListType& type, int level, bool fileMarker)
{
    if (runs.empty())
        return 0;
    auto* first = std::get_if<TextRun>(&runs.front());
    if (!first)
        return 0;
    const QString text = QString::fromStdString(first->text);
    // Items made in the editor: any marker it writes, with its TAB, whatever
    // the level's numbering.
    if (const int tabbed = fileMarker ? 0 : tabbedMarkerLength(text)) {
        first->text = stdString(text.mid(tabbed));
        type = nestedListType(type, level);
        const QStringView label = QStringView(text).left(tabbed - 2);
        if (const auto number = decimalInteger(label.toString()))
            return static_cast<int>(std::clamp<long long>(*number, 0, maxShownNumber));
        return labelValue(type, label);
    }
    if (!text.isEmpty() && isListGlyph(text.at(0))) {
        first->text = stdString(withoutMarkerSeparator(text.mid(1)));
        return 0;
    }
    if (type == ParagraphStyle::ListType::bullet || type == ParagraphStyle::ListType::numbered) {
        const qsizetype stop = text.indexOf(QLatin1Char('.'));
        const auto number = stop >= 0 ? decimalInteger(text.left(stop)) : std::nullopt;
        if (!number)
            return 0;
        first->text = stdString(withoutMarkerSeparator(text.mid(stop + 1)));
        return static_cast<int>(std::clamp<long long>(*number, 0, maxShownNumber));
    }
    // Lettered and roman lists the renderer wrote: the marker of their own kind.
    const int length = numberedMarkerLength(type, text);
    if (length == 0)
        return 0;
    first->text = stdString(withoutMarkerSeparator(text.mid(length)));
    return labelValue(type, QStringView(text).left(length - 1));
}

// Strips the marker the renderer drew from the item's file label and
// returns the number it showed. A marker the editor wrote in its place
// (an item added in the editor) is stripped as the editor's.
int stripLabel(std::vector<Run>& runs, ParagraphStyle& style, bool fileMarker)
{
    if (style.listLabel->empty() || runs.empty())
        return 0;
    auto* first = std::get_if<TextRun>(&runs.front());
    if (!first)
        return 0;
    const QString text = QString::fromStdString(first->text);
    const ListLabelMatch match =
        matchListLabel(QString::fromStdString(*style.listLabel), style.listLevel, *style.listType, text);
    if (match.length == 0)
        return stripListPrefix(runs, *style.listType, style.listLevel, fileMarker);
    first->text = stdString(withoutMarkerSeparator(text.mid(match.length)));
    return match.number;
}

void stripBlockquotePrefix(std::vector<Run>& runs)
{
    if (runs.empty())
        return;
    auto* first = std::get_if<TextRun>(&runs.front());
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

// ---- character styles ----

bool sameRgba(const QBrush& brush, const QColor& color)
{
    return brush.style() != Qt::NoBrush && brush.color().rgba() == color.rgba();
}

CharacterStyle characterStyle(const QTextCharFormat& format,
                              const std::optional<std::string>& paragraphBackground)
{
    CharacterStyle style;
    const bool inComment = format.hasProperty(TextKeys::comment.id);
    const QStringList families = format.fontFamilies().toStringList();
    const QString family =
        families.isEmpty() ? format.stringProperty(QTextFormat::FontFamily) : families.front();
    if (!family.isEmpty() && !isSystemFontFamily(family))
        style.fontName = stdString(family);
    if (format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() > 0)
        style.fontSize = format.fontPointSize();
    style.isBold = format.fontWeight() >= QFont::DemiBold;
    style.isItalic = format.fontItalic();
    const bool underline = format.fontUnderline();
    // The renderer's comment mark underlines in its own colour only text
    // that was not underlined.
    const bool isLink = format.isAnchor() && !format.anchorHref().isEmpty();
    style.isUnderline = underline &&
                        !(inComment && format.underlineColor().rgba() == commentUnderlineColor().rgba()) &&
                        !(isLink && format.underlineColor().rgba() == linkColor().rgba());
    style.isStrikethrough = format.fontStrikeOut();
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush) {
        const QString hex = hexString(format.foreground().color());
        const bool linkDefault = isLink && sameRgba(format.foreground(), linkColor());
        if (hex != QLatin1String("000000") && hex != QLatin1String("FFFFFF") && !linkDefault)
            style.color = stdString(hex);
    }
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush) {
        const bool commentMark = inComment && sameRgba(format.background(), commentHighlightColor());
        const std::string hex = stdString(hexString(format.background().color()));
        const bool isParagraphShading =
            paragraphBackground && QString::fromStdString(*paragraphBackground)
                                           .compare(QString::fromStdString(hex), Qt::CaseInsensitive) == 0;
        if (!commentMark && !isParagraphShading)
            style.highlightColor = hex;
    }
    // A footnote's number is raised by a baseline offset rather than drawn
    // as (smaller) superscript; to a file it is superscript all the same.
    style.isSuperscript =
        format.verticalAlignment() == QTextCharFormat::AlignSuperScript || format.baselineOffset() > 0;
    style.isSubscript =
        format.verticalAlignment() == QTextCharFormat::AlignSubScript || format.baselineOffset() < 0;
    if (isLink)
        style.hyperlinkURL = stdString(format.anchorHref());
    return style;
}

bool hasFont(const QTextCharFormat& format)
{
    return format.hasProperty(QTextFormat::FontPointSize) || format.hasProperty(QTextFormat::FontFamilies) ||
           format.hasProperty(QTextFormat::FontFamily);
}

// What the runs of one paragraph say about its heading level. A named
// style decides (the last run that names one wins); without one, the
// paragraph is a heading only when every run of text looks like one: bold
// and of a heading's size, so that a bold large phrase inside body text
// stays body text.
class HeadingEvidence
{
public:
    void add(const QTextCharFormat& format, const QString& text)
    {
        if (!hasFont(format))
            return;
        if (const auto name = stringValue(format, TextKeys::paragraphStyleName)) {
            m_named = true;
            if (const int level = headingLevelForStyleName(*name))
                m_level = level;
            return;
        }
        if (text.trimmed().isEmpty())
            return;
        m_sawText = true;
        const double size = format.fontPointSize();
        if (format.fontWeight() < QFont::DemiBold || size < 17)
            m_allLookLikeHeadings = false;
        else
            m_smallestSize = std::min(m_smallestSize, size);
    }

    // Sets the level the runs give; `fromLooks` says it came from the runs'
    // looks rather than a named style.
    void apply(ParagraphStyle& style, bool& fromLooks) const
    {
        fromLooks = false;
        if (m_named) {
            if (m_level)
                style.headingLevel = m_level;
            return;
        }
        if (!m_sawText || !m_allLookLikeHeadings)
            return;
        style.headingLevel = m_smallestSize >= 26 ? 1 : m_smallestSize >= 21 ? 2 : 3;
        fromLooks = true;
    }

private:
    bool m_named = false;
    int m_level = 0;
    bool m_sawText = false;
    bool m_allLookLikeHeadings = true;
    double m_smallestSize = std::numeric_limits<double>::infinity();
};

// ---- pictures ----

std::optional<ImageRun> pictureRun(const QTextDocument& document, const QTextCharFormat& format)
{
    if (std::optional<ImageRun> run = imageRunOf(format)) {
        // The engine run as it was read: original bytes, or store and path.
        const QSizeF size = objectSize(format);
        if (size.width() > 0 && size.height() > 0) {
            run->width = size.width();
            run->height = size.height();
        }
        return run;
    }
    if (format.objectType() != QTextFormat::ImageObject)
        return std::nullopt;
    // A picture from Qt's own readers (HTML): the document's image resource.
    const QTextImageFormat imageFormat = format.toImageFormat();
    const QVariant resource = document.resource(QTextDocument::ImageResource, QUrl(imageFormat.name()));
    QImage image;
    if (resource.typeId() == QMetaType::QImage)
        image = resource.value<QImage>();
    else if (resource.typeId() == QMetaType::QPixmap)
        image = resource.value<QPixmap>().toImage();
    else if (resource.typeId() == QMetaType::QByteArray)
        image = QImage::fromData(resource.toByteArray());
    if (image.isNull())
        return std::nullopt; // no bytes to save: writing an empty picture would be worse
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    double width = imageFormat.width() > 0 ? imageFormat.width() : image.width();
    double height = imageFormat.height() > 0 ? imageFormat.height() : image.height();
    return ImageRun::withData(Bytes(png.begin(), png.end()), width, height);
}

// ---- the conversion ----

// One comment as the text holds it: its marks, and where it first and last
// stands.
struct CollectedComment
{
    CommentMark mark;
    int start = 0;
    int end = 0;
    int blockNumber = 0;
};

class Converter
{
public:
    Converter(const QTextDocument& document, const RichDocument* previous)
        : m_document(document), m_previous(previous), m_canonical(document)
    {
    }

    RichDocument run()
    {
        collectComments();
        walkFrame(*m_document.rootFrame());
        if (m_blocks.empty()) {
            m_blocks.emplace_back(Paragraph{});
            m_paragraphFirstBlock.push_back(0);
        }
        if (m_previous)
            carryOver();
        return assemble();
    }

private:
    // ---- blocks ----

    void walkFrame(const QTextFrame& frame)
    {
        const QTextBlock lastBlock = m_document.lastBlock();
        for (auto it = frame.begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child)) {
                    m_lists.interrupt();
                    m_blocks.emplace_back(convertTable(*table));
                } else
                    walkFrame(*child); // a plain frame (HTML): its paragraphs join the body
                continue;
            }
            const QTextBlock block = it.currentBlock();
            if (block.length() <= 1) {
                if (block == lastBlock)
                    continue; // closes the last paragraph, like a final "\n"
                if (boolValue(block.blockFormat(), TextKeys::frameSeparator))
                    continue;
            }
            m_paragraphFirstBlock.push_back(block.blockNumber());
            int shownNumber = 0;
            bool headingFromLooks = false;
            Paragraph paragraph = convertParagraph(block, &shownNumber, &headingFromLooks);
            if (paragraph.style.listType)
                m_lists.item(paragraph.style, shownNumber);
            else
                m_lists.interrupt();
            if (headingFromLooks)
                m_headingsFromLooks.insert(m_blocks.size());
            m_blocks.emplace_back(std::move(paragraph));
        }
    }

    // `shownNumber`, where given, receives the number the list marker showed;
    // `headingFromLooks` whether its heading level came from its runs' looks.
    Paragraph convertParagraph(const QTextBlock& block, int* shownNumber = nullptr,
                               bool* headingFromLooks = nullptr)
    {
        Paragraph paragraph;
        ParagraphStyle& style = paragraph.style;
        std::optional<std::string> paragraphBackground;

        if (auto background = paragraphString(block, TextKeys::tarnoParagraphBg)) {
            style.backgroundColor = stdString(*background);
            paragraphBackground = style.backgroundColor;
        }
        readBorder(paragraphString(block, TextKeys::tarnoTopBorder), style.topBorderColor,
                   style.topBorderSize, &style.topBorderSpace);
        readBorder(paragraphString(block, TextKeys::tarnoLeftBorder), style.leftBorderColor,
                   style.leftBorderSize);
        readBorder(paragraphString(block, TextKeys::tarnoBottomBorder), style.bottomBorderColor,
                   style.bottomBorderSize, &style.bottomBorderSpace);
        readBorder(paragraphString(block, TextKeys::tarnoRightBorder), style.rightBorderColor,
                   style.rightBorderSize);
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

        if (block.length() <= 1) {
            // An empty paragraph keeps its paragraph properties (a bordered
            // empty paragraph is how documents draw a rule).
            paragraph.runs.emplace_back(TextRun{});
            restoreSourceSpacing(block.blockFormat(), style);
            return paragraph;
        }

        bool fromLooks = false;
        readRuns(block, paragraph, paragraphBackground, fromLooks);
        if (headingFromLooks)
            *headingFromLooks = fromLooks;
        restoreSourceSpacing(block.blockFormat(), style);
        if (paragraph.runs.empty())
            paragraph.runs.emplace_back(TextRun{});
        if (style.listType) {
            const bool fileMarker = boolValue(block.blockFormat(), TextKeys::fileListMarker);
            const int number = style.listLabel ? stripLabel(paragraph.runs, style, fileMarker)
                                               : stripListPrefix(paragraph.runs, *style.listType,
                                                                 style.listLevel, fileMarker);
            if (shownNumber)
                *shownNumber = number;
        }
        if (style.leftBorderColor)
            stripBlockquotePrefix(paragraph.runs);
        if (style.bottomBorderColor)
            cleanUpRule(paragraph.runs);
        return paragraph;
    }

    // The model's spacing, while the block still shows what the renderer
    // made of it; a spacing the user changed since wins.
    static void restoreSourceSpacing(const QTextBlockFormat& format, ParagraphStyle& style)
    {
        const auto before = numberValue(format, TextKeys::sourceSpacingBefore);
        const auto after = numberValue(format, TextKeys::sourceSpacingAfter);
        if (!before && !after)
            return;
        ParagraphStyle source = style;
        source.spacingBefore = before.value_or(style.spacingBefore);
        source.spacingAfter = after.value_or(style.spacingAfter);
        const DisplayedSpacing shown = displayedSpacing(source);
        if (before && shown.before == format.topMargin())
            style.spacingBefore = *before;
        if (after && shown.after == format.bottomMargin())
            style.spacingAfter = *after;
    }

    static void readBlockFormat(const QTextBlockFormat& format, ParagraphStyle& style,
                                std::optional<std::string>& paragraphBackground)
    {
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
        if (format.hasProperty(QTextFormat::BlockBottomMargin))
            style.spacingAfter = format.bottomMargin();
        if (format.hasProperty(QTextFormat::BlockLeftMargin))
            style.indent = format.leftMargin();
        if (format.hasProperty(QTextFormat::BlockRightMargin))
            style.indentRight = std::max(0.0, format.rightMargin());
        if (format.hasProperty(QTextFormat::TextIndent))
            style.firstLineIndent = format.textIndent();
        style.tabStops = blockTabStops(format);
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

    void readRuns(const QTextBlock& block, Paragraph& paragraph, const std::optional<std::string>& background,
                  bool& headingFromLooks)
    {
        HeadingEvidence heading;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject) {
                // One object per replacement character.
                for (int i = 0; i < fragment.length(); ++i) {
                    if (isHorizontalRule(format)) {
                        paragraph.style.bottomBorderColor = "999999";
                        paragraph.style.bottomBorderSize = 4;
                    } else if (auto picture = pictureRun(m_document, format)) {
                        paragraph.runs.emplace_back(std::move(*picture));
                    }
                }
                continue;
            }
            if (const auto number = intValue(format, TextKeys::footnoteId)) {
                const std::string id = std::to_string(*number);
                paragraph.runs.emplace_back(FootnoteReference{id});
                m_footnotes[id] = stdString(stringValue(format, TextKeys::footnoteText).value_or(QString()));
                continue;
            }
            if (const auto number = intValue(format, TextKeys::endnoteId)) {
                const std::string id = std::to_string(*number);
                paragraph.runs.emplace_back(FootnoteReference{id, true});
                m_endnotes[id] = stdString(stringValue(format, TextKeys::endnoteText).value_or(QString()));
                continue;
            }
            heading.add(format, fragment.text());
            CharacterStyle style = characterStyle(format, background);
            std::vector<std::string> anchorsAfter;
            for (const CommentAtCharacter& comment : commentsAtCharacter(format)) {
                std::string id = stdString(commentIdOf(comment.mark));
                if (comment.place == CommentAtCharacter::Place::covers) {
                    style.commentIds.push_back(std::move(id));
                } else if (!m_anchoredCommentIds.insert(id).second) {
                    continue; // one place only, where the text first holds it
                } else if (comment.place == CommentAtCharacter::Place::after) {
                    anchorsAfter.push_back(std::move(id));
                } else {
                    // A comment with no range: an empty run at its place.
                    TextRun anchor;
                    anchor.style.commentIds.push_back(std::move(id));
                    paragraph.runs.emplace_back(std::move(anchor));
                }
            }
            // A line separator is the model's line break.
            const QStringList lines = fragment.text().split(QChar::LineSeparator);
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    paragraph.runs.emplace_back(LineBreak{});
                if (!lines[i].isEmpty() || lines.size() == 1)
                    paragraph.runs.emplace_back(TextRun{stdString(lines[i]), style});
            }
            for (std::string& id : anchorsAfter) {
                TextRun anchor;
                anchor.style.commentIds.push_back(std::move(id));
                paragraph.runs.emplace_back(std::move(anchor));
            }
        }
        heading.apply(paragraph.style, headingFromLooks);
    }

    // ---- tables ----

    static bool isBlankForCell(const Paragraph& paragraph)
    {
        QString joined;
        for (const Run& run : paragraph.runs) {
            if (const auto* text = std::get_if<TextRun>(&run))
                joined += QString::fromStdString(text->text);
            else if (std::holds_alternative<ImageRun>(run) || std::holds_alternative<FootnoteReference>(run))
                return false; // a picture or a note is content
        }
        for (QChar c : joined) {
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
                return false;
        }
        return true;
    }

    // The cell's blocks and the tables inside it. Blank paragraphs go where
    // the cell holds anything else (they are the blocks Qt keeps around
    // tables and the cell's trailing one); an empty cell keeps one.
    void convertCellContent(const QTextTableCell& cell, TableCell& converted)
    {
        std::vector<std::variant<Paragraph, DocTable>> items;
        std::size_t paragraphCount = 0;
        for (auto it = cell.begin(); !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                if (auto* table = qobject_cast<QTextTable*>(child))
                    items.emplace_back(convertTable(*table));
                continue;
            }
            items.emplace_back(convertParagraph(it.currentBlock()));
            ++paragraphCount;
        }
        if (paragraphCount >= 2 || paragraphCount < items.size()) {
            std::erase_if(items, [](const auto& item) {
                const auto* paragraph = std::get_if<Paragraph>(&item);
                return paragraph && isBlankForCell(*paragraph);
            });
        }
        for (auto& item : items) {
            if (auto* paragraph = std::get_if<Paragraph>(&item))
                converted.paragraphs.push_back(std::move(*paragraph));
            else
                converted.nestedTables.push_back(
                    NestedTable{converted.paragraphs.size(), std::move(std::get<DocTable>(item))});
        }
        if (converted.paragraphs.empty())
            converted.paragraphs.emplace_back();
    }

    DocTable convertTable(const QTextTable& table)
    {
        DocTable result;
        const QTextTableFormat format = table.format();
        result.hasBorders = format.border() > 0;
        const int rows = table.rows();
        const int columns = table.columns();
        const QList<QTextLength> constraints = format.columnWidthConstraints();
        if (format.width().type() == QTextLength::FixedLength && format.width().rawValue() > 0) {
            result.width = format.width().rawValue();
            result.indent = format.leftMargin();
            for (const QTextLength& length : constraints) {
                if (length.type() != QTextLength::FixedLength) {
                    result.gridColumns.clear();
                    break;
                }
                result.gridColumns.push_back(length.rawValue());
            }
        }
        auto columnWidth = [&](int column) -> std::optional<double> {
            if (column >= constraints.size())
                return std::nullopt;
            const QTextLength& length = constraints[column];
            if (length.type() == QTextLength::PercentageLength)
                return length.rawValue() * fullTextWidth / 100;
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
                row.cells.push_back(std::move(converted));
                c = cell.column() + span;
            }
            result.rows.push_back(std::move(row));
        }
        // Without a border of its own the table is drawn by its cells'
        // lines alone.
        if (!result.hasBorders && cellsStateEdges)
            result.borders = BorderEdges{};
        shareCellRoom(result);
        // Saved, a table made here keeps the padding it is drawn with.
        if (!result.cellMargins && format.cellPadding() > 0) {
            const double padding = format.cellPadding();
            result.cellMargins = CellMargins{padding, padding, padding, padding};
        }
        return result;
    }

    // A file's table pads every cell of its own: each side the table gets
    // is the one most of its cells have, and a cell keeps only the sides
    // that differ.
    static void shareCellRoom(DocTable& table)
    {
        std::array<std::map<double, int>, 4> counts;
        const std::array sides{&CellMargins::top, &CellMargins::left, &CellMargins::bottom,
                               &CellMargins::right};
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
            const auto most =
                std::max_element(counts[k].begin(), counts[k].end(),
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

    // ---- comments ----

    // Every comment of the text, in the order the text first shows them (at
    // one character: in the order they were laid on it).
    void collectComments()
    {
        for (const CanonicalText::Block& entry : m_canonical.blocks()) {
            const QTextBlock block = m_document.findBlockByNumber(entry.blockNumber);
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextFragment fragment = it.fragment();
                const int start = entry.offset + (fragment.position() - entry.position);
                const int end = start + fragment.length();
                for (const CommentAtCharacter& comment : commentsAtCharacter(fragment.charFormat())) {
                    const QString id = commentIdOf(comment.mark);
                    const int from = comment.place == CommentAtCharacter::Place::after ? end : start;
                    const int to = comment.place == CommentAtCharacter::Place::before ? start : end;
                    if (const auto found = m_commentIndex.find(id); found != m_commentIndex.end()) {
                        CollectedComment& known = m_comments[found.value()];
                        known.end = std::max(known.end, to);
                        continue;
                    }
                    m_commentIndex.insert(id, m_comments.size());
                    m_comments.push_back({comment.mark, from, to, entry.blockNumber});
                }
            }
        }
    }

    // A comment's id; one the text holds without id gets a new one, the
    // same for every character of it.
    QString commentIdOf(const CommentMark& mark)
    {
        if (!mark.id.isEmpty())
            return mark.id;
        auto found = m_generatedCommentIds.find(mark.text);
        if (found == m_generatedCommentIds.end())
            found = m_generatedCommentIds.insert(
                mark.text, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        return found.value();
    }

    int paragraphIndexForBlock(int blockNumber) const
    {
        // The paragraph block that holds it, or the last one before it
        // (a comment inside a table belongs to the paragraph before).
        const auto it =
            std::upper_bound(m_paragraphFirstBlock.begin(), m_paragraphFirstBlock.end(), blockNumber);
        return std::max(0, int(it - m_paragraphFirstBlock.begin()) - 1);
    }

    std::vector<DocumentComment> collectedComments()
    {
        std::vector<DocumentComment> comments;
        for (const CollectedComment& collected : m_comments) {
            DocumentComment comment;
            comment.id = stdString(commentIdOf(collected.mark));
            comment.author = stdString(collected.mark.author);
            comment.date = stdString(collected.mark.date);
            comment.text = stdString(collected.mark.text);
            comment.initials = stdString(collected.mark.initials);
            comment.paragraphIndex = paragraphIndexForBlock(collected.blockNumber);
            comment.rangeStart = collected.start;
            comment.rangeLength = collected.end - collected.start;
            comments.push_back(std::move(comment));
        }
        return comments;
    }

    // ---- carrying properties over ----

    static QString paragraphText(const Paragraph& paragraph)
    {
        QString text;
        for (const Run& run : paragraph.runs) {
            if (const auto* textRun = std::get_if<TextRun>(&run))
                text += QString::fromStdString(textRun->text);
            else if (std::holds_alternative<ImageRun>(run))
                text += QChar::ObjectReplacementCharacter;
        }
        // A page break that the renderer wrote for "page break before".
        if (text.startsWith(QChar(0x000C)))
            text.remove(0, 1);
        return text.trimmed();
    }

    static QString tableText(const DocTable& table)
    {
        QString text;
        for (const TableRow& row : table.rows) {
            for (const TableCell& cell : row.cells) {
                for (const CellContent& item : cellContent(cell)) {
                    if (const auto* paragraph = std::get_if<const Paragraph*>(&item))
                        text += paragraphText(**paragraph) + QLatin1Char('\n');
                    else
                        text += QChar(0x1D) + tableText(*std::get<const DocTable*>(item)) + QChar(0x1D);
                }
                text += QChar(0x1F);
            }
            text += QChar(0x1E);
        }
        return text;
    }

    void carryOver()
    {
        std::vector<const Paragraph*> oldParagraphs;
        std::vector<const DocTable*> oldTables;
        for (const DocumentBlock& block : m_previous->blocks) {
            if (const auto* paragraph = std::get_if<Paragraph>(&block))
                oldParagraphs.push_back(paragraph);
            else
                oldTables.push_back(&std::get<DocTable>(block));
        }
        std::vector<QString> oldTexts;
        oldTexts.reserve(oldParagraphs.size());
        for (const Paragraph* paragraph : oldParagraphs)
            oldTexts.push_back(paragraphText(*paragraph));
        std::vector<QString> oldTableTexts;
        for (const DocTable* table : oldTables)
            oldTableTexts.push_back(tableText(*table));

        std::size_t nextParagraph = 0;
        std::size_t nextTable = 0;
        for (std::size_t b = 0; b < m_blocks.size(); ++b) {
            DocumentBlock& block = m_blocks[b];
            if (auto* paragraph = std::get_if<Paragraph>(&block)) {
                const QString text = paragraphText(*paragraph);
                const std::size_t limit = std::min(oldParagraphs.size(), nextParagraph + alignmentLookahead);
                for (std::size_t k = nextParagraph; k < limit; ++k) {
                    if (oldTexts[k] == text) {
                        // The file said what the paragraph is: a body
                        // paragraph of large bold text stays body text.
                        const auto& oldLevel = oldParagraphs[k]->style.headingLevel;
                        if (m_headingsFromLooks.contains(b) && !(oldLevel && *oldLevel >= 1))
                            paragraph->style.headingLevel.reset();
                        carryParagraph(*oldParagraphs[k], *paragraph);
                        nextParagraph = k + 1;
                        break;
                    }
                }
            } else {
                auto& table = std::get<DocTable>(block);
                const QString text = tableText(table);
                const std::size_t limit = std::min(oldTables.size(), nextTable + alignmentLookahead);
                for (std::size_t k = nextTable; k < limit; ++k) {
                    if (oldTableTexts[k] == text) {
                        carryTable(*oldTables[k], table);
                        nextTable = k + 1;
                        break;
                    }
                }
            }
        }
    }

    static void carryParagraph(const Paragraph& from, Paragraph& to)
    {
        const ParagraphStyle& old = from.style;
        ParagraphStyle& style = to.style;
        // Shading and borders are not carried: the text holds them, so one
        // the user removed must stay removed.
        if (old.headingLevel && *old.headingLevel >= 1)
            style.headingLevel = old.headingLevel;
        // The renderer wrote the break as U+000C in the text, which saving
        // keeps; a second break before it would add an empty page.
        bool textHasBreak = false;
        if (!to.runs.empty()) {
            if (const auto* first = std::get_if<TextRun>(&to.runs.front()))
                textHasBreak = !first->text.empty() && first->text.front() == '\f';
        }
        if (old.isPageBreakBefore && !textHasBreak)
            style.isPageBreakBefore = true;
    }

    static void carryTable(const DocTable& from, DocTable& to)
    {
        for (std::size_t r = 0; r < std::min(from.rows.size(), to.rows.size()); ++r) {
            const auto& oldCells = from.rows[r].cells;
            auto& cells = to.rows[r].cells;
            for (std::size_t c = 0; c < std::min(oldCells.size(), cells.size()); ++c) {
                if (oldCells[c].width)
                    cells[c].width = oldCells[c].width;
                if (oldCells[c].backgroundColor)
                    cells[c].backgroundColor = oldCells[c].backgroundColor;
                if (oldCells[c].verticalMerge)
                    cells[c].verticalMerge = oldCells[c].verticalMerge;
            }
        }
        to.hasBorders = from.hasBorders;
        // The edges the file gave the table come back as its own, and a
        // cell states only the lines that differ from them.
        if (from.borders && to.borders) {
            to.borders = from.borders;
            const int rows = int(to.rows.size());
            int columns = 0;
            for (const TableRow& row : to.rows) {
                int count = 0;
                for (const TableCell& cell : row.cells)
                    count += std::max(1, cell.columnSpan);
                columns = std::max(columns, count);
            }
            for (int r = 0; r < rows; ++r) {
                int c = 0;
                for (TableCell& cell : to.rows[std::size_t(r)].cells) {
                    const int span = std::max(1, cell.columnSpan);
                    int rowSpan = 1;
                    if (cell.verticalMerge == TableCell::VerticalMerge::restart) {
                        while (r + rowSpan < rows && continuesAt(to.rows[std::size_t(r + rowSpan)], c))
                            ++rowSpan;
                    }
                    const CellEdgeLines table = tableLinesAt(to, {r, c, rowSpan, span, rows, columns});
                    const auto strip = [](std::optional<BorderLine>& own,
                                          const std::optional<BorderLine>& inherited) {
                        const bool noneEither =
                            (!own || !own->visible()) && (!inherited || !inherited->visible());
                        if (own == inherited || noneEither)
                            own.reset();
                    };
                    strip(cell.borders.top, table.top);
                    strip(cell.borders.left, table.left);
                    strip(cell.borders.bottom, table.bottom);
                    strip(cell.borders.right, table.right);
                    c += span;
                }
            }
        }
    }

    // Whether the row's cell starting at `column` continues a merge from above.
    static bool continuesAt(const TableRow& row, int column)
    {
        int c = 0;
        for (const TableCell& cell : row.cells) {
            if (c == column)
                return cell.verticalMerge == TableCell::VerticalMerge::continues;
            c += std::max(1, cell.columnSpan);
        }
        return false;
    }

    // ---- assembly ----

    // The notes' texts as paragraphs. A note whose text still reads as the
    // opened note of its number keeps that note's paragraphs, and so the
    // formatting its text cannot carry (links, underline, breaks).
    std::map<std::string, std::vector<Paragraph>> noteParagraphs(const Footnotes& texts, bool endnotes) const
    {
        std::vector<std::string> openedIds;
        const std::map<std::string, std::vector<Paragraph>>* opened = nullptr;
        if (m_previous) {
            openedIds = noteIdsInOrder(*m_previous, endnotes);
            opened = endnotes ? &m_previous->endnotes : &m_previous->footnotes;
        }
        std::map<std::string, std::vector<Paragraph>> notes;
        for (const auto& [id, text] : texts) {
            const std::size_t number = std::stoul(id);
            if (opened && number >= 1 && number <= openedIds.size()) {
                const auto note = opened->find(openedIds[number - 1]);
                if (note != opened->end() && plainNoteText(note->second) == text) {
                    notes.emplace(id, note->second);
                    continue;
                }
            }
            std::vector<Paragraph> paragraphs;
            for (const QString& piece : QString::fromStdString(text).split(QLatin1Char('\n'))) {
                Paragraph paragraph;
                paragraph.runs.emplace_back(TextRun{stdString(piece), {}});
                paragraphs.push_back(std::move(paragraph));
            }
            notes.emplace(id, std::move(paragraphs));
        }
        return notes;
    }

    // The ids of the notes of one kind in the order their first references
    // come (table cells included): the order the renderer numbers them in.
    static std::vector<std::string> noteIdsInOrder(const RichDocument& document, bool endnotes)
    {
        std::vector<std::string> ids;
        const auto visit = [&](const Paragraph& paragraph) {
            for (const Run& run : paragraph.runs) {
                const auto* reference = std::get_if<FootnoteReference>(&run);
                if (reference && reference->isEndnote == endnotes &&
                    std::find(ids.begin(), ids.end(), reference->id) == ids.end())
                    ids.push_back(reference->id);
            }
        };
        for (const DocumentBlock& block : document.blocks) {
            if (const auto* paragraph = std::get_if<Paragraph>(&block)) {
                visit(*paragraph);
                continue;
            }
            for (const TableRow& row : std::get<DocTable>(block).rows)
                for (const TableCell& cell : row.cells)
                    for (const Paragraph& paragraph : cell.paragraphs)
                        visit(paragraph);
        }
        return ids;
    }

    // A note's text as its marker keeps it.
    static std::string plainNoteText(const std::vector<Paragraph>& note)
    {
        std::string text;
        for (std::size_t i = 0; i < note.size(); ++i) {
            if (i > 0)
                text += '\n';
            std::string paragraph;
            for (const Run& run : note[i].runs) {
                if (const auto* textRun = std::get_if<TextRun>(&run))
                    paragraph += textRun->text;
            }
            if (!paragraph.empty() && paragraph.front() == ' ')
                paragraph.erase(0, 1);
            text += paragraph;
        }
        return text;
    }

    RichDocument assemble()
    {
        RichDocument document(std::move(m_blocks));
        std::vector<DocumentComment> comments = collectedComments();
        if (m_previous) {
            document.metadata = m_previous->metadata;
            for (const HeaderFooterZone zone : allHeaderFooterZones)
                zoneBlocks(document, zone) = zoneBlocks(*m_previous, zone);
            document.differentFirstPage = m_previous->differentFirstPage;
            document.oddEvenHeaders = m_previous->oddEvenHeaders;
            document.pageSetup = m_previous->pageSetup;
        }
        document.footnotes = noteParagraphs(m_footnotes, false);
        document.endnotes = noteParagraphs(m_endnotes, true);
        if (m_previous) {
            // Only what the text could not show comes from the opened model;
            // what the user deleted stays deleted.
            const QStringList unplacedNotes = unplacedFootnoteIds(m_document);
            for (const auto& [id, paragraphs] : m_previous->footnotes) {
                if (unplacedNotes.contains(QString::fromStdString(id)))
                    document.footnotes.try_emplace(id, paragraphs);
            }
            const QStringList unplacedComments = unplacedCommentIds(m_document);
            for (const DocumentComment& comment : m_previous->comments) {
                if (unplacedComments.contains(QString::fromStdString(comment.id)))
                    comments.push_back(comment);
            }
        }
        document.comments = std::move(comments);
        return document;
    }

    const QTextDocument& m_document;
    const RichDocument* m_previous;
    CanonicalText m_canonical;
    std::vector<DocumentBlock> m_blocks;
    std::vector<int> m_paragraphFirstBlock;    // Qt block number of each paragraph block
    std::set<std::size_t> m_headingsFromLooks; // blocks whose heading level only their looks gave
    ListIdentity m_lists;                      // the body's list items, in reading order
    Footnotes m_footnotes;
    Footnotes m_endnotes;
    std::vector<CollectedComment> m_comments;
    QHash<QString, std::size_t> m_commentIndex;
    QHash<QString, QString> m_generatedCommentIds; // by comment text
    std::set<std::string> m_anchoredCommentIds;    // comments with no range, placed
};

} // namespace

namespace {

// A band shows a tab-separated line as left, centre and right parts, by
// stops it sets itself at the middle and the right edge of the text; the
// file gets those stops written, so that other programs set it the same.
void giveBandStops(std::vector<DocumentBlock>& blocks, const std::optional<PageSetup>& page)
{
    const PageSetup paper = page.value_or(PageSetup{});
    const double width = paper.width - paper.marginLeft - paper.marginRight;
    if (!(width > 0))
        return;
    for (DocumentBlock& block : blocks) {
        auto* paragraph = std::get_if<Paragraph>(&block);
        if (!paragraph || !paragraph->style.tabStops.empty() ||
            std::none_of(paragraph->runs.begin(), paragraph->runs.end(), [](const Run& run) {
                const auto* text = std::get_if<TextRun>(&run);
                return std::holds_alternative<Tab>(run) ||
                       (text && text->text.find('\t') != std::string::npos);
            }))
            continue;
        paragraph->style.tabStops = {{width / 2, TabStop::Alignment::center, TabStop::Leader::none},
                                     {width, TabStop::Alignment::right, TabStop::Leader::none}};
    }
}

} // namespace

RichDocument DocumentRoundtrip::richDocument(const QTextDocument& text, const RichDocument* previous)
{
    return Converter(text, previous).run();
}

void DocumentRoundtrip::applyHeaderFooterTexts(RichDocument& document, const HeaderFooterTexts& zones,
                                               const RichDocument* previous)
{
    document.differentFirstPage = zones.differentFirstPage;
    document.oddEvenHeaders = zones.oddEvenHeaders;
    document.pageNumbering = zones.pageNumbering;
    for (const HeaderFooterZone zone : allHeaderFooterZones) {
        const std::shared_ptr<QTextDocument>& text = zones[zone];
        if (!text)
            continue;
        const QString plain = CanonicalText(*text).text();
        if (previous) {
            const std::vector<DocumentBlock>& opened = zoneBlocks(*previous, zone);
            if (!opened.empty() &&
                CanonicalText(*TarnoDocument::hfAttributedString(opened)).text() == plain) {
                zoneBlocks(document, zone) = opened;
                continue;
            }
        }
        zoneBlocks(document, zone) =
            plain.isEmpty() ? std::vector<DocumentBlock>{} : richDocument(*text).blocks;
        giveBandStops(zoneBlocks(document, zone), document.pageSetup);
    }
}

} // namespace tarno
