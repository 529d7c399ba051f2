// What a fuzz target does when one of its invariants breaks: it names the
// invariant and aborts, so that the fuzzer keeps the input that broke it.
// A trap in the library's own arithmetic is such a fault too.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "platform.h"

namespace fuzz_checks {

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

inline void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

[[noreturn]] inline void on_trap(platform::TrapCause)
{
    fail("floating-point trap");
}

}  // namespace fuzz_checks
