// Whole runs that meet the faults of real streams: a typed line too long
// for the record buffer, writes that a stream refuses or holds back, and a
// last line without LF that ends where a full read ended.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "errors.h"
#include "expected_output.h"
#include "run_program.h"

namespace {

const std::string PROMPT2 = "Uneti dva broja u formatu F6.3";

// The body that the probe's "long" action writes for a record of length
// characters: the first character is carriage control.
std::string long_body(int length)
{
    std::string body;
    for (int i = 1; i < length; ++i)
        body += static_cast<char>('a' + i % 26);
    return body;
}

TEST(TypedLines, TooLongLineIsDiscardedUpToItsEndAndNoFurther)
{
    // A shell after the program reads one more line: it must get the next
    // typed line, not the tail of the refused one.
    ProgramRun run;
    run.program = "/bin/sh";
    run.arguments = {"-c", "\"$0\"; echo \"status: $?\"; read line; echo \"next: $line\"",
                     program_path("zentra2")};
    run.input = Stream::TERMINAL;
    run.output = Stream::TERMINAL;
    std::string refused = std::string(132, '1') + "; echo LEAKED";
    ASSERT_EQ(refused.size(), 145u);
    run.steps = {{PROMPT2, refused + "\n" + "second line\n"}};
    Result result = run_program(run);
    EXPECT_EQ(result.output, PROMPT2 + CRLF + CRLF + "status: 1\nnext: second line\n");
    EXPECT_EQ(result.error, read_report(6407));
}

TEST(TypedLines, LongestLineThatFitsIsTheBufferLessItsLineFeed)
{
    // 131 characters and LF fill the 132 bytes; one more is refused, and
    // its line end alone is left to discard.
    for (int length : {131, 132}) {
        ProgramRun run;
        run.program = "/bin/sh";
        run.arguments = {"-c", "\"$0\" echo; read line; echo \"next: $line\"", program_path("spine_probe")};
        run.input = Stream::TERMINAL;
        run.output = Stream::TERMINAL;
        std::string typed(static_cast<size_t>(length), 'x');
        run.steps = {{"", typed + "\nafter\n"}};
        Result result = run_program(run);
        if (length == 131) {
            EXPECT_EQ(result.output, typed + CRLF + "next: after\n");
            EXPECT_EQ(result.error, "");
        } else {
            EXPECT_EQ(result.output, "next: after\n");
            EXPECT_EQ(result.error, read_report(6407));
        }
    }
}

// A probe run whose standard output is a descriptor the test made; the
// test reads that stream itself, when it chooses. Standard input is
// /dev/null and standard error is collected.
struct StartedProbe {
    pid_t child;
    int error_reader;
};

StartedProbe start_probe(std::vector<std::string> arguments, int output, void (*prepare_child)())
{
    int error_pipe[2];
    if (pipe(error_pipe) != 0)
        return {-1, -1};
    std::string path = program_path("spine_probe");
    pid_t child = fork();
    if (child == 0) {
        prepare_child();
        int input = open("/dev/null", O_RDONLY);
        dup2(input, 0);
        dup2(output, 1);
        dup2(error_pipe[1], 2);
        for (int fd = 3; fd < 1024; ++fd)
            close(fd);
        std::vector<char*> argv{path.data()};
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(path.c_str(), argv.data());
        _exit(127);
    }
    close(output);
    close(error_pipe[1]);
    return {child, error_pipe[0]};
}

std::string read_to_end(int fd)
{
    std::string bytes = read_whole(fd);
    close(fd);
    return bytes;
}

Result finish_probe(StartedProbe probe)
{
    Result result;
    result.error = read_to_end(probe.error_reader);
    int status = 0;
    waitpid(probe.child, &status, 0);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

void keep_signals_default()
{
    signal(SIGPIPE, SIG_DFL);
}

void ignore_broken_pipe()
{
    signal(SIGPIPE, SIG_IGN);
}

int pipe_without_reader()
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    close(ends[0]);
    return ends[1];
}

TEST(WriteFaults, ReaderGoneIsReportedWhenTheSignalIsIgnored)
{
    Result result = finish_probe(start_probe({"records", " abc"}, pipe_without_reader(), ignore_broken_pipe));
    EXPECT_EQ(result.error, write_report(6782));
    EXPECT_EQ(result.status, 1);
}

TEST(WriteFaults, ReaderGoneEndsTheProcessBySignalByDefault)
{
    Result result = finish_probe(start_probe({"records", " abc"}, pipe_without_reader(), keep_signals_default));
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, 128 + SIGPIPE);
}

TEST(WriteFaults, EachRefusingStreamHasItsReport)
{
    // Closed: no descriptor at all. A sealed memory file refuses writes as
    // not permitted.
    ProgramRun run;
    run.program = program_path("spine_probe");
    run.arguments = {"records", " abc"};
    run.output = Stream::CLOSED;
    Result closed = run_program(run);
    EXPECT_EQ(closed.error, write_report(6777));
    EXPECT_EQ(closed.status, 1);

    int sealed = memfd_create("sealed", MFD_ALLOW_SEALING);
    ASSERT_GE(sealed, 0);
    ASSERT_EQ(fcntl(sealed, F_ADD_SEALS, F_SEAL_WRITE), 0);
    Result refused = finish_probe(start_probe({"records", " abc"}, sealed, keep_signals_default));
    EXPECT_EQ(refused.error, write_report(6421));
    EXPECT_EQ(refused.status, 1);
}

// The file size limit lets a stream take exactly the bytes the test
// chooses and refuse the rest; the limit's signal is ignored so that the
// write itself reports the refusal.
template <int LIMIT>
void limit_file_size()
{
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{LIMIT, LIMIT};
    setrlimit(RLIMIT_FSIZE, &limit);
}

int output_file()
{
    return temporary_file("");
}

std::string file_bytes(int fd)
{
    return read_to_end(fd);
}

TEST(WriteFaults, LineEndOwedAtExitIsReportedWhenItFails)
{
    int file = output_file();
    Result result = finish_probe(start_probe({"records", " abc"}, dup(file), limit_file_size<3>));
    EXPECT_EQ(file_bytes(file), "abc");
    EXPECT_EQ(result.error, write_report(6422));
    EXPECT_EQ(result.status, 1);
}

// Each fault of a record's write is met alike whether record steps or a
// statement call end the record: a statement writes its console record by
// a way of its own.
const char* const RECORD_WRITERS[] = {"", "statement-"};

TEST(WriteFaults, RecordCutShortByTheStreamIsReportedOnce)
{
    // The second record's line end goes out, its body does not; the line
    // end owed at exit fails too, and no second report follows. A
    // statement returns the fault it met, and the line end's is reported.
    for (const char* writer : RECORD_WRITERS) {
        SCOPED_TRACE(writer);
        int file = output_file();
        Result result = finish_probe(start_probe({std::string(writer) + "records", " abc", " def"}, dup(file),
                                                 limit_file_size<5>));
        EXPECT_EQ(file_bytes(file), "abc" + CRLF);
        EXPECT_EQ(result.error, (*writer != '\0' ? "returned 6422\n" : "") + write_report(6422));
        EXPECT_EQ(result.status, 1);
    }
}

TEST(WriteFaults, FullNonBlockingPipeIsWaitedOut)
{
    // The reader starts late, so the record's pieces fill the pipe and the
    // program must wait for it to drain instead of calling it a fault.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    constexpr int LENGTH = 300000;
    StartedProbe probe = start_probe({"long", std::to_string(LENGTH)}, ends[1], keep_signals_default);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::string output = read_to_end(ends[0]);
    Result result = finish_probe(probe);
    EXPECT_EQ(output.size(), static_cast<size_t>(LENGTH - 1 + 2));
    EXPECT_TRUE(output == long_body(LENGTH) + CRLF);
    EXPECT_EQ(result.error, "");
    EXPECT_EQ(result.status, 0);
}

// Records written while the pipe is full and a timer's signal keeps
// interrupting the waiting writes: each interrupted write is made again,
// and every record arrives once, whole and in order.
// The same on a non-blocking pipe: each record that finds the pipe full
// waits for room.
TEST(WriteFaults, InterruptedWritesAreMadeAgain)
{
    for (const char* writer : RECORD_WRITERS) {
        for (bool blocking : {true, false}) {
            SCOPED_TRACE(std::string(writer) + (blocking ? "blocking" : "non-blocking"));
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            if (!blocking)
                fcntl(ends[1], F_SETFL, fcntl(ends[1], F_GETFL) | O_NONBLOCK);
            constexpr int COUNT = 20000;
            StartedProbe probe = start_probe({std::string(writer) + "interrupted", std::to_string(COUNT)}, ends[1],
                                             keep_signals_default);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::string output = read_to_end(ends[0]);
            Result result = finish_probe(probe);
            std::string expected;
            for (int i = 0; i < COUNT; ++i)
                expected += "record " + std::to_string(i) + CRLF;
            EXPECT_TRUE(output == expected) << output.size() << " bytes, " << expected.size() << " expected";
            EXPECT_EQ(result.error, "");
            EXPECT_EQ(result.status, 0);
        }
    }
}

struct LateInputCase {
    const char* program;
    std::vector<std::string> arguments;
    const char* output;
};

// Standard input is a non-blocking pipe whose writer sends its line only
// after the program has started reading: the read waits for it.
TEST(ReadFaults, EmptyNonBlockingPipeIsWaitedFor)
{
    const LateInputCase cases[] = {
        {"list_probe", {">Two?", "i,r"}, "Two?\r\n         12        3.500000\r\n"},
        {"statement_probe", {"pieces"}, "12   3     0\r\n3.5  3     0\r\n     0  6502\r\nabc \r\n"},
    };
    for (const LateInputCase& late : cases) {
        SCOPED_TRACE(late.program);
        int input[2];
        int output[2];
        ASSERT_EQ(pipe(input), 0);
        ASSERT_EQ(pipe(output), 0);
        fcntl(input[0], F_SETFL, fcntl(input[0], F_GETFL) | O_NONBLOCK);
        std::string path = program_path(late.program);
        pid_t child = fork();
        if (child == 0) {
            dup2(input[0], 0);
            dup2(output[1], 1);
            for (int fd = 3; fd < 1024; ++fd)
                close(fd);
            std::vector<char*> argv{path.data()};
            std::vector<std::string> arguments = late.arguments;
            for (std::string& argument : arguments)
                argv.push_back(argument.data());
            argv.push_back(nullptr);
            execv(path.c_str(), argv.data());
            _exit(127);
        }
        close(input[0]);
        close(output[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        const char line[] = "12 3.5\nabc\n";
        ASSERT_EQ(write(input[1], line, sizeof line - 1), static_cast<ssize_t>(sizeof line - 1));
        close(input[1]);
        EXPECT_EQ(read_to_end(output[0]), late.output);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}

struct FullReadCase {
    const char* name;
    std::string input;
    std::string output;  // echoed records; end of file follows
};

TEST(LastLine, WithoutLineFeedAfterAFullReadIsStillARecord)
{
    std::string line131(131, 'p');
    std::string line132(132, 'q');
    const FullReadCase cases[] = {
        {"132 with LF", line131 + "\n", line131 + CRLF},
        {"132 without LF", line132, line132 + CRLF},
        {"264 with LF", line131 + "\n" + line131 + "\n", line131 + CRLF + line131 + CRLF},
        {"264 without LF", line131 + "\n" + line132, line131 + CRLF + line132 + CRLF},
    };
    for (const FullReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun run;
        run.program = program_path("spine_probe");
        run.arguments = {"echo-all"};
        run.input_bytes = c.input;
        Result result = run_program(run);
        EXPECT_EQ(result.output, c.output);
        EXPECT_EQ(result.error, read_report(6501));
    }
}

TEST(LastLine, ZentraTwoReadsAFullLastLineWithoutLineFeed)
{
    const std::string expected = PROMPT2 + CRLF + " 1.500   2.250" + CRLF + "       3.750000        3.375000" + CRLF
                                 + "c=      3.75  d=      3.38" + CRLF;
    const std::string numbers = "  1.5  2.25";
    struct Case {
        const char* name;
        std::string input;
    };
    const Case cases[] = {
        {"132 with LF", numbers + std::string(120, '0') + "\n"},
        {"132 without LF", numbers + std::string(121, '0')},
        {"264 with LF", numbers + std::string(252, '0') + "\n"},
        {"264 without LF", numbers + std::string(253, '0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.input.size() % 132, 0u);
        ProgramRun run;
        run.program = program_path("zentra2");
        run.input_bytes = c.input;
        for (Stream input : {Stream::FILE, Stream::PIPE}) {
            run.input = input;
            run.steps = {{"", c.input}};
            Result result = run_program(run);
            EXPECT_EQ(result.output, expected);
            EXPECT_EQ(result.error, "");
            EXPECT_EQ(result.status, 0);
        }
    }
}

}  // namespace
