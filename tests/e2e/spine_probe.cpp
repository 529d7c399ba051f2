// A test-only program over the library's record layer and error reports.
// The first argument names what to do; the rest are its operands.
#include <cstdlib>
#include <cstring>

#include "errors.h"
#include "iolib.h"
#include "units.h"

namespace {

void write_record(const char* text, int length)
{
    select_output_unit();
    put_text(0, text, length);
    end_output_record();
}

// One input statement that reads the whole record as one field, then one
// output statement that writes it back behind a blank.
void echo_line()
{
    select_input_unit();
    start_input_statement();
    char field[RECORD_BUFFER_SIZE + 1];
    field[0] = ' ';
    int length = 1 + take_field(RECORD_BUFFER_SIZE, field + 1);
    end_input_record();
    write_record(field, length);
}

}  // namespace

Int32 program_main(Int32 argument_count, char** arguments, char**)
{
    if (argument_count < 2)
        return 0;
    const char* action = arguments[1];
    if (std::strcmp(action, "status") == 0)
        return std::atoi(arguments[2]);
    if (std::strcmp(action, "records") == 0) {
        for (int i = 2; i < argument_count; ++i)
            write_record(arguments[i], static_cast<int>(std::strlen(arguments[i])));
        return 0;
    }
    if (std::strcmp(action, "long") == 0) {
        int length = std::atoi(arguments[2]);
        select_output_unit();
        put_text(1, nullptr, 0);
        for (int i = 1; i < length; ++i) {
            char c = static_cast<char>('a' + i % 26);
            put_text(0, &c, 1);
        }
        end_output_record();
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
        if (kind == KIND_READ)
            select_input_unit();
        else if (kind == KIND_WRITE)
            select_output_unit();
        raise_error(number, kind);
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
