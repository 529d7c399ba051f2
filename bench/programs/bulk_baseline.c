/* The floor for bulk output: snprintf of two F10.2 values and one write per
 * record, as a C program would do it. */
#include <stdio.h>
#include <unistd.h>

int main(void)
{
    char record[64];
    for (int i = 0; i < 100000; ++i) {
        float c = (float)i * 0.37f;
        float d = (float)i * -1.25f;
        int length = snprintf(record, sizeof record, "\r\nc=%10.2f  d=%10.2f", (double)c, (double)d);
        (void)!write(1, record, (size_t)length);
    }
    return 0;
}
