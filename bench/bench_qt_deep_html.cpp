// Opening HTML whose elements nest very deeply, against a flat file of the
// same text and size: the two should cost about the same.
#include "BenchApplication.h"

#include "Document/Html/HTMLImporter.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

using namespace tarno;

namespace {

QString divisions(int count, bool nestedInEachOther)
{
    QString html;
    for (int n = 0; n < count; ++n)
        html += QStringLiteral("<div>line %1").arg(n) +
                (nestedInEachOther ? QString() : QStringLiteral("</div>"));
    if (nestedInEachOther) {
        for (int n = 0; n < count; ++n)
            html += QStringLiteral("</div>");
    }
    return html;
}

void BM_OpenDivisions(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const QString html = divisions(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        auto document = HTMLImporter::parse(html);
        benchmark::DoNotOptimize(document->blockCount());
    }
    state.SetLabel(state.range(1) != 0 ? "nested" : "flat");
}
BENCHMARK(BM_OpenDivisions)
    ->ArgsProduct({{25000, 50000, 100000}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
