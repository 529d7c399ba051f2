/* The C side of the console comparison: standard input in 132-byte reads,
   each line converted with strtod. */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

int main(void)
{
    char buffer[132 + 256];
    size_t held = 0;
    double sum = 0;
    for (;;) {
        ssize_t got = read(0, buffer + held, 132);
        if (got <= 0)
            break;
        size_t end = held + (size_t)got;
        size_t line = 0;
        for (;;) {
            char* stop = memchr(buffer + line, '\n', end - line);
            if (stop == NULL)
                break;
            *stop = '\0';
            sum += strtod(buffer + line, NULL);
            line = (size_t)(stop - buffer) + 1;
        }
        memmove(buffer, buffer + line, end - line);
        held = end - line;
    }
    return sum == 12345.678 ? 3 : 0;
}
