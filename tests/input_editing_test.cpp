// Items of formatted input read through the console unit: integers under
// Z, O and B, and the columns that A and L take.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "console_capture.h"
#include "format_compile.h"
#include "formatted_read.h"
#include "input_editing.h"
#include "iolib.h"
#include "number_text.h"
#include "console_unit.h"
#include "errors.h"
#include "memory_unit.h"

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

namespace {

// Real fields read in place (plain digits, a sign, a point and blanks, all
// in the record) and those left to the general scan must come out alike:
// each row's field is read through a statement into a Real64 and a Real32,
// and held against the exact conversion of the text the field scanner
// keeps (kept), with the statement's error when there is one.
struct PlainRealRow {
    const char* format;
    const char* record;
    const char* kept;
    int d;
    int k;
    Int32 error;
};

const PlainRealRow plain_real_rows[] = {
    {"(F20.0)", "1234567890123456789", "1234567890123456789", 0, 0, 0},       // 19 digits
    {"(F21.0)", "12345678901234567891", "12345678901234567891", 0, 0, 0},     // 20: the general path
    {"(F21.0)", "00000000000000000001", "00000000000000000001", 0, 0, 0},
    {"(F20.0)", "9999999999999999999", "9999999999999999999", 0, 0, 0},
    {"(F24.3)", "0.0000000000000000012345", "0.0000000000000000012345", 3, 0, 0},
    {"(F16.0)", "9007199254740993", "9007199254740993", 0, 0, 0},             // halfway, to even
    {"(F16.0)", "9007199254740995", "9007199254740995", 0, 0, 0},
    {"(F17.1)", "900719925474099.3", "900719925474099.3", 1, 0, 0},
    {"(F9.0)", "16777217", "16777217", 0, 0, 0},                             // a Real32 halfway
    {"(F5.324)", "    3", "3", 324, 0, 0},                                   // the smallest subnormal
    {"(F5.324)", "    2", "2", 324, 0, 0},                                   // below half of it
    {"(F6.340)", "999999", "999999", 340, 0, 0},
    {"(F4.0)", "-0.0", "-0.0", 0, 0, 0},
    {"(F4.0)", "  -0", "-0", 0, 0, 0},
    {"(BZ,F4.0)", "  - ", "-00", 0, 0, 0},
    {"(F4.0)", "  - ", "-0", 0, 0, 0},
    {"(F4.0)", "    ", "", 0, 0, 0},
    {"(F7.2)", " 1 2 5 ", "125", 2, 0, 0},                                  // blanks dropped
    {"(BZ,F7.2)", " 1 2 5 ", "102050", 2, 0, 0},                             // blanks are zeros
    {"(BZ,F7.2)", " 1.2 5 ", "1.2050", 2, 0, 0},
    {"(BZ,F7.2)", "  -  5", "-0005", 2, 0, 0},
    {"(F6.2)", " .5   ", "0.5", 2, 0, 0},
    {"(F6.2)", "  1234", "1234", 2, 0, 0},                                  // implied decimals
    {"(2P,F6.2)", "  1.25", "1.25", 2, 2, 0},                                // the scale factor
    {"(-2P,F6.2)", "  1234", "1234", 2, -2, 0},
    {"(-2P,F8.2)", "  1.25E1", "1.25E1", 2, -2, 0},                          // an exponent: no scale
    {"(F8.2)", "  1.25D1", "1.25D1", 2, 0, 0},
    {"(F8.2)", "  1.25-1", "1.25-1", 2, 0, 0},
    {"(F10.2)", "  1.5", "1.5", 2, 0, 0},                                    // cut by the record end
    {"(F6.1)", "1.5,", "1.5", 1, 0, 0},                                      // and by a comma
    {"(F6.1)", "1.\t5", "1.5", 1, 0, 0},
    {"(-307P,F3.0)", " 18", "18", 0, -307, 6102},                            // beyond the largest
    {"(-38P,F8.0)", "34028236", "34028236", 0, -38, 0},                     // a Real64 only
    {"(F6.1)", "1.2.3 ", "1.2.3", 1, 0, 6103},
    {"(F6.1)", " 1+2  ", "1+2", 1, 0, 0},
    {"(F60.0)", "+6768203694578219172345.74941237004E+28", "+06768203694578219172345.74941237004E+28", 0, 0, 0},
    {"(F60.0)", "  -267745.065238683433846216263E-20  ", "-0267745.065238683433846216263E-20", 0, 0, 0},
    {"(F40.0)", "-123456789012345678901234.5E-17", "-0123456789012345678901234.5E-17", 0, 0, 0},
    {"(F12.0)", "  1.5D+2    ", "1.5D+2", 0, 0, 0},
    {"(BZ,F10.0)", "  1.5E+2  ", "1.5E+200", 0, 0, 0},                    // blanks after E+2 are zeros
    {"(BZ,F12.0)", "  1.5E+2", "1.5E+2", 0, 0, 0},                        // none past the record end
    {"(F12.0)", "  1.5E 2    ", "1.5E2", 0, 0, 0},
    {"(F12.0)", "  1.5E+2  x ", "1.5E+2x", 0, 0, 6103},
    {"(F12.0)", "  1.5E+999  ", "1.5E+999", 0, 0, 6102},
    {"(F12.0)", "  1.5E-999  ", "1.5E-999", 0, 0, 0},
    {"(F12.0)", "  .5E+2     ", "0.5E+2", 0, 0, 0},
    {"(F12.0)", "  -.5E+2    ", "-0.5E+2", 0, 0, 0},
    {"(F12.0)", "  1.5E+2,9  ", "1.5E+2", 0, 0, 0},
    {"(F12.0)", "1.5E+40", "1.5E+40", 0, 0, 0},                          // beyond a Real32
    {"(BZ,F600.0)", "1", "1", 0, 0, 0},
    {"(F26.0)", "9007199254740993000000000", "9007199254740993000000000", 0, 0, 0},  // halfway after 19
    {"(F26.0)", "9007199254740993000000001", "9007199254740993000000001", 0, 0, 0},  // just above it
    {"(F30.3)", "   90071992547409930000000001", "90071992547409930000000001", 3, 0, 0},
    {"(2P,F50.0)", "  0.00000000000000000000123456789012345678901", "0.00000000000000000000123456789012345678901", 0, 2, 0},
    {"(F20.0)", "1.5E+0000002", "1.5E+0000002", 0, 0, 0},
    {"(F20.0)", "  2.5e-3 ", "2.5e-3", 0, 0, 0},
    {"(F20.0)", "  -2.5d+3", "-2.5d+3", 0, 0, 0},
    {"(F20.0)", "  1.5E", "1.5E", 0, 0, 6103},
    {"(F25.0)", "1234567890123456789012.5.", "1234567890123456789012.5.", 0, 0, 6103},
    {"(F40.0)", "-0.000000000000000000000000000000E+12", "-0.000000000000000000000000000000E+12", 0, 0, 0},
    {"(F40.0)", "1234567890123456789012345E300", "1234567890123456789012345E300", 0, 0, 6102},
    {"(F40.0)", "1234567890123456789012345E-360", "1234567890123456789012345E-360", 0, 0, 0},
    {"(F12.0)", "  1.5E+2\n9", "1.5E+2", 0, 0, 0},                        // cut by the record end
    {"(F12.0)", "  1.5E+2  \n9", "1.5E+2", 0, 0, 0},
    {"(BZ,F12.0)", "1.5E+2 \n9", "1.5E+20", 0, 0, 0},
    {"(F40.0)", "-123456789012345678901234.5E-17\n1", "-0123456789012345678901234.5E-17", 0, 0, 0},
    {"(F40.0)", "-123456789012345678901234.5E-17,1", "-0123456789012345678901234.5E-17", 0, 0, 0},
    {"(F12.0)", "  1.5E+2\t\n9", "1.5E+2", 0, 0, 0},
    // Nonzero digits after the first 19, which leave the value open: read
    // again to 38 digits, the point anywhere, after leading zeros, and the
    // digits after the 38th only whether one is not zero.
    {"(F60.0)", "-11707310321.83964524480255677E+37", "-011707310321.83964524480255677E+37", 0, 0, 0},
    {"(F60.0)", "+14733438980531724603811.620152361E+4", "+014733438980531724603811.620152361E+4", 0, 0, 0},
    {"(F60.0)", " 0.000415174416713614627608750239427278360E+42", "0.000415174416713614627608750239427278360E+42", 0, 0, 0},
    {"(F60.0)", "-109099859994895861743593228898942115.E35", "-0109099859994895861743593228898942115.E35", 0, 0, 0},
    {"(F60.0)", "10820883314364176867888998405371888000.01E22", "10820883314364176867888998405371888000.01E22", 0, 0, 0},
    {"(F60.5)", "1082088331436417686788899840537188800001E25", "1082088331436417686788899840537188800001E25", 5, 0, 0},
    {"(F40.0)", " 1234567890123456789012.5 E+3", "1234567890123456789012.5E+3", 0, 0, 0},
    {"(BZ,F12.0)", "-1 5E-3", "-0105E-3", 0, 0, 0},
    {"(F12.0)", " 1 .5E+40", "1.5E+40", 0, 0, 0},
    {"(F12.0)", "1.5E+999\t", "1.5E+999", 0, 0, 6102},
    {"(F12.0)", "1.5E+2 x", "1.5E+2x", 0, 0, 6103},
};

TEST(PlainRealInput, ReadsAsTheExactConversionOfTheKeptText)
{
    for (const PlainRealRow& row : plain_real_rows) {
        SCOPED_TRACE(std::string(row.format) + " on \"" + row.record + "\"");
        RealText exact = parse_real_text_exact_path(row.kept, static_cast<int>(std::strlen(row.kept)), row.d, row.k);
        Int32 record_length = static_cast<Int32>(std::strlen(row.record));
        Real64 wide = 77;
        Int32 status = begin_read_lines(row.record, record_length, row.format, -1, RETURN_ON_READ_ERROR);
        if (status == 0)
            get_item(&wide);
        status = end_read();
        EXPECT_EQ(status, row.error);
        if (row.error == 0) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(wide), std::bit_cast<std::uint64_t>(exact.value));
        }
        Real32 narrow = 77;
        status = begin_read_lines(row.record, record_length, row.format, -1, RETURN_ON_READ_ERROR);
        if (status == 0)
            get_item(&narrow);
        status = end_read();
        bool beyond = beyond_real32_input_limit(exact.value);
        EXPECT_EQ(status, row.error != 0 ? row.error : beyond ? 6104 : 0);
        if (status == 0) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(narrow), std::bit_cast<std::uint32_t>(round_to_real32(exact.value)));
        }
    }
}

// The compile decides once, for each entry, whether a real item's field is
// read by the plain path: a real descriptor, every operand written, a width
// the scanner's limit allows. Each row reads two Real64 items (the second
// only when kept_second is given) and holds them against the exact
// conversion of the kept texts, or the statement against its error.
struct FlaggedFieldRow {
    const char* format;
    std::string record;
    std::string kept_first;
    const char* kept_second;
    int d;
    Int32 error;
};

TEST(PlainRealInput, TheCompiledFlagTakesOnlyTheFieldsTheChecksWouldTake)
{
    const FlaggedFieldRow rows[] = {
        {"(F518.0)", "-" + std::string(516, '0') + "1", "-0" + std::string(516, '0') + "1", nullptr, 0, 0},
        // One more: with the 0 put after the sign the scanner cannot hold it.
        {"(F519.0)", "-" + std::string(517, '0') + "1", "", nullptr, 0, ERROR_FIELD_TOO_WIDE},
        {"(E10.2)", "   1.25E+1", "1.25E+1", nullptr, 2, 0},
        {"(D10.2)", "   1.25D+1", "1.25D+1", nullptr, 2, 0},
        {"(G10.2)", "     12.25", "12.25", nullptr, 2, 0},
        {"(EN10.2)", "     12.25", "12.25", nullptr, 2, 0},
        {"(ES10.2)", "     12.25", "12.25", nullptr, 2, 0},
        {"(I10)", "     12.25", "", nullptr, 0, zentra::format_rules::REAL_NEEDS_REAL_DESCRIPTOR},
        {"(A10)", "     12.25", "", nullptr, 0, zentra::format_rules::REAL_NEEDS_REAL_DESCRIPTOR},
        {"(L10)", "     12.25", "", nullptr, 0, zentra::format_rules::REAL_NEEDS_REAL_DESCRIPTOR},
        {"(I3,F5.1)", "  1  2.5", "", nullptr, 0, zentra::format_rules::REAL_NEEDS_REAL_DESCRIPTOR},
        // After a repeat, a position, a reversion to a new record, a colon.
        {"(2F5.1)", "  1.5  2.5", "1.5", "2.5", 1, 0},
        {"(3X,F5.1,1X,F3.1)", "     1.5 2.5", "1.5", "2.5", 1, 0},
        {"(F5.1)", "  1.5\n  2.5", "1.5", "2.5", 1, 0},
        {"(F5.1,:,F3.1)", "  1.5 25", "1.5", "25", 1, 0},
        {"(F5.1,I3)", "  1.5  2", "1.5", "", 1, zentra::format_rules::REAL_NEEDS_REAL_DESCRIPTOR},
        {"(F5.1,2(F3.1))", "  1.5 25", "1.5", "25", 1, 0},
    };
    for (const FlaggedFieldRow& row : rows) {
        const std::string& record = row.record;
        SCOPED_TRACE(std::string(row.format) + " on \"" + record + "\"");
        Real64 first = 77;
        Real64 second = 77;
        Int32 status = begin_read_lines(record.data(), static_cast<Int32>(record.size()), row.format, -1,
                                        RETURN_ON_READ_ERROR);
        if (status == 0)
            status = get_item(&first);
        if (status == 0 && row.kept_second != nullptr)
            get_item(&second);
        status = end_read();
        EXPECT_EQ(status, row.error);
        if (row.error != 0)
            continue;
        RealText exact = parse_real_text_exact_path(row.kept_first.data(), static_cast<int>(row.kept_first.size()),
                                                    row.d, 0);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(first), std::bit_cast<std::uint64_t>(exact.value));
        if (row.kept_second != nullptr) {
            exact = parse_real_text_exact_path(row.kept_second, static_cast<int>(std::strlen(row.kept_second)),
                                               row.d, 0);
            EXPECT_EQ(std::bit_cast<std::uint64_t>(second), std::bit_cast<std::uint64_t>(exact.value));
        }
    }
}

// What the scanner keeps of an I field and what the integer grammar makes
// of it: the status the statement ends with (the fault's number) and the
// stored value. The reference for the fields read where they stand.
struct IntegerOutcome {
    Int32 status;
    UInt64 value;  // the item's bits
};

struct IntegerItemType {
    ItemType type;
    UInt64 largest_positive;
    UInt64 largest_negative;
};

IntegerOutcome scanned_integer(const std::string& record, int w, bool blank_zero, const IntegerItemType& type)
{
    MemoryUnit unit;
    char kept[FIELD_TEXT_SIZE];
    int length = 0;
    try {
        unit.bind_input_lines(record.data(), static_cast<Int32>(record.size()));
        unit.start_input_statement(false);
        length = scan_numeric_field(unit, w, FieldCategory::INTEGER, blank_zero, kept);
    } catch (const RaisedCondition& raised) {
        return IntegerOutcome{raised.number, 0};
    }
    if (length == FIELD_TOO_LONG)
        return IntegerOutcome{6097, 0};
    WideIntegerText parsed = parse_wide_integer_text(kept, length, type.largest_positive, type.largest_negative);
    switch (parsed.status) {
    case INTEGER_VALID:
        break;
    case INTEGER_OVERFLOW:
        return IntegerOutcome{6100, 0};
    case INTEGER_SECOND_HASH:
        return IntegerOutcome{6302, 0};
    case INTEGER_BAD_RADIX:
        return IntegerOutcome{6303, 0};
    case INTEGER_BAD_CHARACTER:
        return IntegerOutcome{6101, 0};
    }
    UInt64 bits = parsed.negative ? 0 - parsed.magnitude : parsed.magnitude;
    if (type.largest_positive < ~UInt64{0} >> 1)  // the item's bits, as it holds them
        bits &= type.largest_positive + type.largest_negative;
    return IntegerOutcome{0, bits};
}

IntegerOutcome read_integer_item(const std::string& record, const std::string& format, const IntegerItemType& type)
{
    unsigned char stored[8] = {};
    Int32 status = begin_read_lines(record.data(), static_cast<Int32>(record.size()), format.c_str(), -1,
                                    RETURN_ON_READ_ERROR | RETURN_ON_END_OF_FILE);
    if (status == 0) {
        switch (type.type) {
        case ItemType::Int8: get_item(reinterpret_cast<Int8*>(stored)); break;
        case ItemType::UInt8: get_item(reinterpret_cast<UInt8*>(stored)); break;
        case ItemType::Int16: get_item(reinterpret_cast<Int16*>(stored)); break;
        case ItemType::UInt32: get_item(reinterpret_cast<UInt32*>(stored)); break;
        case ItemType::Int64: get_item(reinterpret_cast<Int64*>(stored)); break;
        default: get_item(reinterpret_cast<Int32*>(stored)); break;
        }
    }
    status = end_read();
    UInt64 bits = 0;
    std::memcpy(&bits, stored, sizeof bits);
    int item_bits = type.type == ItemType::Int8 || type.type == ItemType::UInt8 ? 8
                    : type.type == ItemType::Int16                              ? 16
                    : type.type == ItemType::Int64                              ? 64
                                                                                : 32;
    if (item_bits < 64)
        bits &= (UInt64{1} << item_bits) - 1;
    return IntegerOutcome{status, status == 0 ? bits : 0};
}

// Fields of blanks, signs, digits and the bytes that make a field other
// than plain, under BN and BZ, for items of several sizes: each is read
// as the scanner keeps it, whether or not it is read where it stands.
TEST(PlainIntegerInput, ReadsAsTheScannerKeepsTheField)
{
    const IntegerItemType types[] = {
        {ItemType::Int8, 127, 128},
        {ItemType::UInt8, 255, 0},
        {ItemType::Int16, 32767, 32768},
        {ItemType::Int32, 2147483647, 2147483648ULL},
        {ItemType::UInt32, 4294967295ULL, 0},
        {ItemType::Int64, 9223372036854775807ULL, 9223372036854775808ULL},
    };
    // Each item's limits, on both sides, and a magnitude of more digits
    // than the plain read takes.
    const struct {
        const char* record;
        int w;
        int type;
    } edges[] = {
        {"  127", 5, 0}, {"  128", 5, 0}, {" -128", 5, 0}, {" -129", 5, 0}, {"  255", 5, 1}, {"  256", 5, 1},
        {"   -0", 5, 1}, {"   -1", 5, 1}, {"-32768", 6, 2}, {"4294967295", 10, 4}, {"4294967296", 10, 4},
        {"9223372036854775807", 19, 5}, {"9223372036854775808", 19, 5}, {"-9223372036854775808", 20, 5},
        {"-9223372036854775809", 20, 5}, {"00000000000000000000127", 23, 0}, {"99999999999999999999", 20, 5},
    };
    for (const auto& edge : edges) {
        SCOPED_TRACE(edge.record);
        const IntegerItemType& type = types[edge.type];
        std::string format = "(I" + std::to_string(edge.w) + ")";
        IntegerOutcome expected = scanned_integer(edge.record, edge.w, false, type);
        IntegerOutcome read = read_integer_item(edge.record, format, type);
        EXPECT_EQ(read.status, expected.status);
        EXPECT_EQ(read.value, expected.value);
    }
    std::mt19937_64 random(21);
    const char others[] = " \t+-#A.,x\r";
    for (int trial = 0; trial < 20000; ++trial) {
        int length = static_cast<int>(random() % 28);
        std::string record;
        for (int i = 0; i < length; ++i) {
            unsigned pick = static_cast<unsigned>(random() % 10);
            record += pick < 3   ? ' '
                      : pick < 4 ? "+-"[random() % 2]
                      : pick < 9 ? static_cast<char>('0' + random() % 10)
                                 : others[random() % (sizeof others - 1)];
        }
        if (random() % 4 == 0)
            record += "\n7";  // a record after it
        int w = 1 + static_cast<int>(random() % 24);
        bool blank_zero = random() % 3 == 0;
        const IntegerItemType& type = types[random() % (sizeof types / sizeof types[0])];
        std::string format = std::string(blank_zero ? "(BZ,I" : "(I") + std::to_string(w) + ")";
        SCOPED_TRACE(format + " on \"" + record + "\" into type " + std::to_string(static_cast<int>(type.type)));
        IntegerOutcome expected = scanned_integer(record, w, blank_zero, type);
        IntegerOutcome read = read_integer_item(record, format, type);
        EXPECT_EQ(read.status, expected.status);
        EXPECT_EQ(read.value, expected.value);
    }
}

// The text the scanner keeps of a real field, or the fault that ends the
// scan (6097 for a field too long to keep).
std::string scanned_real_text(const std::string& record, int w, bool blank_zero, Int32& fault)
{
    MemoryUnit unit;
    char kept[FIELD_TEXT_SIZE];
    fault = 0;
    try {
        unit.bind_input_lines(record.data(), static_cast<Int32>(record.size()));
        unit.start_input_statement(false);
        int length = scan_numeric_field(unit, w, FieldCategory::REAL, blank_zero, kept);
        if (length == FIELD_TOO_LONG) {
            fault = 6097;
            return std::string();
        }
        return std::string(kept, static_cast<size_t>(length));
    } catch (const RaisedCondition& raised) {
        fault = raised.number;
        return std::string();
    }
}

// Random fields of the shapes read in place and of those that are not,
// under F and E with implied decimals, scale factors, BN and BZ, into a
// Real64 and a Real32: each as the exact conversion of the text the
// scanner keeps, with the same fault.
TEST(PlainRealInput, RandomFieldsReadAsTheExactConversionOfTheKeptText)
{
    std::mt19937_64 random(22);
    const char others[] = "+-.E-dD,\tx";
    const int scale_factors[] = {0, 0, 1, -2, 3};
    for (int trial = 0; trial < 20000; ++trial) {
        int length = static_cast<int>(random() % 34);
        std::string record;
        for (int i = 0; i < length; ++i) {
            unsigned pick = static_cast<unsigned>(random() % 12);
            record += pick < 3   ? ' '
                      : pick < 4 ? '.'
                      : pick < 5 ? "+-"[random() % 2]
                      : pick < 11 ? static_cast<char>('0' + random() % 10)
                                  : others[random() % (sizeof others - 1)];
        }
        if (random() % 4 == 0)
            record += "\n7";
        int w = 1 + static_cast<int>(random() % 30);
        int d = static_cast<int>(random() % 4);
        int k = scale_factors[random() % 5];
        bool blank_zero = random() % 3 == 0;
        std::string format = "(" + std::to_string(k) + "P," + (blank_zero ? "BZ," : "") +
                             (random() % 2 == 0 ? "F" : "E") + std::to_string(w) + "." + std::to_string(d) + ")";
        SCOPED_TRACE(format + " on \"" + record + "\"");
        Int32 fault = 0;
        std::string kept = scanned_real_text(record, w, blank_zero, fault);
        RealText exact = parse_real_text_exact_path(kept.data(), static_cast<int>(kept.size()), d, k);
        Int32 expected = fault != 0 ? fault : exact.overflowed ? 6102 : !exact.fully_used ? 6103 : 0;

        Real64 wide = 77;
        Int32 status = begin_read_lines(record.data(), static_cast<Int32>(record.size()), format.c_str(), -1,
                                        RETURN_ON_READ_ERROR | RETURN_ON_END_OF_FILE);
        if (status == 0)
            get_item(&wide);
        status = end_read();
        EXPECT_EQ(status, expected);
        if (status == 0 && expected == 0) {
            EXPECT_EQ(std::bit_cast<std::uint64_t>(wide), std::bit_cast<std::uint64_t>(exact.value));
        }
        Real32 narrow = 77;
        status = begin_read_lines(record.data(), static_cast<Int32>(record.size()), format.c_str(), -1,
                                  RETURN_ON_READ_ERROR | RETURN_ON_END_OF_FILE);
        if (status == 0)
            get_item(&narrow);
        status = end_read();
        if (expected == 0 && beyond_real32_input_limit(exact.value))
            expected = 6104;
        EXPECT_EQ(status, expected);
        if (status == 0 && expected == 0) {
            EXPECT_EQ(std::bit_cast<std::uint32_t>(narrow), std::bit_cast<std::uint32_t>(round_to_real32(exact.value)));
        }
    }
}

}  // namespace
