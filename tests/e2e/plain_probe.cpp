// A program of the Unix kind: plain console records from its first line.
// With the argument "late" it asks for them again after a statement, which
// is refused.
#include <zentra/io.h>

#include <cstring>
#include <string>

int main(int argument_count, char** arguments)
{
    zentra::use_plain_console();
    zentra::write("('first line')");
    zentra::write("(A)", std::string(150, 'x'));
    zentra::write(zentra::advance::no, "('Name? ')");
    std::string name(5, ' ');
    zentra::read("(A5)", name);
    zentra::write("('Hello, ',A,'!')", name);
    if (argument_count > 1 && std::strcmp(arguments[1], "late") == 0)
        zentra::use_plain_console();
    std::int32_t number = 0;
    zentra::read("(I5)", number);
    zentra::write("('number',I4)", number);
    return 0;
}
