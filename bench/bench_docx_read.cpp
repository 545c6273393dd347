// Reading a long .docx into a RichDocument: a generated document of about
// 500 pages (paragraphs of runs with mixed formatting as a word processor
// writes them, headings, lists, about 300 tables and 200 images), read from
// bytes as the application opens files. Reports the time per read and the
// peak heap held during one read.

#include "TarnoEngine/DocxParser.h"

#include <benchmark/benchmark.h>

#include "LongDocxSample.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <random>
#include <string>

// Heap accounting for the whole binary: the current and the peak number of
// bytes allocated through operator new.
namespace {
std::atomic<std::size_t> heapCurrent{0};
std::atomic<std::size_t> heapPeak{0};

void* countedAllocate(std::size_t size)
{
    // The size is stored in front of the block so that delete can count it.
    auto* block = static_cast<std::size_t*>(std::malloc(size + sizeof(std::max_align_t)));
    if (!block)
        throw std::bad_alloc();
    *block = size;
    const std::size_t now = heapCurrent.fetch_add(size) + size;
    std::size_t peak = heapPeak.load();
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now)) {
    }
    return reinterpret_cast<char*>(block) + sizeof(std::max_align_t);
}

void countedFree(void* pointer)
{
    if (!pointer)
        return;
    auto* block = reinterpret_cast<std::size_t*>(static_cast<char*>(pointer) - sizeof(std::max_align_t));
    heapCurrent.fetch_sub(*block);
    std::free(block);
}
} // namespace

void* operator new(std::size_t size)
{
    return countedAllocate(size);
}
void* operator new[](std::size_t size)
{
    return countedAllocate(size);
}
void operator delete(void* pointer) noexcept
{
    countedFree(pointer);
}
void operator delete[](void* pointer) noexcept
{
    countedFree(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    countedFree(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    countedFree(pointer);
}

namespace {

using tarno::Bytes;

void BM_ReadLongDocx(benchmark::State& state)
{
    const SampleDocument& sample = sampleDocument();
    std::size_t blocks = 0;
    std::size_t peakDuringRead = 0;
    for (auto _ : state) {
        const std::size_t before = heapCurrent.load();
        heapPeak.store(before);
        const auto document = tarno::DocxParser::parse(sample.package);
        peakDuringRead = std::max(peakDuringRead, heapPeak.load() - before);
        blocks = document.blocks.size();
        benchmark::DoNotOptimize(document.blocks.data());
    }
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["documentXmlMB"] = static_cast<double>(sample.documentXmlBytes) / 1e6;
    state.counters["packageMB"] = static_cast<double>(sample.package.size()) / 1e6;
    state.counters["peakHeapMB"] = static_cast<double>(peakDuringRead) / 1e6;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * sample.documentXmlBytes));
}
BENCHMARK(BM_ReadLongDocx)->Unit(benchmark::kMillisecond);

} // namespace
