// Whole runs of list-directed input statements, with standard input from
// a file, from a pipe that delivers each typed line as a read of its own,
// and with both streams on a pseudo-terminal where each line is typed
// after the prompt has arrived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "expected_output.h"
#include "run_program.h"

namespace {


struct ListRun {
    const char* name;
    std::vector<std::string> statements;  // arguments of list_probe
    std::vector<std::string> typed_lines;  // each ended by Enter; then end of file
    std::vector<std::string> output_lines;  // each followed by CR LF
    Int32 error;  // the number of the READ report, or 0
    // The failing statement had moved on past a typed line, whose Enter
    // ended the prompt's line on a terminal: no further CR LF is owed.
    bool line_ended_before_failure = false;
};

const std::string PROMPT = ">go";

std::string integers(std::vector<int> values)
{
    std::string text;
    for (int value : values) {
        std::string digits = std::to_string(value);
        text += std::string(12 - digits.size(), ' ') + digits;
    }
    return text.substr(1);  // the first blank is the carriage control
}

const ListRun list_runs[] = {
    {"separators", {PROMPT, "i,i,i,i,i,i"}, {"1 2,3 , 4", "5,", "6"},
     {"go", integers({1, 2, 3, 4, 5, 6})}, 0},
    {"nulls repeats and slash", {PROMPT, "i,i,i,i,i", "i"}, {"2*5,,7/ 8", "9"},
     {"go", integers({5, 5, -1, 7, -1}), integers({9})}, 0},
    {"null repeat across records", {PROMPT, "i,i,i,i,i", "i"}, {",3*", "4", "5"},
     {"go", integers({-1, -1, -1, -1, 4}), integers({5})}, 0},
    {"integers and reals", {PROMPT, "i,b,r,d"}, {"12 -7", "1.5 0.1"},
     {"go", "         12          -7        1.500000   1.000000000000000E-001"}, 0},
    {"complex pairs", {PROMPT, "c", "z"}, {"(1,", " -2.5 )", "( 0.5 , 2.5e1 )"},
     {"go", "             (1.000000,-2.500000)",
      "        (5.000000000000000E-001,25.000000000000000)"},
     0},
    {"logical and char", {PROMPT, "l,l,a6,a3,a4"}, {".TRUE. f 'it''s' \"x,y\" /abc"},
     {"go", "T F[it's  ][x,y][----]"}, 0},
    {"delimited text across records", {PROMPT, "a8,i"}, {"'ab", "cd' 5"},
     {"go", "[abcd    ]          5"}, 0},
    {"bad integer after a good statement", {PROMPT, "i", "i"}, {"5", "abc"},
     {"go", integers({5})}, 6101},
    {"integer too large", {PROMPT, "b"}, {"200"}, {"go"}, 6100},
    {"bad real", {PROMPT, "r"}, {"1.2.3"}, {"go"}, 6103},
    {"real too large", {PROMPT, "r"}, {"1e39"}, {"go"}, 6104},
    {"bad logical", {PROMPT, "l"}, {"x"}, {"go"}, 6098},
    {"bad complex", {PROMPT, "c"}, {"(1 2)"}, {"go"}, 6511},
    {"bad separator", {PROMPT, "a5"}, {"'ab'c"}, {"go"}, 6507},
    {"repeat count zero", {PROMPT, "i"}, {"0*1"}, {"go"}, 6508},
    {"open delimiter", {PROMPT, "a5"}, {"'abc"}, {"go"}, 6510, true},
    {"end of file", {PROMPT, "i,i"}, {"1"}, {"go"}, 6501, true},
    {"end of file at once", {PROMPT, "i"}, {}, {"go"}, 6501},
};

ProgramRun probe_run(const ListRun& run, Stream arrangement)
{
    ProgramRun program_run;
    program_run.program = program_path("list_probe");
    program_run.arguments = run.statements;
    bool terminal = arrangement == Stream::TERMINAL;
    program_run.input = arrangement;
    program_run.output = terminal ? Stream::TERMINAL : Stream::PIPE;
    for (const std::string& line : run.typed_lines) {
        program_run.input_bytes += line + "\n";
        program_run.steps.push_back({"go", line + "\n"});
    }
    if (terminal)
        program_run.steps.push_back({"go", "\x04"});  // Ctrl-D: the read returns nothing
    return program_run;
}

class ListInputRuns : public ::testing::TestWithParam<Stream> {};

TEST_P(ListInputRuns, GiveTheExpectedBytesAndStatus)
{
    for (const ListRun& run : list_runs) {
        SCOPED_TRACE(run.name);
        Result result = run_program(probe_run(run, GetParam()));
        std::string output = lines(run.output_lines);
        // On a terminal the failed input statement had already ended the
        // prompt's line, so the exit owes one more CR LF.
        if (run.error != 0 && !run.line_ended_before_failure && GetParam() == Stream::TERMINAL)
            output += CRLF;
        EXPECT_EQ(result.output, output);
        EXPECT_EQ(result.error, run.error == 0 ? "" : read_report(run.error));
        EXPECT_EQ(result.status, run.error == 0 ? 0 : 1);
    }
}

INSTANTIATE_TEST_SUITE_P(EachArrangement, ListInputRuns,
                         ::testing::Values(Stream::FILE, Stream::PIPE, Stream::TERMINAL),
                         [](const ::testing::TestParamInfo<Stream>& info) { return arrangement_name(info.param); });

TEST(ListInputRuns, NullDeviceIsEndOfFile)
{
    ProgramRun run;
    run.program = program_path("list_probe");
    run.arguments = {PROMPT, "i"};
    run.input = Stream::DEV_NULL;
    Result result = run_program(run);
    EXPECT_EQ(result.output, "go" + CRLF);
    EXPECT_EQ(result.error, read_report(6501));
    EXPECT_EQ(result.status, 1);
}

// The console's own record rules still hold under list-directed input.
TEST(ListInputRuns, TypedLineMustFitTheRecordBuffer)
{
    ProgramRun run;
    run.program = program_path("list_probe");
    run.arguments = {PROMPT, "i"};
    run.input = Stream::TERMINAL;
    run.output = Stream::TERMINAL;
    run.steps = {{"go", std::string(140, '1') + "\n"}};
    Result result = run_program(run);
    EXPECT_EQ(result.output, "go" + CRLF + CRLF);
    EXPECT_EQ(result.error, read_report(6407));
    EXPECT_EQ(result.status, 1);
}

}  // namespace
