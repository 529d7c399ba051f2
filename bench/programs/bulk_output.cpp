// Bulk output through the library: RECORDS records of two F10.2 values and,
// unless WITH_INTEGER is 0, an I7, one statement each. run.sh builds it in
// both shapes, each beside bulk_baseline.c built the same way.
#include "iolib.h"

#ifndef RECORDS
#define RECORDS 200000
#endif
#ifndef WITH_INTEGER
#define WITH_INTEGER 1
#endif

Int32 program_main(Int32, char**, char**)
{
    const char* format = WITH_INTEGER ? "(' ','c=',F10.2,2X,'d=',F10.2,I7)" : "(' ','c=',F10.2,2X,'d=',F10.2)";
    for (Int32 i = 0; i < RECORDS; ++i) {
        Real32 c = static_cast<Real32>(i) * 0.37f;
        Real32 d = static_cast<Real32>(i) * -1.25f;
        begin_write(DEFAULT_OUTPUT_UNIT, format, -1, nullptr, 0, 0);
        put_item(c);
        put_item(d);
        if (WITH_INTEGER)
            put_item(i);
        end_write();
    }
    return 0;
}
