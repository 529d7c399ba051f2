// Prints the list of run-time errors for the library's manual page, one
// tagged paragraph per number, from the library's own message table, so
// that the page cannot drift from what the reports say.
#include <cstdio>

#include "errors.h"

namespace {

struct RaisedNumber {
    Int32 number;
    char letter;  // M for the floating-point traps
};

// Every number the library raises. The traps share digits with library
// errors; their letter keeps them apart.
constexpr RaisedNumber RAISED_NUMBERS[] = {
    {6097, 'F'}, {6098, 'F'}, {6100, 'F'}, {6101, 'F'}, {6102, 'F'}, {6103, 'F'}, {6104, 'F'}, {6105, 'F'},
    {6204, 'F'}, {6205, 'F'}, {6206, 'F'}, {6207, 'F'}, {6208, 'F'}, {6209, 'F'}, {6210, 'F'},
    {6302, 'F'}, {6303, 'F'}, {6314, 'F'},
    {6407, 'F'}, {6421, 'F'}, {6422, 'F'},
    {6500, 'F'}, {6501, 'F'}, {6502, 'F'}, {6509, 'F'},
    {6602, 'F'}, {6700, 'F'}, {6800, 'F'},
    {6971, 'F'}, {6972, 'F'}, {6980, 'F'}, {6981, 'F'}, {6982, 'F'}, {6983, 'F'}, {6984, 'F'}, {6985, 'F'},
    {6986, 'F'}, {6987, 'F'}, {6988, 'F'}, {6989, 'F'}, {6990, 'F'}, {6991, 'F'}, {6992, 'F'}, {6999, 'F'},
};

// Roff reads a backslash as an escape and a leading period or apostrophe
// as a request.
void print_text(std::FILE* page, const char* text)
{
    if (*text == '.' || *text == '\'')
        std::fputs("\\&", page);
    for (; *text != '\0'; ++text) {
        if (*text == '\\')
            std::fputs("\\e", page);
        else
            std::fputc(*text, page);
    }
    std::fputc('\n', page);
}

}  // namespace

// Writes the list into the file named by its one argument.
int main(int argument_count, char** arguments)
{
    if (argument_count != 2)
        return 2;
    std::FILE* page = std::fopen(arguments[1], "w");
    if (page == nullptr)
        return 1;
    for (const RaisedNumber& raised : RAISED_NUMBERS) {
        std::fprintf(page, ".TP\n.B %c%d\n", raised.letter, static_cast<int>(raised.number));
        print_text(page, message_text(raised.number));
    }
    const char* const trap_names[] = {"invalid", "divide by zero", "overflow"};
    const int trap_numbers[] = {6101, 6103, 6104};
    for (int i = 0; i < 3; ++i)
        std::fprintf(page, ".TP\n.B M%d\nfloating-point error: %s\n", trap_numbers[i], trap_names[i]);
    return std::fclose(page) == 0 ? 0 : 1;
}
