// List-directed reading of 100,000 reals next to a strtod loop over the
// same text.
//
// The records come from memory: this program supplies its own read(), which
// the library's one read call reaches, and which hands out the text in the
// pieces asked for (132 bytes) from memory. The record layer runs unchanged
// over those pieces, as over any redirected input, but without the cost of
// a system call per 132 bytes, which on a virtual machine alone can exceed
// the whole strtod loop. A second run reads the same text from a memory
// file through the real system call, to show that cost.
//
// Each runs three times; on a shared machine run with
// --benchmark_enable_random_interleaving=true so that a burst of load does
// not fall on one of them only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include "iolib.h"
#include "console_unit.h"

namespace {

// While set, reads of standard input take their bytes from here.
const char* memory_input = nullptr;
std::size_t memory_input_left = 0;

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, std::size_t capacity)
{
    if (fd != 0 || memory_input == nullptr)
        return syscall(SYS_read, fd, buffer, capacity);
    std::size_t n = capacity < memory_input_left ? capacity : memory_input_left;
    std::memcpy(buffer, memory_input, n);
    memory_input += n;
    memory_input_left -= n;
    return static_cast<ssize_t>(n);
}

namespace {

constexpr int VALUE_COUNT = 100000;
constexpr int VALUES_PER_LINE = 8;  // the longest line stays within a console record

// Magnitudes from 1e-3 to 1e5 with either sign, in %g form with one to
// seven significant digits: fixed-point texts and some in exponent form.
const std::string& value_text()
{
    static const std::string text = [] {
        std::mt19937 random(20261222);
        std::uniform_real_distribution<double> exponent(-3.0, 5.0);
        std::uniform_int_distribution<int> precision(1, 7);
        std::bernoulli_distribution negative(0.3);
        std::string made;
        char value[32];
        for (int i = 0; i < VALUE_COUNT; ++i) {
            double magnitude = std::pow(10.0, exponent(random));
            std::snprintf(value, sizeof value, "%.*g", precision(random),
                          negative(random) ? -magnitude : magnitude);
            made += value;
            made += (i + 1) % VALUES_PER_LINE == 0 ? '\n' : ' ';
        }
        return made;
    }();
    return text;
}

// Standard input becomes a memory file holding the text, once.
void put_text_on_standard_input()
{
    static bool done = false;
    if (done)
        return;
    const std::string& text = value_text();
    int fd = memfd_create("list_input_bench", 0);
    if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        dup2(fd, 0) < 0)
        std::abort();
    close(fd);
    done = true;
}

std::vector<Real32>& values()
{
    static std::vector<Real32> read(VALUE_COUNT);
    return read;
}

// From memory when from_memory, else from the memory file on standard input.
void read_statement(bool from_memory)
{
    if (from_memory) {
        memory_input = value_text().data();
        memory_input_left = value_text().size();
    } else {
        memory_input = nullptr;
        lseek(0, 0, SEEK_SET);
    }
    create_console_units(false, false);
    begin_read(DEFAULT_INPUT_UNIT, nullptr, 0, nullptr, 0, nullptr, 0);
    for (Real32& value : values())
        get_item(&value);
    end_read();
}

void strtod_loop(std::vector<Real32>& stored)
{
    const char* next = value_text().c_str();
    for (Real32& value : stored) {
        char* end = nullptr;
        value = static_cast<Real32>(std::strtod(next, &end));
        next = end;
    }
}

// Both ways must read the same values, or the timings compare nothing.
void check_same_values()
{
    static bool checked = false;
    if (checked)
        return;
    put_text_on_standard_input();
    std::vector<Real32> reference(VALUE_COUNT);
    strtod_loop(reference);
    for (bool from_memory : {true, false}) {
        std::fill(values().begin(), values().end(), 0.0f);
        read_statement(from_memory);
        if (!std::equal(reference.begin(), reference.end(), values().begin(),
                        [](Real32 a, Real32 b) { return std::memcmp(&a, &b, sizeof a) == 0; })) {
            std::fprintf(stderr, "list-directed values differ from strtod\n");
            std::abort();
        }
    }
    checked = true;
}

// Shown in seconds per value, with its prefix ("45n" is 45 ns).
void per_value(benchmark::State& state)
{
    state.counters["per_value"] = benchmark::Counter(
        static_cast<double>(VALUE_COUNT),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void list_directed_reals(benchmark::State& state)
{
    check_same_values();
    bool from_memory = state.range(0) == 0;
    state.SetLabel(from_memory ? "memory records" : "memory file, one read call per 132 bytes");
    for (auto _ : state) {
        read_statement(from_memory);
        benchmark::DoNotOptimize(values().data());
        benchmark::ClobberMemory();
    }
    per_value(state);
}

void strtod_reals(benchmark::State& state)
{
    check_same_values();
    std::vector<Real32> stored(VALUE_COUNT);
    for (auto _ : state) {
        strtod_loop(stored);
        benchmark::DoNotOptimize(stored.data());
        benchmark::ClobberMemory();
    }
    per_value(state);
}

double smallest(const std::vector<double>& times)
{
    return *std::min_element(times.begin(), times.end());
}

double largest(const std::vector<double>& times)
{
    return *std::max_element(times.begin(), times.end());
}

}  // namespace

BENCHMARK(list_directed_reals)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest);
BENCHMARK(strtod_reals)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest);
BENCHMARK(list_directed_reals)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ComputeStatistics("min", smallest)
    ->ComputeStatistics("max", largest);

BENCHMARK_MAIN();
