#pragma once

// What the window benchmarks share: waiting by running the event loop, the
// main process's peak memory, medians.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>
#include <vector>

namespace pevo::bench {

// Runs the event loop until the condition holds. QTest's waits sleep between
// rounds of events, which slows the engine down many times over.
template <typename Condition> bool runUntil(Condition done, int timeoutMs = 60000)
{
    QEventLoop loop;
    QTimer poll;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs)
            loop.quit();
    });
    poll.start(1);
    loop.exec();
    return done();
}

// This process's peak resident memory in KiB; child processes not included.
inline long peakRssKiB()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace pevo::bench
