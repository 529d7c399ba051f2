// Bulk output through the library: 100,000 records of two F10.2 values.
#include "iolib.h"

Int32 program_main(Int32, char**, char**)
{
    for (Int32 i = 0; i < 100000; ++i) {
        Real32 c = static_cast<Real32>(i) * 0.37f;
        Real32 d = static_cast<Real32>(i) * -1.25f;
        begin_write(DEFAULT_OUTPUT_UNIT, "(' ','c=',F10.2,2X,'d=',F10.2)", -1, nullptr, 0, 0);
        put_item(c);
        put_item(d);
        end_write();
    }
    return 0;
}
