// Pasting a large HTML table from the clipboard: 2,000 rows of 10 cells.
#include "Document/HTMLTableHelper.h"

#include <QGuiApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

#include <memory>

using namespace tarno;

namespace {

void ensureApplication()
{
    static int argc = 1;
    static char name[] = "bench_qt_clipboard_table";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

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
    ensureApplication();
    const QString html = tableHtml(int(state.range(0)), 10);
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLTableHelper::parseTable(html));
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_ParseTable)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ConvertClipboardTable(benchmark::State& state)
{
    ensureApplication();
    const QString html = tableHtml(int(state.range(0)), 10);
    QFont font(QStringLiteral("SF Pro"));
    font.setPointSizeF(14);
    for (auto _ : state) {
        std::unique_ptr<QTextDocument> document = HTMLTableHelper::convertHTML(html, font);
        benchmark::DoNotOptimize(document.get());
    }
}
BENCHMARK(BM_ConvertClipboardTable)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace
