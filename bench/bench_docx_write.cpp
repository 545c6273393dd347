// Writing a long document as .docx: about 500 pages of formatted paragraphs
// with headings, lists, tables, links and footnotes; and a hundred thousand
// short lists of one look, which share one numbering definition.

#include "TarnoEngine/DocxParser.h"

#include <benchmark/benchmark.h>

#include "LongRichDocument.h"

using namespace tarno;

namespace {

// Writes the document once per iteration; the package's size is a counter.
void measureWrites(benchmark::State& state, const RichDocument& document)
{
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes bytes = DocxParser::writeToData(document);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void BM_DocxWriteLongDocument(benchmark::State& state)
{
    measureWrites(state, longRichDocument(LongDocumentContent::basic));
    state.counters["pages"] = longDocumentPages;
}
BENCHMARK(BM_DocxWriteLongDocument)->Unit(benchmark::kMillisecond);

void BM_DocxWriteHundredThousandLists(benchmark::State& state)
{
    std::vector<Paragraph> paragraphs;
    for (int k = 0; k < 100'000; ++k) {
        ParagraphStyle item;
        item.listType = ParagraphStyle::ListType::numbered;
        item.listId = k + 1;
        for (const char* text : {"first", "second"})
            paragraphs.push_back(Paragraph{{TextRun{text, {}}}, item});
    }
    measureWrites(state, RichDocument::fromParagraphs(paragraphs));
}
BENCHMARK(BM_DocxWriteHundredThousandLists)->Unit(benchmark::kMillisecond);

} // namespace
