// Reads free-form numbers, one a line, until the end of the input, and
// prints how many it read and their sum. Each read takes the line's first
// value and drops the rest of the line; a line that does not read is
// reported and skipped.
#include <zentra/io.h>

int main()
{
    std::int32_t count = 0;
    double sum = 0.0;
    for (;;) {
        double value = 0.0;
        zentra::status read = zentra::try_read_list(value);
        if (read.end_of_file())
            break;
        if (!read) {
            zentra::write("(1X,'skipped: ',A)", std::string_view(read.message()));
            continue;
        }
        sum += value;
        ++count;
    }
    zentra::write("(1X,'count',I8,', sum',G15.7)", count, sum);
    return 0;
}
