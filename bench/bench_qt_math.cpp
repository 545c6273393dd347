// Pasting text with 200 LaTeX formulas. Starting the typesetter helper is
// measured on its own: it happens once per run of the application.
#include "Document/Math/MathRenderer.h"
#include "Document/Math/MathTypesetter.h"

#include <QTextCursor>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <chrono>

using namespace tarno;

namespace {

QString textWithFormulas(int count)
{
    const QStringList formulas{
        QStringLiteral("$a^2 + b^2 = c^2$"),
        QStringLiteral("$\\frac{n(n+1)}{2}$"),
        QStringLiteral("$$\\sum_{k=1}^{n} k^2 = \\frac{n(n+1)(2n+1)}{6}$$"),
        QStringLiteral("\\(\\sqrt{x^2+y^2}\\)"),
        QStringLiteral("\\[\\left(\\int_0^1 f(x)\\,dx\\right)^2\\]"),
    };
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Step %1 gives ").arg(i) + formulas.at(i % formulas.size()) +
                QStringLiteral(" and then more.\n");
    return text;
}

void BM_HelperStartUp(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    if (!MathRenderer::mathFontsAvailable()) {
        state.SkipWithError("node or node_modules/mathjax-full missing");
        return;
    }
    for (auto _ : state) {
        // A new typesetter for each pass, so that no pass finds a helper already started. The
        // manual clock covers start() alone, leaving out construction and destruction.
        MathTypesetter typesetter;
        const auto start = std::chrono::steady_clock::now();
        if (!typesetter.start()) {
            state.SkipWithError("the helper did not start");
            return;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_HelperStartUp)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_RenderFormulas(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    // Starts the shared typesetter before the loop, so its start-up stays out of the formula
    // timings. The start is tried only if the first check passes.
    if (!MathRenderer::mathFontsAvailable() || !MathTypesetter::shared().start()) {
        state.SkipWithError("node or node_modules/mathjax-full missing");
        return;
    }
    const QString text = textWithFormulas(int(state.range(0)));
    for (auto _ : state) {
        // Replacing changes the document, so each pass needs a fresh one with the formulas still
        // as text. Filling it is not timed.
        state.PauseTiming();
        QTextDocument document;
        QTextCharFormat format;
        format.setFontPointSize(14);
        QTextCursor(&document).insertText(text, format);
        state.ResumeTiming();
        // characterCount() includes the closing paragraph separator, hence the minus one. The last
        // argument, 14, equals the point size given to the text above.
        const int count = MathRenderer::replaceMathInRange(document, 0, document.characterCount() - 1, 14);
        if (count != state.range(0))
            state.SkipWithError("not every formula was typeset");
    }
    // One item is one formula, so the reported rate is formulas per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RenderFormulas)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
