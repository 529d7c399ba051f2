// Items of formatted input read through the console unit: integers under
// Z, O and B, and the columns that A and L take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_capture.h"
#include "format_compile.h"
#include "formatted_read.h"
#include "input_editing.h"
#include "console_unit.h"

namespace {

// One integer item of the given type under format, read from line; the
// stored value widened to Int32, or the error the statement ends with.
struct RadixRow {
    const char* format;
    const char* line;
    ItemType type;
    Int32 value;
    int error;
};

Int32 read_integer(const RadixRow& row)
{
    ConsoleCapture console(std::string(row.line) + "\n");
    Int32 wide = 77;
    Int16 middle = 77;
    Int8 narrow = 77;
    void* destination = row.type == ItemType::Int8    ? static_cast<void*>(&narrow)
                        : row.type == ItemType::Int16 ? static_cast<void*>(&middle)
                                                      : static_cast<void*>(&wide);
    read_statement(row.format, {InputItem{row.type, destination, 0}});
    return row.type == ItemType::Int8 ? narrow : row.type == ItemType::Int16 ? middle : wide;
}

const RadixRow radix_rows[] = {
    {"(Z4)", "FF", ItemType::Int32, 255, 0},
    {"(Z4)", "abCD", ItemType::Int32, 0xABCD, 0},
    {"(Z8)", "FFFFFFFF", ItemType::Int32, -1, 0},
    {"(Z8)", "80000000", ItemType::Int32, -2147483647 - 1, 0},
    {"(Z9)", "100000000", ItemType::Int32, 0, 6100},
    {"(Z2)", "ff", ItemType::Int8, -1, 0},     // the bit pattern, not the number 255
    {"(Z3)", "0FF", ItemType::Int8, -1, 0},    // leading zeros are no significant bits
    {"(Z3)", "100", ItemType::Int8, 0, 6100},  // nine bits
    {"(Z4)", "8000", ItemType::Int16, -32768, 0},
    {"(Z5)", "10000", ItemType::Int16, 0, 6100},
    {"(O3)", "377", ItemType::Int8, -1, 0},
    {"(O3)", "400", ItemType::Int8, 0, 6100},
    {"(O11)", "37777777777", ItemType::Int32, -1, 0},
    {"(O11)", "40000000000", ItemType::Int32, 0, 6100},
    {"(B8)", "10000001", ItemType::Int8, -127, 0},
    {"(B9)", "100000000", ItemType::Int8, 0, 6100},
    {"(B6)", " 1 1", ItemType::Int32, 3, 0},        // blanks ignored
    {"(BZ,B6)", " 1 1  ", ItemType::Int32, 20, 0},  // blanks after the first digit are zeros
    {"(Z4)", "", ItemType::Int32, 0, 0},
    {"(Z4)", "    ", ItemType::Int32, 0, 0},
    {"(Z2)", "FF12", ItemType::Int32, 255, 0},      // exactly w columns
    {"(Z4)", "-1", ItemType::Int32, 0, 6105},       // a sign is no digit
    {"(Z4)", "+1", ItemType::Int32, 0, 6105},
    {"(Z4)", "1G", ItemType::Int32, 0, 6105},
    {"(Z4)", "1.5", ItemType::Int32, 0, 6105},
    {"(O2)", "8", ItemType::Int32, 0, 6105},
    {"(B2)", "12", ItemType::Int32, 0, 6105},
    {"(Z3)", "1FFG", ItemType::Int8, 0, 6100},      // the first fault from the left
};

TEST(RadixInput, StoresTheBitPatternOrRaises)
{
    for (const RadixRow& row : radix_rows) {
        SCOPED_TRACE(std::string(row.format) + " «" + row.line + "»");
        if (row.error != 0) {
            EXPECT_EXIT(read_integer(row), ::testing::ExitedWithCode(1),
                        "run-time error F" + std::to_string(row.error) + ": READ\\(CON\\)");
            continue;
        }
        EXPECT_EQ(read_integer(row), row.value);
    }
}

TEST(RadixInput, TheMessageSaysWhichDigitsAreMeant)
{
    RadixRow row{"(Z4)", "-1", ItemType::Int32, 0, 6105};
    EXPECT_EXIT(read_integer(row), ::testing::ExitedWithCode(1),
                "- invalid digit for a hexadecimal, octal or binary field");
}

// A Char or logical item under a format that then reads an I2 field: the
// first descriptor takes exactly w columns, whatever the item's length.
struct ColumnsRow {
    const char* format;
    const char* line;
    ItemType type;
    Int32 char_length;
    const char* text;  // the Char item as stored, or "T" / "F" for a logical
    Int32 next;
};

const ColumnsRow columns_rows[] = {
    {"(A3,I2)", "abc12", ItemType::Char, 3, "abc", 12},
    {"(A3,I2)", "abc12", ItemType::Char, 5, "abc  ", 12},  // padded on the right
    {"(A5,I2)", "abcde12", ItemType::Char, 3, "cde", 12},  // the rightmost characters
    {"(A3,I2)", "ab", ItemType::Char, 3, "ab ", 0},        // a short record reads as blanks
    {"(L1,I2)", "T12", ItemType::Bool32, 0, "T", 12},
    {"(L3,I2)", "  f12", ItemType::Bool32, 0, "F", 12},
    {"(L4,I2)", ".TRU12", ItemType::Bool32, 0, "T", 12},   // the rest of the word is ignored
};

TEST(CharacterAndLogicalInput, TakeExactlyWColumns)
{
    for (const ColumnsRow& row : columns_rows) {
        SCOPED_TRACE(std::string(row.format) + " «" + row.line + "»");
        ConsoleCapture console(std::string(row.line) + "\n");
        char text[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
        Bool32 logical = Bool32::False;
        Int32 next = -1;
        InputItem first = row.type == ItemType::Char
                              ? InputItem{ItemType::Char, text, row.char_length}
                              : InputItem{row.type, &logical, 0};
        read_statement(row.format, {first, InputItem{ItemType::Int32, &next, 0}});
        std::string stored = row.type == ItemType::Char
                                 ? std::string(text, static_cast<size_t>(row.char_length))
                                 : std::string(logical == Bool32::True ? "T" : "F");
        EXPECT_EQ(stored, row.text);
        EXPECT_EQ(next, row.next);
    }
}

}  // namespace
