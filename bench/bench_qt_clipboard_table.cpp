// Pasting a large HTML table from the clipboard: 2,000 rows of 10 cells.
#include "Document/Html/HTMLTableHelper.h"

#include <QTextDocument>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <memory>

using namespace tarno;

namespace {

// Builds one header row and `rows` body rows, with a paragraph before and after so that the table
// sits inside other text. Each body cell has an inline style, a span and an escaped ampersand to
// decode: row 3, column 2 should read "r3 & c2".
QString tableHtml(int rows, int columns)
{
    QString html = QStringLiteral("<p>Before</p><table><thead><tr>");
    for (int c = 0; c < columns; ++c)
        html += QStringLiteral("<th>Head %1</th>").arg(c);
    html += QStringLiteral("</tr></thead><tbody>");
    for (int r = 0; r < rows; ++r) {
        html += QStringLiteral("<tr>");
        for (int c = 0; c < columns; ++c)
            html += QStringLiteral("<td style=\"padding:2px\"><span>r%1 &amp; c%2</span></td>").arg(r).arg(c);
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</tbody></table><p>After</p>");
}

void BM_ParseTable(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const QString html = tableHtml(int(state.range(0)), 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLTableHelper::parseTable(html));
    // QString holds UTF-16, so each unit counts as two bytes: the rate is for the string in
    // memory, not for the same HTML in UTF-8.
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_ParseTable)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ConvertClipboardTable(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const QString html = tableHtml(int(state.range(0)), 10);
    QFont font(QStringLiteral("SF Pro"));
    font.setPointSizeF(14);
    for (auto _ : state) {
        // The document is destroyed as the iteration ends, so its teardown is timed too.
        std::unique_ptr<QTextDocument> document = HTMLTableHelper::convertHTML(html, font);
        benchmark::DoNotOptimize(document.get());
    }
}
BENCHMARK(BM_ConvertClipboardTable)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
