// What a fuzz target does when one of its invariants breaks: it names the
// invariant and aborts, so that the fuzzer keeps the input that broke it.
// A trap in the library's own arithmetic is such a fault too.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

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

// A folder of the target's own under /tmp, made on first use and removed
// with what it holds when the process ends.
struct PrivateFolder {
    explicit PrivateFolder(const char* prefix)
    {
        std::string pattern = std::string("/tmp/") + prefix + "_XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            fail("no temporary folder");
        path = pattern;
    }
    ~PrivateFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;
    std::string path;
};

}  // namespace fuzz_checks
