// Input conversions next to the standard library's, on the same field
// texts: the typed examples of the programs and random six-column fields,
// long digit strings, and a file of long fields read through the console
// unit against a C loop over the same file.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "format_compile.h"
#include "input_editing.h"
#include "iolib.h"
#include "number_text.h"
#include "results_on_stderr.h"
#include "console_unit.h"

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

// Long digit strings: 64 random texts of each length, "d.ddd...", so that
// the few whose leading digits cannot decide the value count in the mean.
constexpr int LONG_TEXT_COUNT = 64;

const std::vector<std::string>& long_texts(int digit_count)
{
    static std::vector<std::string> made[4];
    static const int lengths[4] = {20, 100, 500, 3000};
    int slot = 0;
    while (lengths[slot] != digit_count)
        ++slot;
    if (made[slot].empty()) {
        std::mt19937 random(1000 + digit_count);
        std::uniform_int_distribution<int> digit(0, 9);
        std::uniform_int_distribution<int> exponent(-300, 300);
        for (int i = 0; i < LONG_TEXT_COUNT; ++i) {
            std::string text(1, static_cast<char>('1' + digit(random) % 9));
            text += '.';
            for (int j = 1; j < digit_count; ++j)
                text += static_cast<char>('0' + digit(random));
            // Appended in two steps: g++ 12 sees a false overlap in "E" + text.
            text += 'E';
            text += std::to_string(exponent(random));
            made[slot].push_back(text);
        }
    }
    return made[slot];
}

template <typename Convert>
void convert_long_texts(benchmark::State& state, Convert convert)
{
    const std::vector<std::string>& texts = long_texts(static_cast<int>(state.range(0)));
    int next = 0;
    for (auto _ : state) {
        double value = convert(texts[next]);
        benchmark::DoNotOptimize(value);
        next = (next + 1) & (LONG_TEXT_COUNT - 1);
    }
    state.SetItemsProcessed(state.iterations());
}

void parse_real_long(benchmark::State& state)
{
    convert_long_texts(state, [](const std::string& text) {
        return parse_real_text(text.data(), static_cast<int>(text.size()), 0, 0).value;
    });
}

// Before the leading digits decided: every long text converted exactly.
void parse_real_long_exact_path(benchmark::State& state)
{
    convert_long_texts(state, [](const std::string& text) {
        return parse_real_text_exact_path(text.data(), static_cast<int>(text.size()), 0, 0).value;
    });
}

void from_chars_long(benchmark::State& state)
{
    convert_long_texts(state, [](const std::string& text) {
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    });
}

void strtod_long(benchmark::State& state)
{
    convert_long_texts(state, [](const std::string& text) {
        return std::strtod(text.c_str(), nullptr);
    });
}

// ---------------------------------------------------------------------------
// 100,000 fields of 24 to 36 digits, one to a line, read from a file.

constexpr int FIELD_COUNT = 100000;

const std::string& long_field_file()
{
    static const std::string name = [] {
        std::mt19937 random(36);
        std::uniform_int_distribution<int> digit(0, 9);
        std::uniform_int_distribution<int> count(24, 36);
        std::string bytes;
        for (int i = 0; i < FIELD_COUNT; ++i) {
            int digit_count = count(random);
            int point = 1 + static_cast<int>(random() % 12);
            bytes += static_cast<char>('1' + digit(random) % 9);
            for (int j = 1; j < digit_count; ++j) {
                if (j == point)
                    bytes += '.';
                bytes += static_cast<char>('0' + digit(random));
            }
            bytes += '\n';
        }
        char path[] = "/tmp/input_bench_XXXXXX";
        int fd = mkstemp(path);
        if (fd < 0 || write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
            std::abort();
        close(fd);
        return std::string(path);
    }();
    return name;
}

// Standard input reads the file from its start, as a redirected stream.
void input_from_file()
{
    int fd = open(long_field_file().c_str(), O_RDONLY);
    if (fd < 0 || dup2(fd, 0) < 0)
        std::abort();
    close(fd);
    create_console_units(false, false);
}

// One statement per field, as a program reads them.
void statements_long_fields(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        input_from_file();
        state.ResumeTiming();
        double sum = 0;
        for (int i = 0; i < FIELD_COUNT; ++i) {
            Real64 value = 0;
            begin_read(DEFAULT_INPUT_UNIT, "(F40.0)", 7, nullptr, 0, nullptr, 0);
            get_item(&value);
            end_read();
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * FIELD_COUNT);
}

// The formatted input driver over a format compiled once: what a statement
// costs without compiling its format again for every field.
void formatted_long_fields_compiled_once(benchmark::State& state)
{
    FormatProgram program = compile_format("(F40.0)", 7);
    for (auto _ : state) {
        state.PauseTiming();
        input_from_file();
        state.ResumeTiming();
        double sum = 0;
        for (int i = 0; i < FIELD_COUNT; ++i) {
            Real64 value = 0;
            RecordUnit& unit = console_input_unit();
            unit.start_input_statement(false);
            FormatCursor cursor;
            start_format(cursor, program, true, false, unit);
            read_formatted_item(cursor, InputItem{ItemType::Real64, &value, 0});
            finish_formatted_input(cursor);
            sum += value;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * FIELD_COUNT);
}

// The record layer and the field scanner as the statement uses them, then
// either conversion: the difference the leading digits make, side by side.
template <typename Parse>
void scanned_long_fields(benchmark::State& state, Parse parse)
{
    for (auto _ : state) {
        state.PauseTiming();
        input_from_file();
        state.ResumeTiming();
        double sum = 0;
        char text[FIELD_TEXT_SIZE];
        for (int i = 0; i < FIELD_COUNT; ++i) {
            RecordUnit& unit = console_input_unit();
            unit.start_input_statement(false);
            int length = scan_numeric_field(unit, 40, FieldCategory::REAL, false, text);
            sum += parse(text, length).value;
            unit.end_input_record();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * FIELD_COUNT);
}

void scanned_long_fields_parse(benchmark::State& state)
{
    scanned_long_fields(state, [](const char* text, int length) {
        return parse_real_text(text, length, 0, 0);
    });
}

void scanned_long_fields_exact_path(benchmark::State& state)
{
    scanned_long_fields(state, [](const char* text, int length) {
        return parse_real_text_exact_path(text, length, 0, 0);
    });
}

// The C peer: 132 bytes per read call, each complete line to strtod.
void c_loop_long_fields(benchmark::State& state)
{
    for (auto _ : state) {
        int fd = open(long_field_file().c_str(), O_RDONLY);
        char buffer[2 * 132 + 1];
        int held = 0;
        double sum = 0;
        for (;;) {
            ssize_t got = read(fd, buffer + held, 132);
            if (got <= 0)
                break;
            held += static_cast<int>(got);
            int start = 0;
            for (int i = 0; i < held; ++i) {
                if (buffer[i] != '\n')
                    continue;
                buffer[i] = '\0';
                sum += std::strtod(buffer + start, nullptr);
                start = i + 1;
            }
            std::copy(buffer + start, buffer + held, buffer);
            held -= start;
        }
        close(fd);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * FIELD_COUNT);
}

// With --benchmark_repetitions, the fastest and slowest repetition beside
// the median show the spread.
void with_spread(benchmark::internal::Benchmark* b)
{
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        return *std::min_element(v.begin(), v.end());
    });
    b->ComputeStatistics("max", [](const std::vector<double>& v) {
        return *std::max_element(v.begin(), v.end());
    });
}

}  // namespace

BENCHMARK(parse_real_and_store)->Apply(with_spread);
BENCHMARK(standard_strtod)->Apply(with_spread);
BENCHMARK(standard_from_chars)->Apply(with_spread);
BENCHMARK(parse_integer)->Apply(with_spread);
BENCHMARK(standard_strtol)->Apply(with_spread);
BENCHMARK(parse_real_long)->Apply(with_spread)->Arg(20)->Arg(100)->Arg(500)->Arg(3000);
BENCHMARK(parse_real_long_exact_path)->Apply(with_spread)->Arg(20)->Arg(100)->Arg(500)->Arg(3000);
BENCHMARK(from_chars_long)->Apply(with_spread)->Arg(20)->Arg(100)->Arg(500)->Arg(3000);
BENCHMARK(strtod_long)->Apply(with_spread)->Arg(20)->Arg(100)->Arg(500)->Arg(3000);
BENCHMARK(statements_long_fields)->Apply(with_spread)->Unit(benchmark::kMillisecond);
BENCHMARK(formatted_long_fields_compiled_once)->Apply(with_spread)->Unit(benchmark::kMillisecond);
BENCHMARK(scanned_long_fields_parse)->Apply(with_spread)->Unit(benchmark::kMillisecond);
BENCHMARK(scanned_long_fields_exact_path)->Apply(with_spread)->Unit(benchmark::kMillisecond);
BENCHMARK(c_loop_long_fields)->Apply(with_spread)->Unit(benchmark::kMillisecond);

// A raised error would end the process; the results go to standard error
// so that they stay apart from anything the library writes.
int main(int argc, char** argv)
{
    run_benchmarks_with_results_on_stderr(argc, argv);
    unlink(long_field_file().c_str());
    return 0;
}
