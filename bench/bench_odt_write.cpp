// Writing a long document as .odt: about 500 pages of formatted paragraphs
// with headings, nested lists, tables, links, footnotes and pictures.

#include "TarnoEngine/ODTWriter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace tarno;

namespace {

constexpr int pageCount = 500;
constexpr int paragraphsPerPage = 9; // about 60 words each at 12 points

RichDocument longDocument()
{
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
    for (int page = 0; page < pageCount; ++page) {
        if (page % 10 == 0) {
            ParagraphStyle heading;
            heading.headingLevel = 1 + (page / 10) % 3;
            document.blocks.push_back(
                Paragraph{{TextRun{"Chapter " + std::to_string(page / 10 + 1), {}}}, heading});
        }
        for (int p = 0; p < paragraphsPerPage; ++p) {
            ParagraphStyle style;
            style.alignment = ParagraphStyle::TextAlignment::justified;
            if (p == 3 || p == 4) {
                style.listType =
                    p == 3 ? ParagraphStyle::ListType::bullet : ParagraphStyle::ListType::lowerAlpha;
                style.listLevel = p - 3;
            }
            if (p == 6) {
                style.backgroundColor = "EEEEEE";
                style.leftBorderColor = "3366CC";
            }
            Paragraph paragraph{
                {TextRun{"Opening words ", bold}, TextRun{body, {}}, TextRun{"coda", colored}}, style};
            if (p == 5) {
                paragraph.runs.push_back(TextRun{"a link", link});
                const std::string id = std::to_string(footnote++);
                paragraph.runs.push_back(FootnoteReference{id});
                document.footnotes[id] = {
                    Paragraph{{TextRun{"A note on page " + std::to_string(page), {}}}, {}}};
            }
            if (p == 7 && page % 25 == 0)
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
                    if (r == 0)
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

void BM_ODTWriteLongDocument(benchmark::State& state)
{
    const RichDocument document = longDocument();
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes bytes = ODTWriter::writeToData(document);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["pages"] = pageCount;
}
BENCHMARK(BM_ODTWriteLongDocument)->Unit(benchmark::kMillisecond);

} // namespace
