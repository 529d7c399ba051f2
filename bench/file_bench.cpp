// A million records of two F10.2 values written to a file through a file
// unit and read back under (2F10.2), beside C stdio on the same values
// with default buffering. Each run includes opening and closing the file,
// so that every byte has reached the system when the clock stops.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "file_connections.h"
#include "iolib.h"

namespace {

// Times formatted file output and input through unit 7 against C stdio, with one statement per
// record and with one statement for the whole file. The writers draw on one fixed list of values,
// and the readers share one file made from that list on first use. Every library path goes through
// the same unit number, so each must close it before another opens it. Each benchmark reports its
// time per record through count_records, and main removes the shared input file at the end.
constexpr int RECORD_COUNT = 1000000;

const std::vector<Real32>& values()
{
    static const std::vector<Real32> made = [] {
        std::mt19937 generator(20261222);
        // The limits keep every value within nine characters, as in "-99999.00", so a ten-column
        // field has at least one leading blank. That blank is what lets fscanf tell the two
        // numbers of a record apart.
        std::uniform_real_distribution<float> distribution(-99999.0f, 99999.0f);
        std::vector<Real32> v(2 * RECORD_COUNT);
        for (Real32& value : v)
            value = distribution(generator);
        return v;
    }();
    return made;
}

std::string bench_path(const char* name)
{
    return "/tmp/file_bench_" + std::to_string(getpid()) + "_" + name;
}

void count_records(benchmark::State& state)
{
    // The rate is records per second and kInvert turns it into seconds per record. One iteration
    // of 0.2 s gives 1,000,000 / 0.2 = 5,000,000, inverted to 2e-7 and printed as 200n. It must be
    // called after the timing loop, when the iteration count is final.
    state.counters["ns_per_record"] = benchmark::Counter(
        static_cast<double>(RECORD_COUNT) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void open_unit(const std::string& name, const char* status, const char* action)
{
    // Value-initialized, so the specifiers not set below hold their defaults rather than stray
    // bytes.
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name.c_str(), -1};
    specifiers.status = TextArgument{status, -1};
    specifiers.action = TextArgument{action, -1};
    // A failed open ends the process, since timings taken without the file would mean nothing.
    if (open_file(7, specifiers, RETURN_ON_FILE_ERROR) != 0)
        std::abort();
}

// Runs a full begin, two items and end for each record, a million statements in all. It serves
// both as the timed body of BM_WriteFileUnit and as the maker of the readers' input file.
void write_with_file_unit(const std::string& name)
{
    const std::vector<Real32>& v = values();
    open_unit(name, "REPLACE", "WRITE");
    for (int i = 0; i < RECORD_COUNT; ++i) {
        // The 8 is the length of the format text, which is passed beside it and must change with
        // it.
        begin_write(7, "(2F10.2)", 8, nullptr, 0, 0);
        put_item(v[2 * i]);
        put_item(v[2 * i + 1]);
        end_write();
    }
    if (close_file(7, TextArgument{}, RETURN_ON_FILE_ERROR) != 0)
        std::abort();
}

void write_with_stdio(const std::string& name)
{
    const std::vector<Real32>& v = values();
    std::FILE* file = std::fopen(name.c_str(), "w");
    // Each line is 21 bytes: two ten-column fields and the newline. The casts spell out the
    // widening to double that a variadic call makes anyway.
    for (int i = 0; i < RECORD_COUNT; ++i)
        std::fprintf(file, "%10.2f%10.2f\n", static_cast<double>(v[2 * i]), static_cast<double>(v[2 * i + 1]));
    std::fclose(file);
}

void BM_WriteFileUnit(benchmark::State& state)
{
    std::string name = bench_path("unit_out");
    for (auto _ : state)
        write_with_file_unit(name);
    count_records(state);
    unlink(name.c_str());
}

// The whole file written by one statement, as for BM_ReadFileUnitOneStatement.
void BM_WriteFileUnitOneStatement(benchmark::State& state)
{
    std::string name = bench_path("unit_one_out");
    // Taken before the loop, so that generating two million values stays out of the timing.
    const std::vector<Real32>& v = values();
    for (auto _ : state) {
        open_unit(name, "REPLACE", "WRITE");
        begin_write(7, "(2F10.2)", 8, nullptr, 0, 0);
        // The format holds two fields, so it starts over with a new record after every second
        // item: 2,000,000 items make 1,000,000 records.
        for (int i = 0; i < 2 * RECORD_COUNT; ++i)
            put_item(v[i]);
        end_write();
        if (close_file(7, TextArgument{}, RETURN_ON_FILE_ERROR) != 0)
            std::abort();
    }
    count_records(state);
    unlink(name.c_str());
}

void BM_WriteStdio(benchmark::State& state)
{
    std::string name = bench_path("stdio_out");
    for (auto _ : state)
        write_with_stdio(name);
    count_records(state);
    unlink(name.c_str());
}

// Both readers read the same file, written once by the file unit.
const std::string& input_file()
{
    static const std::string name = [] {
        std::string made = bench_path("input");
        write_with_file_unit(made);
        return made;
    }();
    return name;
}

void BM_ReadFileUnit(benchmark::State& state)
{
    // This must come before open_unit: the first call writes the file through unit 7 itself, and
    // needs that unit free. It also keeps the writing out of the timing.
    const std::string& name = input_file();
    for (auto _ : state) {
        open_unit(name, "OLD", "READ");
        Real32 sum = 0;
        for (int i = 0; i < RECORD_COUNT; ++i) {
            Real32 a = 0;
            Real32 b = 0;
            begin_read(7, "(2F10.2)", 8, nullptr, 0, nullptr, 0);
            get_item(&a);
            get_item(&b);
            end_read();
            sum += a + b;
        }
        close_file(7, TextArgument{}, RETURN_ON_FILE_ERROR);
        benchmark::DoNotOptimize(sum);
    }
    count_records(state);
}

// The whole file read by one statement: the format is compiled once and
// reverts to its start for every record.
void BM_ReadFileUnitOneStatement(benchmark::State& state)
{
    const std::string& name = input_file();
    for (auto _ : state) {
        open_unit(name, "OLD", "READ");
        Real32 sum = 0;
        // Begun once outside the record loop, so this differs from BM_ReadFileUnit by the cost of
        // starting and ending a statement per record.
        begin_read(7, "(2F10.2)", 8, nullptr, 0, nullptr, 0);
        for (int i = 0; i < RECORD_COUNT; ++i) {
            Real32 a = 0;
            Real32 b = 0;
            get_item(&a);
            get_item(&b);
            sum += a + b;
        }
        end_read();
        close_file(7, TextArgument{}, RETURN_ON_FILE_ERROR);
        benchmark::DoNotOptimize(sum);
    }
    count_records(state);
}

void BM_ReadStdio(benchmark::State& state)
{
    const std::string& name = input_file();
    for (auto _ : state) {
        std::FILE* file = std::fopen(name.c_str(), "r");
        Real32 sum = 0;
        for (int i = 0; i < RECORD_COUNT; ++i) {
            float a = 0;
            float b = 0;
            // %f skips blanks and newlines and reads up to the next one, so it follows white
            // space, not columns. Anything but two converted numbers, including the end of the
            // file, aborts.
            if (std::fscanf(file, "%f%f", &a, &b) != 2)
                std::abort();
            sum += a + b;
        }
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    count_records(state);
}

// The same records as text under (A20), beside fgets: the character field
// path, with no conversion.
void BM_ReadFileUnitText(benchmark::State& state)
{
    const std::string& name = input_file();
    for (auto _ : state) {
        open_unit(name, "OLD", "READ");
        long sum = 0;
        for (int i = 0; i < RECORD_COUNT; ++i) {
            // Exactly one record: two fields of ten columns. There is no room for a terminating
            // null, and none is needed because only single characters are used.
            char text[20];
            begin_read(7, "(A20)", 5, nullptr, 0, nullptr, 0);
            get_item(text, 20);
            end_read();
            // Index 9 is the last column of the first field, its hundredths digit. Adding it up
            // gives the text read a result that is used.
            sum += text[9];
        }
        close_file(7, TextArgument{}, RETURN_ON_FILE_ERROR);
        benchmark::DoNotOptimize(sum);
    }
    count_records(state);
}

void BM_ReadStdioText(benchmark::State& state)
{
    const std::string& name = input_file();
    for (auto _ : state) {
        std::FILE* file = std::fopen(name.c_str(), "r");
        long sum = 0;
        for (int i = 0; i < RECORD_COUNT; ++i) {
            // Room for 20 characters, the newline and the null, 22 in all, so each fgets call
            // takes a whole line.
            char line[32];
            if (std::fgets(line, sizeof line, file) == nullptr)
                std::abort();
            // The same column as in BM_ReadFileUnitText, so both sides do equal work on the text.
            sum += line[9];
        }
        std::fclose(file);
        benchmark::DoNotOptimize(sum);
    }
    count_records(state);
}

// One iteration already covers a million records, so the count is fixed at one instead of being
// searched for; three repetitions show how much the runs differ.
BENCHMARK(BM_WriteFileUnit)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_WriteFileUnitOneStatement)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_WriteStdio)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_ReadFileUnit)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_ReadFileUnitOneStatement)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_ReadStdio)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_ReadFileUnitText)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);
BENCHMARK(BM_ReadStdioText)->Unit(benchmark::kMillisecond)->Repetitions(3)->Iterations(1);

}  // namespace

int main(int argument_count, char** arguments)
{
    benchmark::Initialize(&argument_count, arguments);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Safe to call even if a filter skipped every reader: the file is then written here and
    // removed at once.
    unlink(input_file().c_str());
    return 0;
}
