// The examples run as a user runs them: each given its input from a file
// and through a pipe, its output and status compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "errors.h"
#include "run_program.h"

namespace {

// One run of an example: its name without the "example_" prefix, the lines typed without their
// line feeds, and the whole of standard output expected, so even a prompt left open at the end
// must match.
struct ExampleRun {
    const char* example;
    std::vector<std::string> typed_lines;
    std::string output;
    int status;
};

// Stands before the table because objects at namespace scope in one file are initialised in the
// order written, and the table copies this text.
const std::string NOT_WHOLE = std::string("Not a whole number (") + message_text(6101) + "); try again.";

// In the first sum_numbers case one number counts from each readable line: 1.5, then 2 from "2,
// 3", then 40 from "4e1" make 43.5 with a count of 3, while "x" is skipped. In the table example
// 9.877E+07 needs eight digits, the point and four decimals under F12.4, 13 characters in all, so
// the field of 12 fills with asterisks.
const ExampleRun example_runs[] = {
    {"reprompt", {"12"}, "Whole number? You typed          12\r\n", 0},
    {"reprompt", {"abc", "-7"}, "Whole number? " + NOT_WHOLE + "\r\nWhole number? You typed          -7\r\n", 0},
    {"reprompt", {}, "Whole number? ", 1},
    {"sum_numbers", {"1.5", "2, 3", "x", "4e1"},
     std::string("skipped: ") + message_text(6103) + "\r\ncount       3, sum   43.50000    \r\n", 0},
    {"sum_numbers", {}, "count       0, sum    .000000    \r\n", 0},
    {"table", {},
     "     value         E12.4         F12.4         G12.4\r\n"
     " 1.235E-04     .1235E-03         .0001     .1235E-03\r\n"
     " 5.000E-01     .5000E+00         .5000     .5000    \r\n"
     " 3.142E+00     .3142E+01        3.1416     3.142    \r\n"
     " 4.200E+01     .4200E+02       42.0000     42.00    \r\n"
     " 1.235E+04     .1235E+05    12345.6780     .1235E+05\r\n"
     " 9.877E+07     .9877E+08  ************     .9877E+08\r\n",
     0},
    {"memory_table", {},
     "   station  latitude longitude    height\r\n"
     "----------------------------------------\r\n"
     "  Zlatibor     43.73     19.72      1028\r\n"
     "  Kopaonik     43.28     20.80      1710\r\n"
     "     Palic     46.10     19.77       102\r\n"
     "3 stations, the highest at 1710 m\r\n",
     0},
    {"station_table", {},
     " id   station     lat  height\r\n"
     "  1  Zlatibor   43.73  1028.0\r\n"
     "  2  Kopaonik   43.28  1710.0\r\n"
     "  3     Palic   46.10   102.0\r\n",
     0},
};

// Ends each line with LF; no typed lines give no bytes at all, which is the end-of-file case.
std::string lines(const std::vector<std::string>& typed)
{
    std::string bytes;
    for (const std::string& line : typed)
        bytes += line + "\n";
    return bytes;
}

TEST(Examples, RunFromAFileAndThroughAPipe)
{
    for (const ExampleRun& run : example_runs) {
        SCOPED_TRACE(std::string(run.example) + " given " + testing::PrintToString(lines(run.typed_lines)));
        ProgramRun from_file;
        from_file.program = program_path(std::string("example_") + run.example);
        from_file.input_bytes = lines(run.typed_lines);
        Result file_result = run_program(from_file);
        EXPECT_EQ(file_result.output, run.output);
        // Holds for the case with status 1 too: reprompt given no input ends without a report on
        // standard error.
        EXPECT_EQ(file_result.error, "");
        EXPECT_EQ(file_result.status, run.status);

        // The copy keeps the program and differs only in how input arrives, so the same output and
        // status are expected.
        ProgramRun through_pipe = from_file;
        through_pipe.input = Stream::PIPE;
        for (const std::string& line : run.typed_lines)
            through_pipe.steps.push_back(Step{"", line + "\n"});
        Result pipe_result = run_program(through_pipe);
        EXPECT_EQ(pipe_result.output, run.output);
        EXPECT_EQ(pipe_result.status, run.status);
    }
}

// At a terminal the answer is typed on the prompt's line, and the Enter
// that ends it is the line break on the screen: standard output gets the
// same bytes as when it is redirected.
TEST(Examples, ReprompterAtATerminal)
{
    ProgramRun run;
    run.program = program_path("example_reprompt");
    run.input = Stream::TERMINAL;
    run.output = Stream::TERMINAL;
    // The second step's text starts with the end of the refusal, since the prompt's words alone
    // would also match the first prompt.
    run.steps = {{"Whole number? ", "abc\n"}, {"try again.\r\nWhole number? ", "-7\n"}};
    Result result = run_program(run);
    EXPECT_EQ(result.output, "Whole number? " + NOT_WHOLE + "\r\nWhole number? You typed          -7\r\n");
    EXPECT_EQ(result.status, 0);
}

// A folder of the test's own, removed with what it holds.
struct TemporaryFolder {
    TemporaryFolder()
    {
        // A writable array, because mkdtemp puts the name it made in place of the X's. If it
        // fails, path stays empty, and the tests check for that.
        char pattern[] = "/tmp/examples_e2e_XXXXXX";
        if (mkdtemp(pattern) != nullptr)
            path = pattern;
    }
    // Runs also when a failed ASSERT returns early from the test.
    ~TemporaryFolder()
    {
        if (!path.empty())
            std::filesystem::remove_all(path);
    }
    std::string path;
};

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison or size check.
std::string contents(const std::string& name)
{
    std::ifstream file(name, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

TEST(Examples, ReportIsWrittenToAFileAndReadBack)
{
    TemporaryFolder folder;
    // With an empty path the name below would be "/report.txt", in the root folder.
    ASSERT_FALSE(folder.path.empty());
    std::string name = folder.path + "/report.txt";
    ProgramRun run;
    run.program = program_path("example_report_file");
    run.arguments = {name};
    Result result = run_program(run);
    EXPECT_EQ(result.output, "   paper     12.50\r\n     ink      7.25\r\n  stamps      3.00\r\ntotal        22.75\r\n");
    EXPECT_EQ(result.status, 0);
    // In a file the first character is data and records end in LF.
    EXPECT_EQ(contents(name), "   paper     12.50\n     ink      7.25\n  stamps      3.00\n");
}

// Each thread's file holds its thousand lines whole and in order.
TEST(Examples, ThreadFilesWritesOneFilePerThread)
{
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    ProgramRun run;
    run.program = program_path("example_thread_files");
    run.arguments = {folder.path};
    Result result = run_program(run);
    EXPECT_EQ(result.output, "part 1:   1000   1000000     1000000000\r\n"
                             "part 2:   2000   4000000     8000000000\r\n"
                             "part 3:   3000   9000000    27000000000\r\n"
                             "part 4:   4000  16000000    64000000000\r\n");
    EXPECT_EQ(result.status, 0);
    for (int part = 1; part <= 4; ++part) {
        std::string name = folder.path + "/squares" + std::to_string(part) + ".txt";
        std::string bytes = contents(name);
        // Each line has fixed widths, 6 + 10 + 15 characters and LF, which makes 32 bytes.
        ASSERT_EQ(bytes.size(), 1000u * 32) << name;
        // Part 3 starts at 2001. The sum is made in long because the cubes outgrow 32 bits: 3001
        // cubed is 27027009001.
        long first = (part - 1) * 1000L + 1;
        char line[40];
        std::snprintf(line, sizeof line, "%6ld%10ld%15ld\n", first, first * first, first * first * first);
        EXPECT_EQ(bytes.substr(0, 32), line);
    }
}

// The file holds what its comment promises another program: big-endian
// counts around each record, the station and the readings.
TEST(Examples, BinaryFileWritesRecordsAnotherProgramCanRead)
{
    TemporaryFolder folder;
    ASSERT_FALSE(folder.path.empty());
    std::string name = folder.path + "/readings.bin";
    ProgramRun run;
    run.program = program_path("example_binary_file");
    run.arguments = {name};
    Result result = run_program(run);
    EXPECT_EQ(result.output, "station 101   12.50   13.00   12.75\r\n"
                             "station 102   -3.25   -2.50   -4.00\r\n"
                             "station 205     .00     .50    1.00\r\n");
    EXPECT_EQ(result.status, 0);
    std::string bytes = contents(name);
    // A record is a 4-byte count, 28 bytes of data and the count again, 36 in all; the data are a
    // 4-byte station and three 8-byte reals. The size is asserted first because the checks below
    // index into the bytes.
    ASSERT_EQ(bytes.size(), 3u * 36);
    // Plain char may be signed, and a byte of 0x80 or more would then compare as negative.
    auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    // Big-endian puts the lowest byte last, so a count of 28 shows in byte 3 of bytes 0 to 3. The
    // station takes bytes 4 to 7, the first reading starts at 8, and the trailing count takes 32
    // to 35.
    EXPECT_EQ(byte(3), 28);                    // the leading count
    EXPECT_EQ(byte(6) * 256 + byte(7), 101);   // the station
    EXPECT_EQ(byte(8), 0x40);                  // 12.5 is 0x4029000000000000
    EXPECT_EQ(byte(9), 0x29);
    EXPECT_EQ(byte(35), 28);                   // the trailing count
}

}  // namespace
