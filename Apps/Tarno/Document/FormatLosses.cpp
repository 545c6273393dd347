#include "Document/FormatLosses.h"

#include "Document/TarnoDocument.h"
#include "Document/Text/TextAttributes.h"
#include "Platform/ContentType.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>

#include <array>

namespace tarno {

namespace {

enum Holding : unsigned
{
    formatting = 1,
    pictures = 2,
    tables = 4,
    zones = 8,
    footnotes = 16,
    comments = 32,
    colours = 64
};

// The character properties that make a look of their own, beyond the
// text's one font and size.
bool hasOwnLook(const QTextCharFormat& format)
{
    return format.fontWeight() > QFont::Normal || format.fontItalic() || format.fontUnderline() ||
           format.fontStrikeOut() || format.isAnchor() ||
           format.verticalAlignment() != QTextCharFormat::AlignNormal;
}

bool isEmptyZone(const std::shared_ptr<QTextDocument>& zone)
{
    return !zone || zone->isEmpty();
}

unsigned holdings(const TarnoDocument& document)
{
    unsigned held = 0;
    for (const auto* zone : {&document.headerAttributedText, &document.footerAttributedText}) {
        if (!isEmptyZone(*zone))
            held |= zones;
    }
    const QTextDocument* text = document.attributedText.get();
    if (!text)
        return held;
    if (!text->rootFrame()->childFrames().isEmpty())
        held |= tables | formatting;
    std::optional<QTextCharFormat> first;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat paragraph = block.blockFormat();
        if (block.textList() || hasValue(paragraph, TextKeys::tarnoListType) ||
            (paragraph.hasProperty(QTextFormat::BlockAlignment) &&
             !(paragraph.alignment() & (Qt::AlignLeft | Qt::AlignLeading))) ||
            paragraph.indent() > 0 || paragraph.textIndent() != 0)
            held |= formatting;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() || it.fragment().text().contains(QChar::ObjectReplacementCharacter))
                held |= pictures | formatting;
            if (hasValue(format, TextKeys::footnoteId) || hasValue(format, TextKeys::endnoteId))
                held |= footnotes | formatting;
            if (hasValue(format, TextKeys::comment) || hasValue(format, TextKeys::commentId))
                held |= comments | formatting;
            if (format.hasProperty(QTextFormat::ForegroundBrush) ||
                format.hasProperty(QTextFormat::BackgroundBrush))
                held |= colours | formatting;
            if (hasOwnLook(format))
                held |= formatting;
            // One font and size for the whole text is the plain text's own.
            if (!first)
                first = format;
            else if (format.font() != first->font())
                held |= formatting;
        }
    }
    return held;
}

} // namespace

bool savingLosesContent(const TarnoDocument& document, const ContentType& type)
{
    unsigned lost = 0;
    if (type == ContentType::plainText() || type == ContentType::text())
        lost = formatting | pictures | tables | zones | footnotes | comments | colours;
    else if (type == ContentType::markdown())
        lost = zones | comments;
    else if (type == ContentType::rtf() || type == ContentType::doc())
        lost = zones | footnotes | comments;
    return lost != 0 && (holdings(document) & lost) != 0;
}

} // namespace tarno
