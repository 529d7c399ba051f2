// A program that defines its own main and one that supplies program_main
// get the same start-up and shutdown: the same bytes on every stream and
// the same status, redirected and at a terminal. One that defines both
// keeps its own main.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "expected_output.h"
#include "run_program.h"

namespace {

const std::string PROMPT = "two reals:";

struct EntryRun {
    const char* typed_line;  // null: standard input ends at once
    std::vector<std::string> output_lines;  // each followed by CR LF
    std::string error;
    int status;
};

// The last line's CR LF is the one shutdown owes; the overflow report
// shows the traps are on; 7 is main's own result.
const EntryRun entry_runs[] = {
    {"  1.5  2.25", {PROMPT, " 1.500   2.250", "       3.750000        3.375000"}, "", 7},
    {"1.E20 1.E20", {PROMPT, "******  ******"},
     CRLF + "run-time error M6104: MATH" + CRLF + "- floating-point error: overflow" + CRLF, 1},
    {"abc", {PROMPT}, read_report(6103), 1},
    {nullptr, {PROMPT}, read_report(6501), 1},
};

struct Arrangement {
    const char* name;
    Stream input;
    Stream output;
};

const Arrangement arrangements[] = {
    {"file to file", Stream::FILE, Stream::FILE},
    {"pipe to pipe", Stream::PIPE, Stream::PIPE},
    {"both on a terminal", Stream::TERMINAL, Stream::TERMINAL},
};

Result run_probe(const std::string& probe, const EntryRun& entry, const Arrangement& arrangement)
{
    ProgramRun run;
    run.program = program_path(probe);
    run.input = arrangement.input;
    run.output = arrangement.output;
    bool terminal = arrangement.input == Stream::TERMINAL;
    if (entry.typed_line != nullptr) {
        run.input_bytes = std::string(entry.typed_line) + "\n";
        run.steps.push_back({PROMPT, run.input_bytes});
    } else if (terminal) {
        run.steps.push_back({PROMPT, "\x04"});
    }
    return run_program(run);
}

std::string expected_output(const EntryRun& entry, const Arrangement& arrangement)
{
    std::string bytes = lines(entry.output_lines);
    // On the shared console unit the input statement ended the prompt's
    // line, so a failed read leaves one more line end for shutdown.
    bool read_failed = entry.output_lines.size() == 1;
    if (arrangement.input == Stream::TERMINAL && read_failed)
        bytes += CRLF;
    return bytes;
}

TEST(ProgramEntry, OwnMainAndProgramMainRunAlikeByteForByte)
{
    for (const Arrangement& arrangement : arrangements) {
        for (const EntryRun& entry : entry_runs) {
            SCOPED_TRACE(std::string(arrangement.name) + ", typed «" +
                         (entry.typed_line != nullptr ? entry.typed_line : "(end of file)") + "»");
            Result own = run_probe("own_main_probe", entry, arrangement);
            Result supplied = run_probe("program_main_probe", entry, arrangement);
            EXPECT_EQ(own.output, supplied.output);
            EXPECT_EQ(own.error, supplied.error);
            EXPECT_EQ(own.status, supplied.status);
            EXPECT_EQ(own.output, expected_output(entry, arrangement));
            EXPECT_EQ(own.error, entry.error);
            EXPECT_EQ(own.status, entry.status);
        }
    }
}

TEST(ProgramEntry, NullInputOnATerminalSharesOneUnitEitherWay)
{
    for (const char* probe : {"own_main_probe", "program_main_probe"}) {
        SCOPED_TRACE(probe);
        ProgramRun run;
        run.program = program_path(probe);
        run.input = Stream::DEV_NULL;
        run.output = Stream::TERMINAL;
        Result result = run_program(run);
        EXPECT_EQ(result.output, PROMPT + CRLF + CRLF);
        EXPECT_EQ(result.error, read_report(6501));
        EXPECT_EQ(result.status, 1);
    }
}

TEST(ProgramEntry, ProgramMainAloneStillGetsTheTraps)
{
    ProgramRun run;
    run.program = program_path("bare_entry_probe");
    Result result = run_program(run);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, CRLF + "run-time error M6104: MATH" + CRLF + "- floating-point error: overflow" + CRLF);
    EXPECT_EQ(result.status, 1);
}

TEST(ProgramEntry, AProgramDefiningBothKeepsItsOwnMain)
{
    for (const Arrangement& arrangement : arrangements) {
        SCOPED_TRACE(arrangement.name);
        Result result = run_probe("both_mains_probe", entry_runs[0], arrangement);
        EXPECT_EQ(result.output, expected_output(entry_runs[0], arrangement));
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.status, 7);
    }
}

}  // namespace
