// Decimal digits of Real32 values: ours next to the standard library's
// conversions of the same values widened to double, at the 17 significant
// digits we keep.

#include <benchmark/benchmark.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

#include "decimal_digits.h"
#include "list_output.h"

namespace {

// Random finite bit patterns from a fixed seed, so every run and every
// contender sees the same values.
const std::vector<float>& values()
{
    static const std::vector<float> made = [] {
        std::vector<float> result;
        std::mt19937 random(12345);
        while (result.size() < 4096) {
            std::uint32_t bits = static_cast<std::uint32_t>(random());
            // An exponent field of all ones marks an infinity or a NaN, so 0x7F800001 is dropped
            // while 0x3F800000 (1.0) stays. Zeros, subnormals and negative values pass, and about
            // one draw in 256 is rejected.
            if ((bits & 0x7F800000) != 0x7F800000)
                result.push_back(std::bit_cast<float>(bits));
        }
        return result;
    }();
    return made;
}

void BM_real_to_digits(benchmark::State& state)
{
    // Fetched ahead of the loop so that building the values on first use is not timed.
    const std::vector<float>& input = values();
    for (auto _ : state) {
        for (float value : input) {
            DecimalDigits digits = real_to_digits(value);
            benchmark::DoNotOptimize(digits);
        }
    }
    // One iteration converts the whole list, so the rate is per value: 10 iterations count as
    // 40,960 items.
    state.SetItemsProcessed(state.iterations() * static_cast<long>(input.size()));
}

void BM_edit_list_real(benchmark::State& state)
{
    const std::vector<float>& input = values();
    char text[LIST_TEXT_SIZE];
    for (auto _ : state) {
        for (float value : input) {
            int length = edit_list_real(value, text);
            benchmark::DoNotOptimize(length);
            // The length alone would not show that the characters are needed; this keeps their
            // writes from being dropped.
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(input.size()));
}

void BM_snprintf(benchmark::State& state)
{
    const std::vector<float>& input = values();
    // The longest result takes 23 characters: sign, digit, point, 16 decimals and a four-character
    // exponent such as e-45. The terminating null makes 24.
    char text[32];
    for (auto _ : state) {
        for (float value : input) {
            // Precision 16 counts the digits after the point; the one before it brings the total
            // to 17.
            int length = std::snprintf(text, sizeof text, "%.16e", static_cast<double>(value));
            benchmark::DoNotOptimize(length);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(input.size()));
}

void BM_to_chars(benchmark::State& state)
{
    const std::vector<float>& input = values();
    char text[32];
    for (auto _ : state) {
        for (float value : input) {
            // The same layout as the snprintf case, but to_chars writes no terminating null, so
            // only the returned end pointer tells where the text stops.
            std::to_chars_result result = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                                        std::chars_format::scientific, 16);
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(input.size()));
}

BENCHMARK(BM_real_to_digits);
BENCHMARK(BM_edit_list_real);
BENCHMARK(BM_snprintf);
BENCHMARK(BM_to_chars);

}  // namespace

BENCHMARK_MAIN();
