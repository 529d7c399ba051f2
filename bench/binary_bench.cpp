// Unformatted records through a file unit beside the C library doing the
// same work with the same bytes: a million sequential records of one Int32
// and eight Real64 (with their 4-byte counts) written and read back, and
// 100,000 random reads of 100-byte records by number against a pread loop.
// Run with --benchmark_repetitions and --benchmark_enable_random_interleaving
// for medians with their spread, each side alternating with the other.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "zentra/io.h"

namespace {

// Times two pairs of benchmarks, each pairing a zentra unit with plain C calls. The sequential
// pair writes, rewinds and reads back its own file in every iteration, with open and close inside
// the timing. The direct pair shares one file and one list of record numbers, both built on first
// use by function-local statics, and opens the file before its loop. Every reader sums the first
// value of each record, so the reads have a result that is used. main deletes the shared file
// after the last run.
constexpr int RECORD_COUNT = 1000000;
constexpr int DIRECT_RECORDS = 10000;
constexpr int DIRECT_LENGTH = 100;
constexpr int DIRECT_READS = 100000;

std::string bench_path(const char* name)
{
    // The process id keeps two runs at the same time from writing over each other's files.
    return "/tmp/binary_bench_" + std::to_string(getpid()) + "_" + name;
}

// What one record holds, laid out as the file holds it.
struct Record {
    // Packing matters at the end: the fields take 4 + 4 + 64 + 4 = 76 bytes, but the doubles'
    // alignment would otherwise pad the struct to 80 and put 4 stray bytes between records.
    std::int32_t leading;
    std::int32_t key;
    double values[8];
    std::int32_t trailing;
} __attribute__((packed));

void library_sequential(benchmark::State& state)
{
    std::string name = bench_path("library");
    const zentra::unit unit{21};
    for (auto _ : state) {
        zentra::open(unit, {.file = name, .status = "REPLACE", .form = "UNFORMATTED"});
        double values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        for (std::int32_t i = 0; i < RECORD_COUNT; ++i) {
            values[0] = i;
            zentra::write_binary(unit, i, values);
        }
        // One unit serves both directions, so it must go back to the first record before the
        // reads.
        zentra::rewind(unit);
        double sum = 0;
        std::int32_t key = 0;
        for (int i = 0; i < RECORD_COUNT; ++i) {
            zentra::read_binary(unit, key, values);
            sum += values[0];
        }
        zentra::close(unit);
        benchmark::DoNotOptimize(sum);
    }
    std::remove(name.c_str());
}
BENCHMARK(library_sequential)->Unit(benchmark::kMillisecond);

void stdio_sequential(benchmark::State& state)
{
    std::string name = bench_path("stdio");
    for (auto _ : state) {
        FILE* file = std::fopen(name.c_str(), "w+b");
        // Both counts are 68, the payload alone: 4 bytes of key and 8 * 8 of values.
        Record record{68, 0, {1, 2, 3, 4, 5, 6, 7, 8}, 68};
        for (std::int32_t i = 0; i < RECORD_COUNT; ++i) {
            record.key = i;
            record.values[0] = i;
            std::fwrite(&record, sizeof record, 1, file);
        }
        // C requires a reposition between writing and reading on a "w+b" stream; this also flushes
        // the buffered records.
        std::rewind(file);
        double sum = 0;
        for (int i = 0; i < RECORD_COUNT; ++i) {
            if (std::fread(&record, sizeof record, 1, file) != 1 || record.leading != 68)
                std::abort();
            sum += record.values[0];
        }
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    std::remove(name.c_str());
}
BENCHMARK(stdio_sequential)->Unit(benchmark::kMillisecond);

const std::vector<int>& direct_order()
{
    static const std::vector<int> order = [] {
        std::mt19937 generator(20261226);
        // Both ends are included, matching record numbers that start at 1. With 100,000 draws from
        // 10,000 records, each is read about ten times.
        std::uniform_int_distribution<int> pick(1, DIRECT_RECORDS);
        std::vector<int> numbers(DIRECT_READS);
        for (int& number : numbers)
            number = pick(generator);
        return numbers;
    }();
    return order;
}

const std::string& direct_file()
{
    static const std::string name = [] {
        std::string made = bench_path("direct");
        const zentra::unit unit{22};
        zentra::open(unit, {.file = made, .status = "REPLACE", .access = "DIRECT", .record_length = DIRECT_LENGTH});
        for (std::int64_t n = 1; n <= DIRECT_RECORDS; ++n) {
            // Only the first element gets n and the rest become zero. The 12 doubles fill 96 of
            // the record's 100 bytes.
            double values[12] = {static_cast<double>(n)};
            zentra::write_binary(unit, zentra::record{n}, values);
        }
        // Closed before the name is handed out, so the readers open a finished file.
        zentra::close(unit);
        return made;
    }();
    return name;
}

void library_direct(benchmark::State& state)
{
    const zentra::unit unit{23};
    zentra::open(unit, {.file = direct_file(), .status = "OLD", .access = "DIRECT", .record_length = DIRECT_LENGTH});
    for (auto _ : state) {
        double sum = 0;
        for (int number : direct_order()) {
            double values[12];
            zentra::read_binary(unit, zentra::record{number}, values);
            sum += values[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    zentra::close(unit);
}
BENCHMARK(library_direct)->Unit(benchmark::kMillisecond);

void pread_direct(benchmark::State& state)
{
    int fd = ::open(direct_file().c_str(), O_RDONLY);
    for (auto _ : state) {
        double sum = 0;
        for (int number : direct_order()) {
            double values[12];
            char record[DIRECT_LENGTH];
            // Record 1 starts at offset 0 and record 10,000 at 999,900. A short read counts as
            // failure too.
            if (::pread(fd, record, DIRECT_LENGTH, static_cast<off_t>(number - 1) * DIRECT_LENGTH) != DIRECT_LENGTH)
                std::abort();
            __builtin_memcpy(values, record, sizeof values);
            sum += values[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    ::close(fd);
}
BENCHMARK(pread_direct)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argument_count, char** arguments)
{
    benchmark::Initialize(&argument_count, arguments);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // If a filter skipped both direct benchmarks, this call creates the file and then removes it.
    std::remove(direct_file().c_str());
    return 0;
}
