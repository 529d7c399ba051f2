// A test-only program that writes and reads numbered units on files. The
// first argument names what to do, the second is a file name.
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/time.h>
#include <unistd.h>

#include "iolib.h"

namespace {

OpenSpecifiers named(const char* name)
{
    OpenSpecifiers specifiers{};
    specifiers.file = TextArgument{name, -1};
    return specifiers;
}

void write_text(Int32 unit, const char* text, Int32 length)
{
    begin_write(unit, "(A)", -1, nullptr, 0, 0);
    put_item(text, length);
    end_write();
}

void write_text(Int32 unit, const char* text)
{
    write_text(unit, text, static_cast<Int32>(std::strlen(text)));
}

void write_open_text(Int32 unit, const char* text)
{
    begin_write(unit, "(A)", -1, "NO", 2, 0);
    put_item(text, static_cast<Int32>(std::strlen(text)));
    end_write();
}

void write_numbered_records(Int32 unit, int count)
{
    for (Int32 i = 1; i <= count; ++i) {
        begin_write(unit, "('record',I4)", -1, nullptr, 0, 0);
        put_item(i);
        end_write();
    }
}

volatile std::sig_atomic_t alarms = 0;

void count_alarm(int)
{
    alarms = alarms + 1;
}

// The records that show every carriage control the console knows.
const char* const CONTROLLED_RECORDS[] = {" first", "0after a blank line", "+over", "1new page", "", " last"};

}  // namespace

Int32 program_main(Int32 argument_count, char** arguments, char**)
{
    if (argument_count < 3)
        return 99;
    const char* action = arguments[1];
    const char* name = arguments[2];
    if (std::strcmp(action, "write-and-exit") == 0) {
        open_file(7, named(name), 0);
        write_numbered_records(7, 3);
        write_text(DEFAULT_OUTPUT_UNIT, " written");
        return 0;
    }
    if (std::strcmp(action, "write-and-fail") == 0) {
        open_file(7, named(name), 0);
        write_numbered_records(7, 3);
        write_text(DEFAULT_OUTPUT_UNIT, " written");
        write_text(9, " never");  // unit 9 is not connected
        return 0;
    }
    if (std::strcmp(action, "write-and-fail-unheard") == 0) {
        // Standard error becomes a pipe nobody reads: the report's first
        // write ends the process by its signal.
        int ends[2];
        if (pipe(ends) != 0 || dup2(ends[1], 2) < 0)
            return 98;
        close(ends[0]);
        open_file(7, named(name), 0);
        write_numbered_records(7, 3);
        write_text(9, " never");
        return 0;
    }
    if (std::strcmp(action, "own-file-and-fail") == 0) {
        // The program opens a file of its own, which gets the lowest free
        // descriptor, and the library then writes to the console and
        // reports.
        int own = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (own < 0 || write(own, "own\n", 4) != 4)
            return 98;
        write_text(DEFAULT_OUTPUT_UNIT, " written");
        write_text(9, " never");
        return 0;
    }
    if (std::strcmp(action, "signalled-writes") == 0) {
        // A handler that returns, installed without SA_RESTART, and a timer
        // that fires every millisecond, while records go to a pipe that the
        // reader empties slowly: through the console, a piece of a record
        // per write, and through a unit on the same pipe, a buffer per write.
        struct sigaction on_alarm {};
        on_alarm.sa_handler = count_alarm;
        sigemptyset(&on_alarm.sa_mask);
        sigaction(SIGALRM, &on_alarm, nullptr);
        itimerval every{{0, 1000}, {0, 1000}};
        setitimer(ITIMER_REAL, &every, nullptr);
        OpenSpecifiers out = named(name);
        out.action = TextArgument{"WRITE", 5};
        open_file(7, out, 0);
        std::string text(993, 'x');
        for (Int32 unit : {DEFAULT_OUTPUT_UNIT, Int32{7}}) {
            for (Int32 i = 1; i <= 150; ++i) {
                begin_write(unit, "(1X,I6,A)", -1, nullptr, 0, 0);
                put_item(i);
                put_item(text.data(), static_cast<Int32>(text.size()));
                end_write();
            }
        }
        close_file(7, TextArgument{}, 0);
        itimerval off{};
        setitimer(ITIMER_REAL, &off, nullptr);
        return alarms > 0 ? 0 : 97;
    }
    if (std::strcmp(action, "open-old") == 0) {
        OpenSpecifiers old = named(name);
        old.status = TextArgument{"OLD", 3};
        open_file(7, old, 0);
        return 0;
    }
    if (std::strcmp(action, "read-past-end") == 0) {
        open_file(7, named(name), 0);
        for (;;) {
            char field[20];
            begin_read(7, "(A20)", -1, nullptr, 0, nullptr, 0);
            get_item(field, 20);
            end_read();
            write_text(DEFAULT_OUTPUT_UNIT, field, 20);
        }
    }
    if (std::strcmp(action, "full-at-exit") == 0) {
        // Unit 7 cannot be written; unit 8 still gets its data.
        OpenSpecifiers full = named("/dev/full");
        full.action = TextArgument{"WRITE", 5};
        open_file(7, full, 0);
        open_file(8, named(name), 0);
        write_text(7, "lost");
        write_text(8, "kept");
        write_text(DEFAULT_OUTPUT_UNIT, " done");
        return 0;
    }
    if (std::strcmp(action, "carriage-control") == 0) {
        // The same records to the console and to a file under the console's
        // carriage control.
        OpenSpecifiers printer = named(name);
        printer.console_carriage_control = true;
        open_file(7, printer, 0);
        for (const char* record : CONTROLLED_RECORDS) {
            write_text(DEFAULT_OUTPUT_UNIT, record);
            write_text(7, record);
        }
        return 0;
    }
    if (std::strcmp(action, "one-large-record") == 0) {
        constexpr Int32 LENGTH = 10 * 1024 * 1024;
        std::string record(LENGTH, ' ');
        for (Int32 i = 0; i < LENGTH; ++i)
            record[static_cast<size_t>(i)] = static_cast<char>('a' + i % 26);
        open_file(7, named(name), 0);
        write_text(7, record.data(), LENGTH);
        rewind_file(7, 0);
        std::string back(LENGTH, '?');
        begin_read(7, "(A)", -1, nullptr, 0, nullptr, 0);
        get_item(back.data(), LENGTH);
        end_read();
        bool at_end = false;
        query_end_of_file(7, &at_end, 0);
        write_text(DEFAULT_OUTPUT_UNIT, back == record && at_end ? " same" : " different");
        return 0;
    }
    if (std::strcmp(action, "prompt-on-file") == 0) {
        open_file(7, named(name), 0);
        write_open_text(7, "Name? ");
        write_text(7, "Ann");
        write_open_text(7, "left open");  // its LF is written at exit
        return 0;
    }
    if (std::strcmp(action, "open-at-error-exit") == 0) {
        open_file(7, named(name), 0);
        write_open_text(7, "partial");
        write_text(9, " never");
        return 0;
    }
    if (std::strcmp(action, "pieces-from-file") == 0) {
        // Three non-advancing pieces of one record, then the next record.
        open_file(7, named(name), 0);
        for (int piece = 0; piece < 3; ++piece) {
            char field[3];
            Int32 size = -1;
            begin_read(7, "(A3)", -1, "NO", 2, &size, RETURN_ON_END_OF_RECORD);
            get_item(field, 3);
            Int32 status = end_read();
            begin_write(DEFAULT_OUTPUT_UNIT, "(1X,A3,2I6)", -1, nullptr, 0, 0);
            put_item(field, 3);
            put_item(size);
            put_item(status);
            end_write();
        }
        char next[4];
        begin_read(7, "(A4)", -1, nullptr, 0, nullptr, 0);
        get_item(next, 4);
        end_read();
        begin_write(DEFAULT_OUTPUT_UNIT, "(1X,A)", -1, nullptr, 0, 0);
        put_item(next, 4);
        end_write();
        return 0;
    }
    if (std::strcmp(action, "end-of-record-not-asked") == 0) {
        open_file(7, named(name), 0);
        char field[5];
        begin_read(7, "(A5)", -1, "NO", 2, nullptr, RETURN_ON_END_OF_FILE);
        get_item(field, 5);
        end_read();
        return 0;
    }
    if (std::strcmp(action, "read-error-returned") == 0) {
        // A bad second field: the first keeps its value, the record's rest
        // is dropped and the next read gets the next record.
        open_file(7, named(name), 0);
        for (int record = 0; record < 2; ++record) {
            Real32 a = -1;
            Real32 b = -1;
            begin_read(7, "(2F5.1)", -1, nullptr, 0, nullptr, RETURN_ON_READ_ERROR);
            get_item(&a);
            get_item(&b);
            Int32 status = end_read();
            begin_write(DEFAULT_OUTPUT_UNIT, "(1X,I5,2F6.2)", -1, nullptr, 0, 0);
            put_item(status);
            put_item(a);
            put_item(b);
            end_write();
        }
        return 0;
    }
    if (std::strcmp(action, "full-returned") == 0) {
        // A record longer than the unit's buffer is written during its own
        // statement, so the fault is returned there; nothing is left to
        // write at close.
        OpenSpecifiers full = named("/dev/full");
        full.action = TextArgument{"WRITE", 5};
        open_file(7, full, 0);
        std::string record(100000, 'x');
        begin_write(7, "(A)", -1, nullptr, 0, RETURN_ON_WRITE_ERROR);
        put_item(record.data(), static_cast<Int32>(record.size()));
        Int32 status = end_write();
        begin_write(DEFAULT_OUTPUT_UNIT, "(1X,I5)", -1, nullptr, 0, 0);
        put_item(status);
        end_write();
        close_file(7, TextArgument{}, 0);
        write_text(DEFAULT_OUTPUT_UNIT, " closed");
        return 0;
    }
    return 99;
}
