// Runs a built program with its standard streams arranged as a user's
// shell would arrange them, and collects what it wrote and its status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

enum class Stream {
    FILE,       // a regular file (input: holding the bytes; output: read back)
    PIPE,       // a pipe to or from the harness
    DEV_NULL,
    DEV_FULL,   // output only: every write fails for lack of space
    TERMINAL,   // the slave of a pseudo-terminal; input and output share it
    CLOSED,
    DIRECTORY,  // input only: every read fails
    READ_ONLY,  // output only: a file opened for reading, so writes are refused
};

// One step of a conversation: wait until standard output holds wait_for
// (from the start of the run), then send the bytes. Over a pipe the harness
// also waits until the program has read everything sent before, so each
// step arrives as a read of its own.
struct Step {
    std::string wait_for;
    std::string send;
    int signal_number = 0;  // sent to the program instead, when not 0
};

// An unlinked temporary file holding bytes, positioned at its start.
int temporary_file(const std::string& bytes);
// Everything a descriptor holds from its start (from where it stands when
// it cannot seek), to its end; the descriptor stays open.
std::string read_whole(int fd);

struct ProgramRun {
    std::string program;
    std::vector<std::string> arguments;
    Stream input = Stream::FILE;
    Stream output = Stream::PIPE;
    Stream error = Stream::PIPE;
    std::string input_bytes;   // for a FILE input
    std::vector<Step> steps;   // for a PIPE or TERMINAL input
    bool terminal_echo = false;  // the terminal echoes typed lines, as a screen shows them
    int read_pause_ms = 0;  // a slow reader: the pause after each read of a PIPE output
};

struct Result {
    std::string output;
    std::string error;
    int status = -1;  // exit status, or 128 + signal
};

Result run_program(const ProgramRun& run);

// The name of an arrangement of the input, for test names and messages:
// a file, a pipe, or both streams on a terminal.
std::string arrangement_name(Stream input);
void PrintTo(Stream stream, std::ostream* out);

// The directory that holds the test programs, from the environment the
// build gives the tests.
std::string program_path(const std::string& name);
