// Writing a long document as .docx: about 500 pages of formatted paragraphs
// with headings, lists, tables, links and footnotes.

#include "TarnoEngine/DocxParser.h"

#include <benchmark/benchmark.h>

#include "LongRichDocument.h"

using namespace tarno;

namespace {

void BM_DocxWriteLongDocument(benchmark::State& state)
{
    const RichDocument document = longRichDocument(LongDocumentContent::basic);
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes bytes = DocxParser::writeToData(document);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["pages"] = longDocumentPages;
}
BENCHMARK(BM_DocxWriteLongDocument)->Unit(benchmark::kMillisecond);

} // namespace
