// The consumer again, with a main of its own: the installed library
// starts the process all the same.
#include <iolib.h>

int main()
{
    begin_write(DEFAULT_OUTPUT_UNIT, "(' sum:',I4)", -1, nullptr, 0, 0);
    put_item(Int32{40} + Int32{2});
    end_write();
    return 3;
}
