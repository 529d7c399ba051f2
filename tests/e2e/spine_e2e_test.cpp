// Whole runs of a small program over the record layer and the error
// reports, with the standard streams arranged in each way a user can.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "errors.h"
#include "console_unit.h"
#include "expected_output.h"
#include "run_program.h"

namespace {


// Unless a test changes it, input is an empty file, which meets end of file at the first read, and
// output and error are pipes.
ProgramRun probe(std::vector<std::string> arguments)
{
    ProgramRun run;
    run.program = program_path("spine_probe");
    run.arguments = std::move(arguments);
    return run;
}

TEST(ProcessLife, NoStatementWritesNothingAndExitsWithMainsResult)
{
    Result quiet = run_program(probe({}));
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(quiet.error, "");
    EXPECT_EQ(quiet.status, 0);

    Result seven = run_program(probe({"status", "7"}));
    EXPECT_EQ(seven.output, "");
    EXPECT_EQ(seven.status, 7);
}

// The leading blank of each record is its carriage control and does not appear. The CR LF after
// "abc" comes with the second record; the one after "def" can only come from the exit.
TEST(ProcessLife, LastRecordGetsItsLineEndAtExit)
{
    for (Stream output : {Stream::PIPE, Stream::FILE, Stream::TERMINAL}) {
        ProgramRun run = probe({"records", " abc", " def"});
        run.output = output;
        run.input = Stream::DEV_NULL;
        Result result = run_program(run);
        EXPECT_EQ(result.output, "abc" + CRLF + "def" + CRLF);
        EXPECT_EQ(result.status, 0);
    }
}

struct CarriageCase {
    std::vector<std::string> records;
    std::string expected;
};

// A record's prefix depends on whether a line is open. "0abc" as the first record gives one CR LF,
// but after " abc" the same control gives two: one ends the open line and one makes the empty
// line. "+" returns with CR alone, and an unknown character such as "x" acts like a blank.
TEST(CarriageControl, FirstCharacterSelectsThePrefix)
{
    const CarriageCase cases[] = {
        {{"0abc"}, "\r\nabc\r\n"},
        {{"1abc"}, "\r\n\f\r \rabc\r\n"},
        {{"+abc"}, "\rabc\r\n"},
        {{" abc", "+def"}, "abc\rdef\r\n"},
        {{" abc", "0def"}, "abc\r\n\r\ndef\r\n"},
        {{" abc", "1def"}, "abc\r\n\f\r \rdef\r\n"},
        {{" abc", "xdef"}, "abc\r\ndef\r\n"},
        {{" abc", ""}, "abc\r\n\r\n"},  // an empty record is one blank: an empty line
    };
    for (const CarriageCase& c : cases) {
        std::vector<std::string> arguments{"records"};
        arguments.insert(arguments.end(), c.records.begin(), c.records.end());
        Result result = run_program(probe(arguments));
        EXPECT_EQ(result.output, c.expected) << c.records[0];
    }
}

// The probe counts the carriage control in its length, so 200 means one blank and 199 letters, and
// 132 leaves 131 letters. The letter formula must match the one in the probe's "long" action,
// which also starts at i = 1 and so at "b".
TEST(Records, LongRecordIsWrittenInPiecesWithoutLineBreak)
{
    std::string body200;
    for (int i = 1; i < 200; ++i)
        body200 += static_cast<char>('a' + i % 26);
    Result long_one = run_program(probe({"long", "200"}));
    EXPECT_EQ(long_one.output, body200 + CRLF);
    Result exact = run_program(probe({"long", "132"}));
    EXPECT_EQ(exact.output, body200.substr(0, 131) + CRLF);
}

// The second operand is cast straight to StatementKind, so these numbers must follow that
// enumeration. The kind decides what the heading names: a statement with its unit, MATH, or
// nothing.
TEST(Reports, FrameOfEachKind)
{
    struct ReportCase {
        const char* number;
        const char* kind;
        std::string expected;
    };
    const ReportCase cases[] = {
        {"6422", "2", report(": WRITE(CON)", 6422)},
        {"6103", "7", report(": READ(CON)", 6103)},
        {"6104", "15", CRLF + "run-time error M6104: MATH" + CRLF + "- " + message_text(6104) + CRLF},
        {"6314", "16", CRLF + "run-time error F6314" + CRLF + "- " + message_text(6314) + CRLF},
        {"6999", "0", report(": ()", 6999)},  // no statement: no unit to name
    };
    for (const ReportCase& c : cases) {
        Result result = run_program(probe({"raise", c.number, c.kind}));
        EXPECT_EQ(result.error, c.expected) << c.number;
        EXPECT_EQ(result.status, 1);
    }
}

TEST(Reports, EmptyMessageEndsTheHeadingLine)
{
    // 9999 lies outside every block, so its message is empty.
    Result result = run_program(probe({"raise", "9999", "7"}));
    // The heading's CR LF is followed directly by the one that ends the empty message, with no "-
    // " before it.
    EXPECT_EQ(result.error, CRLF + "run-time error F9999: READ(CON)" + CRLF + CRLF);
}

// A closed stream has no end to read from, so only the status can show that the failed report did
// not change how the process ends.
TEST(Reports, LostWithStandardErrorClosedButStatusStays)
{
    ProgramRun run = probe({"raise", "6103", "7"});
    run.error = Stream::CLOSED;
    EXPECT_EQ(run_program(run).status, 1);
}

// 3.0e38 squared is far above the largest 32-bit real, about 3.4e38. The output stops at "before",
// which shows that the process ended before the probe could write " after".
TEST(FloatingPoint, OverflowInProgramArithmeticEndsWithMathReport)
{
    Result result = run_program(probe({"overflow"}));
    EXPECT_EQ(result.output, "before" + CRLF);
    EXPECT_EQ(result.error, CRLF + "run-time error M6104: MATH" + CRLF + "- floating-point error: overflow" + CRLF);
    EXPECT_EQ(result.status, 1);
}

TEST(WriteFaults, FullDeviceIs6422AndStreamOpenForReadingIs6777)
{
    for (auto [output, number] : {std::pair{Stream::DEV_FULL, 6422}, std::pair{Stream::READ_ONLY, 6777}}) {
        ProgramRun run = probe({"records", " abc"});
        run.output = output;
        Result result = run_program(run);
        EXPECT_EQ(result.error, report(": WRITE(CON)", number));
        EXPECT_EQ(result.status, 1);
    }
}

// The signal goes out only after the prompt has arrived, and before the harness closes the input
// pipe. The default action skips the work done at a normal exit, so no CR LF follows the prompt,
// and the status is 128 + 2 = 130.
TEST(Interrupts, KeepTheDefaultActionAndLeaveTheLineOpen)
{
    ProgramRun run = probe({"echo", " prompt"});
    run.input = Stream::PIPE;
    Step interrupt;
    interrupt.wait_for = "prompt";
    interrupt.signal_number = SIGINT;
    run.steps = {interrupt};
    Result result = run_program(run);
    EXPECT_EQ(result.output, "prompt");
    EXPECT_EQ(result.status, 128 + SIGINT);
}

TEST(ReadFaults, EachFailureHasItsReport)
{
    struct ReadCase {
        const char* name;
        Stream input;
        std::string bytes;
        Int32 number;
    };
    // The bytes count only for the FILE rows. In the last two, the byte 0x1A gives the same report
    // as an empty file, and nothing is echoed even where a line with 12 stands before it.
    const ReadCase cases[] = {
        {"directory", Stream::DIRECTORY, "", 6500},
        {"closed", Stream::CLOSED, "", 6500},
        {"empty file", Stream::FILE, "", 6501},
        {"null device", Stream::DEV_NULL, "", 6501},
        {"ctrl-z line", Stream::FILE, "\x1a\r\n", 6501},
        {"ctrl-z after a line", Stream::FILE, "12\r\n\x1a\r\n", 6501},
    };
    for (const ReadCase& c : cases) {
        ProgramRun run = probe({"echo"});
        run.input = c.input;
        run.input_bytes = c.bytes;
        Result result = run_program(run);
        EXPECT_EQ(result.error, read_report(c.number)) << c.name;
        EXPECT_EQ(result.output, "") << c.name;
        EXPECT_EQ(result.status, 1) << c.name;
    }
}

// "three" has no line feed but is still a record. The probe loops until a read fails, so the
// fourth read, at end of file, ends the run with 6501.
TEST(Reading, FileRecordsEndAtEachLineFeed)
{
    ProgramRun run = probe({"echo-all"});
    run.input_bytes = "one\r\ntwo\nthree";
    Result result = run_program(run);
    // The CR stays in the first record, where a field stops before it.
    EXPECT_EQ(result.output, "one\r\ntwo\r\nthree\r\n");
    EXPECT_EQ(result.error, read_report(6501));
}

TEST(Reading, PipeDeliveringALineInTwoReadsGivesTwoRecords)
{
    ProgramRun run = probe({"echo-all"});
    run.input = Stream::PIPE;
    // The first step waits for nothing and sends no line feed. The second waits for the echo of
    // "1.5", which proves that the first read was taken as a whole record. The blank before "2.5"
    // survives because the probe puts its own carriage control in front.
    run.steps = {{"", "1.5"}, {"1.5", " 2.5\n"}};
    Result result = run_program(run);
    EXPECT_EQ(result.output, "1.5\r\n 2.5\r\n");
    EXPECT_EQ(result.error, read_report(6501));
}

// If the prompt stayed in a buffer, the step waiting for it would not be sent, and the run would
// last until the harness's time limit.
TEST(Reading, PromptReachesAPipeBeforeTheProgramWaits)
{
    ProgramRun run = probe({"echo", " prompt"});
    run.input = Stream::PIPE;
    run.steps = {{"prompt", "typed\n"}};
    Result result = run_program(run);
    EXPECT_EQ(result.output, "prompt\r\ntyped\r\n");
    EXPECT_EQ(result.status, 0);
}

// Terminal echo is off by default in ProgramRun, so "typed" appears once, from the probe's output
// statement and not from the terminal.
TEST(Terminal, SharedUnitEndsThePromptLineWhenInputStarts)
{
    ProgramRun run = probe({"echo", " prompt"});
    run.input = Stream::TERMINAL;
    run.output = Stream::TERMINAL;
    run.steps = {{"prompt", "typed\n"}};
    Result result = run_program(run);
    // CR LF when the input statement starts; the echoed Enter would end the
    // typed line, so the next record starts without a line break.
    EXPECT_EQ(result.output, "prompt\r\ntyped\r\n");
    EXPECT_EQ(result.status, 0);
}

// The input statement ends the prompt's line before it meets end of file, and the failed run adds
// a second CR LF.
TEST(Terminal, NullInputWithTerminalOutputIsOneSharedUnit)
{
    ProgramRun run = probe({"echo", " prompt"});
    run.input = Stream::DEV_NULL;
    run.output = Stream::TERMINAL;
    Result result = run_program(run);
    EXPECT_EQ(result.output, "prompt\r\n\r\n");
    EXPECT_EQ(result.error, read_report(6501));
    EXPECT_EQ(result.status, 1);
}

// The limit lies between these lengths: 131 characters and their line feed are accepted, and one
// more character gives 6407. The empty wait lets the line be typed before the program asks for it.
TEST(Terminal, TypedLineMustFitTheRecordBuffer)
{
    for (int length : {131, 132}) {
        ProgramRun run = probe({"echo"});
        run.input = Stream::TERMINAL;
        run.output = Stream::TERMINAL;
        run.steps = {{"", std::string(static_cast<size_t>(length), 'x') + "\n"}};
        Result result = run_program(run);
        if (length == 131) {
            EXPECT_EQ(result.output, std::string(131, 'x') + CRLF);
            EXPECT_EQ(result.status, 0);
        } else {
            EXPECT_EQ(result.error, read_report(6407));
            EXPECT_EQ(result.status, 1);
        }
    }
}

TEST(Terminal, FailedInputAfterPromptOwesASecondLineEnd)
{
    ProgramRun run = probe({"echo", " prompt"});
    run.input = Stream::TERMINAL;
    run.output = Stream::TERMINAL;
    run.steps = {{"prompt", std::string(140, 'x') + "\n"}};
    Result result = run_program(run);
    EXPECT_EQ(result.output, "prompt" + CRLF + CRLF);
    EXPECT_EQ(result.error, read_report(6407));
    EXPECT_EQ(result.status, 1);

    // The same run with separate units: input from a file does not end the prompt's line, so only
    // one CR LF follows. The steps left from above are not sent, since a FILE input has no sending
    // end.
    run.input = Stream::FILE;
    run.output = Stream::PIPE;
    run.input_bytes = "";
    EXPECT_EQ(run_program(run).output, "prompt" + CRLF);
}

// The arguments follow "begin" in the probe's order: direction, unit, advance value, and a further
// one whose mere presence asks for a size.
struct BeginCase {
    std::vector<std::string> arguments;
    Int32 number;  // 0 when the statement must run
};

// The rows fix the limits of each check. Each console unit is refused in the other direction, and
// 32768 is refused with either sign. The advance value may have trailing blanks and either case,
// but not a leading blank or a short form such as "N". The write rows pass no format, so "NO"
// gives 6802 while "yes" runs. Asking for a size with "YES" gives 6800.
TEST(Statements, BeginChecksUnitAndAdvanceValue)
{
    const BeginCase cases[] = {
        {{"write", "-33000"}, 6314},
        {{"read", "-34000"}, 6314},
        {{"write", "32768"}, 6314},
        {{"write", "-32768"}, 6314},
        {{"write", "-34000", "NO"}, 6802},  // list-directed: no advance needs a format
        {{"write", "-34000", "no  "}, 6802},
        {{"write", "-34000", "yes"}, 0},
        {{"write", "-34000", " NO"}, 6999},
        {{"write", "-34000", "N"}, 6999},
        {{"read", "-33000", "YES", "size"}, 6800},
    };
    for (const BeginCase& c : cases) {
        std::vector<std::string> arguments{"begin"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        Result result = run_program(probe(arguments));
        std::string name = c.arguments[0] + " " + c.arguments[1];
        if (c.number == 0) {
            EXPECT_EQ(result.output, "ok" + CRLF) << name;
            EXPECT_EQ(result.status, 0) << name;
        } else {
            // These reports name neither statement nor unit, unlike the one for a unit that is not
            // connected.
            EXPECT_EQ(result.error, CRLF + "run-time error F" + std::to_string(c.number) + CRLF + "- " +
                                        message_text(c.number) + CRLF)
                << name;
            EXPECT_EQ(result.status, 1) << name;
        }
    }
}

// 32767 and -32767 are the outermost numbers that pass the range check, one short of the values
// refused with 6314 above. They fail later with 6300, and that report names the unit, as in
// WRITE(7).
TEST(Statements, NumberedUnitIsNotConnected)
{
    for (const char* unit : {"32767", "-32767", "7"}) {
        Result result = run_program(probe({"begin", "write", unit}));
        EXPECT_EQ(result.error, report(std::string(": WRITE(") + unit + ")", 6300));
        EXPECT_EQ(result.status, 1);
    }
}

}  // namespace
