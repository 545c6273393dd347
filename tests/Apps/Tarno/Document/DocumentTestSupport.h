#pragma once

// Small builders for models and texts used by the document tests.

#include "Document/Text/CanonicalText.h"
#include "TarnoEngine/RichDocument.h"

#include "../PictureBytes.h"

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <string>
#include <vector>

namespace tarno::test {

inline TextRun textRun(std::string text, CharacterStyle style = {})
{
    return TextRun{std::move(text), std::move(style)};
}

inline Paragraph paragraph(std::vector<Run> runs, ParagraphStyle style = {})
{
    return Paragraph{std::move(runs), std::move(style)};
}

inline Paragraph paragraph(std::string text, ParagraphStyle style = {})
{
    return paragraph(std::vector<Run>{textRun(std::move(text))}, std::move(style));
}

inline ParagraphStyle listStyle(ParagraphStyle::ListType type, int level = 0)
{
    ParagraphStyle style;
    style.listType = type;
    style.listLevel = level;
    return style;
}

inline ParagraphStyle headingStyle(int level)
{
    ParagraphStyle style;
    style.headingLevel = level;
    return style;
}

inline TableCell cell(std::string text)
{
    TableCell result;
    result.paragraphs.push_back(paragraph(std::move(text)));
    return result;
}

inline Bytes pngBytes(int width, int height, const QColor& color)
{
    const QByteArray png = pngData(width, height, color);
    return Bytes(png.begin(), png.end());
}

// The text of each block, in order (the canonical text cut at "\n").
inline QStringList lines(const QTextDocument& document)
{
    return CanonicalText(document).text().split(QLatin1Char('\n'));
}

inline QTextBlock blockWithText(const QTextDocument& document, const QString& text)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.text() == text)
            return block;
    }
    return {};
}

inline std::vector<Paragraph> paragraphsOf(const RichDocument& document)
{
    return document.paragraphs();
}

inline std::string runText(const Paragraph& paragraph)
{
    std::string text;
    for (const Run& run : paragraph.runs) {
        if (const auto* textRun = std::get_if<TextRun>(&run))
            text += textRun->text;
    }
    return text;
}

} // namespace tarno::test
