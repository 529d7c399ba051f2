/* The floor under bulk output: the write of each record alone, a constant
 * record of the same length as bulk_output.cpp's, RECORDS times. */
#include <unistd.h>

#ifndef RECORDS
#define RECORDS 200000
#endif

int main(void)
{
    static const char record[] = "\r\nc=      3.75  d=    -18.52     42";
    for (int i = 0; i < RECORDS; ++i)
        (void)!write(1, record, sizeof record - 1);
    return 0;
}
