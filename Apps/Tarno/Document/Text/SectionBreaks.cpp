#include "Document/Text/SectionBreaks.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QVariant>

namespace tarno {

std::optional<DocumentSection> sectionOf(const QTextFormat& format)
{
    const QVariant value = format.property(sectionProperty);
    if (value.metaType() != QMetaType::fromType<DocumentSection>())
        return std::nullopt;
    return value.value<DocumentSection>();
}

void setSection(QTextFormat& format, const DocumentSection& section)
{
    format.setProperty(sectionProperty, QVariant::fromValue(section));
}

bool isBodyBlock(const QTextBlock& block)
{
    const QTextDocument* document = block.document();
    for (QTextFrame* frame = document->frameAt(block.position()); frame && frame != document->rootFrame();
         frame = frame->parentFrame()) {
        if (qobject_cast<QTextTable*>(frame))
            return false;
    }
    return true;
}

namespace {

std::optional<DocumentSection> sectionAtPosition(const QTextBlock& block, int position)
{
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.position() <= position && position < fragment.position() + fragment.length())
            return sectionOf(fragment.charFormat());
    }
    return std::nullopt;
}

} // namespace

std::vector<SectionBreak> sectionBreaks(const QTextDocument& document)
{
    std::vector<SectionBreak> breaks;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        if (!text.contains(sectionBreakChar) || !isBodyBlock(block))
            continue;
        for (qsizetype k = text.indexOf(sectionBreakChar); k >= 0;
             k = text.indexOf(sectionBreakChar, k + 1)) {
            const int position = block.position() + int(k);
            breaks.push_back({position, sectionAtPosition(block, position)});
        }
    }
    return breaks;
}

std::vector<DocumentSection> laterSectionsOf(const QTextDocument& document, const DocumentSection& first)
{
    std::vector<DocumentSection> sections;
    for (const SectionBreak& sectionBreak : sectionBreaks(document)) {
        const DocumentSection& previous = sections.empty() ? first : sections.back();
        sections.push_back(sectionBreak.section ? *sectionBreak.section : continuedSection(previous));
    }
    return sections;
}

std::optional<SectionBreak> sectionBreakBefore(const QTextDocument& document, int position)
{
    for (QTextBlock block = document.findBlock(position); block.isValid(); block = block.previous()) {
        const QString text = block.text();
        if (!text.contains(sectionBreakChar) || !isBodyBlock(block))
            continue;
        // In the caret's own block only the breaks before it count.
        qsizetype from = position - block.position() - 1;
        if (from >= text.size())
            from = text.size() - 1;
        const qsizetype k = from < 0 ? -1 : text.lastIndexOf(sectionBreakChar, from);
        if (k < 0)
            continue;
        const int at = block.position() + int(k);
        return SectionBreak{at, sectionAtPosition(block, at)};
    }
    return std::nullopt;
}

void setSectionAt(QTextDocument& document, int position, const DocumentSection& section)
{
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    QTextCharFormat format;
    setSection(format, section);
    cursor.mergeCharFormat(format);
}

} // namespace tarno
