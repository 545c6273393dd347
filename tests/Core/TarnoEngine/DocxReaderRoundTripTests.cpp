// Model -> .docx -> model: what the writer puts into a package, the reader
// gets back.

#include "DocxTestSupport.h"

#include "TarnoEngine/TableBorders.h"

#include <gtest/gtest.h>

namespace tarno {
namespace {

using namespace docxtest;

Paragraph textParagraph(std::vector<Run> runs, ParagraphStyle style = {})
{
    return Paragraph{std::move(runs), std::move(style)};
}

TextRun text(std::string value, CharacterStyle style = {})
{
    return TextRun{std::move(value), std::move(style)};
}

RichDocument sampleDocument()
{
    // The second paragraph's runs are commented, all but the first.
    CharacterStyle bold;
    bold.isBold = true;
    bold.commentIds = {"0"};
    CharacterStyle decorated;
    decorated.isItalic = decorated.isUnderline = decorated.isStrikethrough = true;
    decorated.fontName = "Georgia";
    decorated.fontSize = 10.5;
    decorated.color = "C00000";
    decorated.highlightColor = "FFFF00";
    decorated.commentIds = {"0"};
    CharacterStyle superscript;
    superscript.isSuperscript = true;
    superscript.commentIds = {"0"};
    CharacterStyle link;
    link.hyperlinkURL = "https://example.com/?a=1&b=2";
    link.color = "0563C1";
    link.isUnderline = true;

    ParagraphStyle heading;
    heading.headingLevel = 2;
    ParagraphStyle formatted;
    formatted.alignment = ParagraphStyle::TextAlignment::justified;
    formatted.spacingBefore = 6;
    formatted.spacingAfter = 12;
    formatted.lineSpacing = 1.5;
    formatted.indent = 36;
    formatted.indentRight = 18;
    formatted.firstLineIndent = -18;
    formatted.isPageBreakBefore = true;
    formatted.backgroundColor = "E8F0FE";
    formatted.leftBorderColor = "4285F4";
    formatted.leftBorderSize = 24;
    formatted.topBorderColor = "999999";
    formatted.topBorderSize = 4;
    formatted.bottomBorderColor = "888888";
    formatted.bottomBorderSize = 8;
    formatted.topBorderSpace = 0;
    formatted.bottomBorderSpace = 4;
    ParagraphStyle bullet;
    bullet.listType = ParagraphStyle::ListType::bullet;
    ParagraphStyle numbered;
    numbered.listType = ParagraphStyle::ListType::numbered;
    numbered.listLevel = 1;

    DocTable table;
    table.hasBorders = false;
    TableCell spanning{
        {textParagraph({text("wide")})}, 288.0, TableCell::VerticalMerge::restart, "D9D9D9", 2};
    TableCell below{{textParagraph({})}, 288.0, TableCell::VerticalMerge::continues, std::nullopt, 2};
    table.rows = {TableRow{{spanning}}, TableRow{{below}}};
    table.cellMargins = CellMargins{1, 6, 2.5, 7.2};
    table.rows[0].cells[0].margins.top = 9;

    RichDocument document(std::vector<DocumentBlock>{
        textParagraph({text("Heading")}, heading),
        textParagraph({text("plain "), text("bold", bold), text(" deco", decorated), text("2", superscript)}),
        textParagraph({text("a"), Tab{}, text("b"), LineBreak{}, text("c\fd")}, formatted),
        textParagraph({text("link", link), text(" & <after>")}),
        textParagraph({text("item")}, bullet),
        textParagraph({text("sub item")}, numbered),
        table,
        textParagraph(
            {text("note"), FootnoteReference{"1"},
             ImageRun::withData(Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, 120, 80)}),
    });
    ParagraphStyle footnoteStyle;
    footnoteStyle.spacingAfter = 4;
    CharacterStyle footnoteText;
    footnoteText.fontSize = 10;
    document.footnotes["1"] = {textParagraph({text("The note.", footnoteText)}, footnoteStyle)};
    document.comments = {DocumentComment{"0", "Ann", "2024-05-01T10:00:00Z", "A remark", 1, 0, 0}};
    return document;
}

// Adjacent text runs of one style joined: the writer may split a run where
// it holds a page break.
Paragraph joinedRuns(const Paragraph& paragraph)
{
    Paragraph joined{{}, paragraph.style};
    for (const auto& run : paragraph.runs) {
        const auto* text = std::get_if<TextRun>(&run);
        auto* previous = joined.runs.empty() ? nullptr : std::get_if<TextRun>(&joined.runs.back());
        if (text && previous && previous->style == text->style)
            previous->text += text->text;
        else
            joined.runs.push_back(run);
    }
    return joined;
}

// The runs as one line, images and notes by kind only (the writer numbers
// them afresh).
std::string kinds(const Paragraph& paragraph)
{
    std::string out = describe(paragraph);
    for (const auto* marker : {"<img:", "<fn:"}) {
        for (auto at = out.find(marker); at != std::string::npos; at = out.find(marker, at + 1))
            out.erase(at + std::string_view(marker).size() - 1,
                      out.find('>', at) - at - std::string_view(marker).size() + 1);
    }
    return out;
}

TEST(DocxReaderRoundTrip, WhatTheWriterWritesReadsBack)
{
    const RichDocument original = sampleDocument();
    const RichDocument read = DocxParser::parse(DocxParser::writeToData(original));

    ASSERT_EQ(read.blocks.size(), original.blocks.size()) << describeBody(read);
    for (std::size_t i = 0; i < original.blocks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        if (const auto* table = std::get_if<DocTable>(&original.blocks[i])) {
            // Every written table has a grid, which comes back with it.
            DocTable back = tableAt(read, i);
            EXPECT_FALSE(back.gridColumns.empty());
            back.gridColumns.clear();
            // A table without borders comes back with each edge stated as none.
            ASSERT_TRUE(back.borders);
            EXPECT_FALSE(showsBorders(back));
            back.borders.reset();
            // Each cell's marks come back formatted as the written defaults state.
            for (TableRow& row : back.rows)
                for (TableCell& cell : row.cells)
                    for (Paragraph& cellParagraph : cell.paragraphs) {
                        ASSERT_TRUE(cellParagraph.style.markStyle);
                        EXPECT_EQ(cellParagraph.style.markStyle->fontSize, 12);
                        cellParagraph.style.markStyle = {};
                        ASSERT_TRUE(cellParagraph.style.styleText);
                        cellParagraph.style.styleText = {};
                        // Of the written default style.
                        EXPECT_EQ(cellParagraph.style.styleName, "Normal");
                        cellParagraph.style.styleName.clear();
                    }
            // A run without a size has the size the written defaults state.
            DocTable expected = *table;
            for (TableRow& row : expected.rows)
                for (TableCell& cell : row.cells)
                    for (Paragraph& cellParagraph : cell.paragraphs)
                        for (tarno::Run& run : cellParagraph.runs)
                            if (auto* text = std::get_if<TextRun>(&run))
                                text->style.fontSize = text->style.fontSize.value_or(12);
            EXPECT_EQ(back, expected);
            continue;
        }
        const auto& paragraph = std::get<Paragraph>(original.blocks[i]);
        const auto back = joinedRuns(paragraphAt(read, i));
        ASSERT_EQ(kinds(back), kinds(paragraph));
        if (paragraph.style.headingLevel) {
            // A heading is written with its named style, whose spacing and
            // run formatting come back with it.
            EXPECT_EQ(back.style.headingLevel, paragraph.style.headingLevel);
            continue;
        }
        auto expectedStyle = paragraph.style;
        if (expectedStyle.listType && expectedStyle.indent == 0 && expectedStyle.firstLineIndent == 0) {
            // The numbering level's indents: half an inch a level, the
            // label hanging a quarter inch.
            expectedStyle.indent = 36.0 * (expectedStyle.listLevel + 1);
            expectedStyle.firstLineIndent = -18;
        }
        if (expectedStyle.listType) {
            // Each list comes back as a list of its own.
            EXPECT_GT(back.style.listId, 0);
            expectedStyle.listId = back.style.listId;
        }
        // The writer names its list style for items, its default style else.
        expectedStyle.styleName = expectedStyle.listType ? "ListParagraph" : "Normal";
        // The mark comes back formatted as the written defaults state.
        ASSERT_TRUE(back.style.markStyle);
        EXPECT_EQ(back.style.markStyle->fontSize, 12);
        expectedStyle.markStyle = back.style.markStyle;
        ASSERT_TRUE(back.style.styleText);
        expectedStyle.styleText = back.style.styleText;
        EXPECT_EQ(back.style, expectedStyle);
        for (std::size_t r = 0; r < paragraph.runs.size(); ++r) {
            if (const auto* run = std::get_if<TextRun>(&paragraph.runs[r])) {
                // A run without a size has the size the written defaults state.
                CharacterStyle expected = run->style;
                expected.fontSize = expected.fontSize.value_or(12);
                EXPECT_EQ(textRunAt(back, r).style, expected) << run->text;
            }
            if (const auto* image = std::get_if<ImageRun>(&paragraph.runs[r])) {
                const auto& backImage = std::get<ImageRun>(back.runs[r]);
                EXPECT_EQ(backImage.width, image->width);
                EXPECT_EQ(backImage.height, image->height);
                ASSERT_NE(backImage.resolveImageData(), nullptr);
                EXPECT_EQ(*backImage.resolveImageData(), *image->imageData);
            }
            if (std::holds_alternative<FootnoteReference>(paragraph.runs[r])) {
                // The note the reference names holds the original's text;
                // the space the writer puts behind the number is not part of it.
                const auto& id = std::get<FootnoteReference>(back.runs[r]).id;
                ASSERT_EQ(read.footnotes.count(id), 1u);
                const auto& note = read.footnotes.at(id);
                ASSERT_EQ(note.size(), 1u);
                EXPECT_EQ(plainText(note[0]), "The note.");
                EXPECT_EQ(note[0].style, original.footnotes.at("1")[0].style);
            }
        }
    }
    EXPECT_EQ(read.footnotes.size(), 1u);
    EXPECT_EQ(read.comments, original.comments);
}

} // namespace
} // namespace tarno
