// The hang watchdog at its real intervals (a ping every 2 s, an alert after
// 5 s without an answer):
// - Idle: the watchdog thread's CPU time and wake-ups while the application
//   idles (TARNO_BENCH_IDLE_SECONDS, 600 unless set).
// - Detection: the time from the start of a main-thread block to the alert,
//   for blocks of 4.9, 5.5 and 30 s, with the block starting as a ping is
//   posted (phase 0, the earliest detection) and just after a ping was
//   answered (phase 1, the latest); no alert gives detected=0.
// - Visible alert: from the moment the watchdog gives up waiting to the
//   alert program's window on screen (aim under 0.5 s). Needs a display:
//   run under xvfb-run with QT_QPA_PLATFORM=xcb; xdotool finds the window
//   and presses Wait.

#include "Shell/MainThreadWatchdog.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMetaObject>
#include <QTimer>

#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using tarno::MainThreadWatchdog;

void runEventLoopFor(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

double millisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// CPU time (ms) and voluntary context switches of a thread of this process.
struct ThreadUse
{
    double cpuMs = 0;
    long long switches = 0;
};

std::optional<std::string> threadIdNamed(const std::string& name)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(entry.path() / "comm");
        std::string line;
        std::getline(comm, line);
        if (line == name)
            return entry.path().filename().string();
    }
    return std::nullopt;
}

ThreadUse threadUse(const std::string& tid)
{
    ThreadUse use;
    std::ifstream stat("/proc/self/task/" + tid + "/stat");
    std::string all;
    std::getline(stat, all);
    // Fields after the parenthesised name: utime and stime are the 12th and
    // 13th of them.
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    long long ticks = 0;
    for (int k = 1; k <= 13 && fields >> field; ++k) {
        if (k == 12 || k == 13)
            ticks += std::stoll(field);
    }
    use.cpuMs = 1000.0 * double(ticks) / double(sysconf(_SC_CLK_TCK));
    std::ifstream status("/proc/self/task/" + tid + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
            use.switches = std::stoll(line.substr(line.find(':') + 1));
    }
    return use;
}

void BM_WatchdogIdle(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const int seconds = qEnvironmentVariableIsSet("TARNO_BENCH_IDLE_SECONDS")
                            ? qEnvironmentVariableIntValue("TARNO_BENCH_IDLE_SECONDS")
                            : 600;
    MainThreadWatchdog::Hooks hooks;
    hooks.alert = [] { return MainThreadWatchdog::AlertAnswer::Wait; };
    MainThreadWatchdog watchdog(hooks, {});
    watchdog.start();
    runEventLoopFor(100ms);
    const std::optional<std::string> tid = threadIdNamed("tarno-watchdog");
    if (!tid) {
        state.SkipWithError("no watchdog thread");
        return;
    }
    const std::string mainTid = std::to_string(getpid());
    for (auto _ : state) {
        const ThreadUse before = threadUse(*tid);
        const ThreadUse mainBefore = threadUse(mainTid);
        runEventLoopFor(std::chrono::seconds(seconds));
        const ThreadUse after = threadUse(*tid);
        const ThreadUse mainAfter = threadUse(mainTid);
        state.counters["seconds"] = seconds;
        state.counters["watchdog_cpu_ms"] = after.cpuMs - before.cpuMs;
        state.counters["watchdog_wakeups"] = double(after.switches - before.switches);
        state.counters["wakeups_per_min"] = double(after.switches - before.switches) * 60.0 / seconds;
        state.counters["main_thread_wakeups"] = double(mainAfter.switches - mainBefore.switches);
    }
}
BENCHMARK(BM_WatchdogIdle)->Iterations(1)->Unit(benchmark::kSecond);

// A watchdog at the real intervals whose poster can start a main-thread
// block right before the ping it posts, and whose alert is `alert`.
struct WatchedMainThread
{
    std::mutex mutex;
    std::optional<Clock::time_point> lastPost;
    std::optional<Clock::time_point> firstAlert;
    std::optional<Clock::time_point> lastAlertPost;
    std::atomic<bool> blockBeforeNextPing{false};
    std::atomic<bool> blockAfterNextAnswer{false};
    std::chrono::milliseconds block{0};
    std::optional<Clock::time_point> blockStart;

    MainThreadWatchdog::Hooks hooks(std::function<MainThreadWatchdog::AlertAnswer()> alert)
    {
        MainThreadWatchdog::Hooks hooks;
        hooks.post = [this](std::function<void()> work) {
            {
                const std::lock_guard lock(mutex);
                lastPost = Clock::now();
            }
            if (blockBeforeNextPing.exchange(false))
                QMetaObject::invokeMethod(
                    qApp, [this] { blockNow(); }, Qt::QueuedConnection);
            QMetaObject::invokeMethod(
                qApp,
                [this, work = std::move(work)] {
                    work();
                    if (blockAfterNextAnswer.exchange(false))
                        blockNow();
                },
                Qt::QueuedConnection);
        };
        hooks.alert = [this, alert] {
            {
                const std::lock_guard lock(mutex);
                if (!firstAlert) {
                    firstAlert = Clock::now();
                    lastAlertPost = lastPost;
                }
            }
            return alert();
        };
        return hooks;
    }

    void blockNow()
    {
        {
            const std::lock_guard lock(mutex);
            blockStart = Clock::now();
        }
        std::this_thread::sleep_for(block);
    }
};

void BM_DetectionLatency(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    const std::chrono::milliseconds block(state.range(0));
    const bool atPost = state.range(1) == 0;
    for (auto _ : state) {
        WatchedMainThread main;
        main.block = block;
        MainThreadWatchdog watchdog(main.hooks([] { return MainThreadWatchdog::AlertAnswer::Wait; }), {});
        watchdog.start();
        if (atPost)
            main.blockBeforeNextPing = true;
        else
            main.blockAfterNextAnswer = true;
        runEventLoopFor(block + 11s);
        const std::lock_guard lock(main.mutex);
        state.counters["detected"] = main.firstAlert ? 1 : 0;
        if (main.firstAlert && main.blockStart) {
            const double latency = millisecondsBetween(*main.blockStart, *main.firstAlert);
            state.counters["latency_ms"] = latency;
            state.SetIterationTime(latency / 1000);
        } else {
            state.SetIterationTime(0);
        }
    }
}
BENCHMARK(BM_DetectionLatency)
    ->ArgsProduct({{4900, 5500, 30000}, {0, 1}})
    ->ArgNames({"block_ms", "phase"})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Runs a command and gives its first line of output.
std::string firstLineOf(const std::string& command)
{
    std::string line;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256] = {};
        if (fgets(buffer, sizeof buffer, pipe))
            line = buffer;
        pclose(pipe);
    }
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

void BM_DetectionToVisibleAlert(benchmark::State& state)
{
    benchApplication<QGuiApplication>();
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        state.SkipWithError("needs a display: run under xvfb-run with QT_QPA_PLATFORM=xcb");
        return;
    }
    const QString program =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../Apps/Tarno/tarno-hang-alert");
    if (!QFile::exists(program)) {
        state.SkipWithError("tarno-hang-alert is not built");
        return;
    }
    const MainThreadWatchdog::Intervals intervals;
    for (auto _ : state) {
        std::optional<Clock::time_point> spawned;
        std::optional<Clock::time_point> visible;
        WatchedMainThread main;
        main.block = 8s;
        const auto alert = [&] {
            spawned = Clock::now();
            std::thread watcher([&] {
                const Clock::time_point giveUp = Clock::now() + 10s;
                while (Clock::now() < giveUp) {
                    const std::string window =
                        firstLineOf("xdotool search --onlyvisible --classname tarno-hang-alert 2>/dev/null");
                    if (!window.empty()) {
                        visible = Clock::now();
                        // Wait, pressed as a user presses it.
                        firstLineOf("xdotool windowfocus --sync " + window + " key Return 2>/dev/null");
                        return;
                    }
                    std::this_thread::sleep_for(5ms);
                }
            });
            const auto answer = MainThreadWatchdog::runAlertProgram(program);
            watcher.join();
            return answer;
        };
        MainThreadWatchdog watchdog(main.hooks(alert), intervals);
        watchdog.start();
        main.blockBeforeNextPing = true;
        runEventLoopFor(12s);
        const std::lock_guard lock(main.mutex);
        if (!visible || !main.lastAlertPost) {
            state.SkipWithError("the alert was not seen");
            return;
        }
        // The watchdog gave up on the ping at its post time plus the threshold.
        const Clock::time_point gaveUp = *main.lastAlertPost + intervals.hangThreshold;
        const double latency = millisecondsBetween(gaveUp, *visible);
        state.SetIterationTime(latency / 1000);
        state.counters["to_visible_ms"] = latency;
        state.counters["spawn_to_visible_ms"] = millisecondsBetween(*spawned, *visible);
    }
}
BENCHMARK(BM_DetectionToVisibleAlert)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
