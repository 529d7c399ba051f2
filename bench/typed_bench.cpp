// The typed interface next to the same statement calls made by hand: a
// write and a read of two F10.2 values. The typed forms should cost
// nothing beyond the calls they make. For medians with their spread:
//   typed_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//               --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <zentra/io.h>

#include "results_on_stderr.h"
#include "console_unit.h"

namespace {

constexpr int VALUE_COUNT = 1024;  // a power of two, for cheap wrapping
constexpr int RECORD_COUNT = 100000;

float value_at(int k)
{
    return static_cast<float>((k * 7919) % 100000) / 100.0f - 500.0f;
}

// Records go to the null device; standard input holds many records of two
// F10.2 fields, each read iteration taking one. Both streams are set up
// once, before the console units are made: making them again between runs
// would drop input the units had read ahead, and the count of records left
// would no longer match the stream.
void prepare_streams()
{
    static bool prepared = false;
    if (prepared)
        return;
    if (std::freopen("/dev/null", "w", stdout) == nullptr)
        std::abort();
    char name[] = "/tmp/typed_bench_XXXXXX";
    int fd = mkstemp(name);
    if (fd < 0)
        std::abort();
    std::FILE* file = fdopen(fd, "w");
    for (int k = 0; k < RECORD_COUNT; ++k)
        std::fprintf(file, "%10.2f%10.2f\n", static_cast<double>(value_at(k)), static_cast<double>(value_at(k + 1)));
    std::fclose(file);
    if (std::freopen(name, "r", stdin) == nullptr)
        std::abort();
    std::remove(name);
    create_console_units(false, false);
    prepared = true;
}

void BM_write_by_hand(benchmark::State& state)
{
    prepare_streams();
    int next = 0;
    for (auto _ : state) {
        begin_write(DEFAULT_OUTPUT_UNIT, "(1X,2F10.2)", 11, nullptr, 0, 0);
        put_item(value_at(next));
        put_item(value_at(next + 1));
        end_write();
        next = (next + 2) & (VALUE_COUNT - 1);
    }
}

void BM_write_typed(benchmark::State& state)
{
    prepare_streams();
    int next = 0;
    for (auto _ : state) {
        zentra::write("(1X,2F10.2)", value_at(next), value_at(next + 1));
        next = (next + 2) & (VALUE_COUNT - 1);
    }
}

// Records left before the input must start again; shared by every run of
// both read benchmarks, since they read one stream.
int records_left = RECORD_COUNT;

void count_record_read()
{
    if (--records_left > 0)
        return;
    std::rewind(stdin);
    create_console_units(false, false);
    records_left = RECORD_COUNT;
}

void BM_read_by_hand(benchmark::State& state)
{
    prepare_streams();
    float a = 0.0f;
    float b = 0.0f;
    for (auto _ : state) {
        begin_read(DEFAULT_INPUT_UNIT, "(2F10.2)", 8, nullptr, 0, nullptr, 0);
        get_item(&a);
        get_item(&b);
        end_read();
        benchmark::DoNotOptimize(a + b);
        count_record_read();
    }
}

void BM_read_typed(benchmark::State& state)
{
    prepare_streams();
    float a = 0.0f;
    float b = 0.0f;
    for (auto _ : state) {
        zentra::read("(2F10.2)", a, b);
        benchmark::DoNotOptimize(a + b);
        count_record_read();
    }
}

}  // namespace

BENCHMARK(BM_write_by_hand);
BENCHMARK(BM_write_typed);
BENCHMARK(BM_read_by_hand);
BENCHMARK(BM_read_typed);

// Records go to standard output, which the benchmarks send to the null
// device; the results go to standard error.
int main(int argc, char** argv)
{
    run_benchmarks_with_results_on_stderr(argc, argv);
    return 0;
}
