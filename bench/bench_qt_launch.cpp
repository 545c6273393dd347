// Launch as a user sees it: the built `tarno` started with a file, in a home
// and runtime folder of its own, until it says its first page is painted
// (TARNO_REPORT_FIRST_PAGE). One unmeasured launch warms the disk and font
// caches, then every run is a fresh process. Reported: the median and the
// slowest launch, and the process's peak memory once the document has been
// open for a second. The aims are 0.25 s for a one-page .docx, 0.4 s for
// the ~500-page .docx and 0.8 s for 5 MB of Markdown.

#include "TarnoEngine/DocxParser.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedMarkdown.h"
#include "LaunchedTarno.h"
#include "LongDocxSample.h"

#include <algorithm>
#include <vector>

namespace {

constexpr int runs = 5;
constexpr int timeoutMs = 60000;

QByteArray bytes(const tarno::Bytes& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

QByteArray onePageDocx()
{
    tarno::Paragraph paragraph;
    paragraph.runs.push_back(tarno::TextRun{.text = "A short letter of one page."});
    return bytes(tarno::DocxParser::writeToData(tarno::RichDocument::fromParagraphs({paragraph})));
}

struct Launch
{
    double seconds = -1;
    double peakMb = -1;
};

class Home
{
public:
    explicit Home(const QString& fileName, const QByteArray& content) : m_home(fileName, content) {}

    Launch launch() const
    {
        LaunchedTarno tarno(m_home.folder(), m_home.file());
        Launch result;
        result.seconds = tarno.waitForFirstPage(timeoutMs);
        if (result.seconds >= 0) {
            QThread::msleep(1000);
            result.peakMb = tarno.peakMegabytes();
        }
        return result;
    }

private:
    LaunchHome m_home;
};

void measure(benchmark::State& state, const QString& fileName, const QByteArray& content)
{
    benchApplication<QCoreApplication>();
    const Home home(fileName, content);
    if (home.launch().seconds < 0) {
        state.SkipWithError("the application never said its first page was painted");
        return;
    }
    std::vector<double> seconds;
    double peak = 0;
    for (auto _ : state) {
        const Launch launch = home.launch();
        if (launch.seconds < 0) {
            state.SkipWithError("the application never said its first page was painted");
            return;
        }
        state.SetIterationTime(launch.seconds);
        seconds.push_back(launch.seconds);
        peak = std::max(peak, launch.peakMb);
    }
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_s"] = seconds[seconds.size() / 2];
    state.counters["max_s"] = seconds.back();
    state.counters["peak_MB"] = peak;
}

void BM_LaunchOnePageDocx(benchmark::State& state)
{
    measure(state, QStringLiteral("letter.docx"), onePageDocx());
}
BENCHMARK(BM_LaunchOnePageDocx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);

void BM_LaunchLongDocx(benchmark::State& state)
{
    measure(state, QStringLiteral("long.docx"), bytes(sampleDocument().package));
}
BENCHMARK(BM_LaunchLongDocx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);

void BM_LaunchFiveMegabytesOfMarkdown(benchmark::State& state)
{
    measure(state, QStringLiteral("notes.md"), generatedMarkdown(5 * 1024 * 1024).toUtf8());
}
BENCHMARK(BM_LaunchFiveMegabytesOfMarkdown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);

} // namespace
