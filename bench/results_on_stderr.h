// Runs the benchmarks named on the command line with their results on
// standard error: the library's statements write records to standard
// output, and the results must stay apart from them.
#pragma once

#include <benchmark/benchmark.h>

#include <iostream>

inline void run_benchmarks_with_results_on_stderr(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
}
