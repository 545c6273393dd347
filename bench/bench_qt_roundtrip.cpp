// Renders a model of about 500 pages into the editor's text and converts the
// text back, each direction timed on its own. Pictures carry bytes that are
// no image at all: rendering must not decode them (it would fail loudly in
// the layout, not here, so the time is the proof).
#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <memory>

using namespace tarno;

namespace {

// About ten paragraphs of some 60 words make one page.
RichDocument largeModel(int pages)
{
    // The two pieces come to 26 words, and a body paragraph holds the text twice with "important"
    // between, so 53 words before any link. The trailing space keeps the next run from joining on
    // to the last word.
    const std::string words = "The quick brown fox jumps over the lazy dog while the committee reviews the "
                              "quarterly figures and drafts a careful reply to every open question raised ";
    CharacterStyle bold;
    bold.isBold = true;
    CharacterStyle link;
    link.hyperlinkURL = "https://example.org/";
    // One buffer of 20,000 bytes serves all the picture paragraphs through the shared pointer, so
    // 50 pictures do not mean 50 separate buffers built here.
    const auto picture = std::make_shared<const Bytes>(Bytes(20000, 0x42));

    RichDocument document;
    int note = 0;
    for (int page = 0; page < pages; ++page) {
        ParagraphStyle heading;
        heading.headingLevel = 2;
        document.blocks.emplace_back(
            Paragraph{{TextRun{"Section " + std::to_string(page + 1), {}}}, heading});
        // With the heading this makes nine blocks a page. For 500 pages that is 4,500, plus 50
        // pictures and 100 tables: 4,650 blocks in all.
        for (int i = 0; i < 8; ++i) {
            Paragraph paragraph;
            paragraph.runs.emplace_back(TextRun{words, {}});
            paragraph.runs.emplace_back(TextRun{"important", bold});
            paragraph.runs.emplace_back(TextRun{words, {}});
            if (i == 3) {
                paragraph.runs.emplace_back(TextRun{"a link", link});
                // The number goes up here, before the next line uses it as the key, so reference
                // and note share one id. Page 0 gives "1" to both, page 499 gives "500".
                paragraph.runs.emplace_back(FootnoteReference{std::to_string(++note)});
                document.footnotes[std::to_string(note)] = {Paragraph{{TextRun{"A note.", {}}}, {}}};
            }
            if (i == 5) {
                paragraph.style.listType = ParagraphStyle::ListType::numbered;
            }
            document.blocks.emplace_back(std::move(paragraph));
        }
        // Page 0 counts too: pages 0, 10 and so on to 490 get a picture, and pages 0, 5 and so on
        // to 495 a table of four rows by three columns.
        if (page % 10 == 0) {
            ImageRun image;
            image.imageData = picture;
            image.width = 300;
            image.height = 200;
            document.blocks.emplace_back(Paragraph{{image}, {}});
        }
        if (page % 5 == 0) {
            DocTable table;
            for (int r = 0; r < 4; ++r) {
                TableRow row;
                for (int c = 0; c < 3; ++c) {
                    TableCell cell;
                    cell.paragraphs.push_back(Paragraph{{TextRun{"cell text", {}}}, {}});
                    row.cells.push_back(cell);
                }
                table.rows.push_back(row);
            }
            document.blocks.emplace_back(table);
        }
    }
    return document;
}

const RichDocument& model()
{
    // Built on the first call and kept until the process ends, so both benchmarks work on the same
    // model and the references they hold stay valid.
    static const RichDocument document = largeModel(500);
    return document;
}

void BM_RenderModelToText(benchmark::State& state)
{
    benchApplication();
    const RichDocument& document = model();
    for (auto _ : state) {
        // The text is made and destroyed inside the loop, so its destruction is part of the
        // measured time.
        auto text = TarnoDocument::attributedString(document);
        benchmark::DoNotOptimize(text.get());
    }
    state.SetLabel(std::to_string(document.blocks.size()) + " blocks");
}
BENCHMARK(BM_RenderModelToText)->Unit(benchmark::kMillisecond);

void BM_ConvertTextToModel(benchmark::State& state)
{
    benchApplication();
    const RichDocument& document = model();
    // Rendered once before the loop, which keeps this direction's time free of the other's.
    const auto text = TarnoDocument::attributedString(document);
    for (auto _ : state) {
        RichDocument back = DocumentRoundtrip::richDocument(*text, &document);
        benchmark::DoNotOptimize(back.blocks.data());
    }
    state.SetLabel(std::to_string(text->characterCount()) + " characters");
}
BENCHMARK(BM_ConvertTextToModel)->Unit(benchmark::kMillisecond);

} // namespace
