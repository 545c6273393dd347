// Opening and saving the ~500-page .docx through TarnoDocument, end to end
// and stage by stage: read (package to model), render (model to the
// editor's text), the whole open; convert (text back to a model), write
// (model to package), the whole save of an edited document, opened whole
// and opened in parts.

#include "Document/DocumentFileIO.h"
#include "Document/DocumentRoundtrip.h"
#include "Document/TarnoDocument.h"
#include "Document/Text/TextLoading.h"
#include "Platform/ContentType.h"
#include "TarnoEngine/DocxParser.h"

#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include "LongDocxSample.h"

#include <memory>
#include <random>
#include <string>
#include <thread>

namespace {

using tarno::Bytes;

// No loading flag is set here. BM_SaveWholeOpenedInParts sets them on its own object, so the other
// benchmarks keep opening whole.
tarno::ReadConfiguration configuration()
{
    return tarno::ReadConfiguration{tarno::ContentType::docx(), sampleDocument().package,
                                    QStringLiteral("long.docx")};
}

void BM_OpenRead(benchmark::State& state)
{
    benchApplication();
    // The model is a temporary, so freeing it falls inside the timed pass along with the parse.
    for (auto _ : state)
        benchmark::DoNotOptimize(tarno::DocxParser::parse(sampleDocument().package).blocks.size());
}
BENCHMARK(BM_OpenRead)->Unit(benchmark::kMillisecond);

void BM_OpenRender(benchmark::State& state)
{
    benchApplication();
    // Parsed once ahead of the loop, so the passes time rendering alone and start from the same
    // model.
    const tarno::RichDocument model = tarno::DocxParser::parse(sampleDocument().package);
    for (auto _ : state)
        benchmark::DoNotOptimize(tarno::TarnoDocument::attributedString(model)->blockCount());
}
BENCHMARK(BM_OpenRender)->Unit(benchmark::kMillisecond);

void BM_OpenWhole(benchmark::State& state)
{
    benchApplication();
    const tarno::ReadConfiguration read = configuration();
    for (auto _ : state) {
        // Built and destroyed within the pass, so the time covers tearing the document down as
        // well as opening it.
        const tarno::TarnoDocument document(read);
        benchmark::DoNotOptimize(document.attributedText->blockCount());
    }
}
BENCHMARK(BM_OpenWhole)->Unit(benchmark::kMillisecond);

// Opens the sample whole and types at its very start, since a new QTextCursor stands at position
// 0. The edit goes straight into the text, so changeCount is raised by hand beside it;
// BM_SaveUnchanged leaves both alone.
tarno::TarnoDocument editedDocument()
{
    tarno::TarnoDocument document{configuration()};
    QTextCursor cursor(document.attributedText.get());
    cursor.insertText(QStringLiteral("Edited. "));
    ++document.changeCount;
    return document;
}

void BM_SaveConvert(benchmark::State& state)
{
    benchApplication();
    const tarno::TarnoDocument document = editedDocument();
    // Converts with the model kept from the open at hand, passed as a plain pointer. The
    // dereference needs richDocument to be set.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            tarno::DocumentRoundtrip::richDocument(*document.attributedText, &*document.richDocument)
                .blocks.size());
}
BENCHMARK(BM_SaveConvert)->Unit(benchmark::kMillisecond);

void BM_SaveWrite(benchmark::State& state)
{
    benchApplication();
    const tarno::TarnoDocument document = editedDocument();
    const tarno::RichDocument converted =
        tarno::DocumentRoundtrip::richDocument(*document.attributedText, &*document.richDocument);
    // The conversion is done above, untimed, and each pass packs the same const model.
    for (auto _ : state)
        benchmark::DoNotOptimize(tarno::DocxParser::writeToData(converted).size());
}
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);

void BM_SaveWhole(benchmark::State& state)
{
    benchApplication();
    const tarno::TarnoDocument document = editedDocument();
    std::size_t size = 0;
    for (auto _ : state)
        size = document.fileWrapper(tarno::ContentType::docx()).size();
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_SaveWhole)->Unit(benchmark::kMillisecond);

void BM_SaveUnchanged(benchmark::State& state)
{
    benchApplication();
    const tarno::TarnoDocument document{configuration()};
    for (auto _ : state)
        benchmark::DoNotOptimize(document.fileWrapper(tarno::ContentType::docx()).size());
}
BENCHMARK(BM_SaveUnchanged)->Unit(benchmark::kMillisecond);

// Opened as a window opens it, in parts: the document keeps no body, so the
// save reads it again from the file's bytes.
void BM_SaveWholeOpenedInParts(benchmark::State& state)
{
    benchApplication();
    tarno::ReadConfiguration read = configuration();
    read.deferTextModel = true;
    read.loadInParts = true;
    tarno::TarnoDocument document{read};
    // With loadingText null there is no load to run. Otherwise the worker runs it from its own
    // copy of the pointer while this thread is in finishLoading(). The join must come before the
    // block ends, since destroying a joinable std::thread terminates the program.
    if (document.loadingText) {
        std::thread worker([text = document.loadingText] { tarno::TextLoading::run(text); });
        document.finishLoading();
        worker.join();
    }
    // Edited after the load, with the same words at the same place as in editedDocument(), so the
    // bytes counter can be set beside that of BM_SaveWhole. The opening stays outside the timing.
    QTextCursor cursor(document.attributedText.get());
    cursor.insertText(QStringLiteral("Edited. "));
    ++document.changeCount;
    std::size_t size = 0;
    for (auto _ : state)
        size = document.fileWrapper(tarno::ContentType::docx()).size();
    state.counters["bytes"] = double(size);
}
BENCHMARK(BM_SaveWholeOpenedInParts)->Unit(benchmark::kMillisecond);

} // namespace
