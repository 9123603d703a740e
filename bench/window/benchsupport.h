#pragma once

// What the window benchmarks share: waiting by running the event loop, the
// main process's peak memory, medians.

#include "tests/support/wait.h"

#include <algorithm>
#include <sys/resource.h>
#include <vector>

namespace pevo::bench {

// Waiting by running the event loop, as the window tests do.
template <typename Condition> bool runUntil(Condition done, int timeoutMs = 60000)
{
    return test::waitUntil(done, timeoutMs);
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
