// Markdown import and export of a generated ~5 MB document, plus the hostile
// inline inputs that a naive scanner handles in quadratic time.
#include "BenchApplication.h"
#include "GeneratedMarkdown.h"

#include "Document/Markdown/MarkdownImporter.h"
#include "Document/Markdown/MarkdownWriter.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace tarno;

namespace {

// Generated on the first call and kept for the whole process, so the import and the write
// benchmark work on the same text. Both call it before their timed loop, which keeps the cost of
// generating out of the figures.
const QString& fiveMegabytes()
{
    static const QString text = generatedMarkdown(5 * 1024 * 1024);
    return text;
}

void BM_ImportFiveMegabytes(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const QString& text = fiveMegabytes();
    for (auto _ : state) {
        auto document = MarkdownImporter::parse(text);
        benchmark::DoNotOptimize(document->blockCount());
    }
    // The rate is in UTF-8 bytes, the size the text has as a file, not in the UTF-16 units a
    // QString counts. The conversion runs once, after the loop.
    state.SetBytesProcessed(state.iterations() * text.toUtf8().size());
}
BENCHMARK(BM_ImportFiveMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteFiveMegabytes(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    // Parsed once ahead of the loop, so only the writer is timed.
    const auto document = MarkdownImporter::parse(fiveMegabytes());
    qsizetype written = 0;
    for (auto _ : state) {
        const QByteArray bytes = MarkdownWriter::writeToData(*document);
        // Overwritten on each pass, not added up, because the pass count multiplies it below.
        written = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(state.iterations() * written);
}
BENCHMARK(BM_WriteFiveMegabytes)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportHostileInline(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    QString text;
    // The argument picks the input, built before timing starts. Lengths differ, so times of
    // different cases do not compare directly: 200,000 characters for 0, 40,001 for 1 (20,000 on
    // each side of the x), 200,000 for 2 and 210,000 for 3.
    switch (state.range(0)) {
    case 0: // a 200 KB paragraph of "*a"
        for (int i = 0; i < 100000; ++i)
            text += QStringLiteral("*a");
        break;
    case 1: // 10,000 nested "**"
        text = QStringLiteral("**").repeated(10000) + u'x' + QStringLiteral("**").repeated(10000);
        break;
    case 2: // unclosed openers of every kind
        text = QStringLiteral("[a_b~~c`").repeated(25000);
        break;
    default: // links whose titles never close
        text = QStringLiteral("[a](b (").repeated(30000);
        break;
    }
    for (auto _ : state) {
        auto document = MarkdownImporter::parse(text);
        benchmark::DoNotOptimize(document->characterCount());
    }
}
BENCHMARK(BM_ImportHostileInline)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace
