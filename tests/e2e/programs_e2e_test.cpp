// Whole runs of zentra and zentra2, each with standard input from a file,
// from a pipe, and with both streams on a pseudo-terminal where every line
// is typed only after its prompt has arrived.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "expected_output.h"
#include "run_program.h"

namespace {


struct WholeRun {
    const char* program;
    std::vector<std::string> typed_lines;  // each ended by Enter
    std::vector<std::string> output_lines;  // each followed by CR LF
    std::string error;  // the report on standard error, or empty
    // An input statement failed: on a terminal the input statement had
    // already ended the prompt's line, so one more CR LF follows.
    bool input_failed = false;
};

const std::string OVERFLOW_REPORT =
    CRLF + "run-time error M6104: MATH" + CRLF + "- floating-point error: overflow" + CRLF;

const std::string PROMPT2 = "Uneti dva broja u formatu F6.3";
const std::string PROMPT_I = "Uneti dva petocifrena cela broja u formatu I6";
const std::string PROMPT_F = "uneti dva realna broja u formatu F5.3";

const WholeRun whole_runs[] = {
    {"zentra2", {"  1.5  2.25"},
     {PROMPT2, " 1.500   2.250", "       3.750000        3.375000", "c=      3.75  d=      3.38"}, ""},
    {"zentra2", {"1500  2250"},
     {PROMPT2, " 1.500   2.250", "       3.750000        3.375000", "c=      3.75  d=      3.38"}, ""},
    {"zentra2", {"1.5,2.25"},
     {PROMPT2, " 1.500   2.250", "       3.750000        3.375000", "c=      3.75  d=      3.38"}, ""},
    {"zentra2", {"-1.5  12.345"},
     {PROMPT2, "-1.500  12.345", "      10.845000      -18.517500", "c=     10.85  d=    -18.52"}, ""},
    {"zentra2", {"123.45678.91"},
     {PROMPT2, "******  ******", "     802.360000    83811.440000", "c=    802.36  d=  83811.44"}, ""},
    {"zentra2", {"0.5   0.25"},
     {PROMPT2, "  .500    .250", "   7.500000E-01    1.250000E-01", "c=       .75  d=       .13"}, ""},
    {"zentra2", {"   -.1    .1"},
     {PROMPT2, " -.100    .100", "   0.000000E+00   -1.000000E-02", "c=       .00  d=      -.01"}, ""},
    {"zentra2", {"1.E-301.E-30"},
     {PROMPT2, "  .000    .000", "   2.000000E-30    0.000000E+00", "c=       .00  d=       .00"}, ""},
    {"zentra2", {"1.E20 1.E20"}, {PROMPT2, "******  ******"}, OVERFLOW_REPORT},
    {"zentra2", {"3.4E383.4E38"}, {PROMPT2, "******  ******"}, OVERFLOW_REPORT},
    {"zentra2", {"abc"}, {PROMPT2}, read_report(6103), true},
    {"zentra2", {"9.E38"}, {PROMPT2}, read_report(6104), true},
    {"zentra2", {"9E9999"}, {PROMPT2}, read_report(6102), true},
    {"zentra2", {}, {PROMPT2}, read_report(6501), true},

    {"zentra", {" 12345 67890", "1.2342.5"},
     {PROMPT_I, "      12345       67890", PROMPT_F, "       1.234000        2.500000", "1.23   2.50",
      "c= 1.2  d=2.500", "1.234   2.50"}, ""},
    // An empty line is two blank fields, and the next line is read for the reals.
    {"zentra", {"", "1.2342.5"},
     {PROMPT_I, "          0           0", PROMPT_F, "       1.234000        2.500000", "1.23   2.50",
      "c= 1.2  d=2.500", "1.234   2.50"}, ""},
    {"zentra", {"12345", " 1.5 2.25"},
     {PROMPT_I, "      12345           0", PROMPT_F, "       1.500000        2.250000", "1.50   2.25",
      "c= 1.5  d=2.250", "1.500   2.25"}, ""},
    // The first character of «12.35» is the carriage control "1": a new page.
    {"zentra", {"-5,7", "12345"},
     {PROMPT_I, "         -5           7", PROMPT_F, "      12.345000    0.000000E+00",
      "\f\r \r2.35    .00", "c=12.3  d= .000", "*****    .00"}, ""},
    {"zentra", {" 12345 67890", "-1.5 2.25"},
     {PROMPT_I, "      12345       67890", PROMPT_F, "      -1.500000        2.250000", "1.50   2.25",
      "c=-1.5  d=2.250", "*****   2.25"}, ""},
    {"zentra", {" 12345 67890", "0.5  .25"},
     {PROMPT_I, "      12345       67890", PROMPT_F, "   5.000000E-01    2.500000E-01", " .50    .25",
      "c=  .5  d= .250", " .500    .25"}, ""},
    {"zentra", {"12a"}, {PROMPT_I}, read_report(6101), true},
    {"zentra", {"1#1"}, {PROMPT_I}, read_report(6303), true},
    {"zentra", {"16#F#"}, {PROMPT_I}, read_report(6302), true},
    {"zentra", {" 12345 67890"}, {PROMPT_I, "      12345       67890", PROMPT_F}, read_report(6501), true},
    {"zentra", {" 12345 67890", "abc"}, {PROMPT_I, "      12345       67890", PROMPT_F}, read_report(6103), true},
};

std::string prompt_before(const WholeRun& run, size_t line)
{
    if (std::string(run.program) == "zentra2")
        return PROMPT2;
    return line == 0 ? PROMPT_I : PROMPT_F;
}

// Typed lines over a pipe or a terminal, each sent once its prompt is out.
// A run that needs fewer lines than its prompts ends in end of file: the
// pipe is closed, and on the terminal Ctrl-D is typed.
std::vector<Step> conversation(const WholeRun& run, bool terminal)
{
    std::vector<Step> steps;
    for (size_t i = 0; i < run.typed_lines.size(); ++i)
        steps.push_back({prompt_before(run, i), run.typed_lines[i] + "\n"});
    bool ends_in_end_of_file = run.error == read_report(6501);
    if (terminal && ends_in_end_of_file)
        steps.push_back({prompt_before(run, run.typed_lines.size()), "\x04"});
    return steps;
}

void expect_run(const WholeRun& run, Stream arrangement)
{
    ProgramRun program_run;
    program_run.program = program_path(run.program);
    bool terminal = arrangement == Stream::TERMINAL;
    program_run.input = arrangement;
    program_run.output = terminal ? Stream::TERMINAL : Stream::PIPE;
    for (const std::string& line : run.typed_lines)
        program_run.input_bytes += line + "\n";
    program_run.steps = conversation(run, terminal);

    Result result = run_program(program_run);
    std::string expected = lines(run.output_lines);
    if (terminal && run.input_failed)
        expected += CRLF;
    EXPECT_EQ(result.output, expected);
    EXPECT_EQ(result.error, run.error);
    EXPECT_EQ(result.status, run.error.empty() ? 0 : 1);
}

class WholeRuns : public ::testing::TestWithParam<Stream> {};

TEST_P(WholeRuns, StandardOutputErrorAndStatusAreExact)
{
    for (const WholeRun& run : whole_runs) {
        std::string typed;
        for (const std::string& line : run.typed_lines)
            typed += "«" + line + "»";
        SCOPED_TRACE(std::string(run.program) + " " + typed);
        expect_run(run, GetParam());
    }
}

INSTANTIATE_TEST_SUITE_P(Arrangements, WholeRuns,
                         ::testing::Values(Stream::FILE, Stream::PIPE, Stream::TERMINAL),
                         [](const ::testing::TestParamInfo<Stream>& info) { return arrangement_name(info.param); });

TEST(WholeRunsElsewhere, NullInputOnATerminalMeetsEndOfFileAtOnce)
{
    ProgramRun run;
    run.program = program_path("zentra2");
    run.input = Stream::DEV_NULL;
    run.output = Stream::TERMINAL;
    Result result = run_program(run);
    // Both streams are character devices: one shared unit, whose input
    // statement ends the prompt's line before it meets end of file.
    EXPECT_EQ(result.output, PROMPT2 + CRLF + CRLF);
    EXPECT_EQ(result.error, read_report(6501));
    EXPECT_EQ(result.status, 1);
}

TEST(WholeRunsElsewhere, FullOutputDeviceEndsAtTheFirstRecord)
{
    ProgramRun run;
    run.program = program_path("zentra2");
    run.input_bytes = "  1.5  2.25\n";
    run.output = Stream::DEV_FULL;
    Result result = run_program(run);
    EXPECT_EQ(result.error, write_report(6422));
    EXPECT_EQ(result.status, 1);
}

}  // namespace
