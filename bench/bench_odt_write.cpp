// Writing a long document as .odt: about 500 pages of formatted paragraphs
// with headings, nested lists, tables, links, footnotes and pictures.

#include "TarnoEngine/ODTWriter.h"

#include <benchmark/benchmark.h>

#include "LongRichDocument.h"

using namespace tarno;

namespace {

void BM_ODTWriteLongDocument(benchmark::State& state)
{
    const RichDocument document = longRichDocument(LongDocumentContent::richer);
    std::size_t size = 0;
    for (auto _ : state) {
        const Bytes bytes = ODTWriter::writeToData(document);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(size);
    state.counters["pages"] = longDocumentPages;
}
BENCHMARK(BM_ODTWriteLongDocument)->Unit(benchmark::kMillisecond);

} // namespace
