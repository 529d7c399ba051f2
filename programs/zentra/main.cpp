// zentra: reads two integers and two reals in fixed columns and echoes them
// in list-directed form and in three formatted layouts.
#include "iolib.h"

namespace {

Int32 i = 0;
Int32 j = 0;
Real32 a = 0.0f;
Real32 b = 0.0f;

const char INTEGER_PROMPT[] = "Uneti dva petocifrena cela broja u formatu I6";
const char REAL_PROMPT[] = "uneti dva realna broja u formatu F5.3";

// The labelled layout is measured up to the zero byte, so it runs on into
// the layout after it; the compiler stops at its closing parenthesis. The
// second layout is passed with its own length.
const char LABELLED_THEN_PLAIN[] = "(' ','c=',F4.1,2X,'d=',F5.3)(x, f5.3, 2x, f5.2)";
constexpr int LABELLED_LENGTH = 28;
constexpr int PLAIN_LENGTH = 19;

void write_prompt(const char* prompt, Int32 length)
{
    begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 0);
    put_item(prompt, length);
    end_write();
}

// One output statement of the two reals; a null format is list-directed.
void write_reals(const char* format, Int32 format_length)
{
    begin_write(DEFAULT_OUTPUT_UNIT, format, format_length, nullptr, 0, 0);
    put_item(a);
    put_item(b);
    end_write();
}

}  // namespace

Int32 program_main(Int32, char**, char**)
{
    write_prompt(INTEGER_PROMPT, 45);

    begin_read(DEFAULT_INPUT_UNIT, "(I6,I6)", -1, nullptr, 0, nullptr, 0);
    get_item(&i);
    get_item(&j);
    end_read();

    begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 0);
    put_item(i);
    put_item(j);
    end_write();

    write_prompt(REAL_PROMPT, 37);

    begin_read(DEFAULT_INPUT_UNIT, "(F5.3,F5.3)", -1, nullptr, 0, nullptr, 0);
    get_item(&a);
    get_item(&b);
    end_read();

    write_reals(nullptr, 0);
    // No carriage-control character of its own: the first character of the
    // first field takes that role.
    write_reals("('',F5.2,2X,F5.2)", -1);
    write_reals(LABELLED_THEN_PLAIN, -1);
    write_reals(LABELLED_THEN_PLAIN + LABELLED_LENGTH, PLAIN_LENGTH);

    return 0;
}
