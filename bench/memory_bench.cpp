// Records in memory next to the text formatting and scanning a C++
// program would otherwise use, on the same values: one record of
// ('c=',F10.2,2X,'d=',F10.2,I7) into a stack area, the same into a string,
// and two F10.2 fields read back. For medians with their spread, with the
// repetitions of the benchmarks interleaved:
//   memory_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <fmt/compile.h>
#include <fmt/format.h>
#include <zentra/io.h>

namespace {

// Times several ways of writing a record and of reading two fields back, all fed from the same
// data. rows() makes the values and records() turns those rows into text, each built on first use
// and then kept. The writing benchmarks take one row per iteration and the reading ones take one
// record, wrapping round with a mask. Results go through DoNotOptimize so that the compiler cannot
// drop the work being timed.
constexpr int VALUE_COUNT = 4096;  // a power of two, for cheap wrapping

struct Row {
    float c;
    float d;
    int n;
};

const std::vector<Row>& rows()
{
    static const std::vector<Row> made = [] {
        // The fixed seed gives every benchmark, and every run of the same build, the same rows.
        std::mt19937 random(7);
        // The widest value, -99999.00, takes 9 characters, so an F10.2 field always fits and
        // starts with at least one blank. Sscanf relies on that blank.
        std::uniform_real_distribution<float> value(-99999.0f, 99999.0f);
        std::vector<Row> values;
        // The braces evaluate c, d and n from left to right, so the draws keep a fixed order. n
        // has at most six digits and fits I7.
        for (int i = 0; i < VALUE_COUNT; ++i)
            values.push_back(Row{value(random), value(random), static_cast<int>(random() % 1000000)});
        return values;
    }();
    return made;
}

// The fields the read benchmarks take apart: two F10.2 texts a record.
const std::vector<std::string>& records()
{
    static const std::vector<std::string> made = [] {
        std::vector<std::string> texts;
        char text[32];
        for (const Row& row : rows()) {
            // The two fields stand side by side in 20 characters, with no separator of their own.
            std::snprintf(text, sizeof text, "%10.2f%10.2f", static_cast<double>(row.c), static_cast<double>(row.d));
            texts.emplace_back(text);
        }
        return texts;
    }();
    return made;
}

void FormatToArea(benchmark::State& state)
{
    char area[64];
    int i = 0;
    for (auto _ : state) {
        // The mask works as a remainder only because VALUE_COUNT is a power of two: 4096 & 4095 is
        // 0, back to the first row.
        const Row& row = rows()[i++ & (VALUE_COUNT - 1)];
        zentra::written_records written =
            zentra::format_to(area, "('c=',F10.2,2X,'d=',F10.2,I7)", row.c, row.d, row.n);
        benchmark::DoNotOptimize(area);
        benchmark::DoNotOptimize(written);
    }
}
BENCHMARK(FormatToArea);

void Snprintf(benchmark::State& state)
{
    char area[64];
    int i = 0;
    for (auto _ : state) {
        const Row& row = rows()[i++ & (VALUE_COUNT - 1)];
        // Writes the same layout as the format in FormatToArea: 2 + 10 + 2 + 2 + 10 + 7 = 33
        // characters, well within the 64 of area.
        int length = std::snprintf(area, sizeof area, "c=%10.2f  d=%10.2f%7d", static_cast<double>(row.c),
                                   static_cast<double>(row.d), row.n);
        benchmark::DoNotOptimize(area);
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(Snprintf);

void FmtFormatTo(benchmark::State& state)
{
    char area[64];
    int i = 0;
    for (auto _ : state) {
        const Row& row = rows()[i++ & (VALUE_COUNT - 1)];
        char* end = fmt::format_to(area, "c={:10.2f}  d={:10.2f}{:7}", row.c, row.d, row.n);
        benchmark::DoNotOptimize(area);
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK(FmtFormatTo);

void FmtFormatToCompiled(benchmark::State& state)
{
    char area[64];
    int i = 0;
    for (auto _ : state) {
        const Row& row = rows()[i++ & (VALUE_COUNT - 1)];
        // FMT_COMPILE has the format string parsed at compile time, so the difference from
        // FmtFormatTo is the cost of parsing it on each call.
        char* end = fmt::format_to(area, FMT_COMPILE("c={:10.2f}  d={:10.2f}{:7}"), row.c, row.d, row.n);
        benchmark::DoNotOptimize(area);
        benchmark::DoNotOptimize(end);
    }
}
BENCHMARK(FmtFormatToCompiled);

void FormatToString(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        const Row& row = rows()[i++ & (VALUE_COUNT - 1)];
        // The string is made and destroyed in every iteration. At 33 characters it is too long for
        // the in-place buffer of the usual std::string implementations, so allocation is part of
        // the time.
        std::string text = zentra::format("('c=',F10.2,2X,'d=',F10.2,I7)", row.c, row.d, row.n);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(FormatToString);

void FmtFormat(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        const Row& row = rows()[i++ & (VALUE_COUNT - 1)];
        std::string text = fmt::format("c={:10.2f}  d={:10.2f}{:7}", row.c, row.d, row.n);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(FmtFormat);

void ReadFrom(benchmark::State& state)
{
    int i = 0;
    float c = 0, d = 0;
    for (auto _ : state) {
        const std::string& text = records()[i++ & (VALUE_COUNT - 1)];
        zentra::read_from(text, "(2F10.2)", c, d);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(ReadFrom);

void Sscanf(benchmark::State& state)
{
    int i = 0;
    float c = 0, d = 0;
    for (auto _ : state) {
        const std::string& text = records()[i++ & (VALUE_COUNT - 1)];
        // A scanf width counts from the first nonblank character, not from the column. The first
        // %10f therefore stops at the blank that opens the second field, not at column 10.
        int read = std::sscanf(text.c_str(), "%10f%10f", &c, &d);
        benchmark::DoNotOptimize(read);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(Sscanf);

// The floor: the two conversions alone, on fields whose places are known.
float field_value(const char* field, int width)
{
    // Width shrinks as field advances, so field + width stays at the end of the field. For "
    // 1234.50" three blanks go, width becomes 7 and "1234.50" is converted.
    while (*field == ' ' && width > 0) {
        ++field;
        --width;
    }
    // Remains the result when the field is all blank, since from_chars then gets an empty range
    // and stores nothing.
    float value = 0;
    std::from_chars(field, field + width, value);
    return value;
}

void FromChars(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        const std::string& text = records()[i++ & (VALUE_COUNT - 1)];
        // The columns are fixed at 0 and 10, so no format is interpreted; this must match the
        // layout that records() prints.
        float c = field_value(text.data(), 10);
        float d = field_value(text.data() + 10, 10);
        benchmark::DoNotOptimize(c);
        benchmark::DoNotOptimize(d);
    }
}
BENCHMARK(FromChars);

}  // namespace

BENCHMARK_MAIN();
