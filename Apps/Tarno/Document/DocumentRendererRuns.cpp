// Runs and their character formats: text with its font, size, weight,
// colours and links; tabs and line breaks; note references and pictures.
// Comment ranges are noted as their runs are written, for the comments to
// be anchored once the body is done.

#include "Document/DocumentRenderer.h"

#include "Document/Text/Attachments.h"
#include "Document/Text/CheckBoxAttachment.h"
#include "Document/Text/ColorHex.h"
#include "Document/Text/DocumentFonts.h"
#include "Document/Text/FaceSubstitutes.h"
#include "Document/Text/FieldSpans.h"
#include "Document/Text/KeptPropertyValues.h"
#include "Document/Text/RunEffects.h"
#include "Document/Text/SectionBreaks.h"
#include "Document/Text/TextAttributes.h"
#include "Document/Text/TextColors.h"
#include "TarnoEngine/FieldInstructions.h"
#include "TarnoEngine/FormFieldData.h"

#include <QFont>

#include <algorithm>

namespace tarno::documentrenderer {

namespace {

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

void writeImage(const ImageRun& image, const QTextCharFormat& keys, QTextCursor& cursor)
{
    double width = image.width > 0 ? image.width : 200;
    double height = image.height > 0 ? image.height : 150;
    // A picture its anchor places on the page (a letterhead behind the
    // text) keeps its size; one in a line fits the text's width.
    if (width > 500 && !image.anchor) {
        height *= 500 / width;
        width = 500;
    }
    QTextCharFormat format = lazyImageFormat(image, QSizeF(width, height));
    format.merge(keys);
    cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

} // namespace

QTextCharFormat systemFontFormat(const QTextCharFormat& keys, double size)
{
    QTextCharFormat format = keys;
    format.setFontFamilies({systemFontFamily()});
    format.setFontPointSize(size);
    return format;
}

void Renderer::writeRuns(const Paragraph& paragraph, Target target, const QTextCharFormat& keys,
                         QString marker, const ParagraphContext& context)
{
    const ParagraphStyle& style = paragraph.style;
    const std::optional<QColor> paragraphBackground =
        style.backgroundColor ? colorFromHexString(qString(*style.backgroundColor)) : std::nullopt;
    // Places before the first text of a list paragraph: its marker, which
    // comes with that text, goes before them.
    std::vector<std::string> beforeMarker;
    const int paragraphStart = target.cursor.position();
    // A tab or line break inside a field's result (a table of contents'
    // line) stays inside the field.
    const std::vector<FieldSpan>* fields = nullptr;
    // A tab or line break is set in the face and size of the text around
    // it (the text before it, or the paragraph's first text when it comes
    // first), as the file's run held it: in another face it would make its
    // line taller than the text's own.
    std::optional<QTextCharFormat> around;
    const auto breakFormat = [&] {
        // Only a paragraph that opens with a break looks ahead.
        for (auto run = paragraph.runs.begin(); !around && run != paragraph.runs.end(); ++run) {
            if (const auto* text = std::get_if<TextRun>(&*run); text && !text->text.empty())
                around = textFormat(text->style, style, keys, paragraphBackground, context);
        }
        QTextCharFormat format = systemFontFormat(keys, m_defaultSize);
        if (around) {
            if (const QStringList families = around->fontFamilies().toStringList(); !families.isEmpty())
                format.setFontFamilies(families);
            if (around->fontPointSize() > 0)
                format.setFontPointSize(around->fontPointSize());
            format.setFontWeight(around->fontWeight());
            format.setFontItalic(around->fontItalic());
        }
        if (fields && !fields->empty())
            setValue(format, TextKeys::fieldSpans, fieldSpansValue(*fields));
        if (fields && tableOfContentsIn(*fields))
            setValue(format, TextKeys::tocBlock, true);
        return format;
    };
    for (const Run& run : paragraph.runs) {
        if (const auto* text = std::get_if<TextRun>(&run)) {
            fields = &text->style.fields;
            const bool commented = !text->style.commentIds.empty() && target.cursor.document() == m_document;
            if (commented && text->text.empty()) {
                for (const std::string& id : text->style.commentIds) {
                    if (m_commentAnchors.try_emplace(id, target.cursor.position()).second &&
                        !marker.isEmpty())
                        beforeMarker.push_back(id);
                }
                continue;
            }
            const QTextCharFormat format = textFormat(text->style, style, keys, paragraphBackground, context);
            if (!text->text.empty())
                around = format;
            if (const std::optional<CheckBoxForm> box = checkBoxOf(text->style)) {
                if (!marker.isEmpty())
                    target.cursor.insertText(marker, format);
                target.cursor.insertText(QString(QChar::ObjectReplacementCharacter),
                                         checkBoxFormat(format, *box));
                for (const std::string& id : beforeMarker)
                    m_commentAnchors[id] += int(marker.size());
                beforeMarker.clear();
                marker.clear();
                continue;
            }
            const int from = target.cursor.position() + int(marker.size());
            if (!context.inCell && text->text.find(sectionBreakCharacter) != std::string::npos)
                writeWithSectionBreaks(marker + qString(text->text), format, target.cursor);
            else
                target.cursor.insertText(marker + qString(text->text), format);
            for (const std::string& id : beforeMarker)
                m_commentAnchors[id] += int(marker.size());
            beforeMarker.clear();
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
            target.cursor.insertText(QStringLiteral("\t"), breakFormat());
        } else if (std::holds_alternative<LineBreak>(run)) {
            target.cursor.insertText(QString(QChar::LineSeparator), breakFormat());
        } else if (const auto* reference = std::get_if<FootnoteReference>(&run)) {
            if (reference->isEndnote)
                writeEndnoteMarker(reference->id, keys, target.cursor);
            else
                writeFootnoteMarker(*reference, keys, target.cursor);
        } else if (const auto* image = std::get_if<ImageRun>(&run)) {
            writeImage(*image, keys, target.cursor);
        }
    }
    // An empty item still counts in its list and shows its number, as
    // office documents number it: without one it would read as the start
    // of a list of its own, and a save would number what follows afresh.
    if (!marker.isEmpty() && target.cursor.position() == paragraphStart) {
        QTextCharFormat format = target.cursor.blockCharFormat();
        clearValue(format, TextKeys::paragraphMark);
        target.cursor.insertText(marker, format);
        for (const std::string& id : beforeMarker)
            m_commentAnchors[id] += int(marker.size());
    }
}

// Each break of the body carries the section it starts, as the model
// lists them in order.
void Renderer::writeWithSectionBreaks(const QString& text, const QTextCharFormat& format, QTextCursor& cursor)
{
    qsizetype start = 0;
    for (qsizetype k = text.indexOf(sectionBreakChar); k >= 0; k = text.indexOf(sectionBreakChar, start)) {
        if (k > start)
            cursor.insertText(text.mid(start, k - start), format);
        QTextCharFormat breakFormat = format;
        const std::size_t index = m_sectionBreaks++;
        // A break without settings starts its section on a new page.
        bool newPage = true;
        if (index < m_model.laterSections.size()) {
            setSection(breakFormat, m_model.laterSections[index]);
            newPage = m_model.laterSections[index].start != SectionStart::continuous;
        }
        cursor.insertText(QString(sectionBreakChar), breakFormat);
        if (newPage)
            m_newPageAt = cursor.position();
        start = k + 1;
    }
    if (start < text.size())
        cursor.insertText(text.mid(start), format);
}

QTextCharFormat Renderer::textFormat(const CharacterStyle& run, const ParagraphStyle& style,
                                     const QTextCharFormat& keys,
                                     const std::optional<QColor>& paragraphBackground,
                                     const ParagraphContext& context) const
{
    QTextCharFormat format = keys;
    // A file's own heading style has given the runs their look already.
    const int heading = style.headingStyledByFile ? 0 : headingLevelOf(style);
    const double size = run.fontSize && *run.fontSize > 0 ? *run.fontSize
                        : heading > 0                     ? headingDefaultSize(heading)
                                                          : m_defaultSize;
    const bool namedFont = run.fontName && !run.fontName->empty();
    // Family names stay as written; drawing substitutes installed faces.
    format.setFontFamilies(namedFont ? drawnFamilies(qString(*run.fontName))
                                     : QStringList{systemFontFamily()});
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
    // Capitals win over small capitals, as the files have it.
    if (run.isAllCaps)
        format.setFontCapitalization(QFont::AllUppercase);
    else if (run.isSmallCaps)
        format.setFontCapitalization(QFont::SmallCaps);
    setRunEffects(format, runEffectsOf(run));
    if (run.isRightToLeft)
        setValue(format, TextKeys::rightToLeftRun, true);
    if (run.isHidden)
        setValue(format, TextKeys::hiddenText, true);
    if (!run.fields.empty())
        setValue(format, TextKeys::fieldSpans, fieldSpansValue(run.fields));
    if (tableOfContentsIn(run.fields))
        setValue(format, TextKeys::tocBlock, true);
    if (!run.bookmarks.empty())
        setValue(format, TextKeys::bookmarkNames, bookmarkNamesValue(run.bookmarks));
    setKeptProperties(format, keptRunPropertiesProperty, run.keptProperties);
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

} // namespace tarno::documentrenderer
