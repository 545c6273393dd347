#include "Document/DocumentRtf.h"

#include "Document/DocumentRtfFrames.h"
#include "Document/DocumentRtfSections.h"
#include "Document/Text/Attachments.h"
#include "Document/Text/CheckBoxAttachment.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/FieldSpans.h"
#include "Document/Text/FramePlacementValue.h"
#include "Document/Text/ListIdentity.h"
#include "Document/Text/ListMarkers.h"
#include "Document/Text/NeighbourSpacing.h"
#include "Document/Text/NoteMarks.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/RunEffects.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TabStopValues.h"
#include "Document/Text/TableOfContentsLines.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/RtfReader.h"
#include "Platform/RtfWriter.h"
#include "TarnoEngine/EngineAttributeKeys.h"
#include "TarnoEngine/ListBullets.h"
#include "TarnoEngine/ZoneFieldTokens.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <cmath>
#include <map>
#include <vector>

namespace tarno {

namespace {

// Head indent of one list level in lists made in the editor.
constexpr double listLevelIndent = 36;
constexpr int maxListLevel = 8;
constexpr double eighthsPerPoint = 8;

std::optional<RtfBorder> borderOf(const QTextBlock& block, const TextKey& key, int defaultEighths)
{
    const std::optional<QString> value = paragraphString(block, key);
    if (!value)
        return std::nullopt;
    const qsizetype colon = value->indexOf(QLatin1Char(':'));
    const std::optional<QColor> color = colorFromHexString(colon < 0 ? *value : value->left(colon));
    bool ok = false;
    // A third field, the border's spacing, is not the width's.
    double eighths = colon < 0 ? defaultEighths : value->section(QLatin1Char(':'), 1, 1).toDouble(&ok);
    if (colon >= 0 && (!ok || !(eighths > 0)))
        eighths = defaultEighths;
    return RtfBorder{color.value_or(QColor()), eighths / eighthsPerPoint};
}

QString borderValue(const RtfBorder& border, int defaultEighths)
{
    const int eighths =
        border.width > 0 ? std::max(1, int(std::lround(border.width * eighthsPerPoint))) : defaultEighths;
    const QColor color = border.color.isValid() ? border.color : QColor(Qt::black);
    return hexString(color) + QLatin1Char(':') + QString::number(eighths);
}

RtfList::Numbering numberingFor(ParagraphStyle::ListType type)
{
    using T = ParagraphStyle::ListType;
    switch (type) {
    case T::numbered:
        return RtfList::Numbering::decimal;
    case T::lowerAlpha:
        return RtfList::Numbering::lowerLetter;
    case T::upperAlpha:
        return RtfList::Numbering::upperLetter;
    case T::lowerRoman:
        return RtfList::Numbering::lowerRoman;
    case T::upperRoman:
        return RtfList::Numbering::upperRoman;
    case T::fullWidthNumbered:
        return RtfList::Numbering::fullWidthDecimal;
    case T::bullet:
        break;
    }
    return RtfList::Numbering::bullet;
}

ParagraphStyle::ListType listTypeFor(RtfList::Numbering numbering)
{
    using N = RtfList::Numbering;
    switch (numbering) {
    case N::decimal:
        return ParagraphStyle::ListType::numbered;
    case N::lowerLetter:
        return ParagraphStyle::ListType::lowerAlpha;
    case N::upperLetter:
        return ParagraphStyle::ListType::upperAlpha;
    case N::lowerRoman:
        return ParagraphStyle::ListType::lowerRoman;
    case N::upperRoman:
        return ParagraphStyle::ListType::upperRoman;
    case N::fullWidthDecimal:
        return ParagraphStyle::ListType::fullWidthNumbered;
    case N::bullet:
        break;
    }
    return ParagraphStyle::ListType::bullet;
}

QTextOption::TabType qtTabType(TabStop::Alignment alignment)
{
    switch (alignment) {
    case TabStop::Alignment::center:
        return QTextOption::CenterTab;
    case TabStop::Alignment::right:
        return QTextOption::RightTab;
    case TabStop::Alignment::decimal:
        return QTextOption::DelimiterTab;
    case TabStop::Alignment::left:
        break;
    }
    return QTextOption::LeftTab;
}

TabStop::Alignment stopAlignment(QTextOption::TabType type)
{
    switch (type) {
    case QTextOption::CenterTab:
        return TabStop::Alignment::center;
    case QTextOption::RightTab:
        return TabStop::Alignment::right;
    case QTextOption::DelimiterTab:
        return TabStop::Alignment::decimal;
    case QTextOption::LeftTab:
        break;
    }
    return TabStop::Alignment::left;
}

constexpr std::pair<TabStop::Leader, RtfTabStop::Leader> leaders[] = {
    {TabStop::Leader::dot, RtfTabStop::Leader::dot},
    {TabStop::Leader::hyphen, RtfTabStop::Leader::hyphen},
    {TabStop::Leader::underscore, RtfTabStop::Leader::underscore},
    {TabStop::Leader::middleDot, RtfTabStop::Leader::middleDot},
};

RtfTabStop::Leader rtfLeader(TabStop::Leader leader)
{
    for (const auto& [model, rtf] : leaders) {
        if (model == leader)
            return rtf;
    }
    return RtfTabStop::Leader::none;
}

TabStop::Leader stopLeader(RtfTabStop::Leader leader)
{
    for (const auto& [model, rtf] : leaders) {
        if (rtf == leader)
            return model;
    }
    return TabStop::Leader::none;
}

bool isMarkerSeparator(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char(' ');
}

// The list the paragraph is an item of, and the number its marker shows
// (0 for a bullet or none). The marker stands after the first `lead`
// characters.
std::optional<RtfList> listOf(const QTextBlock& block, qsizetype lead, ShownListNumbers& shown)
{
    const QTextBlockFormat format = block.blockFormat();
    const std::optional<QString> markerFormat = stringValue(format, TextKeys::listMarkerFormat);
    const std::optional<QString> listType = paragraphString(block, TextKeys::tarnoListType);
    if (!markerFormat && !listType)
        return std::nullopt;

    // "kind:level" from a renderer or an import; the head indent in lists
    // made in the editor.
    std::optional<ParagraphStyle::ListType> type;
    std::optional<int> level;
    if (const std::optional<ListTypeValue> value = parseListType(listType.value_or(QString()))) {
        level = value->level;
        type = value->kind == QLatin1String("numbered") ? ParagraphStyle::ListType::numbered
                                                        : ParagraphStyle::ListType::bullet;
    }
    if (markerFormat) {
        if (const auto formatType = listTypeForMarkerFormat(*markerFormat))
            type = formatType;
    }
    RtfList list;
    list.numbering = numberingFor(type.value_or(ParagraphStyle::ListType::bullet));
    list.level = std::clamp(level.value_or(int(std::lround(format.leftMargin() / listLevelIndent)) - 1), 0,
                            maxListLevel);
    list.start = intValue(format, TextKeys::listStart).value_or(1);

    const QString text = block.text().mid(lead);
    if (const std::optional<QString> label = stringValue(format, TextKeys::listLabel)) {
        // An item its file shows without a label is none to the others
        // either.
        if (label->isEmpty())
            return std::nullopt;
        // The file's own label goes out as the level's, once: not as text too.
        const ParagraphStyle::ListType labelType = listTypeFor(list.numbering);
        const ListLabelMatch match = matchListLabel(*label, list.level, labelType, text);
        if (match.length > 0) {
            list.label = *label;
            // A bullet's label is its glyph, in its face where it has one.
            if (list.numbering == RtfList::Numbering::bullet) {
                list.bullet = *label;
                list.bulletFont = stringValue(format, TextKeys::listLabelFont).value_or(QString());
            }
            list.markerLength =
                match.length + (match.length < text.size() && isMarkerSeparator(text.at(match.length)));
            shown = {match.number, match.above};
            return list;
        }
    }
    if (list.numbering == RtfList::Numbering::bullet) {
        if (text.size() >= 2 && !text.at(0).isLetterOrNumber() && !text.at(0).isSpace() &&
            isMarkerSeparator(text.at(1))) {
            list.bullet = text.left(1);
            list.markerLength = 2;
        }
    } else {
        // Deeper levels of a list show other labels than its format names
        // (a. under 1.): the numbering written is the one the marker shows.
        using T = ParagraphStyle::ListType;
        const T levelCycle[] = {T::numbered, T::lowerAlpha, T::lowerRoman};
        const T candidates[] = {type.value_or(T::numbered),
                                levelCycle[list.level % 3],
                                T::numbered,
                                T::lowerAlpha,
                                T::lowerRoman,
                                T::upperAlpha,
                                T::upperRoman};
        for (const T candidate : candidates) {
            const int length = numberedMarkerLength(candidate, text);
            if (length > 0 && length < text.size() && isMarkerSeparator(text.at(length))) {
                list.numbering = numberingFor(candidate);
                list.markerLength = length + 1;
                const QStringView label = QStringView(text).left(length - 1);
                if (candidate == ParagraphStyle::ListType::numbered)
                    shown.number = label.toInt();
                else if (const int value = labelValue(candidate, label); value > 0)
                    shown.number = value;
                break;
            }
        }
    }
    return list;
}

bool holdsRule(const QTextBlock& block)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (isHorizontalRule(it.fragment().charFormat()))
            return true;
    }
    return false;
}

RtfParagraphExtras paragraphExtras(const QTextBlock& block, ShownListNumbers& shown)
{
    RtfParagraphExtras extras;
    if (const std::optional<QString> shading = paragraphString(block, TextKeys::tarnoParagraphBg))
        extras.shading = colorFromHexString(*shading);
    extras.top = borderOf(block, TextKeys::tarnoTopBorder, defaultTopBorderSize);
    extras.left = borderOf(block, TextKeys::tarnoLeftBorder, defaultLeftBorderSize);
    extras.bottom = borderOf(block, TextKeys::tarnoBottomBorder, defaultBottomBorderSize);
    extras.right = borderOf(block, TextKeys::tarnoRightBorder, defaultRightBorderSize);
    extras.startsPage =
        boolValue(block.blockFormat(), TextKeys::startsPage) && block.text().startsWith(QChar(0x000C));
    extras.list = listOf(block, extras.startsPage ? 1 : 0, shown);
    for (const TabStop& stop : blockTabStops(block.blockFormat()))
        extras.tabs.push_back({stop.position, qtTabType(stop.alignment), rtfLeader(stop.leader)});
    // A rule has no RTF form of its own: it is the line under its
    // paragraph, as the other formats keep it.
    if (!extras.bottom && holdsRule(block))
        extras.bottom = RtfBorder{QColor(0x99, 0x99, 0x99), defaultBottomBorderSize / eighthsPerPoint};
    // Automatic spacing: other readers take \sbauto as a few points
    // whatever stands beside the paragraph, so the space it shows here is
    // written as its own.
    const QTextBlockFormat format = block.blockFormat();
    extras.besideTable = boolValue(format, TextKeys::frameSeparator);
    if (isTableOfContentsLine(block)) {
        const std::optional<FieldSpan> field = tableOfContentsFieldIn(block);
        extras.tableOfContents =
            QString::fromStdString(field ? field->instruction : std::string(madeHereTableOfContents));
        extras.continuesTableOfContents = continuesTableOfContents(block);
    }
    // A heading goes out as of the heading style of its level, which
    // other readers know by its outline level; any other named style by
    // its name.
    if (const std::optional<QString> style = paragraphString(block, TextKeys::paragraphStyleName)) {
        if (const int level = headingLevelForStyleName(*style)) {
            extras.styleName = QStringLiteral("heading %1").arg(level);
            extras.outlineLevel = level - 1;
        } else {
            extras.styleName = *style;
        }
    }
    // A frame at the foot of the page stands there in other readers too;
    // the others keep their place in the text, as they do here.
    if (const std::optional<FramePlacement> frame = blockFrame(format); frame && frame->standsAtFoot())
        extras.frame = rtfFrameOf(*frame);
    const bool autoBefore = boolValue(format, TextKeys::autoSpacingBefore);
    const bool autoAfter = boolValue(format, TextKeys::autoSpacingAfter);
    if (autoBefore || autoAfter) {
        const NeighbourSpacing shown = neighbourSpacing(block);
        if (autoBefore)
            extras.spaceBefore = shown.before;
        if (autoAfter)
            extras.spaceAfter = shown.after;
    }
    return extras;
}

RtfRunExtras runExtras(const QTextCharFormat& format)
{
    RtfRunExtras extras{{}, {}, withoutCommentMarks(format), boolValue(format, TextKeys::rightToLeftRun)};
    const RunEffects effects = runEffectsOf(format);
    extras.effects = {effects.doubleStrike, effects.shadow,   effects.outline,
                      effects.embossed,     effects.engraved, effects.smallCapsBeneathCapitals};
    if (hasValue(format, TextKeys::footnoteId))
        extras.note = RtfNote{stringValue(format, TextKeys::footnoteText).value_or(QString()), false,
                              intValue(format, TextKeys::footnoteId).value_or(1),
                              stringValue(format, TextKeys::footnoteMark).value_or(QString())};
    else if (hasValue(format, TextKeys::endnoteId))
        extras.note = RtfNote{stringValue(format, TextKeys::endnoteText).value_or(QString()), true,
                              intValue(format, TextKeys::endnoteId).value_or(1)};
    for (const CommentAtCharacter& at : commentsAtCharacter(format)) {
        const CommentMark& mark = at.mark;
        const QDateTime date = QDateTime::fromString(mark.date, Qt::ISODate);
        const auto place = at.place == CommentAtCharacter::Place::before  ? RtfCommentAt::Place::before
                           : at.place == CommentAtCharacter::Place::after ? RtfCommentAt::Place::after
                                                                          : RtfCommentAt::Place::covers;
        extras.comments.push_back({mark.id.isEmpty() ? mark.author + QLatin1Char('\n') + mark.text : mark.id,
                                   RtfComment{mark.text, mark.author, mark.initials, date}, place});
    }
    return extras;
}

void layComment(QTextDocument& text, int from, int to, const RtfComment& comment)
{
    const CommentMark mark{comment.text, newNoteId(), comment.author,
                           comment.date.isValid() ? comment.date.toUTC().toString(Qt::ISODate) : QString(),
                           comment.initials};
    layComments(text, {CommentPlacement{mark, from, to, from == to}});
}

std::optional<QString> fieldToken(const QString& instruction)
{
    const std::optional<std::string_view> token = zoneFieldToken(instruction.toStdString());
    if (!token)
        return std::nullopt;
    return QString::fromUtf8(token->data(), qsizetype(token->size()));
}

// Header and footer text with its tokens as the fields other programs
// compute; the result each shows until then is the first page's.
std::vector<RtfTextPiece> zoneFields(const QString& text)
{
    if (!text.contains(QLatin1Char('{')))
        return {{text, {}}};
    const std::string utf8 = text.toStdString();
    std::vector<RtfTextPiece> pieces;
    for (const ZoneTextPiece& piece : splitZoneFields(utf8)) {
        if (!piece.field) {
            pieces.push_back({QString::fromUtf8(piece.text.data(), qsizetype(piece.text.size())), {}});
            continue;
        }
        switch (*piece.field) {
        case ZoneField::page:
            pieces.push_back({QStringLiteral("1"), QStringLiteral("PAGE")});
            break;
        case ZoneField::pageCount:
            pieces.push_back({QStringLiteral("1"), QStringLiteral("NUMPAGES")});
            break;
        case ZoneField::date:
            pieces.push_back({QString(), QStringLiteral("DATE")});
            break;
        case ZoneField::time:
            pieces.push_back({QString(), QStringLiteral("TIME")});
            break;
        }
    }
    return pieces;
}

// The paragraph's keys from what RTF says of it; returns its list marker
// as the renderer types it, so that saving strips it like any other.
QString applyParagraphExtras(const RtfParagraphExtras& extras, QTextBlockFormat& block,
                             QTextCharFormat& characters)
{
    // Engine keys describe the paragraph: block, block chars and every character.
    const auto put = [&](const TextKey& key, const QString& value) {
        setValue(block, key, value);
        setValue(characters, key, value);
    };
    if (!extras.tabs.empty()) {
        // Kept as the file gives them, leaders too; Qt's positions count
        // from the indent, as for every paragraph of the editor.
        std::vector<TabStop> stops;
        for (const RtfTabStop& stop : extras.tabs)
            stops.push_back({stop.position, stopAlignment(stop.type), stopLeader(stop.leader)});
        setBlockTabStops(block, stops);
    }
    if (extras.shading)
        put(TextKeys::tarnoParagraphBg, hexString(*extras.shading));
    if (extras.top)
        put(TextKeys::tarnoTopBorder, borderValue(*extras.top, defaultTopBorderSize));
    if (extras.left)
        put(TextKeys::tarnoLeftBorder, borderValue(*extras.left, defaultLeftBorderSize));
    if (extras.bottom)
        put(TextKeys::tarnoBottomBorder, borderValue(*extras.bottom, defaultBottomBorderSize));
    if (extras.right)
        put(TextKeys::tarnoRightBorder, borderValue(*extras.right, defaultRightBorderSize));
    if (extras.startsPage)
        setValue(block, TextKeys::startsPage, true);
    // A heading is one by its outline level, whatever its style's name.
    const QString style = extras.outlineLevel ? styleNameForHeadingLevel(*extras.outlineLevel + 1)
                          : paragraphStyleNamed(extras.styleName) ? extras.styleName
                                                                  : QString();
    if (!style.isEmpty())
        setValue(characters, TextKeys::paragraphStyleName, style);
    if (extras.frame)
        setBlockFrame(block, framePlacementOf(*extras.frame));
    if (extras.list) {
        const RtfList& list = *extras.list;
        const ParagraphStyle::ListType type = listTypeFor(list.numbering);
        const bool bullet = type == ParagraphStyle::ListType::bullet;
        const int level = std::clamp(list.level, 0, maxListLevel);
        put(TextKeys::tarnoListType, listTypeValue(bullet, level));
        // The marker is the file's, in the level's own numbering: not one
        // the editor wrote, whose nested levels number in its own turn.
        setValue(block, TextKeys::fileListMarker, true);
        setValue(block, TextKeys::listMarkerFormat,
                 bullet ? markerFormatForGlyph(list.bullet) : listMarkerFormatName(type));
        if (!bullet && list.start != 1)
            setValue(block, TextKeys::listStart, list.start);
        // The marker as the editor shows it: the glyph of the bullet format
        // or the label, then the separator the file had.
        const QString glyph = bullet ? glyphForMarkerFormat(markerFormatForGlyph(list.bullet)) : QString();
        QString marker = glyph.isEmpty() ? listMarker(type, level, list.number) : glyph;
        const std::string shownBullet = list.bullet.toStdString();
        if (bullet && isKeptBullet(shownBullet) && !isOfferedBullet(shownBullet)) {
            // A letter is a bullet only in its face ("o" in Courier New):
            // both are the item's own.
            setValue(block, TextKeys::listLabel, list.bullet);
            if (!list.bulletFont.isEmpty())
                setValue(block, TextKeys::listLabelFont, list.bulletFont);
            marker = list.bullet;
        } else if (!bullet && !list.label.isEmpty()) {
            // The file's label, filled in as its levels count, as a file's
            // labels are drawn.
            setValue(block, TextKeys::listLabel, list.label);
            marker = filledListLabel(list.label, level, [&](int at) {
                return at >= 0 && std::size_t(at) < list.levelNumbers.size()
                           ? std::pair{listTypeFor(list.levelNumbers[std::size_t(at)].first),
                                       list.levelNumbers[std::size_t(at)].second}
                           : std::pair{ParagraphStyle::ListType::numbered, 1};
            });
        }
        if (!list.separator.isNull())
            marker += list.separator;
        return marker;
    }
    return {};
}

// A shape's picture the text takes no notice of stands where the shape
// does, at the shape's size; any other stays in its line.
std::optional<PictureAnchor> shapeAnchor(const RtfPicture& picture, QSizeF& size)
{
    constexpr int wrapNone = 3;
    if (!picture.placement || picture.placement->wrap != wrapNone)
        return std::nullopt;
    const RtfShapePlacement& placement = *picture.placement;
    using From = RtfShapePlacement::From;
    PictureAnchor anchor;
    anchor.horizontalFrom = placement.horizontalFrom == From::page ? PictureAnchor::HorizontalFrom::page
                            : placement.horizontalFrom == From::margin
                                ? PictureAnchor::HorizontalFrom::margin
                                : PictureAnchor::HorizontalFrom::column;
    anchor.verticalFrom = placement.verticalFrom == From::page     ? PictureAnchor::VerticalFrom::page
                          : placement.verticalFrom == From::margin ? PictureAnchor::VerticalFrom::margin
                                                                   : PictureAnchor::VerticalFrom::paragraph;
    const QRectF box = placement.box.normalized();
    anchor.horizontalOffset = box.left();
    anchor.verticalOffset = box.top();
    anchor.wrap = PictureAnchor::Wrap::none;
    anchor.behindText = placement.behindText;
    if (!box.isEmpty())
        size = box.size();
    return anchor;
}

// The pitch of the line grid that each block of the body starts on, by
// block number: the first section's, then each section break's own.
std::vector<std::optional<double>> gridPitches(const QTextDocument& text, const LineGrid& firstGrid)
{
    std::vector<std::optional<double>> pitches;
    std::optional<double> pitch = firstGrid.linePitch();
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        pitches.push_back(pitch);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().text().contains(sectionBreakChar))
                continue;
            if (const std::optional<DocumentSection> section = sectionOf(it.fragment().charFormat()))
                pitch = section->lineGrid.linePitch();
        }
    }
    return pitches;
}

// The least height of a line of a paragraph set on a grid of `pitch`: a
// whole pitch, widened by proportional spacing beyond single; none off the
// grid. (Lines of text taller than a pitch take the next whole pitches on
// the grid, and only their own height here.)
std::optional<double> gridLineHeight(const QTextBlockFormat& format, std::optional<double> pitch)
{
    if (!pitch || !(*pitch > 0) || boolValue(format, TextKeys::offLineGrid))
        return std::nullopt;
    const bool proportional = format.lineHeightType() == QTextBlockFormat::ProportionalHeight;
    const double percent = proportional ? std::max<double>(100, std::round(format.lineHeight())) : 100;
    return *pitch * percent / 100;
}

} // namespace

std::unique_ptr<QTextDocument> readRtfText(const QByteArray& rtf, RtfZones* zones,
                                           DocumentSection* firstSection, NoteNumbering* footnotes)
{
    auto text = std::make_unique<QTextDocument>();
    RtfReadHooks hooks;
    hooks.pictures = [](QTextDocument&, const RtfPicture& picture) {
        QSizeF size = picture.size;
        std::optional<PictureAnchor> anchor = shapeAnchor(picture, size);
        ImageRun run =
            ImageRun::withData(Bytes(picture.data.begin(), picture.data.end()), size.width(), size.height());
        run.anchor = std::move(anchor);
        return lazyImageFormat(run, size);
    };
    // The lines of a table of contents are marked, as the editor's own
    // table is, and keep its field; each table has an id of its own.
    hooks.paragraphs = [tables = 0, inTable = false](const RtfParagraphExtras& extras,
                                                     QTextBlockFormat& block,
                                                     QTextCharFormat& characters) mutable {
        if (extras.tableOfContents) {
            if (!std::exchange(inTable, true))
                ++tables;
            setValue(characters, TextKeys::tocBlock, true);
            setValue(characters, TextKeys::fieldSpans,
                     fieldSpansValue({FieldSpan{
                         "rtoc" + std::to_string(tables), extras.tableOfContents->toStdString(), {}}}));
        } else {
            inTable = false;
        }
        return applyParagraphExtras(extras, block, characters);
    };
    hooks.notes = [](const QTextCharFormat& base, const RtfNote& note) {
        if (!note.endnote && !note.mark.isEmpty())
            return std::pair{note.mark, footnoteMarkerFormat(base, note.number, note.text, note.mark)};
        return note.endnote
                   ? std::pair{toRoman(note.number), endnoteMarkerFormat(base, note.number, note.text)}
                   : std::pair{QString::number(note.shownNumber),
                               footnoteMarkerFormat(base, note.number, note.text)};
    };
    hooks.fields = fieldToken;
    hooks.comments = layComment;
    hooks.rightToLeftRuns = [](QTextCharFormat& format) { setValue(format, TextKeys::rightToLeftRun, true); };
    hooks.runEffects = [](QTextCharFormat& format, const RtfRunEffects& effects) {
        setRunEffects(format, {effects.doubleStrike, effects.shadow, effects.outline, effects.embossed,
                               effects.engraved, effects.smallCapsBeneathCapitals});
    };
    // A file's rows go on across pages unless they say they keep together.
    hooks.tables = [](QTextTableFormat& format, bool rowsMayBreak) {
        if (rowsMayBreak)
            setValue(format, TextKeys::rowsMayBreak, true);
    };
    // As a DOCX's: the block kept before a table is no paragraph of the file.
    hooks.besideTables = [](QTextBlockFormat& format) { setValue(format, TextKeys::frameSeparator, true); };
    std::vector<RtfSection> sections;
    RtfReader::read(rtf, *text, hooks, zones, &sections);
    if (firstSection) {
        firstSection->page = rtfPageSetup(sections.front().page);
        const PageNumbering numbering = rtfPageNumbering(sections.front().layout);
        firstSection->pageNumberFormat = numbering.format;
        firstSection->pageNumberFormatName = numbering.formatName;
        firstSection->pageNumberStart = numbering.start;
        firstSection->columns = rtfTextColumns(sections.front().layout);
        firstSection->footnoteNumbering = noteNumbering(sections.front().layout.footnotes);
    }
    if (footnotes)
        *footnotes = noteNumbering(sections.front().documentFootnotes);
    sections.erase(sections.begin());
    placeRtfSections(*text, sections);
    if (zones) {
        for (const auto& zone : zones->texts) {
            if (zone) {
                zone->setModified(false);
                registerAttachmentHandlers(zone.get());
            }
        }
    }
    text->setModified(false);
    // Registering creates the layout: only now, so filling did not lay out.
    registerAttachmentHandlers(text.get());
    return text;
}

QByteArray writeRtfText(const QTextDocument& text, const HeaderFooterTexts& zones,
                        const std::optional<PageSetup>& page, const TextColumns& columns,
                        const NoteNumbering& footnotes, const NoteNumbering& firstFootnotes,
                        const LineGrid& firstGrid)
{
    RtfPages pages;
    if (page)
        pages.page = rtfPageOf(*page);
    for (const HeaderFooterZone zone : allHeaderFooterZones)
        pages.zones[zoneIndex(zone)] = zones[zone].get();
    pages.titlePage = zones.differentFirstPage;
    pages.facingPages = zones.oddEvenHeaders;
    pages.layout.pageNumbers = rtfPageNumbers(zones.pageNumbering.format, zones.pageNumbering.formatName);
    pages.footnotes = rtfNoteNumbering(footnotes);
    pages.layout.footnotes = rtfNoteNumbering(firstFootnotes);
    if (zones.pageNumbering.start != 1)
        pages.layout.pageNumberStart = zones.pageNumbering.start;
    setRtfColumns(pages.layout, columns);
    DocumentSection first;
    first.page = page;
    first.pageNumberFormat = zones.pageNumbering.format;
    first.pageNumberFormatName = zones.pageNumbering.formatName;
    first.footnoteNumbering = firstFootnotes;
    first.differentFirstPage = zones.differentFirstPage;
    first.columns = columns;
    const RtfLaterSections later = rtfLaterSections(text, first);
    pages.laterSections = later.sections;
    // A check box has no form here: its ballot character stands for it.
    const std::unique_ptr<QTextDocument> boxes = withCheckBoxCharacters(text);
    const QTextDocument& written = boxes ? *boxes : text;
    RtfWriteHooks hooks;
    // Which list each item belongs to, from the numbers the items show: a
    // list goes on past the paragraphs between its items. Each text (the
    // body, a header) has its own lists.
    std::map<const QTextDocument*, ListIdentity> lists;
    hooks.paragraphs = [&lists, &written,
                        pitches = gridPitches(written, firstGrid)](const QTextBlock& block) {
        ShownListNumbers shown;
        RtfParagraphExtras extras = paragraphExtras(block, shown);
        // Other readers know no line grid: its lines say how tall it makes
        // them, as many as they are, so that pages hold what they held.
        if (block.document() == &written && std::size_t(block.blockNumber()) < pitches.size() &&
            !extras.besideTable)
            extras.leastLineHeight =
                gridLineHeight(block.blockFormat(), pitches[std::size_t(block.blockNumber())]);
        ListIdentity& identity = lists[block.document()];
        if (!extras.list) {
            // An item shown without a label stays in its list.
            if (!stringValue(block.blockFormat(), TextKeys::listLabel))
                identity.interrupt();
            return extras;
        }
        ParagraphStyle style;
        style.listType = listTypeFor(extras.list->numbering);
        style.listLevel = extras.list->level;
        identity.item(style, shown.number, shown.above);
        extras.list->listId = style.listId;
        // The numbers the items show, over any start the block was given.
        if (style.listStart || shown.number)
            extras.list->start = style.listStart.value_or(1);
        extras.list->levelStarts = style.listLevelStarts;
        return extras;
    };
    hooks.runs = runExtras;
    hooks.fields = zoneFields;
    hooks.tables = [](const QTextTable& table) { return boolValue(table.format(), TextKeys::rowsMayBreak); };
    hooks.pictures = [](const QTextDocument&, const QTextCharFormat& format) -> std::optional<RtfPicture> {
        if (!isPicture(format))
            return std::nullopt;
        const std::optional<ImageRun> run = imageRunOf(format);
        if (!run)
            return std::nullopt;
        // RTF holds one picture: the one drawn here.
        const std::shared_ptr<const Bytes> data = shownImageData(*run);
        if (!data || data->empty())
            return std::nullopt;
        QSizeF size = objectSize(format);
        if (size.isEmpty())
            size = QSizeF(run->width, run->height);
        return RtfPicture{QByteArray(reinterpret_cast<const char*>(data->data()), qsizetype(data->size())),
                          size};
    };
    return RtfWriter::write(written, hooks, pages);
}

} // namespace tarno
