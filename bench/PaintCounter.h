#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QObject>
#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

// Installed on a viewport, counts the paints a key or an edit leads to, so a
// benchmark can wait for the repaint it measures.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Presses and releases `key` on `target` and waits (ten turns of the event
// loop at most) for the repaint `counter` sees: the milliseconds that took.
inline double keyToRepaintMs(QObject* target, PaintCounter& counter, int key, const QString& text)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    counter.paints = 0;
    QElapsedTimer timer;
    timer.start();
    QCoreApplication::sendEvent(target, &press);
    QCoreApplication::sendEvent(target, &release);
    for (int turn = 0; turn < 10 && counter.paints == 0; ++turn)
        QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}

// The median and 95th percentile of samples in milliseconds, as counters.
inline void reportMedianAndP95(benchmark::State& state, std::vector<double> samples)
{
    if (samples.empty())
        return;
    std::sort(samples.begin(), samples.end());
    state.counters["median_ms"] = samples[samples.size() / 2];
    state.counters["p95_ms"] = samples[std::min(samples.size() - 1, samples.size() * 95 / 100)];
}

// Presses `key` on `target` once an iteration, timed to the repaint
// `counter` sees, and reports the median and 95th percentile.
inline void timeKeysToRepaint(benchmark::State& state, QObject* target, PaintCounter& counter,
                              int key = Qt::Key_A, const QString& text = QStringLiteral("a"))
{
    std::vector<double> samples;
    for (auto _ : state) {
        const double ms = keyToRepaintMs(target, counter, key, text);
        state.SetIterationTime(ms / 1000);
        samples.push_back(ms);
    }
    reportMedianAndP95(state, std::move(samples));
}
