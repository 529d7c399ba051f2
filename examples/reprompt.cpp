// Asks for a whole number until one is typed that reads, then echoes it.
// A mistyped line is answered with the library's own message and asked
// again; end of input ends the program with status 1.
#include <zentra/io.h>

int main()
{
    std::int32_t number = 0;
    for (;;) {
        // Non-advancing: the answer is typed on the prompt's line.
        zentra::write(zentra::advance::no, "(' Whole number? ')");
        zentra::status read = zentra::try_read("(I10)", number);
        if (read)
            break;
        if (read.end_of_file())
            return 1;
        zentra::write("(1X,'Not a whole number (',A,'); try again.')", std::string_view(read.message()));
    }
    zentra::write("(1X,'You typed',I12)", number);
    return 0;
}
