// Whole runs of a program whose threads run statements at once: one
// report however many threads fail, every record another thread finished
// on disk and whole, and the console shared between the directions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "expected_output.h"
#include "run_program.h"

namespace {

class ThreadRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/threads_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }

    void TearDown() override { std::filesystem::remove_all(folder); }

    Result run(const std::string& action, Stream input = Stream::DEV_NULL, const std::string& input_bytes = "")
    {
        ProgramRun run;
        run.program = program_path("threads_probe");
        run.arguments = {action, folder};
        run.input = input;
        run.input_bytes = input_bytes;
        return run_program(run);
    }

    std::string folder;
};

const std::string UNIT_77_NOT_CONNECTED = report(": WRITE(77)", 6300);

// The writers' files hold whole records, in order, at least as many as
// each had written before the other thread failed.
TEST_F(ThreadRuns, AnErrorInOneThreadEndsTheProcessWithOneReportAndTheOthersRecordsWhole)
{
    Result result = run("fail-while-others-write");
    EXPECT_EQ(result.error, UNIT_77_NOT_CONNECTED);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, 1);
    for (int w = 0; w < 4; ++w) {
        std::ifstream in(folder + "/writer" + std::to_string(w), std::ios::binary);
        std::string line;
        int count = 0;
        char expected[64];
        while (std::getline(in, line)) {
            ++count;
            std::snprintf(expected, sizeof expected, "writer%2d record%8d of whole text", w, count);
            ASSERT_EQ(line, expected) << "writer " << w;
        }
        EXPECT_GE(count, 5000) << "writer " << w;
        in.clear();
        in.seekg(-1, std::ios::end);
        EXPECT_EQ(in.get(), '\n') << "writer " << w << ": the last record is whole";
    }
}

TEST_F(ThreadRuns, TwoThreadsFailingAtOnceWriteOneReport)
{
    for (int round = 0; round < 20; ++round) {
        Result result = run("two-fail-at-once");
        ASSERT_EQ(result.error, UNIT_77_NOT_CONNECTED) << "round " << round;
        ASSERT_EQ(result.status, 1);
    }
}

// The report of a thread that fails while the exit of the process runs is
// still written, once, and the status is 1.
TEST_F(ThreadRuns, AFailureDuringTheExitIsReported)
{
    Result result = run("fail-during-exit");
    EXPECT_EQ(result.error, report("", 6738));
    EXPECT_EQ(result.status, 1);
}

TEST_F(ThreadRuns, AThreadThatEndsInAStatementIsReported)
{
    Result result = run("end-thread-in-statement");
    EXPECT_EQ(result.error, report("", 6736));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.status, 1);
}

TEST_F(ThreadRuns, ANewThreadHasTheTrapsOfTheProgramsArithmetic)
{
    Result result = run("trap-in-thread");
    EXPECT_EQ(result.error, CRLF + "run-time error M6103: MATH" + CRLF + "- floating-point error: divide by zero" + CRLF);
    EXPECT_EQ(result.status, 1);
}

// The console units are one lock: a writer thread's records and then a
// reader thread's answer, from a file, a pipe and a terminal.
TEST_F(ThreadRuns, ThreadsTakeTurnsOnTheConsole)
{
    const std::string expected = lines({"line 1", "line 2", "line 3", "read   42"});
    EXPECT_EQ(run("console-turns", Stream::FILE, "  42\n").output, expected);
    ProgramRun pipe;
    pipe.program = program_path("threads_probe");
    pipe.arguments = {"console-turns", folder};
    pipe.input = Stream::PIPE;
    pipe.steps = {{"line 3", "  42\n"}};
    Result piped = run_program(pipe);
    EXPECT_EQ(piped.output, expected);
    EXPECT_EQ(piped.status, 0);
    ProgramRun terminal = pipe;
    terminal.input = Stream::TERMINAL;
    terminal.output = Stream::TERMINAL;
    Result typed = run_program(terminal);
    EXPECT_EQ(typed.output, lines({"line 1", "line 2", "line 3"}) + "read   42" + CRLF);
    EXPECT_EQ(typed.status, 0);
}

}  // namespace
