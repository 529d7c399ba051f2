// A program of its own over the installed library.
#include <iolib.h>

Int32 program_main(Int32, char**, char**)
{
    begin_write(DEFAULT_OUTPUT_UNIT, "(' sum:',I4)", -1, nullptr, 0, 0);
    put_item(Int32{40} + Int32{2});
    end_write();
    return 3;
}
