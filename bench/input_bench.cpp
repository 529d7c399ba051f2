// Input conversions next to the standard library's, on the same field
// texts: the typed examples of the programs and random six-column fields.
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "number_text.h"

namespace {

constexpr int TEXT_COUNT = 4096;  // a power of two, for cheap wrapping

// Field texts as the scanner leaves them (blanks dropped, a leading point
// given its "0"), in forms that strtod and from_chars read alike.
const std::vector<std::string>& real_texts()
{
    static const std::vector<std::string> texts = [] {
        const char* typed[] = {"1.5", "2.25", "-0.5", "1.0E38", "12.345", "99.999",
                               "1.234", "5.678", "0.001", "-1.5", "-2.25", "2.53"};
        std::vector<std::string> made(std::begin(typed), std::end(typed));
        std::mt19937 random(4099);
        std::uniform_int_distribution<int> thousandths(-99999, 999999);
        char field[16];
        while (made.size() < TEXT_COUNT) {
            int value = thousandths(random);
            // Six columns: "%.3f" where it fits, else fewer decimals.
            std::snprintf(field, sizeof field, "%.3f", value / 1000.0);
            std::string text(field);
            if (text.size() > 6)
                text.resize(6);
            if (text.back() == '.')
                text.pop_back();
            made.push_back(text);
        }
        return made;
    }();
    return texts;
}

const std::vector<std::string>& integer_texts()
{
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> made = {"12345", "67890", "123", "-5", "7", "999999", "99999"};
        std::mt19937 random(8191);
        std::uniform_int_distribution<int> value(-99999, 999999);
        while (made.size() < TEXT_COUNT)
            made.push_back(std::to_string(value(random)));
        return made;
    }();
    return texts;
}

void parse_real_and_store(benchmark::State& state)
{
    const std::vector<std::string>& texts = real_texts();
    int next = 0;
    for (auto _ : state) {
        const std::string& text = texts[next];
        RealText parsed = parse_real_text(text.data(), static_cast<int>(text.size()), 3, 0);
        Real32 stored = round_to_real32(parsed.value);
        benchmark::DoNotOptimize(parsed);
        benchmark::DoNotOptimize(stored);
        next = (next + 1) & (TEXT_COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void standard_strtod(benchmark::State& state)
{
    const std::vector<std::string>& texts = real_texts();
    int next = 0;
    for (auto _ : state) {
        char* end = nullptr;
        double value = std::strtod(texts[next].c_str(), &end);
        float stored = static_cast<float>(value);
        benchmark::DoNotOptimize(end);
        benchmark::DoNotOptimize(stored);
        next = (next + 1) & (TEXT_COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void standard_from_chars(benchmark::State& state)
{
    const std::vector<std::string>& texts = real_texts();
    int next = 0;
    for (auto _ : state) {
        const std::string& text = texts[next];
        double value = 0;
        auto result = std::from_chars(text.data(), text.data() + text.size(), value);
        float stored = static_cast<float>(value);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(stored);
        next = (next + 1) & (TEXT_COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void parse_integer(benchmark::State& state)
{
    const std::vector<std::string>& texts = integer_texts();
    int next = 0;
    for (auto _ : state) {
        const std::string& text = texts[next];
        IntegerText parsed = parse_integer_text(text.data(), static_cast<int>(text.size()));
        benchmark::DoNotOptimize(parsed);
        next = (next + 1) & (TEXT_COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void standard_strtol(benchmark::State& state)
{
    const std::vector<std::string>& texts = integer_texts();
    int next = 0;
    for (auto _ : state) {
        char* end = nullptr;
        long value = std::strtol(texts[next].c_str(), &end, 10);
        benchmark::DoNotOptimize(end);
        benchmark::DoNotOptimize(value);
        next = (next + 1) & (TEXT_COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

// Long texts take the exact big-number path: a 500-digit mantissa and a
// 17-digit one with a far exponent.
void parse_real_long(benchmark::State& state)
{
    static const std::string long_text = "1." + std::string(498, '3');
    static const std::string far_text = "2.4703282292062328E-324";
    bool far = state.range(0) != 0;
    const std::string& text = far ? far_text : long_text;
    for (auto _ : state) {
        RealText parsed = parse_real_text(text.data(), static_cast<int>(text.size()), 0, 0);
        benchmark::DoNotOptimize(parsed);
    }
    state.SetItemsProcessed(state.iterations());
}

void standard_strtod_long(benchmark::State& state)
{
    static const std::string long_text = "1." + std::string(498, '3');
    static const std::string far_text = "2.4703282292062328E-324";
    bool far = state.range(0) != 0;
    const std::string& text = far ? far_text : long_text;
    for (auto _ : state) {
        char* end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations());
}

}  // namespace

BENCHMARK(parse_real_and_store);
BENCHMARK(standard_strtod);
BENCHMARK(standard_from_chars);
BENCHMARK(parse_integer);
BENCHMARK(standard_strtol);
BENCHMARK(parse_real_long)->Arg(0)->Arg(1);
BENCHMARK(standard_strtod_long)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
