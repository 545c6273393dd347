// Reading whole packages part by part, the way the readers and the image
// store do: throughput of OOXMLArchive::readPart over a package of a few
// thousand entries and tens of megabytes.

#include "FormatKit/OOXMLArchive.h"
#include "FormatKit/OOXMLArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

using tarno::Bytes;

constexpr int entryCount = 3000;

// Mostly small XML-like parts with a few large image-like ones: 3,000
// entries, about 40 MB.
const Bytes& samplePackage()
{
    static const Bytes package = [] {
        std::mt19937 random(42);
        tarno::OOXMLArchiveWriter writer;
        for (int i = 0; i < entryCount; ++i) {
            const bool large = i % 100 == 0;
            Bytes data(large ? 1'000'000 : 4'000);
            for (auto& byte : data)
                byte = large ? static_cast<std::uint8_t>(random()) : static_cast<std::uint8_t>('a' + i % 26);
            writer.addPart("word/part" + std::to_string(i) + (large ? ".png" : ".xml"), std::move(data));
        }
        return writer.writeToData();
    }();
    return package;
}

void BM_ReadEveryPart(benchmark::State& state)
{
    const tarno::OOXMLArchive archive(samplePackage());
    const auto entries = archive.listEntries();
    std::int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& entry : entries) {
            const Bytes part = archive.readPart(entry);
            bytes += static_cast<std::int64_t>(part.size());
            benchmark::DoNotOptimize(part.data());
        }
    }
    state.SetBytesProcessed(bytes);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries.size()));
    state.counters["entries"] = static_cast<double>(entries.size());
    state.counters["packageMB"] = static_cast<double>(samplePackage().size()) / 1e6;
}
BENCHMARK(BM_ReadEveryPart)->Unit(benchmark::kMillisecond);

// Opening from bytes includes writing the temporary copy and reading the
// central directory.
void BM_OpenFromBytes(benchmark::State& state)
{
    const Bytes& package = samplePackage();
    for (auto _ : state) {
        const tarno::OOXMLArchive archive(package);
        benchmark::DoNotOptimize(archive.hasPart("word/part0.png"));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(package.size()));
}
BENCHMARK(BM_OpenFromBytes)->Unit(benchmark::kMillisecond);

void BM_WriteToData(benchmark::State& state)
{
    tarno::OOXMLArchiveWriter writer;
    const tarno::OOXMLArchive archive(samplePackage());
    for (const auto& entry : archive.listEntries())
        writer.addPart(entry, archive.readPart(entry));
    for (auto _ : state) {
        const Bytes written = writer.writeToData();
        benchmark::DoNotOptimize(written.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(samplePackage().size()));
}
BENCHMARK(BM_WriteToData)->Unit(benchmark::kMillisecond);

} // namespace
