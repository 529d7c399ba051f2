// Format compilation and the walk: the programs' formats compiled and
// walked as one statement each, compile time over texts from ten bytes to
// a megabyte, and walks that do long work between two items (n/ and a
// repeated literal); the last two should grow linearly.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

#include "format_walk.h"
#include "console_unit.h"

namespace {

struct ProgramFormat {
    const char* text;
    Int32 length;
    int item_count;
};

const ProgramFormat program_formats[] = {
    {"(2F6.3)", 7, 2},
    {"(I6,I6)", 7, 2},
    {"(F5.3,F5.3)", 11, 2},
    {"(x,f6.3,2x,f6.3)", 16, 2},
    {"(' ','c=',F10.2,2X,'d=',F10.2)", 30, 2},
    {"('',F5.2,2X,F5.2)", 17, 2},
    {"(' ','c=',F4.1,2X,'d=',F5.3)", 28, 2},
    {"(x, f5.3, 2x, f5.2)", 19, 2},
};

// A text followed by one byte that its compile never reads, given with its
// length and with one more in turn, so that no compile can reuse the last.
struct AlternatingLength {
    AlternatingLength(const char* text, Int32 length) : bytes(text, static_cast<size_t>(length)), length(length)
    {
        bytes += ' ';
    }
    Int32 next_length()
    {
        longer = !longer;
        return longer ? length + 1 : length;
    }
    std::string bytes;
    Int32 length;
    bool longer = false;
};

void compile_program_format(benchmark::State& state)
{
    const ProgramFormat& format = program_formats[state.range(0)];
    state.SetLabel(format.text);
    AlternatingLength text(format.text, format.length);
    for (auto _ : state) {
        FormatProgram program = compile_format(text.bytes.data(), text.next_length());
        benchmark::DoNotOptimize(program.entries);
        benchmark::ClobberMemory();
    }
}

// One statement: compile, the walk for each item with its field written
// into the record, and the statement's end. Starting the output statement
// starts the record afresh, so nothing reaches the stream and only the
// library's own work is timed. The same text every time: from the second
// statement on, the compiled program is reused.
void walk_statement(const char* text, Int32 length, int item_count)
{
    const char field[] = "1234567890";
    RecordUnit& unit = console_output_unit();
    unit.start_output_statement(false);
    FormatProgram program = compile_format(text, length);
    FormatCursor cursor;
    start_format(cursor, program, false, false, unit);
    for (int k = 0; k < item_count; ++k) {
        next_edit_descriptor(cursor);
        write_text(cursor, field, cursor.w < 10 ? cursor.w : 10);
    }
    finish_format(cursor);
    benchmark::DoNotOptimize(cursor.pending_skip);
    benchmark::ClobberMemory();
}

void compile_and_walk_statement(benchmark::State& state)
{
    const ProgramFormat& format = program_formats[state.range(0)];
    state.SetLabel(format.text);
    create_console_units(false, false);
    for (auto _ : state)
        walk_statement(format.text, format.length, format.item_count);
}

// The same statements with the text given alternately with its length and
// with one byte more, which the compile never reads (it follows the closing
// parenthesis): the same work, but every statement compiles, as each one
// did before programs were reused.
void compile_and_walk_statement_alternating(benchmark::State& state)
{
    const ProgramFormat& format = program_formats[state.range(0)];
    state.SetLabel(format.text);
    create_console_units(false, false);
    AlternatingLength text(format.text, format.length);
    for (auto _ : state)
        walk_statement(text.bytes.data(), text.next_length(), format.item_count);
}

// "(F6.3,F6.3,...)" of about the given length, with a literal every tenth
// item so that both kinds of storage grow.
std::string long_format(long length)
{
    std::string text = "(";
    for (int k = 0; static_cast<long>(text.size()) + 8 < length; ++k)
        text += k % 10 == 9 ? "'abc'," : "F6.3,";
    text += "I1)";
    return text;
}

void compile_long_format(benchmark::State& state)
{
    std::string format = long_format(state.range(0));
    Int32 length = static_cast<Int32>(format.size());
    AlternatingLength text(format.data(), length);
    for (auto _ : state) {
        FormatProgram program = compile_format(text.bytes.data(), text.next_length());
        benchmark::DoNotOptimize(program.entries);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * length);
    // Seconds per byte, printed with an SI prefix ("1.5n" is 1.5 ns).
    state.counters["time_per_byte"] = benchmark::Counter(
        static_cast<double>(length), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Standard output on the null device while a walk writes records, so that
// the benchmark's own report stays readable.
class OutputToNullDevice {
public:
    OutputToNullDevice() : saved(dup(1))
    {
        int null_device = open("/dev/null", O_WRONLY);
        dup2(null_device, 1);
        close(null_device);
        create_console_units(false, false);
        console_output_unit().start_output_statement(false);
    }
    ~OutputToNullDevice()
    {
        dup2(saved, 1);
        close(saved);
    }
    OutputToNullDevice(const OutputToNullDevice&) = delete;
    OutputToNullDevice& operator=(const OutputToNullDevice&) = delete;

private:
    int saved;
};

// One walk of a compiled format with no items, as the end of a statement
// runs it; time per unit of work is the counter to compare across sizes.
void walk_without_items(benchmark::State& state, const std::string& text, double units)
{
    OutputToNullDevice null_output;
    RecordUnit& unit = console_output_unit();
    FormatProgram program = compile_format(text.data(), static_cast<Int32>(text.size()));
    for (auto _ : state) {
        FormatCursor cursor;
        start_format(cursor, program, false, false, unit);
        finish_format(cursor);
        unit.end_output_record();
        benchmark::DoNotOptimize(cursor.position);
    }
    state.counters["time_per_unit"] = benchmark::Counter(
        units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// "(n/)": n records ended.
void walk_new_records(benchmark::State& state)
{
    long n = state.range(0);
    std::string text = "(";
    text += std::to_string(n);
    text += "/)";
    walk_without_items(state, text, static_cast<double>(n));
}

// "(1X,n('ab'))": n passes of a group, 2n literal bytes written.
void walk_repeated_literal(benchmark::State& state)
{
    long n = state.range(0);
    std::string text = "(1X,";
    text += std::to_string(n);
    text += "('ab'))";
    walk_without_items(state, text, static_cast<double>(n));
}

}  // namespace

BENCHMARK(walk_new_records)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(walk_repeated_literal)->RangeMultiplier(10)->Range(1000, 1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(compile_program_format)->DenseRange(0, 7);
BENCHMARK(compile_and_walk_statement)->DenseRange(0, 7);
BENCHMARK(compile_and_walk_statement_alternating)->DenseRange(0, 7);
BENCHMARK(compile_long_format)->RangeMultiplier(10)->Range(10, 1000000);

BENCHMARK_MAIN();
