// Whole runs of programs whose statements ask for their conditions back,
// with standard input from a file, a pipe and a pseudo-terminal: the same
// bytes must reach standard output in each arrangement.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "errors.h"
#include "expected_output.h"
#include "run_program.h"

namespace {


ProgramRun probe(const std::string& action)
{
    ProgramRun run;
    run.program = program_path("statement_probe");
    run.arguments = {action};
    return run;
}

// The same conversation three ways: the whole input in a file, the steps
// over a pipe, and the steps typed at a terminal that is both streams.
std::vector<std::pair<const char*, ProgramRun>> arrangements(const std::string& action,
                                                             const std::vector<Step>& steps)
{
    std::string bytes;
    for (const Step& step : steps)
        bytes += step.send;
    ProgramRun file = probe(action);
    file.input_bytes = bytes;
    ProgramRun pipe = probe(action);
    pipe.input = Stream::PIPE;
    pipe.steps = steps;
    ProgramRun terminal = probe(action);
    terminal.input = Stream::TERMINAL;
    terminal.output = Stream::TERMINAL;
    terminal.steps = steps;
    return {{"file", file}, {"pipe", pipe}, {"terminal", terminal}};
}

// The lines a screen shows for the bytes a terminal received: CR returns
// to the first column, LF goes down a line, other bytes overwrite.
std::vector<std::string> screen_lines(const std::string& bytes)
{
    std::vector<std::string> lines(1);
    size_t column = 0;
    for (char c : bytes) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            lines.emplace_back();
            column = 0;
        } else {
            std::string& line = lines.back();
            if (line.size() <= column)
                line.resize(column + 1, ' ');
            line[column++] = c;
        }
    }
    if (lines.back().empty())
        lines.pop_back();
    return lines;
}

TEST(ReturnOptions, ReaderRepromptsAfterAMistypedNumber)
{
    const std::vector<Step> steps = {{"Number?", "abc\n"}, {"Status", "  1.25\n"}};
    for (auto& [name, run] : arrangements("reprompt", steps)) {
        SCOPED_TRACE(name);
        Result result = run_program(run);
        // No report: the item call and the end call both return 6103, the
        // mistyped line is dropped, and the next read takes the next line.
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.output, "Number?" + CRLF + "Status 6103 6103" + CRLF + "Number?" + CRLF +
                                     "Got    1.25" + CRLF);
        EXPECT_EQ(result.status, 0);
    }
}

TEST(ReturnOptions, LoopReadsUntilEndOfFileThenWritesTheCount)
{
    // Ctrl-D at the start of a typed line ends the terminal's input; the
    // second one answers the further read, which waits for more typing.
    const std::vector<Step> steps = {{"", "1\n"}, {"", "  20\n"}, {"", "300\n"}};
    for (auto& [name, run] : arrangements("count", steps)) {
        SCOPED_TRACE(name);
        if (run.input == Stream::TERMINAL)
            run.steps.insert(run.steps.end(), {{"", "\x04"}, {"Count", "\x04"}});
        Result result = run_program(run);
        EXPECT_EQ(result.error, "");
        // A further read of a file or pipe with no more bytes meets end of
        // file again.
        EXPECT_EQ(result.output, "Count   3 sum     321" + CRLF + "Again 6501" + CRLF);
        EXPECT_EQ(result.status, 0);
    }
}

TEST(NonAdvancing, PromptIsAnsweredOnItsOwnLine)
{
    ProgramRun typed = probe("name");
    typed.input = Stream::TERMINAL;
    typed.output = Stream::TERMINAL;
    typed.terminal_echo = true;
    typed.steps = {{"Name?", "Bob\n"}};
    Result screen = run_program(typed);
    EXPECT_EQ(screen_lines(screen.output), (std::vector<std::string>{"Name? Bob", "Hello, Bob"}));
    EXPECT_EQ(screen.status, 0);

    // Without the echo, and redirected, standard output holds the same
    // bytes: the typed Enter ended the prompt's line, so no CR LF is owed
    // between the prompt and the next record.
    for (auto& [name, run] : arrangements("name", {{"Name?", "Bob\n"}})) {
        SCOPED_TRACE(name);
        Result result = run_program(run);
        EXPECT_EQ(result.output, "Name? Hello, Bob" + CRLF);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.status, 0);
    }
}

// At a terminal, end of file (Ctrl-D) comes back as a status and the
// reads after it take the lines typed after it, none read before.
TEST(Terminal, ReadsAfterEndOfFileTakeTheNextTypedLines)
{
    ProgramRun typed = probe("after-eof");
    typed.input = Stream::TERMINAL;
    typed.output = Stream::TERMINAL;
    typed.steps = {{"First?", "\x04"}, {"Skip?", "7\n"}, {"Number?", "42\n"}};
    Result result = run_program(typed);
    EXPECT_EQ(result.output, "First?" + CRLF + "Status 6501" + CRLF + "Skip?" + CRLF + "Status    0" + CRLF
                                 + "Number?" + CRLF + "Got   42" + CRLF);
    EXPECT_EQ(result.status, 0);
}

TEST(NonAdvancing, RecordReadInThreePiecesEndsWithEndOfRecord)
{
    const std::vector<Step> steps = {{"", "abcdefgh\n"}, {"", "next\n"}};
    for (auto& [name, run] : arrangements("pieces", steps)) {
        SCOPED_TRACE(name);
        Result result = run_program(run);
        // Piece, characters taken, status: the last field is cut short by
        // the record's end, keeps what the record held, and returns 6502;
        // the statement after it starts at the next record.
        EXPECT_EQ(result.output, "abc  3     0" + CRLF + "def  3     0" + CRLF + "gh   2  6502" + CRLF +
                                     "next" + CRLF);
        EXPECT_EQ(result.error, "");
        EXPECT_EQ(result.status, 0);
    }
}

TEST(NonAdvancing, OutputOnTheSharedUnitTakesThePendingInput)
{
    for (auto& [name, run] : arrangements("interleave", {{"", "abcdef\n"}})) {
        SCOPED_TRACE(name);
        // Only the terminal reads a second line: sent to a pipe, it could
        // meet a reader that has gone.
        if (run.input == Stream::TERMINAL)
            run.steps.push_back({"ab", "xyz\n"});
        Result result = run_program(run);
        // Redirected, the second read goes on in the same record; at the
        // terminal the one buffer now holds the output, and the second read
        // takes the next typed line.
        std::string second = run.input == Stream::TERMINAL ? "xy" : "cd";
        EXPECT_EQ(result.output, "ab" + CRLF + second + CRLF);
        EXPECT_EQ(result.status, 0);
    }
}

TEST(ReturnOptions, FirstWriteToAFullDeviceIsReturnedAndNothingIsOwed)
{
    ProgramRun run = probe("full");
    run.input = Stream::DEV_NULL;
    run.output = Stream::DEV_FULL;
    Result result = run_program(run);
    // Exit status 0 says both writes returned 6422; no report, and no line
    // end was owed at exit, whose write would have failed too.
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, 0);
}

TEST(CallOrder, ProgramEndingInsideAStatementIsReported)
{
    ProgramRun run = probe("unended");
    run.input = Stream::DEV_NULL;
    Result result = run_program(run);
    EXPECT_EQ(result.output, "before" + CRLF);
    EXPECT_EQ(result.error, report("", 6799));
    EXPECT_EQ(result.status, 1);
}

// A line end that fails at exit does not hide the statement left in
// progress: both are reported, that one first.
TEST(CallOrder, AFailingLineEndAtExitStillReportsTheStatementFirst)
{
    ProgramRun run = probe("unended-full");
    run.input = Stream::DEV_NULL;
    run.output = Stream::FILE;
    Result result = run_program(run);
    EXPECT_EQ(result.output, "before");
    EXPECT_EQ(result.error, report("", 6799) + report(": WRITE(CON)", 6422));
    EXPECT_EQ(result.status, 1);
}

// Plain console records: LF line ends written with each record, the first
// character data, nothing owed at exit, and a report whose lines end in LF,
// whether the streams are files, pipes or a terminal.
TEST(PlainConsole, RecordsAreLinesOfTheirOwnCharacters)
{
    const std::vector<Step> steps = {{"Name? ", "Ann\n"}, {"!\n", "abc\n"}};
    for (auto& [arrangement, run] : arrangements("", steps)) {
        SCOPED_TRACE(arrangement);
        run.program = program_path("plain_probe");
        run.arguments = {};
        Result result = run_program(run);
        EXPECT_EQ(result.output, "first line\n" + std::string(150, 'x') + "\nName? Hello, Ann  !\n");
        EXPECT_EQ(result.error, "\nrun-time error F6101: READ(CON)\n- " + std::string(message_text(6101)) + "\n");
        EXPECT_EQ(result.status, 1);
    }
    ProgramRun late;
    late.program = program_path("plain_probe");
    late.arguments = {"late"};
    late.input_bytes = "Bob\n";
    Result result = run_program(late);
    EXPECT_EQ(result.error, "\nrun-time error F6733\n- " + std::string(message_text(6733)) + "\n");
    EXPECT_EQ(result.status, 1);
}

}  // namespace
