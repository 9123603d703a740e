#pragma once

// What the history benchmarks share: a history filled with one member's
// visits to a list of friends with random Hangul names, and timing figures.

#include "bench/benchnames.h"
#include "history/visithistory.h"
#include "platform/codepage.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace pevo::bench {

inline const QByteArray kMember = QByteArrayLiteral("20061004");
// The first visit: 2025-12-15 12:00 UTC; one visit a second after it.
constexpr qint64 kFirstVisitMs = 1765800000000;

inline QByteArray tidOf(int i)
{
    return QByteArray::number(10000000 + i);
}

// Names for friends 0 .. friends - 1.
inline std::vector<QByteArray> friendNames(int friends, QRandomGenerator &random)
{
    std::vector<QByteArray> names;
    for (int i = 0; i < friends; ++i)
        names.push_back(randomName(random));
    return names;
}

// visits visits of kMember to random friends, a second apart, in one
// transaction.
inline void fill(VisitHistory &history, qsizetype visits, const std::vector<QByteArray> &names,
    QRandomGenerator &random)
{
    QElapsedTimer timer;
    timer.start();
    history.recordMany(visits, [&](qsizetype i) {
        const int f = static_cast<int>(random.bounded(static_cast<quint32>(names.size())));
        return Visit { kMember, tidOf(f), names[static_cast<size_t>(f)], kFirstVisitMs + i * 1000,
            VisitStart::Random };
    });
    std::printf("set-up: %lld visits stored in %.1f s\n", static_cast<long long>(visits),
        timer.elapsed() / 1000.0);
}

inline void print(const char *what, std::vector<double> ms, const char *goal)
{
    std::sort(ms.begin(), ms.end());
    std::printf(
        "%-44s median %8.3f ms, slowest %8.3f ms (%s)\n", what, ms[ms.size() / 2], ms.back(), goal);
}

// Milliseconds action took, with the clock's full resolution.
template <typename Action> double timed(Action &&action)
{
    QElapsedTimer timer;
    timer.start();
    action();
    return timer.nsecsElapsed() / 1e6;
}

} // namespace pevo::bench
