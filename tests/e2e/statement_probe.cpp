// A test-only program of statements that ask for their conditions back:
// re-prompting, reading to the end of the input, non-advancing prompts and
// pieces, and a write that fails. It uses nothing but the public calls, as
// a program of its own would. The first argument names what to do.
#include <csignal>
#include <cstring>
#include <sys/resource.h>
#include <unistd.h>

#include "iolib.h"

namespace {

void write_line(const char* format)
{
    begin_write(DEFAULT_OUTPUT_UNIT, format, -1, nullptr, 0, 0);
    end_write();
}

void write_number(const char* format, Int32 value)
{
    begin_write(DEFAULT_OUTPUT_UNIT, format, -1, nullptr, 0, 0);
    put_item(value);
    end_write();
}

void write_numbers(const char* format, Int32 first, Int32 second)
{
    begin_write(DEFAULT_OUTPUT_UNIT, format, -1, nullptr, 0, 0);
    put_item(first);
    put_item(second);
    end_write();
}

// Asks until a line holds a number; each mistyped line is answered with
// the statuses of its item call and its end call.
Int32 reprompt()
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        write_line("(' Number?')");
        Real32 value = -1.0f;
        begin_read(DEFAULT_INPUT_UNIT, "(F6.2)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR);
        Int32 item_status = get_item(&value);
        Int32 end_status = end_read();
        if (end_status == 0) {
            begin_write(DEFAULT_OUTPUT_UNIT, "(' Got',F8.2)", -1, nullptr, 0, 0);
            put_item(value);
            end_write();
            return 0;
        }
        write_numbers("(' Status',2I5)", item_status, end_status);
    }
    return 2;
}

// Reads numbers until end of file, writes how many there were, then shows
// that a further read meets end of file again.
Int32 count_to_end()
{
    Int32 count = 0;
    Int32 total = 0;
    for (;;) {
        Int32 value = 0;
        begin_read(DEFAULT_INPUT_UNIT, "(I6)", -1, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
        get_item(&value);
        if (end_read() == 6501)
            break;
        ++count;
        total += value;
    }
    write_numbers("(' Count',I4,' sum',I8)", count, total);
    begin_read(DEFAULT_INPUT_UNIT, "(I6)", -1, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
    Int32 again = end_read();
    write_number("(' Again',I5)", again);
    return 0;
}

Int32 trimmed_length(const char* text, Int32 length)
{
    while (length > 0 && text[length - 1] == ' ')
        --length;
    return length;
}

// The answer follows the prompt on the same line.
Int32 ask_name()
{
    begin_write(DEFAULT_OUTPUT_UNIT, "(' Name? ')", -1, "NO", 2, 0);
    end_write();
    char name[20];
    begin_read(DEFAULT_INPUT_UNIT, "(A20)", -1, nullptr, 0, nullptr, 0);
    get_item(name, 20);
    end_read();
    begin_write(DEFAULT_OUTPUT_UNIT, "(' Hello, ',A)", -1, nullptr, 0, 0);
    put_item(name, trimmed_length(name, 20));
    end_write();
    return 0;
}

// One record in three non-advancing pieces of three characters, then the
// next record. All reads come first: on the shared console unit an output
// statement would take the buffer that holds the rest of the record.
Int32 read_pieces()
{
    constexpr int PIECES = 3;
    char pieces[PIECES][3];
    Int32 sizes[PIECES];
    Int32 statuses[PIECES];
    for (int i = 0; i < PIECES; ++i) {
        sizes[i] = -1;
        begin_read(DEFAULT_INPUT_UNIT, "(A3)", -1, "NO", 2, &sizes[i], RETURN_ON_END_OF_RECORD);
        get_item(pieces[i], 3);
        statuses[i] = end_read();
    }
    char next[4];
    begin_read(DEFAULT_INPUT_UNIT, "(A4)", -1, nullptr, 0, nullptr, 0);
    get_item(next, 4);
    end_read();
    for (int i = 0; i < PIECES; ++i) {
        begin_write(DEFAULT_OUTPUT_UNIT, "(1X,A3,I3,I6)", -1, nullptr, 0, 0);
        put_item(pieces[i], 3);
        put_item(sizes[i]);
        put_item(statuses[i]);
        end_write();
    }
    begin_write(DEFAULT_OUTPUT_UNIT, "(1X,A4)", -1, nullptr, 0, 0);
    put_item(next, 4);
    end_write();
    return 0;
}

// Two non-advancing reads of two characters with a write of each piece
// between them.
Int32 interleave()
{
    for (int i = 0; i < 2; ++i) {
        char piece[2];
        begin_read(DEFAULT_INPUT_UNIT, "(A2)", -1, "NO", 2, nullptr, 0);
        get_item(piece, 2);
        end_read();
        begin_write(DEFAULT_OUTPUT_UNIT, "(1X,A2)", -1, nullptr, 0, 0);
        put_item(piece, 2);
        end_write();
    }
    return 0;
}

// Both writes fail and come back; nothing went out, so nothing is owed at
// exit. The exit status tells whether the statuses were the ones expected.
Int32 write_to_full_device()
{
    Int32 statuses[2];
    for (Int32& status : statuses) {
        begin_write(DEFAULT_OUTPUT_UNIT, "(' lost')", -1, nullptr, 0, RETURN_ON_WRITE_ERROR);
        status = end_write();
    }
    return statuses[0] == 6422 && statuses[1] == 6422 ? 0 : 3;
}

// Returns from the main routine with an output statement begun.
Int32 leave_statement_begun()
{
    write_line("(' before')");
    begin_write(DEFAULT_OUTPUT_UNIT, "(' never')", -1, nullptr, 0, 0);
    return 0;
}

// End of file typed (returned), then a read of an empty format, then a
// read of a number: each takes the line typed for it.
Int32 read_after_end_of_file()
{
    write_line("(' First?')");
    Int32 value = -1;
    begin_read(DEFAULT_INPUT_UNIT, "(I5)", -1, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
    get_item(&value);
    write_number("(' Status',I5)", end_read());
    write_line("(' Skip?')");
    begin_read(DEFAULT_INPUT_UNIT, "()", -1, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
    write_number("(' Status',I5)", end_read());
    write_line("(' Number?')");
    begin_read(DEFAULT_INPUT_UNIT, "(I5)", -1, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
    get_item(&value);
    end_read();
    write_number("(' Got',I5)", value);
    return 0;
}

// The same, and then the file that standard output writes may not grow:
// the line end owed at exit fails too, after the report of the statement.
Int32 leave_statement_begun_on_a_full_file()
{
    write_line("(' before')");
    signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    limit.rlim_cur = limit.rlim_max = static_cast<rlim_t>(lseek(1, 0, SEEK_CUR));
    setrlimit(RLIMIT_FSIZE, &limit);
    begin_write(DEFAULT_OUTPUT_UNIT, "(' never')", -1, nullptr, 0, 0);
    return 0;
}

}  // namespace

Int32 program_main(Int32 argument_count, char** arguments, char**)
{
    if (argument_count < 2)
        return 99;
    const char* action = arguments[1];
    if (std::strcmp(action, "reprompt") == 0)
        return reprompt();
    if (std::strcmp(action, "count") == 0)
        return count_to_end();
    if (std::strcmp(action, "name") == 0)
        return ask_name();
    if (std::strcmp(action, "pieces") == 0)
        return read_pieces();
    if (std::strcmp(action, "interleave") == 0)
        return interleave();
    if (std::strcmp(action, "full") == 0)
        return write_to_full_device();
    if (std::strcmp(action, "unended") == 0)
        return leave_statement_begun();
    if (std::strcmp(action, "after-eof") == 0)
        return read_after_end_of_file();
    if (std::strcmp(action, "unended-full") == 0)
        return leave_statement_begun_on_a_full_file();
    return 99;
}
