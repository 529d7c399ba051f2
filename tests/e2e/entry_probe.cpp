// One small program over the statement calls, built three ways: with a
// main of its own (PROBE_ENTRY 1), with program_main (2), and with both
// (3), where its own main must be the one that runs. It prompts, reads two
// reals, echoes them, and writes their sum and product, whose overflow
// traps; its last record leaves the line open for shutdown to end, and
// its status is 7.
#include "iolib.h"

namespace {

Real32 a = 0.0f;
Real32 b = 0.0f;

Int32 run()
{
    begin_write(DEFAULT_OUTPUT_UNIT, "(' two reals:')", -1, nullptr, 0, 0);
    end_write();

    begin_read(DEFAULT_INPUT_UNIT, "(2F6.3)", -1, nullptr, 0, nullptr, 0);
    get_item(&a);
    get_item(&b);
    end_read();

    begin_write(DEFAULT_OUTPUT_UNIT, "(1X,F6.3,2X,F6.3)", -1, nullptr, 0, 0);
    put_item(a);
    put_item(b);
    end_write();

    Real32 sum = a + b;
    Real32 product = a * b;
    begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 0);
    put_item(sum);
    put_item(product);
    end_write();
    return 7;
}

}  // namespace

#if PROBE_ENTRY == 1 || PROBE_ENTRY == 3
int main()
{
    return run();
}
#endif

#if PROBE_ENTRY == 2
Int32 program_main(Int32, char**, char**)
{
    return run();
}
#endif

#if PROBE_ENTRY == 3
// Never called: a program that defines main keeps it.
Int32 program_main(Int32, char**, char**)
{
    begin_write(DEFAULT_OUTPUT_UNIT, "(' program_main ran')", -1, nullptr, 0, 0);
    end_write();
    return 9;
}
#endif
