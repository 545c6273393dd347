// Memory as a user's system monitor shows it: the built `tarno` started
// with a file as the launch benchmark starts it, left until its first page
// is painted and then until it has nothing left to do (the rest of the
// document laid out), and its peak resident memory (VmHWM) read then. One
// unmeasured launch warms the disk and font caches; every run is a fresh
// process. Reported: the highest peak of the runs ("peak_MB"), and the
// seconds each took to settle as the time. The aims are at most 62 MB with
// a one-line document and 85 MB with the ~500-page .docx; a constant cost
// added to every launch shows in both.

#include "TarnoEngine/DocxParser.h"

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "LaunchedTarno.h"
#include "LongDocxSample.h"

#include <algorithm>

namespace {

constexpr int runs = 3;
constexpr int timeoutMs = 120000;
// Long enough that a layout going on in slices is not taken for done.
constexpr int quietMs = 2000;

QByteArray bytes(const tarno::Bytes& data)
{
    return QByteArray(reinterpret_cast<const char*>(data.data()), qsizetype(data.size()));
}

QByteArray oneLineDocx()
{
    tarno::Paragraph paragraph;
    paragraph.runs.push_back(tarno::TextRun{.text = "One line."});
    return bytes(tarno::DocxParser::writeToData(tarno::RichDocument::fromParagraphs({paragraph})));
}

// The peak once settled, in megabytes; -1 when the launch failed.
double settledPeak(const LaunchHome& home, double& seconds)
{
    LaunchedTarno tarno(home.folder(), home.file());
    QElapsedTimer clock;
    clock.start();
    if (tarno.waitForFirstPage(timeoutMs) < 0 || !tarno.waitUntilIdle(quietMs, timeoutMs))
        return -1;
    seconds = double(clock.nsecsElapsed()) / 1e9;
    return tarno.peakMegabytes();
}

void measure(benchmark::State& state, const QString& fileName, const QByteArray& content)
{
    benchApplication<QCoreApplication>();
    const LaunchHome home(fileName, content);
    double seconds = 0;
    if (settledPeak(home, seconds) < 0) {
        state.SkipWithError("the application never painted its first page or never settled");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const double megabytes = settledPeak(home, seconds);
        if (megabytes < 0) {
            state.SkipWithError("the application never painted its first page or never settled");
            return;
        }
        state.SetIterationTime(seconds);
        peak = std::max(peak, megabytes);
    }
    state.counters["peak_MB"] = peak;
}

void BM_PeakMemoryOneLineDocx(benchmark::State& state)
{
    measure(state, QStringLiteral("line.docx"), oneLineDocx());
}
BENCHMARK(BM_PeakMemoryOneLineDocx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);

void BM_PeakMemoryLongDocx(benchmark::State& state)
{
    measure(state, QStringLiteral("long.docx"), bytes(sampleDocument().package));
}
BENCHMARK(BM_PeakMemoryLongDocx)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(runs);

} // namespace
