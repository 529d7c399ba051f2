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
    {6097, 'F'}, {6098, 'F'},
    {6100, 'F'}, {6101, 'F'}, {6102, 'F'}, {6103, 'F'}, {6104, 'F'}, {6105, 'F'},
    {6200, 'F'}, {6201, 'F'}, {6202, 'F'}, {6203, 'F'}, {6205, 'F'}, {6206, 'F'}, {6207, 'F'}, {6208, 'F'}, {6209, 'F'}, {6210, 'F'}, {6211, 'F'}, {6212, 'F'}, {6213, 'F'}, {6214, 'F'},
    {6300, 'F'}, {6301, 'F'}, {6302, 'F'}, {6303, 'F'}, {6304, 'F'}, {6305, 'F'}, {6306, 'F'}, {6308, 'F'}, {6309, 'F'}, {6310, 'F'},
    {6313, 'F'}, {6314, 'F'}, {6315, 'F'}, {6318, 'F'}, {6319, 'F'},
    {6400, 'F'}, {6401, 'F'}, {6403, 'F'}, {6404, 'F'}, {6406, 'F'}, {6407, 'F'}, {6408, 'F'}, {6409, 'F'}, {6410, 'F'},
    {6411, 'F'}, {6414, 'F'}, {6415, 'F'}, {6417, 'F'}, {6418, 'F'}, {6419, 'F'}, {6420, 'F'}, {6421, 'F'},
    {6422, 'F'}, {6423, 'F'}, {6424, 'F'}, {6425, 'F'},
    {6500, 'F'}, {6501, 'F'}, {6502, 'F'}, {6507, 'F'}, {6508, 'F'}, {6509, 'F'}, {6510, 'F'}, {6511, 'F'}, {6516, 'F'},
    {6602, 'F'},
    {6700, 'F'}, {6701, 'F'}, {6705, 'F'}, {6711, 'F'}, {6718, 'F'}, {6713, 'F'}, {6732, 'F'}, {6733, 'F'}, {6736, 'F'}, {6737, 'F'}, {6738, 'F'}, {6776, 'F'},
    {6777, 'F'}, {6782, 'F'}, {6785, 'F'}, {6787, 'F'}, {6788, 'F'}, {6789, 'F'}, {6790, 'F'}, {6791, 'F'}, {6796, 'F'},
    {6799, 'F'},
    {6800, 'F'}, {6802, 'F'},
    {6971, 'F'}, {6972, 'F'}, {6980, 'F'}, {6981, 'F'}, {6982, 'F'}, {6983, 'F'}, {6984, 'F'}, {6985, 'F'},
    {6986, 'F'}, {6987, 'F'}, {6988, 'F'}, {6989, 'F'}, {6990, 'F'}, {6991, 'F'}, {6992, 'F'}, {6994, 'F'}, {6999, 'F'},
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
