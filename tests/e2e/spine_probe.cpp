// A test-only program over the library's record layer and error reports.
// The first argument names what to do; the rest are its operands.
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/time.h>
#include <unistd.h>

#include "errors.h"
#include "iolib.h"
#include "console_unit.h"
#include "../support/reported_raise.h"

namespace {

// Records written by statement calls, not by record steps: a statement
// ends its console record in a way of its own. Its write faults are
// returned, and each is told on standard error, so that a fault the
// statement missed does not pass for the one the line end at exit meets.
bool by_statements = false;

// Each statement made of record steps ends the process with the report of
// a condition it raises, as a statement call does.
void write_record(const char* text, int length)
{
    if (by_statements) {
        begin_write(DEFAULT_OUTPUT_UNIT, "(A)", -1, nullptr, 0, RETURN_ON_WRITE_ERROR);
        put_item(text, length);
        if (Int32 status = end_write(); status != 0) {
            std::string told = "returned " + std::to_string(status) + "\n";
            (void)!write(2, told.data(), told.size());
        }
        return;
    }
    RecordUnit& unit = console_output_unit();
    report_raised_conditions(unit, [&] {
        unit.start_output_statement(false);
        unit.put_text(0, 0, text, length);
        unit.end_output_record();
    });
}

// One input statement that reads the whole record as one field, then one
// output statement that writes it back behind a blank.
void echo_line()
{
    RecordUnit& unit = console_input_unit();
    char field[RECORD_BUFFER_SIZE + 1];
    field[0] = ' ';
    int length = 1;
    report_raised_conditions(unit, [&] {
        unit.start_input_statement(false);
        length += unit.take_field(RECORD_BUFFER_SIZE, field + 1);
        unit.end_input_record();
    });
    write_record(field, length);
}

}  // namespace

Int32 program_main(Int32 argument_count, char** arguments, char**)
{
    if (argument_count < 2)
        return 0;
    const char* action = arguments[1];
    // "statement-records", "statement-interrupted": the same records by
    // statement calls.
    if (std::strncmp(action, "statement-", 10) == 0) {
        by_statements = true;
        action += 10;
    }
    if (std::strcmp(action, "status") == 0)
        return std::atoi(arguments[2]);
    if (std::strcmp(action, "records") == 0) {
        for (int i = 2; i < argument_count; ++i)
            write_record(arguments[i], static_cast<int>(std::strlen(arguments[i])));
        return 0;
    }
    if (std::strcmp(action, "interrupted") == 0) {
        // A timer's signal, its handler installed without SA_RESTART, ends
        // any write that waits on a full stream with EINTR.
        struct sigaction tick {};
        tick.sa_handler = [](int) {};
        sigaction(SIGALRM, &tick, nullptr);
        itimerval every{{0, 500}, {0, 500}};
        setitimer(ITIMER_REAL, &every, nullptr);
        int count = std::atoi(arguments[2]);
        for (int i = 0; i < count; ++i) {
            std::string record = " record " + std::to_string(i);
            write_record(record.data(), static_cast<int>(record.size()));
        }
        return 0;
    }
    if (std::strcmp(action, "long") == 0) {
        int length = std::atoi(arguments[2]);
        RecordUnit& unit = console_output_unit();
        report_raised_conditions(unit, [&] {
            unit.start_output_statement(false);
            unit.put_text(1, 0, nullptr, 0);
            for (int i = 1; i < length; ++i) {
                char c = static_cast<char>('a' + i % 26);
                unit.put_text(0, 0, &c, 1);
            }
            unit.end_output_record();
        });
        return 0;
    }
    if (std::strcmp(action, "echo") == 0) {
        for (int i = 2; i < argument_count; ++i)
            write_record(arguments[i], static_cast<int>(std::strlen(arguments[i])));
        echo_line();
        return 0;
    }
    if (std::strcmp(action, "echo-all") == 0) {
        for (;;)
            echo_line();
    }
    if (std::strcmp(action, "overflow") == 0) {
        write_record(" before", 7);
        volatile Real32 big = 3.0e38f;
        Real32 product = big * big;
        volatile Real32 kept = product;
        (void)kept;
        write_record(" after", 6);
        return 0;
    }
    if (std::strcmp(action, "raise") == 0) {
        Int32 number = std::atoi(arguments[2]);
        auto kind = static_cast<StatementKind>(std::atoi(arguments[3]));
        auto raise = [&] { raise_error(number, kind); };
        if (kind == KIND_READ) {
            report_raised_conditions(console_input_unit(), raise);
        } else if (kind == KIND_WRITE) {
            RecordUnit& unit = console_output_unit();
            unit.start_output_statement(false);
            report_raised_conditions(unit, raise);
        } else {
            report_raised_conditions(nullptr, raise);  // no statement: no unit to name
        }
        return 1;  // not reached: the report ends the process
    }
    if (std::strcmp(action, "begin") == 0) {
        // begin <write|read> <unit> [advance]
        bool write = std::strcmp(arguments[2], "write") == 0;
        Int32 unit = std::atoi(arguments[3]);
        const char* advance = argument_count > 4 ? arguments[4] : nullptr;
        Int32 advance_length = advance != nullptr ? static_cast<Int32>(std::strlen(advance)) : 0;
        if (write) {
            begin_write(unit, nullptr, 0, advance, advance_length, 0);
            put_item("ok", 2);
            end_write();
        } else {
            Int32 size = 0;
            begin_read(unit, "(I6)", -1, advance, advance_length, argument_count > 5 ? &size : nullptr, 0);
            end_read();
        }
        return 0;
    }
    return 99;
}
