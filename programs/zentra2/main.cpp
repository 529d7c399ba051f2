// zentra2: reads two reals in fixed columns, echoes them, and prints their
// sum and product in single precision.
#include "iolib.h"

namespace {

Real32 a = 0.0f;
Real32 b = 0.0f;
Real32 c = 0.0f;
Real32 d = 0.0f;

const char PROMPT[] = "Uneti dva broja u formatu F6.3";

// The echo layout is passed with its length, which keeps the result layout
// that follows it in memory out of it.
const char ECHO_THEN_RESULTS[] = "(x,f6.3,2x,f6.3)(' ','c=',F10.2,2X,'d=',F10.2)";
constexpr int ECHO_LENGTH = 16;

}  // namespace

Int32 program_main(Int32, char**, char**)
{
    begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 0);
    put_item(PROMPT, 30);
    end_write();

    begin_read(DEFAULT_INPUT_UNIT, "(2F6.3)", -1, nullptr, 0, nullptr, 0);
    get_item(&a);
    get_item(&b);
    end_read();

    begin_write(DEFAULT_OUTPUT_UNIT, ECHO_THEN_RESULTS, ECHO_LENGTH, nullptr, 0, 0);
    put_item(a);
    put_item(b);
    end_write();

    // An overflow traps here, before anything more is written.
    c = b + a;
    d = b * a;

    begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 0);
    put_item(c);
    put_item(d);
    end_write();

    begin_write(DEFAULT_OUTPUT_UNIT, ECHO_THEN_RESULTS + ECHO_LENGTH, -1, nullptr, 0, 0);
    put_item(c);
    put_item(d);
    end_write();

    return 0;
}
