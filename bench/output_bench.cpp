// Fw.d and exponent-form editing next to the standard library's fixed and
// scientific conversions, on the same values, and a whole formatted output
// statement. For medians with their spread, with the repetitions of the
// benchmarks interleaved:
//   output_bench --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
//                --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "decimal_digits.h"
#include "format_compile.h"
#include "iolib.h"
#include "output_editing.h"
#include "real_editing.h"
#include "results_on_stderr.h"
#include "statement.h"
#include "console_unit.h"

namespace {

constexpr int VALUE_COUNT = 4096;  // a power of two, for cheap wrapping

// VALUE_COUNT magnitudes spread evenly in exponent between 10^low and
// 10^high, with either sign, from a fixed seed.
std::vector<Real32> random_values(unsigned seed, double low, double high)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exponent(low, high);
    std::vector<Real32> made;
    for (int k = 0; k < VALUE_COUNT; ++k) {
        double magnitude = std::pow(10.0, exponent(random));
        made.push_back(static_cast<Real32>((random() & 1) != 0 ? magnitude : -magnitude));
    }
    return made;
}

// Magnitudes from 0.001 to 1000: most fit F10.2, about half fit F6.3, and
// every rounding path is taken.
const std::vector<Real32>& sample_values()
{
    static const std::vector<Real32> values = random_values(7919, -3.0, 3.0);
    return values;
}

// Magnitudes from 1e-30 to 1e30, for the exponent forms: exponents of one
// and two digits, both signs, and every rounding path.
const std::vector<Real32>& wide_values()
{
    static const std::vector<Real32> values = random_values(104729, -30.0, 30.0);
    return values;
}

void edit_real_field(benchmark::State& state, int w, int d)
{
    const std::vector<Real32>& values = sample_values();
    char field[EDIT_BUFFER_SIZE];
    int next = 0;
    for (auto _ : state) {
        int length = edit_real(values[next], w, d, 0, false, field);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(field);
        next = (next + 1) & (VALUE_COUNT - 1);
    }
}

// The digit string alone, the part of edit_real that the other fields share.
void BM_real_to_digits(benchmark::State& state)
{
    const std::vector<Real32>& values = sample_values();
    int next = 0;
    for (auto _ : state) {
        DecimalDigits digits = real_to_digits(values[next]);
        benchmark::DoNotOptimize(digits);
        next = (next + 1) & (VALUE_COUNT - 1);
    }
}

// The same over the magnitudes the exponent forms are measured on.
void BM_real_to_digits_wide(benchmark::State& state)
{
    const std::vector<Real32>& values = wide_values();
    int next = 0;
    for (auto _ : state) {
        DecimalDigits digits = real_to_digits(values[next]);
        benchmark::DoNotOptimize(digits);
        next = (next + 1) & (VALUE_COUNT - 1);
    }
}

void snprintf_field(benchmark::State& state, const char* pattern)
{
    const std::vector<Real32>& values = sample_values();
    char field[64];
    int next = 0;
    for (auto _ : state) {
        int length = std::snprintf(field, sizeof field, pattern, static_cast<double>(values[next]));
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(field);
        next = (next + 1) & (VALUE_COUNT - 1);
    }
}

void to_chars_field(benchmark::State& state, int precision)
{
    const std::vector<Real32>& values = sample_values();
    char field[64];
    int next = 0;
    for (auto _ : state) {
        std::to_chars_result result =
            std::to_chars(field, field + sizeof field, values[next], std::chars_format::fixed, precision);
        benchmark::DoNotOptimize(result.ptr);
        benchmark::DoNotOptimize(field);
        next = (next + 1) & (VALUE_COUNT - 1);
    }
}

// ES13.6 writes what "%.6E" writes: seven significant digits, the letter
// and a signed two-digit exponent. E13.6 shows six digits after the point.
void edit_exponent_field(benchmark::State& state, RealForm form)
{
    const std::vector<Real32>& values = wide_values();
    const RealDescriptor descriptor{form, 13, 6, 2, false, 'E', 0, false};
    char field[EDIT_BUFFER_SIZE];
    int next = 0;
    for (auto _ : state) {
        int length = edit_real(values[next], descriptor, field);
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(field);
        next = (next + 1) & (VALUE_COUNT - 1);
    }
}

void BM_edit_real_ES13_6(benchmark::State& state) { edit_exponent_field(state, FORM_ES); }
void BM_edit_real_E13_6(benchmark::State& state) { edit_exponent_field(state, FORM_E); }

void BM_snprintf_6E(benchmark::State& state)
{
    const std::vector<Real32>& values = wide_values();
    char field[64];
    int next = 0;
    for (auto _ : state) {
        int length = std::snprintf(field, sizeof field, "%.6E", static_cast<double>(values[next]));
        benchmark::DoNotOptimize(length);
        benchmark::DoNotOptimize(field);
        next = (next + 1) & (VALUE_COUNT - 1);
    }
}

void BM_to_chars_scientific_6(benchmark::State& state)
{
    const std::vector<Real32>& values = wide_values();
    char field[64];
    int next = 0;
    for (auto _ : state) {
        std::to_chars_result result = std::to_chars(field, field + sizeof field, values[next],
                                                    std::chars_format::scientific, 6);
        benchmark::DoNotOptimize(result.ptr);
        benchmark::DoNotOptimize(field);
        next = (next + 1) & (VALUE_COUNT - 1);
    }
}

void BM_edit_real_F10_2(benchmark::State& state) { edit_real_field(state, 10, 2); }
void BM_edit_real_F6_3(benchmark::State& state) { edit_real_field(state, 6, 3); }
void BM_snprintf_10_2f(benchmark::State& state) { snprintf_field(state, "%10.2f"); }
void BM_snprintf_6_3f(benchmark::State& state) { snprintf_field(state, "%6.3f"); }
void BM_to_chars_fixed_2(benchmark::State& state) { to_chars_field(state, 2); }
void BM_to_chars_fixed_3(benchmark::State& state) { to_chars_field(state, 3); }

// Standard output goes to the null device, so every statement still makes
// its write calls (the deferred CR LF and the record body) but nothing is
// stored.
void write_to_null_device()
{
    static bool redirected = false;
    if (!redirected) {
        if (std::freopen("/dev/null", "w", stdout) == nullptr)
            std::abort();
        create_console_units(false, false);
        redirected = true;
    }
}

const char* const SUM_AND_PRODUCT = "(' ','c=',F10.2,2X,'d=',F10.2)";

// The statement as a program runs it: begin_write compiles the format,
// put_item captures the two values, end_write walks the format, edits and
// places both fields and writes the record.
void BM_statement_two_F10_2(benchmark::State& state)
{
    write_to_null_device();
    const std::vector<Real32>& values = sample_values();
    int next = 0;
    for (auto _ : state) {
        begin_write(DEFAULT_OUTPUT_UNIT, SUM_AND_PRODUCT, -1, nullptr, 0, 0);
        put_item(values[next]);
        put_item(values[next + 1]);
        end_write();
        next = (next + 2) & (VALUE_COUNT - 1);
    }
}

// The formatted driver alone over a format compiled once: the walk, two
// edits and placements, the record and its write calls.
void BM_run_formatted_output_two_F10_2(benchmark::State& state)
{
    write_to_null_device();
    const std::vector<Real32>& values = sample_values();
    FormatProgram program = compile_format(SUM_AND_PRODUCT, 30);
    IoItem items[2] = {};
    items[0].type = ItemType::Real32;
    items[1].type = ItemType::Real32;
    int next = 0;
    for (auto _ : state) {
        items[0].real32[0] = values[next];
        items[1].real32[0] = values[next + 1];
        RecordUnit& unit = console_output_unit();
        unit.start_output_statement(false);
        run_formatted_output(program, items, 2, unit);
        next = (next + 2) & (VALUE_COUNT - 1);
    }
}

}  // namespace

BENCHMARK(BM_edit_real_F10_2);
BENCHMARK(BM_snprintf_10_2f);
BENCHMARK(BM_to_chars_fixed_2);
BENCHMARK(BM_edit_real_F6_3);
BENCHMARK(BM_snprintf_6_3f);
BENCHMARK(BM_to_chars_fixed_3);
BENCHMARK(BM_edit_real_ES13_6);
BENCHMARK(BM_edit_real_E13_6);
BENCHMARK(BM_snprintf_6E);
BENCHMARK(BM_to_chars_scientific_6);
BENCHMARK(BM_statement_two_F10_2);
BENCHMARK(BM_run_formatted_output_two_F10_2);
BENCHMARK(BM_real_to_digits);
BENCHMARK(BM_real_to_digits_wide);

// The statements write their records to standard output, which the
// statement benchmarks send to the null device; the results go to standard
// error instead.
int main(int argc, char** argv)
{
    run_benchmarks_with_results_on_stderr(argc, argv);
    return 0;
}
