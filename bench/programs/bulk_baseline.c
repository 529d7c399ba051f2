/* The floor for bulk output: snprintf of the record that bulk_output.cpp
 * writes and one write per record, as a C program would do it. The same
 * RECORDS and WITH_INTEGER select the same records. */
#include <stdio.h>
#include <unistd.h>

#ifndef RECORDS
#define RECORDS 200000
#endif
#ifndef WITH_INTEGER
#define WITH_INTEGER 1
#endif

int main(void)
{
    char record[64];
    for (int i = 0; i < RECORDS; ++i) {
        float c = (float)i * 0.37f;
        float d = (float)i * -1.25f;
        int length = WITH_INTEGER
                         ? snprintf(record, sizeof record, "\r\nc=%10.2f  d=%10.2f%7d", (double)c, (double)d, i)
                         : snprintf(record, sizeof record, "\r\nc=%10.2f  d=%10.2f", (double)c, (double)d);
        (void)!write(1, record, (size_t)length);
    }
    return 0;
}
