#pragma once

#include <QtGlobal>

namespace pevo::bench {

// PEVO_BENCH_BRIEF set (as CTest runs the benches, label "bench"): each bench
// runs once on small inputs, only to show that it still runs; its figures
// then mean nothing.
inline bool briefRun()
{
    return qEnvironmentVariableIsSet("PEVO_BENCH_BRIEF");
}

// full normally, brief in a brief run.
inline int sized(int full, int brief)
{
    return briefRun() ? brief : full;
}

} // namespace pevo::bench
