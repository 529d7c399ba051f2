// Whole runs of a program over numbered units on files in a temporary
// folder: what reaches the files on every kind of exit, and the reports.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "errors.h"
#include "expected_output.h"
#include "run_program.h"

namespace {

const std::string THREE_RECORDS = "record   1\nrecord   2\nrecord   3\n";

class FileRuns : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/files_e2e_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }

    void TearDown() override { std::filesystem::remove_all(folder); }

    Result run(const std::string& action, const std::string& name, Stream output = Stream::PIPE,
               Stream error = Stream::PIPE, Stream input = Stream::DEV_NULL)
    {
        ProgramRun run;
        run.program = program_path("file_probe");
        run.arguments = {action, name};
        run.input = input;
        run.output = output;
        run.error = error;
        return run_program(run);
    }

    std::string path(const char* name) const { return folder + "/" + name; }

    static std::string contents(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::string folder;
};

TEST_F(FileRuns, BufferedRecordsReachTheFileOnANormalExit)
{
    Result result = run("write-and-exit", path("out"));
    EXPECT_EQ(result.output, "written" + CRLF);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(contents(path("out")), THREE_RECORDS);
}

TEST_F(FileRuns, BufferedRecordsReachTheFileWhenAnErrorEndsTheRun)
{
    Result result = run("write-and-fail", path("out"));
    EXPECT_EQ(result.output, "written" + CRLF);
    EXPECT_EQ(result.error, report(": WRITE(9)", 6300));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(contents(path("out")), THREE_RECORDS);
}

TEST_F(FileRuns, BuffersAreWrittenBeforeTheReport)
{
    Result result = run("write-and-fail-unheard", path("out"));
    EXPECT_EQ(result.status, 128 + SIGPIPE);  // killed by the report's write
    EXPECT_EQ(contents(path("out")), THREE_RECORDS);
}

// A file opened while a standard stream is closed must not take that
// stream's descriptor, whether the library opens it or the program does:
// the console's bytes or the report would land in it. A closed stream
// still refuses what is asked of it.
TEST_F(FileRuns, FileKeepsItsRecordsWhenAStandardStreamIsClosed)
{
    struct ClosedRun {
        const char* what;
        const char* action;
        Stream input;
        Stream output;
        Stream error;
        std::string output_bytes;
        std::string error_bytes;
        int status;
        std::string file;
    };
    const ClosedRun runs[] = {
        {"output", "write-and-exit", Stream::DEV_NULL, Stream::CLOSED, Stream::PIPE, "",
         report(": WRITE(CON)", 6777), 1, THREE_RECORDS},
        {"error", "write-and-fail", Stream::DEV_NULL, Stream::PIPE, Stream::CLOSED, "written" + CRLF, "", 1,
         THREE_RECORDS},
        {"output and error", "write-and-exit", Stream::DEV_NULL, Stream::CLOSED, Stream::CLOSED, "", "", 1,
         THREE_RECORDS},
        {"input", "write-and-exit", Stream::CLOSED, Stream::PIPE, Stream::PIPE, "written" + CRLF, "", 0,
         THREE_RECORDS},
        {"error, the program's own file", "own-file-and-fail", Stream::DEV_NULL, Stream::PIPE, Stream::CLOSED,
         "written" + CRLF, "", 1, "own\n"},
        {"output, the program's own file", "own-file-and-fail", Stream::DEV_NULL, Stream::CLOSED, Stream::PIPE, "",
         report(": WRITE(CON)", 6777), 1, "own\n"},
        {"all three, the program's own file", "own-file-and-fail", Stream::CLOSED, Stream::CLOSED,
         Stream::CLOSED, "", "", 1, "own\n"},
    };
    for (const ClosedRun& r : runs) {
        SCOPED_TRACE(r.what);
        std::string name = path("out");
        std::filesystem::remove(name);
        Result result = run(r.action, name, r.output, r.error, r.input);
        EXPECT_EQ(result.output, r.output_bytes);
        EXPECT_EQ(result.error, r.error_bytes);
        EXPECT_EQ(result.status, r.status);
        EXPECT_EQ(contents(name), r.file);
    }
}

// A signal that the program handles, arriving while a write waits on a
// full pipe, interrupts the wait and not the output: every byte arrives,
// in order, from the console and from a unit on the same pipe.
TEST_F(FileRuns, HandledSignalsWhileThePipeIsFullLoseNoBytes)
{
    ProgramRun slow;
    slow.program = program_path("file_probe");
    slow.arguments = {"signalled-writes", "/dev/stdout"};
    slow.input = Stream::DEV_NULL;
    slow.read_pause_ms = 2;
    Result result = run_program(slow);
    std::string console;
    std::string file;
    for (int i = 1; i <= 150; ++i) {
        std::string number = std::to_string(i);
        std::string record = std::string(6 - number.size(), ' ') + number + std::string(993, 'x');
        console += (i > 1 ? CRLF : "") + record;  // each line's CR LF comes before the next
        file += " " + record + "\n";
    }
    std::string expected = console + file + CRLF;
    EXPECT_EQ(result.status, 0);  // 97: no signal came
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.output.size(), expected.size());
    EXPECT_TRUE(result.output == expected);
}

// The report names the unit, and the file when the file is the cause.
TEST_F(FileRuns, OpenReportNamesTheUnitAndTheFile)
{
    Result result = run("open-old", path("missing"));
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.error, CRLF + "run-time error F6400: OPEN(7)" + CRLF + "- " + message_text(6400) + ": "
                                + path("missing") + CRLF);
    EXPECT_EQ(result.status, 1);
}

TEST_F(FileRuns, ReadingPastTheLastRecordIsEndOfFileOnTheUnit)
{
    // A last line without LF; its blank is the console's carriage control.
    std::ofstream(path("in"), std::ios::binary) << " only line";
    Result result = run("read-past-end", path("in"));
    EXPECT_EQ(result.output, "only line" + std::string(10, ' ') + CRLF);
    EXPECT_EQ(result.error, report(": READ(7)", 6501));
    EXPECT_EQ(result.status, 1);
}

TEST_F(FileRuns, FailedCloseAtExitIsReportedAndTheRestStillCloses)
{
    Result result = run("full-at-exit", path("kept"));
    EXPECT_EQ(result.output, "done" + CRLF);
    EXPECT_EQ(result.error, report(": CLOSE(7)", 6422));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(contents(path("kept")), "kept\n");
}

TEST_F(FileRuns, CarriageControlFileHoldsTheConsolesBytes)
{
    Result result = run("carriage-control", path("printer"));
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "first\r\n\r\nafter a blank line\rover\r\n\f\r \rnew page\r\n\r\nlast\r\n");
    EXPECT_EQ(contents(path("printer")), result.output);
}

TEST_F(FileRuns, TenMegabytesInOneRecordGoOutAndComeBack)
{
    Result result = run("one-large-record", path("large"));
    EXPECT_EQ(result.output, "same" + CRLF);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(std::filesystem::file_size(path("large")), 10u * 1024 * 1024 + 1);
}


// Non-advancing transfer and returned conditions on a file unit, one run
// each: what reaches standard output and the file, and the report.
struct StatementRun {
    const char* action;
    const char* file;      // the file's bytes before the run; null: no file made
    std::string output;
    std::string error;
    int status;
    const char* after;     // the file's bytes after the run; null: not looked at
};

TEST_F(FileRuns, StatementsOnFilesLeaveTheStateTheyPromise)
{
    const StatementRun runs[] = {
        {"prompt-on-file", nullptr, "", "", 0, "Name? Ann\nleft open\n"},
        {"open-at-error-exit", nullptr, "", report(": WRITE(9)", 6300), 1, "partial\n"},
        {"pieces-from-file", "abcdefgh\nnext\n",
         "abc     3     0" + CRLF + "def     3     0" + CRLF + "gh      2  6502" + CRLF + "next" + CRLF, "", 0,
         "abcdefgh\nnext\n"},
        {"end-of-record-not-asked", "ab\n", "", report(": READ(7)", 6502), 1, nullptr},
        {"read-error-returned", "  1.5  x.0\n  3.0  4.0\n",
         " 6103  1.50 -1.00" + CRLF + "    0  3.00  4.00" + CRLF, "", 0, nullptr},
        {"full-returned", nullptr, " 6422" + CRLF + "closed" + CRLF, "", 0, nullptr},
    };
    for (const StatementRun& r : runs) {
        SCOPED_TRACE(r.action);
        std::string name = path(r.action);
        if (r.file != nullptr)
            std::ofstream(name, std::ios::binary) << r.file;
        Result result = run(r.action, name);
        EXPECT_EQ(result.output, r.output);
        EXPECT_EQ(result.error, r.error);
        EXPECT_EQ(result.status, r.status);
        if (r.after != nullptr) {
            EXPECT_EQ(contents(name), r.after);
        }
    }
}

}  // namespace
