#pragma once

#include <cstdio>
#include <cstdlib>

// Stops the run on a broken property, naming it: the crash's stack shows
// only the function, not which of its checks failed.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);     \
            std::abort();                                                                          \
        }                                                                                          \
    } while (false)
