#pragma once

// The generated ~500-page model that the writing benchmarks share:
// formatted paragraphs of about 60 words under chapter headings, lists,
// links with footnotes and a table every five pages.

#include "TarnoEngine/RichDocument.h"

#include <string>

namespace {

constexpr int longDocumentPages = 500;
constexpr int longDocumentParagraphsPerPage = 9; // about 60 words each at 12 points

// `richer` adds what one writer maps and the other does not: a coloured
// run in every paragraph, a second list level with letters, shaded and
// bordered paragraphs, a picture every 25 pages and shaded header cells.
// Each benchmark keeps its document, so its numbers stay comparable over time.
enum class LongDocumentContent
{
    basic,
    richer
};

tarno::RichDocument longRichDocument(LongDocumentContent content)
{
    using namespace tarno;
    const bool richer = content == LongDocumentContent::richer;
    const std::string sentence =
        "The quick brown fox jumps over the lazy dog while the writer keeps typing. ";
    std::string body;
    for (int i = 0; i < 5; ++i)
        body += sentence;
    CharacterStyle bold;
    bold.isBold = true;
    bold.fontName = "Liberation Serif";
    bold.fontSize = 12;
    CharacterStyle colored;
    colored.color = "1F4E79";
    colored.isItalic = true;
    CharacterStyle link;
    link.hyperlinkURL = "https://example.com/reference";
    const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(4000, 'p');
    const Bytes picture(png.begin(), png.end());

    RichDocument document;
    int footnote = 1;
    for (int page = 0; page < longDocumentPages; ++page) {
        if (page % 10 == 0) {
            ParagraphStyle heading;
            heading.headingLevel = 1 + (page / 10) % 3;
            document.blocks.push_back(
                Paragraph{{TextRun{"Chapter " + std::to_string(page / 10 + 1), {}}}, heading});
        }
        for (int p = 0; p < longDocumentParagraphsPerPage; ++p) {
            ParagraphStyle style;
            style.alignment = ParagraphStyle::TextAlignment::justified;
            if (p == 3) {
                style.listType = ParagraphStyle::ListType::bullet;
            } else if (p == 4) {
                style.listType =
                    richer ? ParagraphStyle::ListType::lowerAlpha : ParagraphStyle::ListType::numbered;
                if (richer)
                    style.listLevel = 1;
            }
            if (richer && p == 6) {
                style.backgroundColor = "EEEEEE";
                style.leftBorderColor = "3366CC";
            }
            Paragraph paragraph{{TextRun{"Opening words ", bold}, TextRun{body, {}}}, style};
            if (richer)
                paragraph.runs.push_back(TextRun{"coda", colored});
            if (p == 5) {
                paragraph.runs.push_back(TextRun{"a link", link});
                const std::string id = std::to_string(footnote++);
                paragraph.runs.push_back(FootnoteReference{id});
                document.footnotes[id] = {
                    Paragraph{{TextRun{"A note on page " + std::to_string(page), {}}}, {}}};
            }
            if (richer && p == 7 && page % 25 == 0)
                paragraph.runs.push_back(ImageRun::withData(picture, 200, 120, "A figure"));
            document.blocks.push_back(std::move(paragraph));
        }
        if (page % 5 == 0) {
            DocTable table;
            for (int r = 0; r < 4; ++r) {
                TableRow row;
                for (int c = 0; c < 3; ++c) {
                    TableCell cell{{Paragraph{
                        {TextRun{"Cell " + std::to_string(r) + "," + std::to_string(c), {}}}, {}}}};
                    cell.width = 144;
                    if (richer && r == 0)
                        cell.backgroundColor = "DDEEFF";
                    row.cells.push_back(std::move(cell));
                }
                table.rows.push_back(std::move(row));
            }
            document.blocks.push_back(std::move(table));
        }
    }
    return document;
}

} // namespace
