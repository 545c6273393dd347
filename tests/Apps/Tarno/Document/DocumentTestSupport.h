/*
 * Builds document models from short calls and reads finished texts back into plain values that a
 * test can compare. The builders nest: text becomes a run, runs a paragraph, and a paragraph a
 * cell, with an optional style at each of the first two steps. The readers go the other way and
 * walk a text block by block, so their results follow document order. Nothing here keeps state
 * between calls.
 */
#pragma once

// Small builders for models and texts used by the document tests.

#include "Document/Text/Attachments.h"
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

// The text becomes a single run with the default character style. An empty string still gives one
// run, unlike an empty vector of runs.
inline Paragraph paragraph(std::string text, ParagraphStyle style = {})
{
    return paragraph(std::vector<Run>{textRun(std::move(text))}, std::move(style));
}

// Levels count from 0, so the default is an outermost item.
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

// Returns the first block whose whole text matches, list marker included. Without a match the
// block is invalid, so check isValid() before using it.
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
        // Runs of other kinds, such as images, add nothing to the result.
        if (const auto* textRun = std::get_if<TextRun>(&run))
            text += textRun->text;
    }
    return text;
}

// A picture the text shows: its bytes and its size.
struct ShownPicture
{
    QByteArray data;
    QSizeF size;
};

// Goes through the fragments of each block and returns the pictures in reading order.
inline std::vector<ShownPicture> picturesIn(const QTextDocument& text)
{
    std::vector<ShownPicture> pictures;
    for (QTextBlock block = text.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            const std::optional<ImageRun> run = imageRunOf(format);
            // Both tests must hold: the format has to carry an image run and count as a picture.
            if (!isPicture(format) || !run)
                continue;
            const std::shared_ptr<const Bytes> bytes = run->resolveImageData();
            // A picture whose data cannot be resolved is still listed, with empty bytes, so the
            // count stays right.
            pictures.push_back(
                {bytes ? QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size()))
                       : QByteArray(),
                 objectSize(format)});
        }
    }
    return pictures;
}

} // namespace tarno::test
