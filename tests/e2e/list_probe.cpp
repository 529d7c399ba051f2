// A test-only program of list-directed input statements. Each argument is
// one statement: ">text" writes the prompt text; anything else is a comma
// list of items to read without a format, whose values are then written
// back in one list-directed output statement. Items: i Int32, b Int8,
// r Real32, d Real64, c Complex64, z Complex128, l Bool32, aN Char of
// length N (written between brackets). Every item starts from a value that
// no input in the tests gives, so that a null shows as that value.
#include <cstdlib>
#include <cstring>

#include "iolib.h"

namespace {

constexpr int MAX_ITEMS = 16;
constexpr int MAX_TEXT = 64;

struct ProbeItem {
    char code;
    Int32 length;
    Int8 int8;
    Int32 int32;
    Real32 real32;
    Real64 real64;
    Complex64 complex64;
    Complex128 complex128;
    Bool32 logical;
    char text[MAX_TEXT + 2];  // between brackets
};

ProbeItem items[MAX_ITEMS];

int parse_items(const char* statement_text)
{
    int count = 0;
    for (const char* p = statement_text; *p != '\0' && count < MAX_ITEMS;) {
        ProbeItem& item = items[count++];
        item = ProbeItem{};
        item.code = *p++;
        item.int8 = -1;
        item.int32 = -1;
        item.real32 = -1.0f;
        item.real64 = -1.0;
        item.complex64 = Complex64{-1.0f, -1.0f};
        item.complex128 = Complex128{-1.0, -1.0};
        item.logical = Bool32::False;
        if (item.code == 'a') {
            item.length = static_cast<Int32>(std::strtol(p, nullptr, 10));
            if (item.length > MAX_TEXT)
                item.length = MAX_TEXT;
            std::memset(item.text, '-', sizeof item.text);
        }
        while (*p != '\0' && *p != ',')
            ++p;
        if (*p == ',')
            ++p;
    }
    return count;
}

void read_item(ProbeItem& item)
{
    switch (item.code) {
    case 'i': get_item(&item.int32); break;
    case 'b': get_item(&item.int8); break;
    case 'r': get_item(&item.real32); break;
    case 'd': get_item(&item.real64); break;
    case 'c': get_item(&item.complex64); break;
    case 'z': get_item(&item.complex128); break;
    case 'l': get_item(&item.logical); break;
    case 'a': get_item(item.text + 1, item.length); break;
    default: break;
    }
}

void write_item(ProbeItem& item)
{
    switch (item.code) {
    case 'i': put_item(item.int32); break;
    case 'b': put_item(item.int8); break;
    case 'r': put_item(item.real32); break;
    case 'd': put_item(item.real64); break;
    case 'c': put_item(item.complex64.real, item.complex64.imaginary); break;
    case 'z': put_item(item.complex128.real, item.complex128.imaginary); break;
    case 'l': put_item(item.logical); break;
    case 'a':
        item.text[0] = '[';
        item.text[item.length + 1] = ']';
        put_item(item.text, item.length + 2);
        break;
    default: break;
    }
}

void run_statement(const char* statement_text)
{
    if (statement_text[0] == '>') {
        begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 0);
        put_item(statement_text + 1, static_cast<Int32>(std::strlen(statement_text + 1)));
        end_write();
        return;
    }
    int count = parse_items(statement_text);
    begin_read(DEFAULT_INPUT_UNIT, nullptr, 0, nullptr, 0, nullptr, 0);
    for (int i = 0; i < count; ++i)
        read_item(items[i]);
    end_read();
    begin_write(DEFAULT_OUTPUT_UNIT, nullptr, 0, nullptr, 0, 0);
    for (int i = 0; i < count; ++i)
        write_item(items[i]);
    end_write();
}

}  // namespace

Int32 program_main(Int32 argument_count, char** arguments, char**)
{
    for (int i = 1; i < argument_count; ++i)
        run_statement(arguments[i]);
    return 0;
}
