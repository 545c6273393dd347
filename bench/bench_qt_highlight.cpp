// Opening a long source file as a listing: 10,000 lines of C++ coloured line
// by line, with line numbers.
#include "Document/Code/CodeListing.h"
#include "Document/Text/DisplayOnlyText.h"

#include <QStringList>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <memory>

using namespace tarno;

namespace {

// Generates C++ text by repeating a short pattern of lines, then measures two steps on it:
// colouring it into a listing document, and reading the plain text back out of such a listing. The
// first builds a new listing in each pass; the second builds one before its loop and only reads
// it.
QString sourceFile(int lines)
{
    // The first two lines belong together: the comment opened in one closes in the other, so
    // colouring has to carry state across a line end. The eight lines repeat 1,250 times in
    // 10,000.
    const QStringList pattern{
        QStringLiteral("/* A block comment that opens here"),
        QStringLiteral("   and closes on this line */ static int counter = 0x1F;"),
        QStringLiteral("#include <vector>"),
        QStringLiteral("std::vector<int> values{1_000, 2, 3}; // a line comment"),
        QStringLiteral("const char* text = \"a \\\"quoted\\\" string\";"),
        QStringLiteral("double ratio = 2.5f * counter + 3.14;"),
        QStringLiteral("if (ratio > 10) { return true; } else { return nullptr == nullptr; }"),
        QString(),
    };
    QStringList text;
    text.reserve(lines);
    for (int i = 0; i < lines; ++i)
        text.append(pattern.at(i % pattern.size()));
    return text.join(QLatin1Char('\n'));
}

void BM_HighlightListing(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const QString text = sourceFile(int(state.range(0)));
    for (auto _ : state) {
        // Freed at the end of each pass, so its destruction is timed too.
        std::unique_ptr<QTextDocument> listing =
            CodeListing::highlight(text, LanguageSyntax::cpp(), SyntaxTheme::defaultTheme());
        benchmark::DoNotOptimize(listing->blockCount());
    }
    // Makes the report show lines per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HighlightListing)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ListingPlainText(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const auto listing = CodeListing::highlight(sourceFile(int(state.range(0))), LanguageSyntax::cpp(),
                                                SyntaxTheme::defaultTheme());
    for (auto _ : state)
        benchmark::DoNotOptimize(textSkippingDisplayOnly(*listing).size());
}
BENCHMARK(BM_ListingPlainText)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
