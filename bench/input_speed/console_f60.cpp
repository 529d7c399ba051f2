// Reads (F60.0) records from standard input until end of file: the whole
// process is what input_speed.sh times.
#include "iolib.h"

int main()
{
    Real64 sum = 0;
    for (;;) {
        Real64 value = 0;
        begin_read(DEFAULT_INPUT_UNIT, "(F60.0)", -1, nullptr, 0, nullptr, RETURN_ON_END_OF_FILE);
        get_item(&value);
        if (end_read() != 0)
            break;
        sum += value;
    }
    return sum == 12345.678 ? 3 : 0;
}
