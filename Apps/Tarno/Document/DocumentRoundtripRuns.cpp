#include "Document/DocumentRoundtripConverter.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/CheckBoxAttachment.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/FieldSpans.h"
#include "Document/Text/KeptPropertyValues.h"
#include "Document/Text/ParagraphStyleCatalog.h"
#include "Document/Text/RunEffects.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace tarno::roundtrip {

// A paragraph's runs: the character formats, the pictures, the note
// references and comment anchors the text holds, and the heading level the
// runs' looks give.

namespace {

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
    style.isSmallCaps = format.fontCapitalization() == QFont::SmallCaps;
    style.isAllCaps = format.fontCapitalization() == QFont::AllUppercase;
    applyRunEffects(style, runEffectsOf(format));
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
    style.isRightToLeft = boolValue(format, TextKeys::rightToLeftRun);
    style.isHidden = boolValue(format, TextKeys::hiddenText);
    if (const auto fields = stringValue(format, TextKeys::fieldSpans))
        style.fields = fieldSpansFrom(*fields);
    if (const auto names = stringValue(format, TextKeys::bookmarkNames))
        style.bookmarks = bookmarkNamesFrom(*names);
    if (isLink)
        style.hyperlinkURL = stdString(format.anchorHref());
    style.keptProperties = keptPropertiesOf(format, keptRunPropertiesProperty);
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
        m_sawFace = true;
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

    // Sets the level the runs give, and says what gave it.
    HeadingSource apply(ParagraphStyle& style) const
    {
        if (m_named) {
            if (m_level)
                style.headingLevel = m_level;
            return HeadingSource::named;
        }
        if (!m_sawFace)
            return HeadingSource::unread;
        if (!m_sawText || !m_allLookLikeHeadings)
            return HeadingSource::unnamed;
        style.headingLevel = m_smallestSize >= 26 ? 1 : m_smallestSize >= 21 ? 2 : 3;
        return HeadingSource::looks;
    }

private:
    bool m_named = false;
    bool m_sawFace = false;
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

// The place of a comment with no range: an empty run that names it.
TextRun commentPlace(std::string id)
{
    TextRun place;
    place.style.commentIds.push_back(std::move(id));
    return place;
}

} // namespace

namespace {

// A paragraph of pictures, formulas or rules only, whose mark has a face of
// its own: the one text typed beside them takes. Its file has no text run
// to give that face back.
bool isObjectLineWithFace(const QTextBlock& block, const QTextCharFormat& mark)
{
    if (block.length() <= 1 || !hasFont(mark) || isFacelessObject(mark))
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!isFacelessObject(it.fragment().charFormat()))
            return false;
    }
    return true;
}

} // namespace

MarkStyle markStyleOf(const QTextBlock& block)
{
    const QTextCharFormat format = block.charFormat();
    if (!boolValue(format, TextKeys::paragraphMark) && !isObjectLineWithFace(block, format))
        return {};
    CharacterStyle style = characterStyle(format, std::nullopt);
    // A table cell's first block has the cell's format for its own: its
    // fill is no highlight of the mark.
    style.highlightColor.reset();
    style.hyperlinkURL.reset();
    style.fields.clear();
    style.bookmarks.clear();
    return MarkStyle(std::move(style));
}

// The comments a character holds with no range of their own: those before
// it go into `paragraph` as empty runs at once, those after it are handed
// back for after the character's run; the ids of those laid over it are
// added to `covered`, when there is one to take them.
std::vector<std::string> Converter::readCommentAnchors(const QTextCharFormat& format, Paragraph& paragraph,
                                                       std::vector<std::string>* covered)
{
    std::vector<std::string> anchorsAfter;
    for (const CommentAtCharacter& comment : commentsAtCharacter(format)) {
        std::string id = stdString(commentIdOf(comment.mark));
        if (comment.place == CommentAtCharacter::Place::covers) {
            if (covered)
                covered->push_back(std::move(id));
        } else if (!m_anchoredCommentIds.insert(id).second) {
            continue; // one place only, where the text first holds it
        } else if (comment.place == CommentAtCharacter::Place::after) {
            anchorsAfter.push_back(std::move(id));
        } else {
            paragraph.runs.emplace_back(commentPlace(std::move(id)));
        }
    }
    return anchorsAfter;
}

void Converter::readRuns(const QTextBlock& block, Paragraph& paragraph,
                         const std::optional<std::string>& background, HeadingSource& headingSource)
{
    const auto placeAfter = [&paragraph](std::vector<std::string>& ids) {
        for (std::string& id : ids)
            paragraph.runs.emplace_back(commentPlace(std::move(id)));
    };
    HeadingEvidence heading;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        const QTextCharFormat format = fragment.charFormat();
        // A picture or a note's number may hold the place of a comment with
        // no range, as the character next to it at a paragraph's end.
        if (format.isImageFormat() || format.objectType() != QTextFormat::NoObject) {
            std::vector<std::string> after = readCommentAnchors(format, paragraph, nullptr);
            // One object per replacement character.
            for (int i = 0; i < fragment.length(); ++i) {
                if (isHorizontalRule(format)) {
                    paragraph.style.bottomBorderColor = "999999";
                    paragraph.style.bottomBorderSize = 4;
                } else if (isCheckBox(format)) {
                    paragraph.runs.emplace_back(
                        TextRun{stdString(checkBoxCharacter(format)), characterStyle(format, background)});
                } else if (auto picture = pictureRun(m_document, format)) {
                    paragraph.runs.emplace_back(std::move(*picture));
                }
            }
            placeAfter(after);
            continue;
        }
        const auto footnote = intValue(format, TextKeys::footnoteId);
        const auto endnote = footnote ? std::nullopt : intValue(format, TextKeys::endnoteId);
        if ((footnote || endnote) && m_story == Story::body) {
            std::vector<std::string> after = readCommentAnchors(format, paragraph, nullptr);
            const std::string id = std::to_string(footnote ? *footnote : *endnote);
            paragraph.runs.emplace_back(FootnoteReference{
                id, !footnote,
                footnote ? stdString(stringValue(format, TextKeys::footnoteMark).value_or(QString())) : ""});
            (footnote ? m_footnotes : m_endnotes)[id] =
                stdString(stringValue(format, footnote ? TextKeys::footnoteText : TextKeys::endnoteText)
                              .value_or(QString()));
            placeAfter(after);
            continue;
        }
        heading.add(format, fragment.text());
        CharacterStyle style = characterStyle(format, background);
        markTableOfContents(style, format);
        std::vector<std::string> anchorsAfter = readCommentAnchors(format, paragraph, &style.commentIds);
        // A line separator is the model's line break.
        const QStringList lines = fragment.text().split(QChar::LineSeparator);
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                paragraph.runs.emplace_back(LineBreak{});
            if (!lines[i].isEmpty() || lines.size() == 1)
                paragraph.runs.emplace_back(TextRun{stdString(lines[i]), style});
        }
        placeAfter(anchorsAfter);
    }
    headingSource = heading.apply(paragraph.style);
}

} // namespace tarno::roundtrip
