// Launch as a user sees it: the built `tarno` started with a file, in a home
// and runtime folder of its own, until it says its first page is painted
// (TARNO_REPORT_FIRST_PAGE). One unmeasured launch warms the disk and font
// caches, then every run is a fresh process. Reported: the median and the
// slowest launch, and the process's peak memory once the document has been
// open for a second. The aims are 0.25 s for a one-page .docx, 0.4 s for
// the ~500-page .docx and 0.8 s for 5 MB of Markdown.
//
// The application is the one built next to this benchmark, or the one
// TARNO_BINARY names.

#include "TarnoEngine/DocxParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "GeneratedMarkdown.h"
#include "LongDocxSample.h"

#include <algorithm>
#include <csignal>
#include <vector>

#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr int runs = 5;
constexpr int timeoutMs = 60000;

QString tarnoBinary()
{
    const QString chosen = qEnvironmentVariable("TARNO_BINARY");
    if (!chosen.isEmpty())
        return chosen;
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../Apps/Tarno/tarno"));
}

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

// The peak resident memory of a running process, in megabytes.
double peakMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    }
    return -1;
}

struct Launch
{
    double seconds = -1;
    double peakMb = -1;
};

class Home
{
public:
    explicit Home(const QString& fileName, const QByteArray& content)
    {
        for (const char* folder : {"home", "runtime", "config", "data", "cache"})
            QDir(m_dir.path()).mkdir(QLatin1String(folder));
        QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_file = QDir(path("home")).filePath(fileName);
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly))
            file.write(content);
    }

    Launch launch() const
    {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), path("home"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), path("data"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
        environment.insert(QStringLiteral("TARNO_REPORT_FIRST_PAGE"), QStringLiteral("1"));
        if (!environment.contains(QStringLiteral("QT_QPA_PLATFORM")))
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(path("home"));
        process.setReadChannel(QProcess::StandardError);
        // A group of its own, so that whatever the application starts (the
        // hang alert of a held main thread) goes with it.
        process.setChildProcessModifier([] { ::setpgid(0, 0); });

        Launch result;
        QElapsedTimer timer;
        timer.start();
        process.start(tarnoBinary(), {m_file});
        QByteArray said;
        while (timer.elapsed() < timeoutMs && process.state() != QProcess::NotRunning) {
            process.waitForReadyRead(20);
            said += process.readAllStandardError();
            if (said.contains("tarno: first page painted")) {
                result.seconds = double(timer.nsecsElapsed()) / 1e9;
                break;
            }
        }
        if (result.seconds >= 0) {
            QThread::msleep(1000);
            result.peakMb = peakMegabytes(process.processId());
        }
        if (process.processId() > 0)
            ::kill(-pid_t(process.processId()), SIGKILL);
        process.waitForFinished();
        return result;
    }

private:
    QString path(const char* folder) const { return QDir(m_dir.path()).filePath(QLatin1String(folder)); }

    QTemporaryDir m_dir;
    QString m_file;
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
